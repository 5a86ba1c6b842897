/*
 * Hands a push button's painting to an OwnerDraw when one is set, passing it the button's state at
 * each paint, and keeps the toolkit's own look otherwise.
 */
#include "platform/PushButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/DeviceContext.h"
#include "platform/PainterDC.h"

namespace pf {

// The drawer is borrowed, so it must outlive its use here; nullptr brings back the toolkit's look.
void PushButton::SetDrawer(OwnerDraw* drawer) {
    drawer_ = drawer;
    update();
}

void PushButton::paintEvent(QPaintEvent* event) {
    if (drawer_ == nullptr) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    PainterDC dc(painter);
    DrawItemState state;
    state.rect = {0, 0, width(), height()};
    state.selected = isDown();
    state.focus = hasFocus();
    state.disabled = !isEnabled();
    drawer_->DrawItem(dc, state);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the dialog's keyboard, which presses the focused button itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring it lets Qt pass the key on to the parent widget.
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PushButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && drawer_ != nullptr) {
        drawer_->OnEnable(isEnabled());
    }
}

}  // namespace pf

/*
 * Reads and turns the scroll bar inside a scrolling label. Range and Position reach it through
 * BarOf, which calls the label's Sync before looking the bar up; Wheel sends its event to the
 * label instead of moving the bar.
 */
#include "platform/testing/ScrollProbe.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/DialogWindow.h"
#include "platform/ScrollLabel.h"

namespace pf {

namespace {

ScrollLabel* LabelOf(const Dialog& dlg, int id) {
    const DialogWindow* window = dlg.Window();
    const DialogWindow::Control* c = window != nullptr ? window->Find(id) : nullptr;
    // Any other widget makes the cast yield null, which the callers turn into 0 or no action.
    return c != nullptr ? dynamic_cast<ScrollLabel*>(c->widget) : nullptr;
}

QScrollBar* BarOf(const Dialog& dlg, int id) {
    ScrollLabel* label = LabelOf(dlg, id);
    if (label == nullptr) {
        return nullptr;
    }
    label->Sync();
    return label->findChild<QScrollBar*>();
}

}  // namespace

int ScrollProbe::Range(const Dialog& dlg, int id) {
    const QScrollBar* bar = BarOf(dlg, id);
    return bar != nullptr ? bar->maximum() : 0;
}

int ScrollProbe::Position(const Dialog& dlg, int id) {
    const QScrollBar* bar = BarOf(dlg, id);
    return bar != nullptr ? bar->value() : 0;
}

void ScrollProbe::Wheel(Dialog& dlg, int id, int notches) {
    ScrollLabel* label = LabelOf(dlg, id);
    if (label == nullptr) {
        return;
    }
    const QPointF at(label->width() / 2.0, label->height() / 2.0);
    // Qt counts 120 per wheel notch, positive away from the user. Two notches towards the end
    // therefore become -240.
    QWheelEvent wheel(at, label->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(label, &wheel);
}

}  // namespace pf

#include "platform/GroupBox.h"

#include <QPaintEvent>
#include <QPainter>

namespace pf {

void GroupBox::KeepFace(bool keep) {
    keep_ = keep;
    // The box then paints all of itself, background included: nothing need be painted beneath
    // it first.
    setAttribute(Qt::WA_OpaquePaintEvent, keep);
    face_ = QImage();
    update();
}

GroupBox::Look GroupBox::CurrentLook() const {
    const QWidget* parent = parentWidget();
    return {size(),
            title(),
            isEnabled(),
            isActiveWindow(),
            palette().cacheKey(),
            parent != nullptr ? parent->palette().cacheKey() : 0,
            font().key(),
            devicePixelRatioF(),
            style()};
}

// The dialog's background as the dialog paints it, aligned to the dialog.
void GroupBox::PaintBackdrop(QPainter& painter) const {
    const QWidget* parent = parentWidget();
    painter.setBrushOrigin(-pos());
    painter.fillRect(rect(), parent->palette().brush(parent->backgroundRole()));
}

void GroupBox::paintEvent(QPaintEvent* event) {
    if (!keep_ || rendering_ || parentWidget() == nullptr) {
        QGroupBox::paintEvent(event);
        return;
    }
    if (!face_.isNull() && look_ == CurrentLook()) {
        // Only the part asked for, copied: the face is opaque, so nothing need be blended.
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const qreal scale = face_.devicePixelRatio();
        for (const QRect& r : event->region()) {
            painter.drawImage(
                r, face_,
                QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
        }
        return;
    }
    {
        QPainter backdrop(this);
        PaintBackdrop(backdrop);
    }
    QGroupBox::paintEvent(event);
    // The face is rendered after this paint has ended: a widget cannot render itself from
    // inside its own paint.
    if (!renderQueued_) {
        renderQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                renderQueued_ = false;
                RenderFace();
            },
            Qt::QueuedConnection);
    }
}

void GroupBox::RenderFace() {
    if (!keep_ || parentWidget() == nullptr) {
        return;
    }
    const Look look = CurrentLook();
    QImage face(size() * look.scale, QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(look.scale);
    {
        QPainter backdrop(&face);
        PaintBackdrop(backdrop);
    }
    // As the box paints on screen: its own paint, with its font, palette and style.
    rendering_ = true;
    render(&face, QPoint(), QRegion(), QWidget::RenderFlags());
    rendering_ = false;
    face_ = std::move(face);
    look_ = look;
}

}  // namespace pf

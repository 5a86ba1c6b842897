#pragma once

// Private to the platform: a group box that keeps its painted face. The fields inside a
// frame change at every status tick, and each repaint of a field repaints the frame behind
// it too; drawing the frame (a stretched border image) costs more than the text of the field.
// So once painted, the box renders its face once more, onto the dialog's background, outside
// the paint, and afterwards copies those pixels; it paints afresh only when its size, text,
// state or palette change. It does that only where it lies on the dialog's bare background.
#include <QGroupBox>
#include <QImage>

namespace pf {

class GroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // Whether the box keeps its face: only while nothing but the dialog's background lies
    // beneath it, since the kept face includes that background.
    void KeepFace(bool keep);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QSize size;
        QString title;
        bool enabled = false;
        bool active = false;
        qint64 palette = 0;
        qint64 backdrop = 0;
        QString font;
        qreal scale = 0;
        const void* style = nullptr;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    void PaintBackdrop(QPainter& painter) const;
    void RenderFace();

    bool keep_ = false;
    bool rendering_ = false;
    bool renderQueued_ = false;
    Look look_;
    QImage face_;
};

}  // namespace pf

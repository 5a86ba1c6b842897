#pragma once

// Private to the platform: the round knob of the template kind "dial". It turns as a
// handwheel does: one notch for each notch's worth of angle the pointer is dragged round its
// centre, however far from the pointer the drag began; a click on its face turns it one notch
// towards the click at most, and a step of the mouse wheel one notch.
#include <QDial>

namespace pf {

class Dial : public QDial {
public:
    explicit Dial(QWidget* parent);

    // Turns by `notches` (negative: anticlockwise), as the keys do.
    void Turn(int notches);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Clockwise degrees from the top to `point` (widget coordinates), 0 at the centre.
    double AngleAt(QPointF point) const;
    double NotchDegrees() const;

    bool pressed_ = false;
    bool turned_ = false;   // this press has turned the knob by dragging
    double lastAngle_ = 0;  // where the drag was at the last notch it turned
    double swept_ = 0;      // degrees dragged since the last notch, signed
    QPointF pressAt_;
    int wheelRest_ = 0;  // a part of a wheel step not yet turned
};

}  // namespace pf

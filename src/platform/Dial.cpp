#include "platform/Dial.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "platform/DialogTemplate.h"

namespace pf {

namespace {

// Nearer the centre than this many pixels the angle says nothing about where the hand is.
constexpr double kDeadRadius = 3;
// A press and release this many pixels apart or less is a click, not a drag.
constexpr double kClickSlop = 3;

double Wrap180(double degrees) {
    while (degrees > 180) {
        degrees -= 360;
    }
    while (degrees <= -180) {
        degrees += 360;
    }
    return degrees;
}

}  // namespace

Dial::Dial(QWidget* parent) : QDial(parent) {
    // A wrapping dial has its minimum and maximum on the same notch.
    setRange(0, kDialDetents);
    setWrapping(true);
    setNotchesVisible(true);
    setSingleStep(1);
    setPageStep(1);
}

double Dial::NotchDegrees() const {
    return 360.0 / kDialDetents;
}

double Dial::AngleAt(QPointF point) const {
    const double dx = point.x() - width() / 2.0;
    const double dy = point.y() - height() / 2.0;
    if (std::hypot(dx, dy) < kDeadRadius) {
        return NAN;
    }
    return std::atan2(dx, -dy) * 180.0 / M_PI;
}

void Dial::Turn(int notches) {
    const int step = notches > 0 ? 1 : -1;
    for (int i = 0; i != notches; i += step) {
        // One notch at a time, so each one is told; past the top it goes on round.
        int next = value() + step;
        if (next > maximum()) {
            next = minimum() + 1;
        } else if (next < minimum()) {
            next = maximum() - 1;
        }
        setValue(next);
    }
}

void Dial::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    // Pressing does not turn it: the knob is taken where it is, not thrown to the pointer.
    event->accept();
    pressed_ = true;
    turned_ = false;
    swept_ = 0;
    pressAt_ = event->position();
    lastAngle_ = AngleAt(pressAt_);
    setSliderDown(true);
}

void Dial::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    const double angle = AngleAt(event->position());
    if (std::isnan(angle)) {
        return;
    }
    if (std::isnan(lastAngle_)) {
        lastAngle_ = angle;
        return;
    }
    swept_ += Wrap180(angle - lastAngle_);
    lastAngle_ = angle;
    const double notch = NotchDegrees();
    while (std::abs(swept_) >= notch) {
        const int step = swept_ > 0 ? 1 : -1;
        swept_ -= step * notch;
        turned_ = true;
        Turn(step);
    }
}

void Dial::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = false;
    setSliderDown(false);
    // A drag that did not reach a notch turns nothing; only a click does.
    const QPointF moved = event->position() - pressAt_;
    if (turned_ || !rect().contains(event->position().toPoint()) ||
        moved.manhattanLength() > kClickSlop) {
        return;
    }
    // A click: one notch towards where it landed, none on the pointer's own notch.
    const double clicked = AngleAt(event->position());
    if (std::isnan(clicked)) {
        return;
    }
    const double span = maximum() - minimum();
    const double pointer = (value() - minimum()) * 360.0 / span;
    const double towards = Wrap180(clicked - pointer - 180.0);
    if (std::abs(towards) >= NotchDegrees() / 2) {
        Turn(towards > 0 ? 1 : -1);
    }
}

void Dial::wheelEvent(QWheelEvent* event) {
    // 120 is one step of a mouse wheel; a touchpad sends it in parts.
    wheelRest_ += event->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    event->accept();
    if (steps != 0) {
        Turn(steps);
    }
}

}  // namespace pf

#pragma once

// Private to the platform: a template's font and how its dialog units map to pixels, as the
// classic dialog manager maps them (x: average character width / 4, y: height / 8).
#include <QFont>
#include <QRect>
#include <QSize>

#include "platform/DialogTemplate.h"

namespace pf {

class DialogUnits {
public:
    static constexpr int kIconSize = 32;  // the system's icon size: a static icon takes it

    explicit DialogUnits(const DialogTemplate& tmpl);

    // The face the template names, or a sans-serif face of similar metrics for the classic
    // dialog faces that Linux lacks.
    static QFont Font(const DialogTemplate& tmpl);
    // Average character width and character height of the template's font.
    QSize Base() const { return base_; }

    int ToPixelsX(int dlu) const { return Scale(dlu, base_.width(), 4); }
    int ToPixelsY(int dlu) const { return Scale(dlu, base_.height(), 8); }
    // Where the control sits on the dialog, in pixels.
    QRect ControlRect(const ControlTemplate& t) const;
    // dlu * unit / div, rounded as the classic MulDiv rounds.
    static int Scale(int dlu, int unit, int div);

private:
    QSize base_;
};

}  // namespace pf

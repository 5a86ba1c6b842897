#pragma once

#include <string>
#include <vector>

#include "platform/Dialog.h"

namespace pf {

// A caption or label whose text does not fit its control, as it is drawn at the screen's scale.
struct TextOverflow {
    int id = kNoId;
    std::string text;
    std::string how;  // what is cut, with the sizes in pixels
};

class TextFitProbe {
public:
    // Every shown control of the open dialog whose text is wider (or, wrapped, taller) than the
    // room its control gives it: labels, check boxes, radio buttons, frames' captions, push
    // buttons; an owner-drawn button is painted by its drawer, and any of its text that lands
    // outside the button counts.
    static std::vector<TextOverflow> Check(const Dialog& dlg);
};

}  // namespace pf

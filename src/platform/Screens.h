#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace pf {

class Dialog;

// The screens present and where windows stand on them, in screen pixels.
class Screens {
public:
    // The area of each screen that windows may take (panels and docks left out), the primary
    // screen first.
    static std::vector<Rect> Available();
    // The outer frame of an open dialog's or tool window's window (caption and border
    // included); empty when it is not open.
    static Rect Frame(const Dialog& dialog);
    // Moves and sizes the window so that its frame is `frame`, as the user would by dragging.
    static void SetFrame(Dialog& dialog, const Rect& frame);
};

}  // namespace pf

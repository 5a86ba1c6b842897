#pragma once

#include "platform/Dialog.h"

namespace pf {

// A label that scrolls (the "scroll" style) as the user sees it: how far it can scroll, where it
// is, and the mouse wheel turned over it.
class ScrollProbe {
public:
    // 0 when the text fits, or for a control that does not scroll.
    static int Range(const Dialog& dlg, int id);
    static int Position(const Dialog& dlg, int id);
    // Notches towards the end of the text (negative: back towards its start).
    static void Wheel(Dialog& dlg, int id, int notches);
};

}  // namespace pf

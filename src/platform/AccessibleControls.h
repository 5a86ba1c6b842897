#pragma once

// Private to the platform: what assistive technology sees of a dialog. The toolkit's own view
// of our controls is wrong in places, so these are described by us:
//  - the dialog lists only the controls that are shown and have a size, and each lamp once,
//    whichever of its icons is shown;
//  - a lamp is an image named by its label, with its state (checked while lit) and its value
//    ("on", "off", "no axis");
//  - a radio button has the radio role (the toolkit calls our radios, which keep their groups
//    themselves, check boxes);
//  - a combo box is named by its label, not by the item it shows;
//  - a status pane is named by what it shows, its text is its value.
#include "platform/DialogWindow.h"

namespace pf {

class AccessibleControls {
public:
    // Once per process, after the toolkit's application object exists.
    static void Install();
    // After a lamp's icon was shown, hidden or replaced: tells assistive technology (when one
    // listens) that the lamp's state changed.
    static void LampChanged(const DialogWindow& window, const DialogWindow::Control& icon);
};

}  // namespace pf

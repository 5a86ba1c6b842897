#pragma once

#include <string>
#include <vector>

#include "platform/Dialog.h"

namespace pf {

// What assistive technology finds in an open dialog, read through the toolkit's accessibility
// interfaces as a screen reader reads them (no accessibility bus needed).
struct AccessibleNode {
    std::string role;  // "push button", "edit", "combo box", "radio button", "graphic", ...
    std::string name;
    std::string value;
    std::string description;
    bool interactive = false;  // the user operates it (button, edit, list, ...)
    bool invisible = false;
    bool checkable = false;
    bool checked = false;
    int width = 0;
    int height = 0;
    std::vector<std::string> items;  // a combo box's items
};

class AccessibilityProbe {
public:
    // Every object below the dialog's window, depth first; the insides of combo boxes and trees
    // (their items) are not walked.
    static std::vector<AccessibleNode> Walk(const Dialog& dlg);
    // The first object named `name`; an empty node (no role) when there is none.
    static AccessibleNode Find(const Dialog& dlg, const std::string& name);
};

}  // namespace pf

#pragma once

// What assistive technology reads for the controls of a template, found from the template
// alone, as the classic rule finds it: a control without a caption of its own (an edit, a
// combo box, a tree, a lamp) takes the label that precedes it; a lamp takes the label under it.
// Where one label serves several controls it is a row or column heading, and each control adds
// the heading across from it ("Current Speed : Axis1"), or, where the label itself holds the
// column headings spaced apart, the one above it. Names that would still repeat in one window
// add the check box or radio button the control belongs to. Labels are static texts without an
// identifier (a static with one is a display the window writes).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/DialogTemplate.h"

namespace pf {

enum class LampState { NotALamp, Off, On, NoAxis };

class AccessibleNames {
public:
    // One name per control of `tmpl`; empty where the control's caption is its name, or where
    // nothing names it.
    static std::vector<std::string> Names(const DialogTemplate& tmpl);
    // Per control, the index of the first icon in the same place (a lamp is a stack of icons,
    // one shown at a time); kNotStacked for any other control.
    static constexpr size_t kNotStacked = static_cast<size_t>(-1);
    static std::vector<size_t> StackLeads(const DialogTemplate& tmpl);
    // What a lamp icon shows.
    static LampState StateOf(int iconResource);
    // A caption as read: '&' marks gone, "&&" one ampersand.
    static std::string Spoken(const std::string& caption);
};

}  // namespace pf

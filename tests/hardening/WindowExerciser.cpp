/*
 * Walks the dialog's template once per kind of control and acts on the live window through the
 * robot: tree picks first, then combo picks, typing, and clicks last. Usable is asked against the
 * window's present state, so a control that an earlier action enabled is reached and one that it
 * disabled is passed over. Each action ends in Done, which counts it and hands control to the
 * caller's callback before the next one starts.
 */
#include "hardening/WindowExerciser.h"

#include <vector>

#include "platform/testing/Robot.h"

namespace pavo {

namespace {

// Keystrokes for each edit: a digit, text no number edit takes, a sign, a number beyond
// every range, and backspaces in between.
const char* const kKeystrokes[] = {"7", "x", "\b-", "5", "\b\b", "99999999999"};

}  // namespace

WindowExerciser::WindowExerciser(pf::Dialog& dlg, std::set<int> leaveAlone)
    : dlg_(dlg), leaveAlone_(std::move(leaveAlone)) {}

void WindowExerciser::Run(const Between& between) {
    // Only Run resets the count, so a direct call of ClickEverything adds to the total of the run
    // before.
    actions_ = 0;
    PickTreeItems(between);
    PickComboItems(between);
    TypeIntoEdits(between);
    ClickEverything(between);
}

bool WindowExerciser::Usable(const pf::ControlTemplate& c) const {
    // IsWindowOpen stands before the item queries, so once an action has closed the window they
    // are not reached and the controls still to come are skipped.
    return c.id != pf::kNoId && leaveAlone_.count(c.id) == 0 && dlg_.IsWindowOpen() &&
           dlg_.HasItem(c.id) && dlg_.IsItemEnabled(c.id) && dlg_.IsItemVisible(c.id);
}

void WindowExerciser::Done(const Between& between, const std::string& action) {
    ++actions_;
    between(action);
}

void WindowExerciser::PickTreeItems(const Between& between) {
    for (const pf::ControlTemplate& c : dlg_.Template().controls) {
        if (c.kind != pf::ControlKind::Tree || !Usable(c))
            continue;
        // The items as they are now; the tree is not refilled while the window is open.
        std::vector<pf::TreeItem> items;
        for (pf::TreeItem m = dlg_.TreeGetRootItem(c.id); m;
             m = dlg_.TreeGetNextSiblingItem(c.id, m)) {
            // Two levels are gathered, a top item followed by its children, before the first pick
            // runs any handler.
            items.push_back(m);
            for (pf::TreeItem a = dlg_.TreeGetChildItem(c.id, m); a;
                 a = dlg_.TreeGetNextSiblingItem(c.id, a))
                items.push_back(a);
        }
        for (pf::TreeItem item : items) {
            const std::string label = dlg_.TreeGetItemText(c.id, item);
            pf::Robot::PickTreeItem(dlg_, c.id, item);
            Done(between, "tree " + std::to_string(c.id) + " pick " + label);
        }
    }
}

void WindowExerciser::PickComboItems(const Between& between) {
    for (const pf::ControlTemplate& c : dlg_.Template().controls) {
        // Usability is left to the loop, which asks it before each pick together with the item
        // count, because a pick may disable or refill its own box.
        if (c.kind != pf::ControlKind::Combo)
            continue;
        // Every item once, then the second again, so a choice (not "None") stays.
        for (int i = 0; Usable(c) && i < dlg_.ComboGetCount(c.id); ++i) {
            pf::Robot::PickComboItem(dlg_, c.id, i);
            Done(between, "combo " + std::to_string(c.id) + " pick " + std::to_string(i));
        }
        // Index 1 exists only with two items or more; a box of three gets the picks 0, 1, 2, 1.
        if (Usable(c) && dlg_.ComboGetCount(c.id) > 1) {
            pf::Robot::PickComboItem(dlg_, c.id, 1);
            Done(between, "combo " + std::to_string(c.id) + " pick 1");
        }
    }
}

void WindowExerciser::TypeIntoEdits(const Between& between) {
    for (const pf::ControlTemplate& c : dlg_.Template().controls) {
        if (c.kind != pf::ControlKind::Edit || (c.styles & pf::style::ReadOnly) != 0 || !Usable(c))
            continue;
        pf::Robot::ClearEdit(dlg_, c.id);
        Done(between, "edit " + std::to_string(c.id) + " cleared");
        for (const char* keys : kKeystrokes) {
            // A handler run by the last keys may have disabled the edit or closed the window.
            if (!Usable(c))
                break;
            pf::Robot::Type(dlg_, c.id, keys);
            Done(between, "edit " + std::to_string(c.id) + " typed");
        }
    }
}

void WindowExerciser::ClickEverything(const Between& between) {
    for (const pf::ControlTemplate& c : dlg_.Template().controls) {
        const bool clickable = c.kind == pf::ControlKind::Button ||
                               c.kind == pf::ControlKind::Check || c.kind == pf::ControlKind::Radio;
        if (!clickable || !Usable(c))
            continue;
        pf::Robot::Click(dlg_, c.id);
        Done(between, "click " + std::to_string(c.id) + " \"" + c.text + "\"");
    }
}

}  // namespace pavo

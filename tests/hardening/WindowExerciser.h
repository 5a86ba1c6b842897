#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/Dialog.h"

namespace pavo {

// Goes over every control of an open window as a technician would: picks each tree item,
// each item of each enabled combo box, clears and types into each enabled edit, and clicks
// each enabled, shown push button, check box and radio button, except those it is told to
// leave alone (the ones that close the window). After every action it calls `between` with
// a description of the action, so the test can move its clock and check what must hold.
// Every loop is bounded by the controls of the template.
class WindowExerciser {
public:
    using Between = std::function<void(const std::string& action)>;

    WindowExerciser(pf::Dialog& dlg, std::set<int> leaveAlone);

    void Run(const Between& between);
    // Only the clicks (every enabled button, box and radio button, once).
    void ClickEverything(const Between& between);

    // How many actions the last run made.
    int Actions() const { return actions_; }

private:
    void PickTreeItems(const Between& between);
    void PickComboItems(const Between& between);
    void TypeIntoEdits(const Between& between);
    bool Usable(const pf::ControlTemplate& c) const;
    void Done(const Between& between, const std::string& action);

    pf::Dialog& dlg_;
    std::set<int> leaveAlone_;
    int actions_ = 0;
};

}  // namespace pavo

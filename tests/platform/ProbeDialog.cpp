/*
 * Writes what a dialog reports to its handlers as lines of text into one log, in order of arrival.
 * A handler adds its line before it calls the test's hook, so whatever the hook sets off is logged
 * after it. Unset hooks are skipped, and the click hook also decides whether the base class still
 * acts.
 */
#include "ProbeDialog.h"

#include "platform/DialogTemplate.h"

namespace pavo {

ProbeDialog::ProbeDialog(std::string_view json)
    : pf::Dialog(pf::ParseDialogTemplate(json, "probe")) {}

// This is a plain text match, so "click 1" also finds "click 10".
std::vector<std::string> ProbeDialog::Entries(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        if (entry.starts_with(prefix)) {
            out.push_back(entry);
        }
    }
    return out;
}

bool ProbeDialog::OnInitDialog() {
    log.push_back("init");
    if (onInit) {
        onInit(*this);
    }
    return true;
}

void ProbeDialog::OnClicked(int id) {
    log.push_back("click " + std::to_string(id));
    // The default handling runs when there is no hook or the hook returns false; true keeps a
    // click on 1 or 2 from ending the dialog.
    if (!onClicked || !onClicked(*this, id)) {
        pf::Dialog::OnClicked(id);
    }
}

void ProbeDialog::OnEditChange(int id) {
    log.push_back("edit " + std::to_string(id) + " " + GetItemText(id));
    if (onEdit) {
        onEdit(*this, id);
    }
}

void ProbeDialog::OnComboSelChange(int id) {
    log.push_back("combo " + std::to_string(id) + " " + std::to_string(ComboGetCurSel(id)));
}

void ProbeDialog::OnTreeSelChanged(int id) {
    log.push_back("tree " + std::to_string(id) + " " + TreeGetItemText(id, TreeGetSelection(id)));
    if (onTree) {
        onTree(*this, id);
    }
}

void ProbeDialog::OnTimer(uint32_t timerId) {
    log.push_back("timer " + std::to_string(timerId));
    if (onTimer) {
        onTimer(*this, timerId);
    }
}

void ProbeDialog::OnDestroy() {
    log.push_back("destroy");
    if (onDestroy) {
        onDestroy(*this);
    }
}

}  // namespace pavo

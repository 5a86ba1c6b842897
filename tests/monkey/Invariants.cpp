/*
 * Holds the program's windows to fixed rules and turns each broken rule into a line of text
 * appended to the caller's vector, so one pass can report several faults. `Window` is the entry
 * point for a live dialog: it finds the concrete class and hands its data to `Table`, `Masks`,
 * `Panes` or `Disposition`. The overloads that take a live window or status bar read out plain
 * values and pass them to overloads working on strings and structs, which can be called without a
 * window.
 */
#include "monkey/Invariants.h"

#include <algorithm>
#include <charconv>
#include <regex>

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/CardTable.h"
#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "interp/InterpDialog.h"
#include "platform/StatusBar.h"

namespace pavo {
namespace {

// Ties a flag to its mask bit and to the name printed in a problem. The pointer to member lets one
// loop read different fields of whichever AxisSettings is being checked.
struct Flag {
    int32_t AxisSettings::*field;
    uint16_t bit;
    const char* name;
};

// A flag without a row here would make its bit look like a stray one in filterMask, so a new
// filter flag needs a row. The same goes for kIntFlags and intFactorMask.
constexpr Flag kFilterFlags[] = {
    {&AxisSettings::filterEmgLmtOrgSd, filter_bit::EmgLmtOrgSd, "filterEmgLmtOrgSd"},
    {&AxisSettings::filterIndex, filter_bit::Index, "filterIndex"},
    {&AxisSettings::filterInpAlm, filter_bit::InpAlm, "filterInpAlm"},
    {&AxisSettings::filterExp, filter_bit::Exp, "filterExp"},
    {&AxisSettings::filterIn3, filter_bit::In3, "filterIn3"},
};

constexpr Flag kIntFlags[] = {
    {&AxisSettings::intPulseUp, int_bit::PulseUp, "intPulseUp"},
    {&AxisSettings::intPosGeCompMinus, int_bit::PosGeCompMinus, "intPosGeCompMinus"},
    {&AxisSettings::intPosLtCompMinus, int_bit::PosLtCompMinus, "intPosLtCompMinus"},
    {&AxisSettings::intPosLtCompPlus, int_bit::PosLtCompPlus, "intPosLtCompPlus"},
    {&AxisSettings::intPosGeCompPlus, int_bit::PosGeCompPlus, "intPosGeCompPlus"},
    {&AxisSettings::intConstSpeedEnd, int_bit::ConstSpeedEnd, "intConstSpeedEnd"},
    {&AxisSettings::intConstSpeedStart, int_bit::ConstSpeedStart, "intConstSpeedStart"},
    {&AxisSettings::intDriveFinished, int_bit::DriveFinished, "intDriveFinished"},
    {&AxisSettings::intHomeFinished, int_bit::HomeFinished, "intHomeFinished"},
};

// Written out here rather than taken from the program, so a changed text is noticed.
constexpr std::string_view kFinishTexts[] = {
    "DRIVE_FINISH_WITH_SW_LIMIT_POSITIVE",
    "DRIVE_FINISH_WITH_SW_LIMIT_NEGATIVE",
    "DRIVE_FINISH_WITH_STOP_COMMAND",
    "DRIVE_FINISH_OUTPUT_FIXED_PULSE",
    "DRIVE_FINISH_WITH_LIMIT_POSITIVE",
    "DRIVE_FINISH_WITH_LIMIT_NEGATIVE",
    "DRIVE_FINISH_WITH_ALARM",
    "DRIVE_FINISH_WITH_EMG",
};

// First half of a two-line message. AllowedMessage accepts it only when a line break and
// kCheckCardId follow, including the spaces at both ends of that second half.
constexpr std::string_view kIncompatible =
    "The Hardware configuration is not compatible with the Configuration file";
constexpr std::string_view kCheckCardId = " Please check the CARD ID in KV4MX Modules ";

constexpr std::string_view kAllowedMessages[] = {
    "Create the Configuration file failed",
    "Access the Configuration file failed",
    "Open the Configuration file failed",
    "Incorrect m_ActiveSlotNo or m_ActiveAxis",
};

// Rebuilds the mask from the flags and compares it with the stored one. With filterIndex and
// filterIn3 at 1 the flags give 2 | 16 = 18, so a stored 18 passes and a stored 2 is reported. N
// is deduced from the table, so rows can be added without touching a count.
template <size_t N>
void CheckMask(const AxisSettings& s, const Flag (&flags)[N], uint16_t mask, const char* maskName,
               std::string_view where, std::vector<std::string>& problems) {
    uint16_t expected = 0;
    for (const Flag& f : flags) {
        const int32_t v = s.*f.field;
        // A value such as 2 is reported here and adds no bit below, so a mask that does have the
        // bit is reported a second time as a mismatch.
        if (v != 0 && v != 1) {
            problems.push_back(std::string(where) + ": " + f.name + " is " + std::to_string(v));
        }
        if (v == 1) {
            expected = static_cast<uint16_t>(expected | f.bit);
        }
    }
    // Comparing the whole masks also catches a bit no flag stands for, such as 0x20 in filterMask.
    if (mask != expected) {
        problems.push_back(std::string(where) + ": " + maskName + " is " + std::to_string(mask) +
                           " but its flags make " + std::to_string(expected));
    }
}

// Axes are mask values, not indexes: 4 is Z, and 3 is no axis and comes out as "axis 3", which
// keeps a bad value readable in a problem.
std::string AxisName(int32_t axis) {
    switch (axis) {
        case 0:
            return "None";
        case 1:
            return "X-Axis";
        case 2:
            return "Y-Axis";
        case 4:
            return "Z-Axis";
        case 8:
            return "U-Axis";
        default:
            return "axis " + std::to_string(axis);
    }
}

// An index outside the list gives a text that AxisName cannot return, so CheckBox reports a box
// without a selection even when the record's axis is 0.
std::string Shown(const Invariants::ComboView& box) {
    if (box.selected < 0 || box.selected >= static_cast<int>(box.items.size())) {
        return "no selection";
    }
    return box.items[static_cast<size_t>(box.selected)];
}

// "None" and the axes X, Y, Z, U not in `taken`, in this order.
std::vector<std::string> Offered(std::initializer_list<int32_t> taken) {
    // "None" goes in before the loop, so a 0 in `taken` does not remove it: Offered({0}) still
    // starts with "None".
    std::vector<std::string> items{"None"};
    for (uint16_t axis : kAxisMaskTable) {
        if (std::find(taken.begin(), taken.end(), axis) == taken.end()) {
            items.push_back(AxisName(axis));
        }
    }
    return items;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items) {
        s += (s.empty() ? "" : ", ") + item;
    }
    return "[" + s + "]";
}

// Compares by text, so the selection is judged by what the user reads and not by its index. A null
// `offered` skips the list but not the selection: a box out of use must still show "None" for axis
// 0.
void CheckBox(const char* name, const Invariants::ComboView& box, int32_t axis,
              const std::vector<std::string>* offered, std::vector<std::string>& problems) {
    if (Shown(box) != AxisName(axis)) {
        problems.push_back(std::string("Interpolation: the ") + name + " box shows " + Shown(box) +
                           " for " + AxisName(axis));
    }
    if (offered != nullptr && box.items != *offered) {
        problems.push_back(std::string("Interpolation: the ") + name + " box offers " +
                           Joined(box.items) + " instead of " + Joined(*offered));
    }
}

// Copies the list and the selection, so the check works on a snapshot and needs no dialog
// afterwards.
Invariants::ComboView ReadCombo(const pf::Dialog& d, int id) {
    Invariants::ComboView box;
    const int count = d.ComboGetCount(id);
    for (int i = 0; i < count; ++i) {
        box.items.push_back(d.ComboGetLBText(id, i));
    }
    box.selected = d.ComboGetCurSel(id);
    return box;
}

bool IsAxisOrNone(int32_t axis) {
    return axis == 0 || axis == 1 || axis == 2 || axis == 4 || axis == 8;
}

}  // namespace

void Invariants::Masks(const AxisSettings& s, std::string_view where,
                       std::vector<std::string>& problems) {
    CheckMask(s, kFilterFlags, s.filterMask, "filterMask", where, problems);
    CheckMask(s, kIntFlags, s.intFactorMask, "intFactorMask", where, problems);
}

void Invariants::Table(const CardTable& table, std::vector<std::string>& problems) {
    for (uint8_t slot : table.Slots()) {
        for (int axis = 0; axis < 4; ++axis) {
            // Here `axis` is an index from 0 to 3 that picks a letter from "XYZU", unlike the mask
            // values 1, 2, 4 and 8 that AxisName takes.
            const std::string where =
                "card table slot " + std::to_string(slot) + " axis " + "XYZU"[axis];
            Masks(table.Record(slot).axes[axis], where, problems);
        }
    }
}

void Invariants::Disposition(const InterpParams& p, uint32_t mainAxisMember,
                             const ComboView& mainBox, const ComboView& secondBox,
                             const ComboView& thirdBox, std::vector<std::string>& problems) {
    const int32_t m = p.mainAxis, s = p.secondAxis, t = p.thirdAxis;
    const std::string axes =
        "main " + AxisName(m) + ", 2nd " + AxisName(s) + ", 3rd " + AxisName(t);
    // The rules below assume known axes, so a value such as 3 ends the check with this one
    // problem. Past this point the problems add up instead.
    if (!IsAxisOrNone(m) || !IsAxisOrNone(s) || !IsAxisOrNone(t)) {
        problems.push_back("Interpolation: not an axis among " + axes);
        return;
    }
    if (s != 0 && m == 0) {
        problems.push_back("Interpolation: a 2nd axis without a main axis (" + axes + ")");
    }
    if (t != 0 && s == 0) {
        problems.push_back("Interpolation: a 3rd axis without a 2nd axis (" + axes + ")");
    }
    // Zero means no axis and may repeat, hence the tests against 0. The second half still catches
    // equal 2nd and 3rd axes when the main axis is 0.
    if ((m != 0 && (m == s || m == t)) || (s != 0 && s == t)) {
        problems.push_back("Interpolation: one axis in two roles (" + axes + ")");
    }
    // The value was found to be 0, 1, 2, 4 or 8 above, so the cast to unsigned does not change it.
    if (mainAxisMember != static_cast<uint32_t>(m)) {
        problems.push_back("Interpolation: m_MainAxis is " + std::to_string(mainAxisMember) +
                           " but the record's main axis is " + std::to_string(m));
    }

    const std::vector<std::string> allAxes = Offered({});
    CheckBox("main axis", mainBox, m, &allAxes, problems);
    // A box's list is rebuilt whenever the axis above it is chosen; while that axis is none
    // the box is out of use and its list is not looked at.
    const std::vector<std::string> forSecond = Offered({m});
    // With main axis X (1) and a 2nd axis Y (2), this box must offer None, Y, Z, U and the 3rd box
    // None, Z, U. The main axis box has nothing above it and must offer all five entries.
    CheckBox("2nd axis", secondBox, s, m != 0 ? &forSecond : nullptr, problems);
    const std::vector<std::string> forThird = Offered({m, s});
    CheckBox("3rd axis", thirdBox, t, s != 0 ? &forThird : nullptr, problems);
}

void Invariants::Disposition(const InterpDialog& d, std::vector<std::string>& problems) {
    Disposition(d.m_Interp, d.m_MainAxis, ReadCombo(d, InterpDialog::IDC_MAIN_AXIS),
                ReadCombo(d, InterpDialog::IDC_SECOND_AXIS),
                ReadCombo(d, InterpDialog::IDC_THIRD_AXIS), problems);
}

bool Invariants::IsDriveFinish(std::string_view p2) {
    return std::find(std::begin(kFinishTexts), std::end(kFinishTexts), p2) !=
           std::end(kFinishTexts);
}

// Tries the permitted forms in turn: cleared panes, then an error code with an operation name,
// then a drive finish, then the code's own text. Panes 0 and 1 each end the check when malformed,
// since pane 2 can only be judged with a valid code.
void Invariants::Panes(std::string_view p0, std::string_view p1, std::string_view p2,
                       bool basicOpTexts, std::vector<std::string>& problems) {
    // Cleared means one space in each pane; three empty strings do not match and are reported
    // further down.
    if (p0 == " " && p1 == " " && p2 == " ") {
        return;
    }
    const std::string shown =
        "status bar [" + std::string(p0) + "|" + std::string(p1) + "|" + std::string(p2) + "]";
    constexpr std::string_view kPrefix = "Error Code: ";
    int code = 0;
    const char* first = p0.data() + kPrefix.size();
    const char* last = p0.data() + p0.size();
    // Printing the number back and comparing rejects spellings that parse but differ, such as
    // "-0316", which reads as -316. "-3x" fails because parsing stops before the end. A number too
    // large for int leaves `code` at 0, so its digits do not match "0".
    const bool isCode = p0.starts_with(kPrefix) && p0.size() > kPrefix.size() &&
                        std::from_chars(first, last, code).ptr == last &&
                        std::to_string(code) == std::string(first, last);
    if (!isCode) {
        problems.push_back(shown + ": pane 0 is not an error code");
        return;
    }
    // Static, so the expression is compiled once. regex_match needs the whole pane to fit:
    // "kv4mx_scan" fails for its missing brackets and "scan()" for its missing prefix.
    static const std::regex kOperation("kv4mx_[a-z0-9_]+\\(\\)");
    if (!std::regex_match(p1.begin(), p1.end(), kOperation)) {
        problems.push_back(shown + ": pane 1 is not an operation name");
        return;
    }
    // A finish text with another code or operation is not accepted here; it goes on to the
    // comparison with the code's name.
    if (code == 0 && p1 == "kv4mx_motion_done()" && IsDriveFinish(p2)) {
        return;
    }
    // The two tables can differ for one code: -261 has a longer text in Basic Operation. A code
    // with an empty name, such as -238, requires an empty pane 2.
    const std::string_view name =
        basicOpTexts ? ErrorText::BasicOpName(code) : ErrorText::Name(code);
    if (p2 != name) {
        problems.push_back(shown + ": pane 2 should be \"" + std::string(name) + "\"");
    }
}

void Invariants::Panes(const pf::StatusBar& bar, bool basicOpTexts, std::string_view where,
                       std::vector<std::string>& problems) {
    if (!bar.IsCreated()) {
        return;
    }
    // Collected apart from `problems`, so that `where` is put in front of the new lines and not of
    // those already there.
    std::vector<std::string> found;
    Panes(bar.GetPaneText(0), bar.GetPaneText(1), bar.GetPaneText(2), basicOpTexts, found);
    if (bar.PaneCount() != 3) {
        found.push_back("status bar has " + std::to_string(bar.PaneCount()) + " panes");
    }
    for (std::string& f : found) {
        problems.push_back(std::string(where) + ": " + f);
    }
}

bool Invariants::AllowedMessage(std::string_view text) {
    if (std::find(std::begin(kAllowedMessages), std::end(kAllowedMessages), text) !=
        std::end(kAllowedMessages)) {
        return true;
    }
    for (std::string_view lineBreak : {"\n", "\r\n"}) {
        // The exact length means the two halves and the line break fill the text with no overlap
        // and nothing in between. The first half alone is refused.
        if (text.size() == kIncompatible.size() + lineBreak.size() + kCheckCardId.size() &&
            text.starts_with(kIncompatible) && text.ends_with(kCheckCardId) &&
            text.substr(kIncompatible.size(), lineBreak.size()) == lineBreak) {
            return true;
        }
    }
    return false;
}

// At most one branch runs. A dialog of another class passes without a check here, so a new window
// type needs its own branch.
void Invariants::Window(const pf::Dialog& d, std::vector<std::string>& problems) {
    if (const auto* main = dynamic_cast<const MainDialog*>(&d)) {
        Table(main->Table(), problems);
    } else if (const auto* config = dynamic_cast<const ConfigDialog*>(&d)) {
        Masks(config->m_AxisCfg, "Axis Configuration working copy", problems);
        Panes(config->m_StatusBar, false, "Axis Configuration", problems);
    } else if (const auto* basic = dynamic_cast<const BasicOpDialog*>(&d)) {
        Panes(basic->m_StatusBar, true, "Basic Operation", problems);
    } else if (const auto* interp = dynamic_cast<const InterpDialog*>(&d)) {
        Disposition(*interp, problems);
        Panes(interp->m_StatusBar, false, "Interpolation", problems);
    }
}

}  // namespace pavo

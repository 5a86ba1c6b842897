/*
 * Lets a person work the simulated machine of one module at a time and see how it answers. Opening
 * the panel or getting a target in another slot leads to ShowModule, which reads the forced inputs
 * and servo lags back from the simulator; a timer then keeps positions and following errors
 * current. Controls go the other way: a control id is split into axis and offset, mapped to an
 * input bit and sent to the module in slot_, with failures shown through Report. held_ belongs to
 * the module in slot_, so it is released before slot_ changes.
 */
#include "machine/MachinePanel.h"

#include <charconv>
#include <cstdio>

#include "core/AxisNames.h"
#include "core/CardRecord.h"
#include "core/ErrorText.h"
#include "core/StopAll.h"
#include "driver/MotionDriver.h"
#include "driver/SimulatedMachine.h"
#include "platform/FunctionKeys.h"

namespace pavo {

namespace {

// The four axis bits together: 1 + 2 + 4 + 8 = 15.
constexpr uint16_t kAllAxes = 0xF;
// In the order of the control ids from IDC_TURN_FIRST, because the id serves as index: 1851 gives
// -100 and 1854 gives 1. A new step needs its button at the matching id.
constexpr int kTurns[] = {-100, -10, -1, 1, 10, 100};
constexpr uint32_t kMaxLagUs = 1000000;

uint16_t Mask(int axis) {
    return static_cast<uint16_t>(1u << axis);
}

int RowId(int axis, int offset) {
    // Axis 2 with kLag gives 1810 + 20 + 9 = 1839. Ten ids a row leave room for offsets 1 to 9.
    return MachinePanel::IDC_ROW + 10 * axis + offset;
}

// The input a row's hold button or toggle acts on; 0 for other controls.
uint16_t InputOf(int offset) {
    switch (offset) {
        case MachinePanel::kLimitMinus:
            return KV4MX_SIM_LIMIT_MINUS;
        case MachinePanel::kNearHome:
            return KV4MX_SIM_NEAR_HOME;
        case MachinePanel::kHome:
            return KV4MX_SIM_HOME;
        case MachinePanel::kLimitPlus:
            return KV4MX_SIM_LIMIT_PLUS;
        case MachinePanel::kAlarm:
            return KV4MX_SIM_ALARM;
        case MachinePanel::kInPosition:
            return KV4MX_SIM_INP;
        default:
            return 0;
    }
}

// Splits a control id into its axis row and offset; false when it is no row's.
bool InRow(int id, int& axis, int& offset) {
    if (id <= MachinePanel::IDC_ROW || id >= MachinePanel::IDC_ROW + 40) {
        return false;
    }
    // Id 1834 is 24 past IDC_ROW, so axis 2 and offset 4, its near-home button. Ids such as 1820
    // have offset 0 and belong to no control of a row, hence the last test.
    axis = (id - MachinePanel::IDC_ROW) / 10;
    offset = (id - MachinePanel::IDC_ROW) % 10;
    return offset != 0;
}

// "5", "2.5", "0.125": milliseconds as a technician writes them.
std::string Milliseconds(uint32_t us) {
    std::string text = std::to_string(us / 1000);
    if (us % 1000 != 0) {
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%03u", us % 1000);
        std::string f = frac;
        // The remainder is not zero, so a digit other than 0 stops this loop before it reaches the
        // point: 2500 gives ".500", then ".5", and so "2.5".
        while (f.back() == '0') {
            f.pop_back();
        }
        text += f;
    }
    return text;
}

// Milliseconds with at most three decimals, 0..1000, as microseconds; false otherwise.
bool ParseMilliseconds(const std::string& text, uint32_t& us) {
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    // The length limits also rule out overflow: at most 9999 and 999 get through, which makes
    // 9999999 microseconds. "5." and ".5" are both refused.
    if (whole.empty() || whole.size() > 4 || frac.size() > 3 ||
        (dot != std::string::npos && frac.empty())) {
        return false;
    }
    // Signs, blanks and letters are refused here, so the from_chars calls below can't fail and
    // their results need no check.
    for (char c : whole + frac) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    uint32_t ms = 0, part = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), ms);
    if (!frac.empty()) {
        std::from_chars(frac.data(), frac.data() + frac.size(), part);
        // Scales the decimals to thousandths by their count: "2.5" reads 5, becomes 50, then 500,
        // and gives 2500. "0.05" has two digits, so 5 becomes 50.
        for (size_t i = frac.size(); i < 3; ++i) {
            part *= 10;
        }
    }
    us = ms * 1000 + part;
    // "1000" passes and "1000.001" does not. `us` is already written when this returns false, so a
    // caller must look at the result first.
    return us <= kMaxLagUs;
}

}  // namespace

MachinePanel::MachinePanel(MotionDriver& driver)
    : pf::ToolWindow(kTemplate), driver_(driver), machine_(*driver.Machine()) {}

MachinePanel::~MachinePanel() = default;

bool MachinePanel::OnInitDialog() {
    status_.Create(*this);
    // Measured with the longest code a signed 16-bit result can have, so the pane never cuts one
    // off.
    const int result = status_.WidthFor("Error Code: -32768");
    const int operation = status_.WidthFor("kv4mx_sim_turn_handwheel()");
    const int rest = GetClientRect().Width() - result - operation;
    status_.SetPanes({result, operation, rest > 0 ? rest : 0});
    status_.SetPaneName(0, "Error code");
    status_.SetPaneName(1, "Operation");
    status_.SetPaneName(2, "Result");
    SetOwnerDraw(IDC_EMERGENCY, &emergency_);
    // A row's controls are read with their axis: the column's heading or the control's own
    // caption, then the row's axis ("LIMIT+ X", "Servo lag (ms) X").
    for (int a = 0; a < 4; ++a) {
        const std::string axis = std::string(" ") + AxisNames::Letter(a);
        SetItemAccessibleName(RowId(a, kLag), "Servo lag (ms)" + axis);
        for (int offset : {kLimitMinus, kNearHome, kHome, kLimitPlus, kAlarm, kInPosition}) {
            SetItemAccessibleName(RowId(a, offset), GetItemText(RowId(a, offset)) + axis);
        }
    }
    ShowModule(SlotOfTarget());
    SetTimer(kTimerId, kTimerMs);
    return true;
}

void MachinePanel::SetTarget(const WorkTarget& target) {
    targetSlot_ = target.slot;
    // The target is kept even while the panel is closed, for OnInitDialog to use. An unchanged
    // slot is skipped, since showing it again would let held buttons go and overwrite a half-typed
    // lag.
    if (IsWindowOpen() && SlotOfTarget() != slot_) {
        ShowModule(SlotOfTarget());
    }
}

uint8_t MachinePanel::SlotOfTarget() const {
    if (targetSlot_ < kNoSlot) {
        return static_cast<uint8_t>(targetSlot_);
    }
    if (hasModule_) {
        return slot_;
    }
    // Nothing chosen yet: the first module found.
    kv4mx_cardinfo info{};
    return driver_.kv4mx_get_cardinfo(0, &info, 0) == 0 ? info.slot : 0;
}

void MachinePanel::ShowModule(uint8_t slot) {
    // Must come before slot_ changes: the release is sent to slot_, and afterwards it would reach
    // the new module and leave the old one's switches forced.
    ReleaseHeld();
    slot_ = slot;
    hasModule_ = true;
    SetItemText(IDC_MODULE_LABEL, "Module in slot " + std::to_string(slot));
    bool emergency = false;
    for (int a = 0; a < 4; ++a) {
        uint16_t active = 0, inactive = 0;
        if (Report(machine_.kv4mx_sim_get_forced(slot, Mask(a), &active, &inactive),
                   "kv4mx_sim_get_forced()") == 0) {
            SetCheck(RowId(a, kAlarm), (active & KV4MX_SIM_ALARM) != 0 ? 1 : 0);
            SetCheck(RowId(a, kInPosition), (active & KV4MX_SIM_INP) != 0 ? 1 : 0);
            // The stop is one button for the module, so it shows engaged as soon as one axis has
            // its emergency input forced active.
            emergency = emergency || (active & KV4MX_SIM_EMERGENCY) != 0;
        }
        uint32_t lag = 0, band = 0;
        if (Report(machine_.kv4mx_sim_get_servo(slot, Mask(a), &lag, &band),
                   "kv4mx_sim_get_servo()") == 0) {
            SetItemText(RowId(a, kLag), Milliseconds(lag));
        }
    }
    emergency_.SetEngaged(emergency);
    InvalidateItem(IDC_EMERGENCY);
    Refresh();
}

void MachinePanel::Refresh() {
    for (int a = 0; a < 4; ++a) {
        int64_t position = 0;
        int32_t following = 0;
        const int16_t r = machine_.kv4mx_sim_get_machine(slot_, Mask(a), &position, &following);
        if (Report(r, "kv4mx_sim_get_machine()") != 0) {
            return;  // one report a tick is enough
        }
        SetText(RowId(a, kPosition), std::to_string(position));
        SetText(RowId(a, kFollowing), std::to_string(following));
    }
}

void MachinePanel::SetText(int id, const std::string& text) {
    // Runs on each tick, so a text that has not changed is not written again.
    if (GetItemText(id) != text) {
        SetItemText(id, text);
    }
}

int16_t MachinePanel::Report(int16_t result, std::string_view operation) {
    if (result != 0) {
        ErrorText::ShowResult(status_, result, operation);
    }
    return result;
}

void MachinePanel::OnButtonHeld(int id, bool down) {
    int axis = 0, offset = 0;
    if (!InRow(id, axis, offset) || offset < kLimitMinus || offset > kLimitPlus) {
        return;
    }
    const uint16_t input = InputOf(offset);
    auto& held = held_[static_cast<size_t>(axis)];
    // Ignores a repeated press or release. A button released by ReleaseHeld therefore sends
    // nothing more when the mouse lets it go later.
    if (down == ((held & input) != 0)) {
        return;
    }
    // Noted whatever the call returns, so a press is always followed by a release. Letting go
    // hands the input back to the machine rather than forcing it inactive: the switch may still be
    // met at this position.
    held = static_cast<uint16_t>(down ? held | input : held & ~input);
    Report(machine_.kv4mx_sim_force_input(slot_, Mask(axis), input,
                                          down ? KV4MX_SIM_ACTIVE : KV4MX_SIM_BY_POSITION),
           "kv4mx_sim_force_input()");
}

// A button still down when the module changes or the panel closes lets its switch go.
void MachinePanel::ReleaseHeld() {
    for (int a = 0; a < 4; ++a) {
        for (int offset = kLimitMinus; offset <= kLimitPlus; ++offset) {
            if (held_[static_cast<size_t>(a)] & InputOf(offset)) {
                OnButtonHeld(RowId(a, offset), false);
            }
        }
    }
}

void MachinePanel::OnClicked(int id) {
    int axis = 0, offset = 0;
    if (InRow(id, axis, offset) && (offset == kAlarm || offset == kInPosition)) {
        const bool on = GetCheck(id) == 1;
        Report(machine_.kv4mx_sim_force_input(slot_, Mask(axis), InputOf(offset),
                                              on ? KV4MX_SIM_ACTIVE : KV4MX_SIM_BY_POSITION),
               "kv4mx_sim_force_input()");
        return;
    }
    if (id == IDC_STOP_ALL) {
        pf::FunctionKeys::Invoke(StopAll::kKey, *this);
        return;
    }
    if (id == IDC_EMERGENCY) {
        const bool engage = !emergency_.Engaged();
        // The face changes once the module has taken the command, so after a failure it still
        // shows the earlier state.
        if (Report(
                machine_.kv4mx_sim_force_input(slot_, kAllAxes, KV4MX_SIM_EMERGENCY,
                                               engage ? KV4MX_SIM_ACTIVE : KV4MX_SIM_BY_POSITION),
                "kv4mx_sim_force_input()") == 0) {
            emergency_.SetEngaged(engage);
            InvalidateItem(IDC_EMERGENCY);
        }
        return;
    }
    if (id >= IDC_TURN_FIRST && id < IDC_TURN_FIRST + static_cast<int>(std::size(kTurns))) {
        Turn(kTurns[id - IDC_TURN_FIRST]);
        return;
    }
    // Enter in a lag field sets that lag (a half-typed number never reaches the servo).
    if (id == pf::IDOK && InRow(GetFocusItem(), axis, offset) && offset == kLag) {
        SetLag(axis);
        return;
    }
    pf::ToolWindow::OnClicked(id);
}

void MachinePanel::OnDialTurned(int id, int detents) {
    if (id == IDC_DIAL) {
        Turn(detents);
    }
}

void MachinePanel::Turn(int detents) {
    Report(machine_.kv4mx_sim_turn_handwheel(slot_, detents), "kv4mx_sim_turn_handwheel()");
}

void MachinePanel::SetLag(int axis) {
    uint32_t us = 0;
    if (!ParseMilliseconds(GetItemText(RowId(axis, kLag)), us)) {
        // No driver call was made, so the code and operation of an earlier failure are blanked and
        // can't be read as belonging to this message.
        status_.SetPaneText(0, " ");
        status_.SetPaneText(1, " ");
        status_.SetPaneText(2, "Servo lag: 0 to 1000 ms");
        return;
    }
    uint32_t lag = 0, band = 0;
    // The setter takes lag and band together, so the present band is read first and passed back
    // unchanged. If the read fails, nothing is set.
    if (Report(machine_.kv4mx_sim_get_servo(slot_, Mask(axis), &lag, &band),
               "kv4mx_sim_get_servo()") == 0 &&
        Report(machine_.kv4mx_sim_set_servo(slot_, Mask(axis), us, band),
               "kv4mx_sim_set_servo()") == 0) {
        status_.SetPaneText(2, " ");
    }
}

void MachinePanel::OnTimer(uint32_t timerId) {
    if (timerId == kTimerId) {
        Refresh();
    }
}

void MachinePanel::OnDestroy() {
    // Only the switches under pressed buttons are let go. A forced alarm, INP or emergency stop
    // stays in the simulator, and ShowModule reads it back at the next opening.
    ReleaseHeld();
    KillTimer(kTimerId);
    hasModule_ = false;  // the next opening shows its target's module afresh
}

}  // namespace pavo

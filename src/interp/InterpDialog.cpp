/*
 * Runs the window that sets up and starts interpolated moves over two or three axes of one module.
 * Choosing a module in the tree loads its record into m_Interp, reads the driver's ranges and
 * servo states and fills the controls. Radio buttons, combos and edits then change the record, and
 * StartInterpolation turns it into one driver call. A timer polls the counters and the end of the
 * motion. The record goes back to the start window when another module is chosen or the window is
 * destroyed.
 */
#include "interp/InterpDialog.h"

#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "core/AxisNames.h"
#include "core/IntegerText.h"
#include "core/MainDialog.h"
#include "core/SelectionNotice.h"
#include "driver/MotionDriver.h"
#include "platform/Prompts.h"

namespace pavo {

namespace {

constexpr int kTemplateId = 160;

// How an edit of the window is read and bounded.
enum class Check {
    Speed,   // unsigned, [minSpeed, maxSpeed]
    Acc,     // unsigned, [minAcc, maxAcc]
    Jerk,    // unsigned, [minJerk, maxJerk]
    Offset,  // signed, -32768..32767
    Point,   // signed, -2147483647..2147483647
};

struct EditRule {
    int id;
    // A pointer to member, so one row serves for writing the edit, reading it and bounding it.
    int32_t InterpParams::*field;
    Check check;
};

// The twelve edits in the order they are written and read.
constexpr std::array<EditRule, 12> kEdits = {{
    {InterpDialog::IDC_SV, &InterpParams::startSpeed, Check::Speed},
    {InterpDialog::IDC_V, &InterpParams::driveSpeed, Check::Speed},
    {InterpDialog::IDC_A, &InterpParams::accel, Check::Acc},
    {InterpDialog::IDC_D, &InterpParams::decel, Check::Acc},
    {InterpDialog::IDC_K, &InterpParams::jerk, Check::Jerk},
    {InterpDialog::IDC_L, &InterpParams::decelRate, Check::Jerk},
    {InterpDialog::IDC_FP1, &InterpParams::finishPoint1, Check::Point},
    {InterpDialog::IDC_FP2, &InterpParams::finishPoint2, Check::Point},
    {InterpDialog::IDC_FP3, &InterpParams::finishPoint3, Check::Point},
    {InterpDialog::IDC_CP1, &InterpParams::centerPoint1, Check::Point},
    {InterpDialog::IDC_CP2, &InterpParams::centerPoint2, Check::Point},
    {InterpDialog::IDC_AO, &InterpParams::offsetPulses, Check::Offset},
}};

const EditRule* FindEdit(int id) {
    for (const EditRule& rule : kEdits) {
        if (rule.id == id)
            return &rule;
    }
    return nullptr;
}

bool IsUnsigned(Check check) {
    return check == Check::Speed || check == Check::Acc || check == Check::Jerk;
}

// Digits only, within 32 bits unsigned; spaces around them are ignored.
bool ParseUnsigned(std::string_view text, uint32_t& value) {
    const auto number = IntegerText::Parse(text, {.sign = false, .blanks = true});
    // The limit is tested before the cast, which would otherwise turn 4294967296 into 0.
    if (!number || *number > std::numeric_limits<uint32_t>::max())
        return false;
    value = static_cast<uint32_t>(*number);
    return true;
}

// An optional sign and digits, within 32 bits signed; spaces around them are ignored.
bool ParseSigned(std::string_view text, int32_t& value) {
    const auto number = IntegerText::Parse(text, {.sign = true, .blanks = true});
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(*number);
    return true;
}

// Reads `text` as the edit of `check` reads it: unsigned (kept in the field's 32 bits) or
// signed.
bool ReadAs(std::string_view text, Check check, int32_t& value) {
    if (!IsUnsigned(check))
        return ParseSigned(text, value);
    uint32_t number = 0;
    if (!ParseUnsigned(text, number))
        return false;
    // Values above 2147483647 turn negative in the field: 3000000000 is kept as -1294967296, and
    // the cast in FormatValue brings 3000000000 back.
    value = static_cast<int32_t>(number);
    return true;
}

// The edit's own notation: the unsigned edits show their value as unsigned, so a value
// written into one always reads back as the same number.
std::string FormatValue(int32_t value, Check check) {
    if (IsUnsigned(check))
        return std::to_string(static_cast<uint32_t>(value));
    return std::to_string(value);
}

struct Bounds {
    uint32_t low;
    uint32_t high;
};

// For the unsigned checks only: callers test IsUnsigned first, because Offset and Point would fall
// into the default case and get the jerk limits.
Bounds UnsignedBounds(const RangeSettings& range, Check check) {
    switch (check) {
        case Check::Speed:
            return {static_cast<uint32_t>(range.minSpeed), static_cast<uint32_t>(range.maxSpeed)};
        case Check::Acc:
            return {static_cast<uint32_t>(range.minAcc), static_cast<uint32_t>(range.maxAcc)};
        default:
            return {static_cast<uint32_t>(range.minJerk), static_cast<uint32_t>(range.maxJerk)};
    }
}

// "Y-Axis": the axis combos' item for a one-bit mask; empty for any other.
std::string AxisName(uint32_t axis) {
    const int index = AxisNames::IndexOfMask(axis);
    return index < 0 ? std::string() : std::string(1, AxisNames::Letter(index)) + "-Axis";
}

// The axis an item such as "Y-Axis" names, by its first letter.
int32_t AxisOfItem(std::string_view text) {
    // Callers deal with item 0, "None", themselves, so only axis items are looked up by letter.
    return text.empty() ? 0 : static_cast<int32_t>(AxisNames::MaskOfLetter(text.front()));
}

constexpr int kModeLinear2D = 0;
constexpr int kModeLinear3D = 1;
constexpr int kModeCircular = 2;
constexpr int kAccConst = 0;
constexpr int kAccTCurve = 1;
constexpr int kAccSCurve = 2;

// In these four arrays a button's position is the value the record holds for it: IDC_CIRCULAR
// stands at position 2, which is kModeCircular, and IDC_ASYM at position 1, which is accDecAsym ==
// 1. RefreshControls relies on this, so the order must not change.
constexpr std::array<int, 3> kModeRadios = {InterpDialog::IDC_LINEAR2D, InterpDialog::IDC_LINEAR3D,
                                            InterpDialog::IDC_CIRCULAR};
constexpr std::array<int, 3> kAccRadios = {InterpDialog::IDC_CONST, InterpDialog::IDC_TCURVE,
                                           InterpDialog::IDC_SCURVE};
constexpr std::array<int, 2> kArcRadios = {InterpDialog::IDC_CW, InterpDialog::IDC_CCW};
constexpr std::array<int, 2> kSymRadios = {InterpDialog::IDC_SYM, InterpDialog::IDC_ASYM};

constexpr uint16_t kStopCode = 38;
// The record holds the arc direction as 0 or 1; StartInterpolation translates it into one of these
// two codes for the driver.
constexpr uint16_t kArcCW = 50;
constexpr uint16_t kArcCCW = 51;

}  // namespace

InterpDialog::InterpDialog(uint32_t slot)
    : ModeDialog(kTemplateId, slot), tree_(*this, IDC_TREE, CardAxisTree::Form::OneLevel) {}

InterpDialog::~InterpDialog() = default;

// ---------------------------------------------------------------------------------------
// Opening, module selection, closing

bool InterpDialog::OnInitDialog() {
    ModeDialog::OnInitDialog();
    // Comes before the first driver call, so that a failure during set-up has panes to be shown
    // in.
    CreateStatusBar();

    struct ButtonSetup {
        ShadeButton* button;
        int id;
        int icon;  // 0: bound only
    };
    const ButtonSetup buttons[] = {
        {&stopButton_, IDC_STOP, 145},
        {&resetButton_, IDC_RESET, 137},
        {&clearButton_, IDC_CLEAR, 131},
        {&returnButton_, pf::IDCANCEL, 138},
        {&interpMoveButton_, IDC_INTERP_MOVE, 136},
        {&profileButton_, IDC_2D_PROFILE, 0},
        {&toConfigButton_, pf::IDOK, 132},
    };
    for (const ButtonSetup& b : buttons) {
        b.button->SubclassDlgItem(b.id, *this);
        if (b.icon == 0)
            continue;
        b.button->SetShade(4, 8, 20, 5, {55, 55, 255});
        b.button->SetIcon(b.icon, 32, 32);
    }

    if (Main())
        Main()->GetModuleCount(m_ModuleCount);
    if (!tree_.Fill(Driver(), m_ModuleCount, m_LastResult, TableSlots()))
        ShowResult("kv4mx_get_cardinfo()");
    tree_.SelectRemembered(m_ActiveSlotNo, kNoAxis);

    // With no module to work on, the window shows an empty disposition with everything that
    // needs one disabled, and its timer still runs so a module picked later is polled.
    if (m_ActiveSlotNo != kNoSlot && TreeGetSelection(IDC_TREE) != 0) {
        // The order matters: the record supplies m_MainAxis, the range is asked for that axis, and
        // RefreshControls bounds the record's values by that range.
        LoadRecord();
        if (m_MainAxis != 0 && !ReadRange())
            return true;
        if (!ReadServoStates())
            return true;
        RefreshControls();
        if (m_MainAxis != 0)
            CheckMainAxisRunning();
    }
    ShowAxisDisposition();
    ApplyEnableRules();
    // UINT32_MAX marks that no timer runs; OnDestroy tests for it before it calls KillTimer.
    m_TimerId = SetTimer(kStatusTimerId, kStatusTimerMs) ? kStatusTimerId : UINT32_MAX;
    return true;
}

void InterpDialog::OnTreeSelChanged(int id) {
    if (id != IDC_TREE)
        return;
    uint32_t axis = kNoAxis;
    uint32_t previousSlot = kNoSlot;
    uint32_t previousAxis = kNoAxis;
    // Refused or not, the selection may be another one (the first has nothing to store).
    if (!tree_.OnSelectionChanged(m_ActiveSlotNo, axis, previousSlot, previousAxis)) {
        SelectionNotice::Tell(*this);
        return;
    }

    // Cleared first, so a failure met while loading the new module stays on show.
    ClearStatusPanes();
    // m_Interp still holds the previous module's values, so it is stored under previousSlot before
    // LoadRecord replaces it. Until a first record has been loaded there is nothing worth storing.
    if (loaded_ && Main())
        Main()->StoreInterpParams(previousSlot, m_Interp);
    LoadRecord();
    if (m_MainAxis != 0)
        ReadRange();
    ReadServoStates();
    RefreshControls();
    ShowAxisDisposition();
    if (m_MainAxis != 0)
        CheckMainAxisRunning();
    ApplyEnableRules();
    SelectionNotice::Tell(*this);
}

void InterpDialog::OnDestroy() {
    ModeDialog::OnDestroy();
    // The store needs no look at the controls: OnEditChange and the radio and combo handlers have
    // kept m_Interp current while the user worked.
    if (loaded_ && Main())
        Main()->StoreInterpParams(m_ActiveSlotNo, m_Interp);
    if (m_TimerId != UINT32_MAX) {
        KillTimer(m_TimerId);
        m_TimerId = UINT32_MAX;
    }
}

// m_MainAxis mirrors m_Interp.mainAxis. Apart from this method only OnMainAxisSelected changes
// either, and it compares the two to find out whether the axis is a new one. Without a start
// window m_Interp keeps what it held, yet loaded_ is still set, so the commands work.
void InterpDialog::LoadRecord() {
    if (Main())
        Main()->GetInterpParams(m_ActiveSlotNo, m_Interp);
    loaded_ = true;
    m_MainAxis = static_cast<uint32_t>(m_Interp.mainAxis);
}

bool InterpDialog::ReadRange() {
    kv4mx_range range{};
    const int16_t result = Report(
        Driver().kv4mx_get_range_settings(Module(), static_cast<uint16_t>(m_MainAxis), &range),
        "kv4mx_get_range_settings()");
    if (result != 0)
        return false;
    // Replaced only after a successful answer; a failure leaves the earlier limits in place.
    m_Range = RangeSettings{range.max_jerk, range.min_jerk,  range.min_acc,
                            range.max_acc,  range.min_speed, range.max_speed};
    return true;
}

bool InterpDialog::ReadServoStates() {
    // All four axes are read, not only the chosen ones, so choosing another axis in a combo needs
    // no new query. The states lie in the order of kAxisMaskTable, and ShowServoIndicators finds
    // them again through AxisIndex.
    for (int i = 0; i < 4; ++i) {
        uint8_t state = 0;
        m_LastResult = Driver().kv4mx_get_out1_status(Module(), kAxisMaskTable[i], &state);
        // A state that could not be read is taken as servo off.
        m_ServoOn[i] = m_LastResult == 0 ? state : 0;
    }
    if (m_LastResult == 0)
        return true;
    ShowResult("kv4mx_get_out1_status()");
    return false;
}

// Callers make sure there is a main axis. It has to run after LoadRecord, which would overwrite
// the moving flag, and before ApplyEnableRules, which disables the move button by that flag. It
// never clears the flag: a record loaded with moving set while the axis stands still is put right
// by the next timer tick, which also reports the finish.
void InterpDialog::CheckMainAxisRunning() {
    uint8_t done = 0;
    uint16_t status = 0;
    const int16_t result = Report(
        Driver().kv4mx_motion_done(Module(), static_cast<uint16_t>(m_MainAxis), &done, &status),
        "kv4mx_motion_done()");
    // A main axis still running (a move started before the window opened, say) is watched
    // by the timer like one of ours, so its end is reported.
    if (result == 0 && done != 1)
        m_Interp.moving = 1;
}

// ---------------------------------------------------------------------------------------
// Controls from the record

void InterpDialog::UpdateInterpEdits(bool toControls) {
    for (const EditRule& rule : kEdits) {
        int32_t& field = m_Interp.*rule.field;
        if (toControls) {
            SetItemText(rule.id, FormatValue(field, rule.check));
        } else {
            // Read back in the notation it was written in: a speed above 2147483647 stays
            // that speed.
            int32_t value = 0;
            // Text that cannot be read as a number counts as 0 here, without a beep or a message.
            if (!ReadAs(GetItemText(rule.id), rule.check, value))
                value = 0;
            field = value;
        }
    }
}

void InterpDialog::RefreshControls() {
    auto checkGroup = [this](const auto& radios, int32_t value) {
        // A value with no button of its own leaves the whole group as it is.
        if (value < 0 || value >= static_cast<int32_t>(radios.size()))
            return;
        for (size_t i = 0; i < radios.size(); ++i) {
            SetCheck(radios[i], static_cast<int32_t>(i) == value ? 1 : 0);
        }
    };
    checkGroup(kModeRadios, m_Interp.interpMode);
    checkGroup(kAccRadios, m_Interp.accMode);
    checkGroup(kSymRadios, m_Interp.accDecAsym);
    checkGroup(kArcRadios, m_Interp.arcDirection);
    // The range belongs to a main axis, so without one there are no limits to hold the edits to,
    // and their text is left alone.
    if (m_MainAxis == 0)
        return;

    // The unsigned fields are brought into range before any text is written, because setting an
    // edit's text raises OnEditChange, which would beep and correct each value that lies outside.
    for (const EditRule& rule : kEdits) {
        if (!IsUnsigned(rule.check))
            continue;
        const Bounds bounds = UnsignedBounds(m_Range, rule.check);
        int32_t& field = m_Interp.*rule.field;
        const uint32_t value = static_cast<uint32_t>(field);
        // A value too high also goes to the minimum, unlike in OnEditChange: with limits 10 to
        // 100, stored values of 5 and 500 both become 10.
        if (value < bounds.low || value > bounds.high)
            field = static_cast<int32_t>(bounds.low);
    }
    UpdateInterpEdits(true);
}

// Fills the combos from the record in the order main, second, third, because each list is derived
// from the choice before it. With X as main and Y as second axis, the second list offers every
// axis but X, and the third every axis but X and Y.
void InterpDialog::ShowAxisDisposition() {
    const uint32_t mainAxis = static_cast<uint32_t>(m_Interp.mainAxis);
    if (mainAxis != 0)
        ComboResetContent(IDC_SECOND_AXIS);
    if (mainAxis == 0) {
        ComboSetCurSel(IDC_MAIN_AXIS, 0);
    } else {
        const int index = AxisIndex(mainAxis);
        // Item 0 is "None", so the axis with index 1 is item 2; OnMainAxisSelected subtracts the 1
        // again.
        ComboSetCurSel(IDC_MAIN_AXIS, index + 1);
        ComboAddString(IDC_SECOND_AXIS, "None");
        for (uint16_t axis : kAxisMaskTable) {
            if (axis != mainAxis)
                ComboAddString(IDC_SECOND_AXIS, AxisName(axis));
        }
    }

    const uint32_t secondAxis = static_cast<uint32_t>(m_Interp.secondAxis);
    if (secondAxis != 0) {
        ComboResetContent(IDC_THIRD_AXIS);
        ComboAddString(IDC_THIRD_AXIS, "None");
        const std::string name = AxisName(secondAxis);
        const int count = ComboGetCount(IDC_SECOND_AXIS);
        // Starts at 1 to pass over "None", which the third list has already been given. The one
        // pass both selects the second axis and copies the remaining items.
        for (int i = 1; i < count; ++i) {
            const std::string item = ComboGetLBText(IDC_SECOND_AXIS, i);
            if (item == name) {
                ComboSetCurSel(IDC_SECOND_AXIS, i);
            } else {
                ComboAddString(IDC_THIRD_AXIS, item);
            }
        }
    } else {
        ComboSetCurSel(IDC_SECOND_AXIS, 0);
        EnableItem(IDC_THIRD_AXIS, false);
    }

    const uint32_t thirdAxis = static_cast<uint32_t>(m_Interp.thirdAxis);
    // Stays 0, the "None" item, when there is no third axis and also when the record names one
    // that is not in the list.
    int thirdIndex = 0;
    if (thirdAxis != 0) {
        const std::string name = AxisName(thirdAxis);
        const int count = ComboGetCount(IDC_THIRD_AXIS);
        for (int i = 1; i < count; ++i) {
            if (ComboGetLBText(IDC_THIRD_AXIS, i) == name)
                thirdIndex = i;
        }
    }
    ComboSetCurSel(IDC_THIRD_AXIS, thirdIndex);
}

// Derives the state of the controls from the record and m_MainAxis alone, so it can be called
// after any change and gives the same result when repeated. Example: a 2D line with an asymmetric
// S-curve enables IDC_SV, IDC_V, IDC_K, IDC_L, IDC_AO and the first two finish points, while
// IDC_A, IDC_D, IDC_FP3 and the centre points are disabled.
void InterpDialog::ApplyEnableRules() {
    const InterpParams& p = m_Interp;
    const bool main = m_MainAxis != 0;
    const bool linear3d = p.interpMode == kModeLinear3D;
    const bool circular = p.interpMode == kModeCircular;
    const bool asym = p.accDecAsym == 1;

    EnableItem(IDC_MAIN_AXIS, true);
    EnableItem(IDC_SECOND_AXIS, p.mainAxis != 0);
    EnableItem(IDC_THIRD_AXIS, p.mainAxis != 0 && p.secondAxis != 0 && linear3d);
    // StartInterpolation has no call for an arc with an S-curve, so the choice is not offered.
    EnableItem(IDC_SCURVE, !circular);
    EnableItem(IDC_CW, circular);
    EnableItem(IDC_CCW, circular);
    EnableItem(IDC_SYM, !circular && p.accMode != kAccConst);
    EnableItem(IDC_ASYM, !circular && p.accMode != kAccConst);
    for (int id : {IDC_V, IDC_AO, IDC_FP1, IDC_FP2})
        EnableItem(id, main);
    EnableItem(IDC_SV, main && p.accMode != kAccConst);
    EnableItem(IDC_A, main && p.accMode == kAccTCurve);
    EnableItem(IDC_D, main && p.accMode == kAccTCurve && asym);
    EnableItem(IDC_K, main && p.accMode == kAccSCurve);
    EnableItem(IDC_L, main && p.accMode == kAccSCurve && asym);
    EnableItem(IDC_FP3, main && linear3d);
    EnableItem(IDC_CP1, main && circular);
    EnableItem(IDC_CP2, main && circular);

    // An interpolation mode outside the three known ones leaves this false, and with it the move
    // button disabled.
    bool axesReady = false;
    if (p.interpMode == kModeLinear2D || circular) {
        axesReady = main && p.secondAxis != 0;
    } else if (linear3d) {
        axesReady = main && p.secondAxis != 0 && p.thirdAxis != 0;
    }
    // While a move runs the button stays disabled; the status timer clears the moving flag and
    // calls this method again when the motion has ended.
    EnableItem(IDC_INTERP_MOVE, p.moving == 0 && axesReady);

    ShowServoIndicators();
}

void InterpDialog::ShowServoIndicators() {
    struct Group {
        uint32_t axis;
        int none, off, on;
    };
    const Group groups[] = {
        {m_MainAxis, IDC_SERVO1_NONE, IDC_SERVO1_OFF, IDC_SERVO1_ON},
        {static_cast<uint32_t>(m_Interp.secondAxis), IDC_SERVO2_NONE, IDC_SERVO2_OFF,
         IDC_SERVO2_ON},
        {static_cast<uint32_t>(m_Interp.thirdAxis), IDC_SERVO3_NONE, IDC_SERVO3_OFF, IDC_SERVO3_ON},
    };
    // Exactly one of the three indicators of a group is shown: none without an axis, on for state
    // 1, off for any other state.
    for (const Group& g : groups) {
        const int index = AxisIndex(g.axis);
        const bool none = g.axis == 0 || index < 0;
        // The test of none comes first, since it keeps a negative index away from the array.
        const bool on = !none && m_ServoOn[index] == 1;
        ShowItem(g.none, none);
        ShowItem(g.on, on);
        ShowItem(g.off, !none && !on);
    }
}

// ---------------------------------------------------------------------------------------
// The user's changes

void InterpDialog::OnEditChange(int id) {
    // Stores a value that passes its check; anything else is answered with a beep and a corrected
    // text. With speed limits 10 to 100, 500 becomes 100 and 5 becomes 10, while text that is no
    // number gives way to the last stored value. Ids without a row in kEdits are ignored.
    const EditRule* rule = FindEdit(id);
    if (rule == nullptr)
        return;
    int32_t& field = m_Interp.*rule->field;
    int32_t value = 0;
    const bool isNumber = ReadAs(GetItemText(id), rule->check, value);

    // The check raised by our own write-back stores what it finds, so a value that does
    // not pass again (a range whose minimum lies above its maximum) cannot loop.
    if (restoringEdit_ == id) {
        if (isNumber)
            field = value;
        return;
    }

    auto writeBack = [&](int32_t corrected) {
        pf::MessageBeep();
        // Setting the text calls OnEditChange again for the same edit, and the mark makes that
        // inner call store without correcting. The field is assigned last, so the corrected value
        // stands whatever the inner call stored.
        restoringEdit_ = id;
        SetItemText(id, FormatValue(corrected, rule->check));
        restoringEdit_ = pf::kNoId;
        field = corrected;
    };

    if (!isNumber)
        return writeBack(field);
    if (IsUnsigned(rule->check)) {
        const Bounds bounds = UnsignedBounds(m_Range, rule->check);
        const auto number = static_cast<uint32_t>(value);
        if (number > bounds.high)
            return writeBack(static_cast<int32_t>(bounds.high));
        if (number < bounds.low)
            return writeBack(static_cast<int32_t>(bounds.low));
    } else if (rule->check == Check::Offset) {
        // The offset is read as 32 bits but must fit 16: 40000 becomes 32767 and -40000 becomes
        // -32768.
        if (value > std::numeric_limits<int16_t>::max())
            return writeBack(std::numeric_limits<int16_t>::max());
        if (value < std::numeric_limits<int16_t>::min())
            return writeBack(std::numeric_limits<int16_t>::min());
    } else if (value == std::numeric_limits<int32_t>::min()) {
        // -2147483648 is the one 32-bit value outside the range of a point, so the last stored
        // value returns instead of a nearest limit.
        return writeBack(field);
    }
    field = value;
}

void InterpDialog::OnClicked(int id) {
    switch (id) {
        case IDC_INTERP_MOVE:
            StartInterpolation();
            return;
        case IDC_STOP:
            OnStop();
            return;
        case IDC_RESET:
            OnReset();
            return;
        case IDC_CLEAR:
            OnClear();
            return;
        case IDC_LINEAR2D:
        case IDC_LINEAR3D:
        case IDC_CIRCULAR:
        case IDC_CONST:
        case IDC_TCURVE:
        case IDC_SCURVE:
        case IDC_CW:
        case IDC_CCW:
        case IDC_SYM:
        case IDC_ASYM:
            OnRadioClicked(id);
            return;
        default:
            // The return and configuration buttons carry pf::IDCANCEL and pf::IDOK, have no case
            // above and are left to the base class.
            ModeDialog::OnClicked(id);
    }
}

void InterpDialog::OnRadioClicked(int id) {
    switch (id) {
        case IDC_LINEAR2D:
            // The third axis stays in the record when the mode leaves 3D. Its combo is disabled
            // and the calls for 2D lines and arcs do not pass it, and a return to 3D finds it
            // still chosen.
            m_Interp.interpMode = kModeLinear2D;
            break;
        case IDC_LINEAR3D:
            m_Interp.interpMode = kModeLinear3D;
            break;
        case IDC_CIRCULAR:
            m_Interp.interpMode = kModeCircular;
            // An arc is driven with one symmetric T-curve or constant profile.
            if (m_Interp.accMode == kAccSCurve) {
                m_Interp.accMode = kAccConst;
                SetCheck(IDC_CONST, 1);
                SetCheck(IDC_TCURVE, 0);
                SetCheck(IDC_SCURVE, 0);
            }
            // ApplyEnableRules disables both symmetry buttons for an arc, so the user could not
            // change an asymmetric setting left in the record. Going back to a line later does not
            // bring the old profile back.
            if (m_Interp.accDecAsym == 1) {
                m_Interp.accDecAsym = 0;
                SetCheck(IDC_SYM, 1);
                SetCheck(IDC_ASYM, 0);
            }
            break;
        case IDC_CONST:
            m_Interp.accMode = kAccConst;
            break;
        case IDC_TCURVE:
            m_Interp.accMode = kAccTCurve;
            break;
        case IDC_SCURVE:
            m_Interp.accMode = kAccSCurve;
            break;
        case IDC_CW:
            m_Interp.arcDirection = 0;
            break;
        case IDC_CCW:
            m_Interp.arcDirection = 1;
            break;
        case IDC_SYM:
            m_Interp.accDecAsym = 0;
            break;
        case IDC_ASYM:
            m_Interp.accDecAsym = 1;
            break;
        default:
            return;
    }
    ApplyEnableRules();
    SelectionNotice::Tell(*this);  // the mode decides whether the third axis takes part
}

void InterpDialog::OnComboSelChange(int id) {
    switch (id) {
        case IDC_MAIN_AXIS:
            OnMainAxisSelected();
            break;
        case IDC_SECOND_AXIS:
            OnSecondAxisSelected();
            break;
        case IDC_THIRD_AXIS:
            OnThirdAxisSelected();
            break;
        default:
            return;
    }
    SelectionNotice::Tell(*this);
}

void InterpDialog::OnMainAxisSelected() {
    const int index = ComboGetCurSel(IDC_MAIN_AXIS);
    // A list with fewer than two items offers no axis to choose.
    if (index < 0 || ComboGetCount(IDC_MAIN_AXIS) < 2)
        return;
    if (index >= 1 && index <= 4) {
        const int32_t axis = kAxisMaskTable[index - 1];
        // Choosing the same axis again keeps the second and third axes. A new one clears both,
        // since either might be the axis that has just become the main one.
        if (axis != m_Interp.mainAxis) {
            m_Interp.mainAxis = axis;
            m_Interp.secondAxis = 0;
            m_Interp.thirdAxis = 0;
            ComboResetContent(IDC_SECOND_AXIS);
            ComboAddString(IDC_SECOND_AXIS, "None");
            for (uint16_t other : kAxisMaskTable) {
                if (other != axis)
                    ComboAddString(IDC_SECOND_AXIS, AxisName(other));
            }
            ComboSetCurSel(IDC_SECOND_AXIS, 0);
            // The third list keeps its old items for now; with no second axis its combo is
            // disabled, and OnSecondAxisSelected rebuilds the list when one is chosen.
            ComboSetCurSel(IDC_THIRD_AXIS, 0);
        }
    } else if (index == 0) {
        m_Interp.mainAxis = 0;
        m_Interp.secondAxis = 0;
        m_Interp.thirdAxis = 0;
        // The boxes below show what the record now holds.
        ComboSetCurSel(IDC_SECOND_AXIS, 0);
        ComboSetCurSel(IDC_THIRD_AXIS, 0);
    }

    // m_MainAxis still holds the axis from before this choice. For a new axis the limits are read
    // first, then RefreshControls brings the record's values within them and rewrites the edits.
    if (m_MainAxis != static_cast<uint32_t>(m_Interp.mainAxis)) {
        m_MainAxis = static_cast<uint32_t>(m_Interp.mainAxis);
        if (m_MainAxis != 0 && loaded_) {
            ReadRange();
            RefreshControls();
        }
    }
    ApplyEnableRules();
}

void InterpDialog::OnSecondAxisSelected() {
    const int index = ComboGetCurSel(IDC_SECOND_AXIS);
    const int count = ComboGetCount(IDC_SECOND_AXIS);
    if (index < 0 || count < 2)
        return;
    // A third axis needs a second one, so "None" here drops both.
    if (index == 0) {
        m_Interp.secondAxis = 0;
        m_Interp.thirdAxis = 0;
        ComboSetCurSel(IDC_THIRD_AXIS, 0);
    } else {
        const int32_t axis = AxisOfItem(ComboGetLBText(IDC_SECOND_AXIS, index));
        // As with the main axis, only a real change clears the axis below it and rebuilds that
        // list.
        if (axis != m_Interp.secondAxis) {
            m_Interp.secondAxis = axis;
            m_Interp.thirdAxis = 0;
            ComboResetContent(IDC_THIRD_AXIS);
            ComboAddString(IDC_THIRD_AXIS, "None");
            // The third list is the second without "None", added above, and without the chosen
            // item: with four items and item 2 chosen, items 1 and 3 are copied.
            for (int i = 1; i < count; ++i) {
                if (i != index)
                    ComboAddString(IDC_THIRD_AXIS, ComboGetLBText(IDC_SECOND_AXIS, i));
            }
            ComboSetCurSel(IDC_THIRD_AXIS, 0);
        }
    }
    ApplyEnableRules();
}

void InterpDialog::OnThirdAxisSelected() {
    const int index = ComboGetCurSel(IDC_THIRD_AXIS);
    if (index < 0 || ComboGetCount(IDC_THIRD_AXIS) < 2)
        return;
    // Nothing depends on the third axis further down, so no other list has to be rebuilt.
    m_Interp.thirdAxis = index == 0 ? 0 : AxisOfItem(ComboGetLBText(IDC_THIRD_AXIS, index));
    ApplyEnableRules();
}

// ---------------------------------------------------------------------------------------
// Commands

void InterpDialog::StartInterpolation() {
    if (!loaded_)
        return;
    // Takes the texts as they stand into the record before the values below are copied out of it.
    UpdateInterpEdits(false);
    ClearStatusPanes();

    const InterpParams& p = m_Interp;
    MotionDriver& drv = Driver();
    const uint8_t module = Module();
    const auto main = static_cast<uint16_t>(m_MainAxis);
    const auto second = static_cast<uint16_t>(p.secondAxis);
    const auto third = static_cast<uint16_t>(p.thirdAxis);
    // The casts undo the storage in signed fields, so a speed above 2147483647 reaches the driver
    // as it was typed.
    const auto sv = static_cast<uint32_t>(p.startSpeed);
    const auto v = static_cast<uint32_t>(p.driveSpeed);
    const auto a = static_cast<uint32_t>(p.accel);
    const auto d = static_cast<uint32_t>(p.decel);
    const auto k = static_cast<uint32_t>(p.jerk);
    const auto l = static_cast<uint32_t>(p.decelRate);
    const bool asym = p.accDecAsym == 1;
    const bool sCurve = p.accMode == kAccSCurve;
    // Const and T-Curve share the T-curve operations: a constant-speed move is one that
    // starts at its drive velocity.
    const bool tCurve = p.accMode == kAccConst || p.accMode == kAccTCurve;
    // With a start speed of 100 and a drive speed of 5000, Const passes 5000 for both, while
    // T-Curve passes 100 and 5000.
    const uint32_t start = p.accMode == kAccConst ? v : sv;
    // Only an asymmetric T-curve has a deceleration of its own; Const and a symmetric T-curve pass
    // the acceleration twice. The S-curve does the same with its two jerk values.
    const uint32_t tDecel = p.accMode == kAccTCurve && asym ? d : a;
    const uint32_t sDecel = asym ? l : k;

    int16_t result = 0;
    // Serves as the label in the status bar and as the sign that one of the branches made a call.
    const char* name = nullptr;
    if (p.interpMode == kModeLinear2D && tCurve) {
        name = "kv4mx_t_line2_move()";
        result = drv.kv4mx_t_line2_move(module, main, second, start, v, a, tDecel, p.finishPoint1,
                                        p.finishPoint2, 0, 0);
    } else if (p.interpMode == kModeLinear2D && sCurve) {
        name = "kv4mx_s_line2_move()";
        result = drv.kv4mx_s_line2_move(module, main, second, sv, v, k, sDecel, p.finishPoint1,
                                        p.finishPoint2, 0, 0);
    } else if (p.interpMode == kModeLinear3D && tCurve) {
        name = "kv4mx_t_line3_move()";
        result = drv.kv4mx_t_line3_move(module, main, second, third, start, v, a, tDecel,
                                        p.finishPoint1, p.finishPoint2, p.finishPoint3, 0, 0);
    } else if (p.interpMode == kModeLinear3D && sCurve) {
        name = "kv4mx_s_line3_move()";
        result = drv.kv4mx_s_line3_move(module, main, second, third, sv, v, k, sDecel,
                                        p.finishPoint1, p.finishPoint2, p.finishPoint3, 0, 0);
    } else if (p.interpMode == kModeCircular && tCurve) {
        // An arc is always symmetric: one acceleration.
        name = "kv4mx_t_arc2_move()";
        const uint16_t direction = p.arcDirection == 1 ? kArcCCW : kArcCW;
        // The argument order differs from the line calls: the direction follows the acceleration,
        // and the centre point comes before the finish point.
        result = drv.kv4mx_t_arc2_move(module, main, second, start, v, a, direction, p.centerPoint1,
                                       p.centerPoint2, p.finishPoint1, p.finishPoint2, 0, 0);
    }
    // Circular with S-Curve (which the radio buttons never offer): nothing was started, so
    // the moving flag keeps what it held.
    if (name == nullptr)
        return;

    if (Report(result, name) != 0)
        return;
    // Set only once the driver has accepted the move. It makes the timer ask for the end of the
    // motion and disables the move button until then.
    m_Interp.moving = 1;
    ApplyEnableRules();
}

void InterpDialog::OnStop() {
    if (!loaded_)
        return;
    // The call names the main axis only. The moving flag is left alone: the timer clears it when
    // the driver reports the motion as done, so the finish status is still shown.
    Report(Driver().kv4mx_stop_move(Module(), static_cast<uint16_t>(m_MainAxis), kStopCode),
           "kv4mx_stop_move()");
}

void InterpDialog::OnReset() {
    if (!loaded_)
        return;
    if (Report(Driver().kv4mx_reset(Module()), "kv4mx_reset()") != 0)
        return;
    // Reached only after a successful reset, so after a failed one the start window's stored axis
    // settings stay as they were. The interpolation record in m_Interp is kept either way.
    if (Main())
        Main()->ResetAxisSettings(m_ActiveSlotNo);
    // The reset may have changed the servo outputs, so they are read again before the indicators
    // are drawn.
    ReadServoStates();
    ShowServoIndicators();
}

void InterpDialog::OnClear() {
    if (!loaded_)
        return;
    // The third axis is included whenever the record names one, in 2D and circular mode too. A
    // failed call is reported and the loop goes on, so the remaining counters are still set to 0.
    for (uint32_t axis : {m_MainAxis, static_cast<uint32_t>(m_Interp.secondAxis),
                          static_cast<uint32_t>(m_Interp.thirdAxis)}) {
        if (axis == 0)
            continue;
        const auto mask = static_cast<uint16_t>(axis);
        Report(Driver().kv4mx_set_cmdcounter(Module(), mask, 0), "kv4mx_set_cmdcounter()");
        Report(Driver().kv4mx_set_enccounter(Module(), mask, 0), "kv4mx_set_enccounter()");
    }
}

// ---------------------------------------------------------------------------------------
// Live status

void InterpDialog::OnTimer(uint32_t timerId) {
    OnStatusTimer(timerId);
}

void InterpDialog::OnStatusTimer(uint32_t timerId) {
    if (timerId == kStatusTimerId && loaded_) {
        ShowColumn(m_MainAxis, IDC_SPEED1, IDC_LOGIC1, IDC_ENCODER1);
        ShowColumn(static_cast<uint32_t>(m_Interp.secondAxis), IDC_SPEED2, IDC_LOGIC2,
                   IDC_ENCODER2);
        ShowColumn(static_cast<uint32_t>(m_Interp.thirdAxis), IDC_SPEED3, IDC_LOGIC3, IDC_ENCODER3);
        // The driver is asked about the main axis only; its answer stands for the whole
        // interpolated move.
        if (m_Interp.moving == 1) {
            uint8_t done = 0;
            uint16_t status = 0;
            const int16_t result =
                Report(Driver().kv4mx_motion_done(Module(), static_cast<uint16_t>(m_MainAxis),
                                                  &done, &status),
                       "kv4mx_motion_done()");
            // After a failed query or while the axis still runs, the flag stays 1 and the next
            // tick asks again. Clearing it here makes the finish status appear once for each move.
            if (result == 0 && done == 1) {
                ShowDriveFinish(status);
                m_Interp.moving = 0;
                ApplyEnableRules();
            }
        }
    }
    // Called for every timer id, so timers of the base class are served as well.
    ModeDialog::OnTimer(timerId);
}

void InterpDialog::ShowColumn(uint32_t axis, int speedId, int logicId, int encoderId) {
    if (axis == 0)
        return;
    const auto mask = static_cast<uint16_t>(axis);
    // The values start at 0, which is what the column shows if a call fails without writing its
    // output; the other two reads are made all the same.
    int32_t logic = 0;
    int32_t encoder = 0;
    int32_t speed = 0;
    Report(Driver().kv4mx_get_cmdcounter(Module(), mask, &logic), "kv4mx_get_cmdcounter()");
    Report(Driver().kv4mx_get_enccounter(Module(), mask, &encoder), "kv4mx_get_enccounter()");
    Report(Driver().kv4mx_get_speed(Module(), mask, &speed), "kv4mx_get_speed()");
    SetItemText(logicId, std::to_string(logic));
    SetItemText(encoderId, std::to_string(encoder));
    SetItemText(speedId, std::to_string(speed));
}

}  // namespace pavo

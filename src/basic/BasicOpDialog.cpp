#include "basic/BasicOpDialog.h"

#include <cctype>
#include <limits>
#include <optional>
#include <string>

#include "core/IntegerText.h"
#include "core/MainDialog.h"
#include "core/SelectionNotice.h"
#include "driver/MotionDriver.h"
#include "platform/Prompts.h"

namespace pavo {
namespace {

constexpr int kTemplateId = 158;
constexpr pf::Color kShadeColor{55, 55, 255};
constexpr uint16_t kStopCode = 38;
constexpr uint16_t kMpgOn = 24;
constexpr uint16_t kMpgOff = 0;
constexpr uint32_t kMpgFreqMin = 10, kMpgFreqMax = 5000;
constexpr uint32_t kMpgRatioMin = 1, kMpgRatioMax = 10000;

enum DriveMode : int32_t { kPointToPoint = 0, kContinuous = 1, kMpg = 2 };
enum Profile : int32_t { kConst = 0, kTProfile = 1, kSCurve = 2 };

// Digits with an optional leading sign, nothing else.
std::optional<int64_t> ParseStrict(std::string_view text, bool allowSign) {
    return IntegerText::Parse(text, {.sign = allowSign});
}

// As the C library reads an integer: leading blanks, a sign, the digits up to the first other
// character; no digits read as 0. Saturates at the 32-bit bounds.
int32_t ParseLenient(std::string_view text) {
    size_t at = 0;
    // The cast is needed because isspace is undefined for negative char values.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // The last digit is added to at most 2147483647, which fits easily in 64 bits.
        // "99999999999" stops growing at 9999999999 and is then cut to 2147483647.
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (text[at] - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Compares 32-bit patterns as unsigned numbers, so a negative value counts as a very large one: -1
// becomes 4294967295 and lies above a maximum of 8000.
bool InUnsignedRange(uint32_t value, int32_t minimum, int32_t maximum) {
    return value >= static_cast<uint32_t>(minimum) && value <= static_cast<uint32_t>(maximum);
}

}  // namespace

// Records which slot and axis to open on. hasAxis_ stays false until OnInitDialog loads the
// selection.
BasicOpDialog::BasicOpDialog(uint32_t slot, uint32_t axis)
    : ModeDialog(kTemplateId, slot),
      m_ActiveAxis(axis),
      m_Tree(*this, kTree, CardAxisTree::Form::TwoLevel) {}

BasicOpDialog::~BasicOpDialog() = default;

// ---------------------------------------------------------------------------------------------
// Opening, selection, closing

bool BasicOpDialog::OnInitDialog() {
    ModeDialog::OnInitDialog();
    CreateStatusBar();

    struct ButtonSetup {
        ShadeButton& button;
        int id;
        int icon;
    };
    const ButtonSetup buttons[] = {
        {m_Stop, kButtonStop, 145},         {m_Reset, kButtonReset, 137},
        {m_ToConfig, kButtonToConfig, 132}, {m_Return, kButtonReturn, 138},
        {m_OnFlyP, kButtonOnFlyP, 0},       {m_OnFlyV, kButtonOnFlyV, 0},
        {m_Forward, kButtonForward, 133},   {m_Reverse, kButtonReverse, 139},
        {m_Home, kButtonHome, 163},         {m_Clear, kButtonClear, 131},
    };
    for (const ButtonSetup& b : buttons) {
        b.button.SubclassDlgItem(b.id, *this);
        b.button.SetShade(4, 8, 20, 5, kShadeColor);
        // Icon number 0 marks the two on-the-fly buttons, which are given no icon here.
        if (b.icon != 0)
            b.button.SetIcon(b.icon, 32, 32);
    }

    if (MainDialog* main = Main())
        main->GetModuleCount(m_ModuleCount);
    // A failed fill is reported, but opening goes on.
    if (!m_Tree.Fill(Driver(), m_ModuleCount, m_LastResult, TableSlots()))
        ShowResult("kv4mx_get_cardinfo()");
    m_Tree.SelectRemembered(m_ActiveSlotNo, m_ActiveAxis);

    // The remembered axis is worked on even when the tree lacks it (its module's card
    // information failed just now): the card table still holds the module. Without a
    // module in the table there is no axis to work on.
    const bool tableHoldsSlot = m_ActiveSlotNo < static_cast<uint32_t>(kSlotCount) &&
                                (TableSlots() & (1u << m_ActiveSlotNo)) != 0;
    // The slot is compared with kSlotCount before it is used as a shift count, so a slot number
    // outside the table is never shifted by.
    if (tableHoldsSlot && AxisIndex(m_ActiveAxis) >= 0) {
        // Loading comes first because it replaces m_Params, including the moving flag that
        // CheckStillMoving may then set.
        LoadSelection();
        CheckStillMoving();
    }

    const uint32_t timer = SetTimer(kStatusTimerId, kStatusTimerMs);
    // SetTimer returns 0 on failure; storing kNoTimer instead tells OnDestroy that there is
    // nothing to stop.
    m_TimerId = timer != 0 ? timer : kNoTimer;
    ApplyEnableRules();
    return true;
}

void BasicOpDialog::LoadSelection() {
    if (MainDialog* main = Main()) {
        main->GetAxisSettings(m_ActiveSlotNo, m_ActiveAxis, m_AxisCfg);
        main->GetMotionParams(m_ActiveSlotNo, m_ActiveAxis, m_Params);
    }
    // From here on OnClicked accepts axis commands and the status tick polls the driver.
    hasAxis_ = true;
    RefreshControls();
}

// Can only set the moving flag, never clear it. A flag loaded as 1 for an axis that has since
// stopped stays until the next status tick, which then also shows how the motion finished. If the
// query fails, the loaded flag is kept.
void BasicOpDialog::CheckStillMoving() {
    uint8_t done = 0;
    uint16_t finish = 0;
    if (Report(Driver().kv4mx_motion_done(Module(), Axis(), &done, &finish),
               "kv4mx_motion_done()") == 0 &&
        done != 1) {
        m_Params.moving = 1;
    }
}

void BasicOpDialog::OnTreeSelChanged(int id) {
    if (id != kTree)
        return;
    uint32_t previousSlot = m_ActiveSlotNo;
    uint32_t previousAxis = m_ActiveAxis;
    // Refused or not, the selection may be another one (the first has nothing to store).
    if (!m_Tree.OnSelectionChanged(m_ActiveSlotNo, m_ActiveAxis, previousSlot, previousAxis)) {
        SelectionNotice::Tell(*this);
        return;
    }
    MainDialog* main = Main();
    if (hasAxis_ && main != nullptr)
        main->StoreMotionParams(previousSlot, previousAxis, m_Params);
    LoadSelection();
    ClearStatusPanes();
    CheckStillMoving();
    ApplyEnableRules();
    SelectionNotice::Tell(*this);
}

void BasicOpDialog::OnDestroy() {
    ModeDialog::OnDestroy();
    // Keeps the edited values for the next time this axis is opened; without a loaded axis the
    // defaults in m_Params must not replace a stored record.
    if (hasAxis_) {
        if (MainDialog* main = Main())
            main->StoreMotionParams(m_ActiveSlotNo, m_ActiveAxis, m_Params);
    }
    if (m_TimerId != kNoTimer) {
        KillTimer(m_TimerId);
        m_TimerId = kNoTimer;
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters and controls

void BasicOpDialog::UpdateParams(Towards direction) {
    // kEditV serves two fields: it shows the MPG minimum speed in MPG mode and the drive speed
    // otherwise. driveMode must therefore be right before either direction runs.
    const bool mpg = m_Params.driveMode == kMpg;
    if (direction == Towards::Controls) {
        // Each write is validated, which stores the value (clamped where needed).
        WriteEdit(kEditSV, m_Params.startSpeed);
        WriteEdit(kEditA, m_Params.accel);
        WriteEdit(kEditD, m_Params.decel);
        WriteEdit(kEditK, m_Params.jerk);
        WriteEdit(kEditL, m_Params.decelRate);
        WriteEdit(kEditP, m_Params.outputPulses);
        WriteEdit(kEditAO, m_Params.offsetPulses);
        WriteEdit(kEditHV, m_Params.homeSpeed);
        WriteEdit(kEditV, mpg ? m_Params.mpgMinSpeed : m_Params.driveSpeed);
        WriteEdit(kEditMpgFreq, m_Params.mpgMaxFreq);
        WriteEdit(kEditMpgRatio, m_Params.mpgRatio);
        return;
    }
    // Nothing is range-checked on this path; that is the work of OnEditChange. An empty edit reads
    // as 0.
    m_Params.startSpeed = ReadLenient(kEditSV);
    m_Params.accel = ReadLenient(kEditA);
    m_Params.decel = ReadLenient(kEditD);
    m_Params.jerk = ReadLenient(kEditK);
    m_Params.decelRate = ReadLenient(kEditL);
    m_Params.outputPulses = ReadLenient(kEditP);
    m_Params.offsetPulses = static_cast<int16_t>(ReadLenient(kEditAO));
    m_Params.homeSpeed = ReadLenient(kEditHV);
    (mpg ? m_Params.mpgMinSpeed : m_Params.driveSpeed) = ReadLenient(kEditV);
    m_Params.mpgMaxFreq = ReadLenient(kEditMpgFreq);
    m_Params.mpgRatio = ReadLenient(kEditMpgRatio);
}

// Brings the loaded values into range first and writes the edits afterwards, so that loading a
// record does not set off corrections and their beeps.
void BasicOpDialog::RefreshControls() {
    ComboSetCurSel(kComboHomeMode, m_Params.homeMode);
    SetCheck(kRadioConst, m_Params.speedProfile == kConst);
    SetCheck(kRadioT, m_Params.speedProfile == kTProfile);
    SetCheck(kRadioS, m_Params.speedProfile == kSCurve);
    SetCheck(kRadioSym, m_Params.accDecAsym == 0);
    SetCheck(kRadioAsym, m_Params.accDecAsym == 1);
    CheckDrivingMode();

    const RangeSettings& r = m_Params.range;
    // A stored value outside the range becomes the minimum even when it was too high. With a range
    // of 1 to 8000, a stored 9000 becomes 1 here, while a typed 9000 becomes 8000 in
    // ValidateLenient.
    for (int32_t* speed : {&m_Params.startSpeed, &m_Params.driveSpeed, &m_Params.homeSpeed}) {
        if (!InUnsignedRange(static_cast<uint32_t>(*speed), r.minSpeed, r.maxSpeed))
            *speed = r.minSpeed;
    }
    for (int32_t* acc : {&m_Params.accel, &m_Params.decel}) {
        if (!InUnsignedRange(static_cast<uint32_t>(*acc), r.minAcc, r.maxAcc))
            *acc = r.minAcc;
    }
    for (int32_t* jerk : {&m_Params.jerk, &m_Params.decelRate}) {
        if (!InUnsignedRange(static_cast<uint32_t>(*jerk), r.minJerk, r.maxJerk))
            *jerk = r.minJerk;
    }
    UpdateParams(Towards::Controls);
    ShowServoIndicator();
}

// Sets all three marks from driveMode, so it can also undo a mark that a click has moved when the
// mode change was refused.
void BasicOpDialog::CheckDrivingMode() {
    SetCheck(kRadioPointToPoint, m_Params.driveMode == kPointToPoint);
    SetCheck(kRadioContinuous, m_Params.driveMode == kContinuous);
    SetCheck(kRadioMpg, m_Params.driveMode == kMpg);
}

void BasicOpDialog::ShowServoIndicator() {
    uint8_t state = 0;
    const int16_t result =
        Report(Driver().kv4mx_get_out1_status(Module(), Axis(), &state), "kv4mx_get_out1_status()");
    // After a failure the output means nothing: show the servo as off.
    const bool on = result == 0 && state == 1;
    // The two indicators are complementary, so exactly one of them is asked to show.
    ShowItem(kServoOn, on);
    ShowItem(kServoOff, !on);
}

// Works out the state of each listed control afresh from m_Params and hasAxis_, so it can be
// called at any time and does not depend on what was enabled before.
void BasicOpDialog::ApplyEnableRules() {
    const bool axis = hasAxis_;
    const int32_t mode = m_Params.driveMode;
    const int32_t profile = m_Params.speedProfile;
    const bool mpg = mode == kMpg;
    const bool p2p = mode == kPointToPoint;
    const bool asym = m_Params.accDecAsym == 1;
    const bool moving = m_Params.moving == 1;

    struct Rule {
        int id;
        bool enabled;
    };
    // For a resting point-to-point axis with a symmetric T profile, kEditSV, kEditA and the start
    // buttons are enabled, while kEditD, kEditK and both on-the-fly buttons are not. The MPG
    // frequency and ratio are locked in MPG mode because OnMpgMode sends them just once, on entry.
    const Rule rules[] = {
        {kEditAO, p2p},
        {kEditP, p2p},
        {kEditSV, !mpg && profile != kConst},
        {kEditA, !mpg && profile == kTProfile},
        {kEditD, !mpg && profile == kTProfile && asym},
        {kEditK, !mpg && profile == kSCurve},
        {kEditL, !mpg && profile == kSCurve && asym},
        {kRadioSym, p2p && profile != kConst},
        {kRadioAsym, p2p && profile != kConst},
        {kRadioConst, !mpg},
        {kRadioT, !mpg},
        {kRadioS, !mpg},
        {kButtonOnFlyP, moving && p2p},
        {kButtonOnFlyV, moving && !mpg && profile != kSCurve},
        {kButtonReverse, !moving && !mpg},
        {kButtonForward, !moving && !mpg},
        {kButtonHome, !moving && !mpg},
        {kEditMpgFreq, !mpg},
        {kEditMpgRatio, !mpg},
        // Always usable while there is an axis to work on.
        {kEditV, true},
        {kEditHV, true},
        {kComboHomeMode, true},
        {kRadioPointToPoint, true},
        {kRadioContinuous, true},
        {kRadioMpg, true},
        {kButtonStop, true},
        {kButtonReset, true},
        {kButtonClear, true},
    };
    // Without an axis the whole table is disabled. The configuration and return buttons are not in
    // it, so they are left alone.
    for (const Rule& rule : rules)
        EnableItem(rule.id, axis && rule.enabled);
}

// ---------------------------------------------------------------------------------------------
// Edit validation

void BasicOpDialog::OnEditChange(int id) {
    if (id == correcting_)
        return;  // our own correction, already stored
    const RangeSettings& r = m_Params.range;
    // Speeds and accelerations are read leniently, so "12ab" counts as 12. Jerk, pulse, offset and
    // MPG edits must hold a whole number, and "12ab" there brings the stored value back.
    switch (id) {
        case kEditSV:
            ValidateLenient(id, m_Params.startSpeed, r.minSpeed, r.maxSpeed);
            break;
        case kEditV:
            ValidateDriveSpeed();
            break;
        case kEditA:
            ValidateLenient(id, m_Params.accel, r.minAcc, r.maxAcc);
            break;
        case kEditD:
            ValidateLenient(id, m_Params.decel, r.minAcc, r.maxAcc);
            break;
        case kEditHV:
            ValidateLenient(id, m_Params.homeSpeed, r.minSpeed, r.maxSpeed);
            break;
        case kEditK:
            ValidateJerk(id, m_Params.jerk);
            break;
        case kEditL:
            ValidateJerk(id, m_Params.decelRate);
            break;
        case kEditP:
            ValidateOutputPulses();
            break;
        case kEditAO:
            ValidateOffset();
            break;
        case kEditMpgFreq:
            ValidateMpg(id, m_Params.mpgMaxFreq, kMpgFreqMin, kMpgFreqMax);
            break;
        case kEditMpgRatio:
            ValidateMpg(id, m_Params.mpgRatio, kMpgRatioMin, kMpgRatioMax);
            break;
        default:
            break;
    }
}

int32_t BasicOpDialog::ReadLenient(int id) const {
    return ParseLenient(GetItemText(id));
}

// Also fills the live read-outs, whose identifiers OnEditChange ignores.
void BasicOpDialog::WriteEdit(int id, int32_t value) {
    SetItemText(id, std::to_string(value));
}

void BasicOpDialog::Correct(int id, int32_t& field, int32_t value) {
    pf::MessageBeep();
    field = value;
    // The corrected value is valid and already stored: its own change notification has
    // nothing left to do (and a restored value that a later rule would refuse again, such as
    // a drive velocity below the MPG minimum, must not bounce back and forth).
    const int outer = correcting_;
    correcting_ = id;
    WriteEdit(id, value);
    // Restores the earlier identifier rather than 0, so a correction made inside another guarded
    // write does not end that write's guard.
    correcting_ = outer;
}

void BasicOpDialog::ValidateLenient(int id, int32_t& field, int32_t minimum, int32_t maximum) {
    const int32_t value = ReadLenient(id);
    if (InUnsignedRange(static_cast<uint32_t>(value), minimum, maximum)) {
        field = value;
        return;
    }
    // The comparison is unsigned, so negative input goes to the maximum. With a range of 1 to
    // 8000, "-5" reads as 4294967291 and becomes 8000, while empty text reads as 0 and becomes 1.
    const bool above = static_cast<uint32_t>(value) > static_cast<uint32_t>(maximum);
    Correct(id, field, above ? maximum : minimum);
}

void BasicOpDialog::ValidateDriveSpeed() {
    // In MPG mode the speed may not be below mpgMinSpeed. With a frequency of 100 and a ratio of 3
    // that minimum is 600: 599 is refused and the stored drive speed comes back, while 600 goes on
    // to the normal range check.
    if (m_Params.driveMode == kMpg) {
        const int32_t value = ReadLenient(kEditV);
        if (static_cast<uint32_t>(value) < static_cast<uint32_t>(m_Params.mpgMinSpeed)) {
            Correct(kEditV, m_Params.driveSpeed, m_Params.driveSpeed);
            return;
        }
    }
    const RangeSettings& r = m_Params.range;
    ValidateLenient(kEditV, m_Params.driveSpeed, r.minSpeed, r.maxSpeed);
}

void BasicOpDialog::ValidateJerk(int id, int32_t& field) {
    const std::optional<int64_t> value = ParseStrict(GetItemText(id), false);
    if (!value) {
        // Correct takes the value by copy, so passing the field for both arguments simply rewrites
        // the edit with what was stored.
        Correct(id, field, field);
        return;
    }
    // The bounds pass through uint32_t before they are widened, so that one with the top bit set
    // counts as a large limit: -1 becomes 4294967295 instead of staying below every input.
    const int64_t lo = static_cast<uint32_t>(m_Params.range.minJerk);
    const int64_t hi = static_cast<uint32_t>(m_Params.range.maxJerk);
    if (*value >= lo && *value <= hi) {
        field = static_cast<int32_t>(static_cast<uint32_t>(*value));
        return;
    }
    Correct(id, field, *value > hi ? m_Params.range.maxJerk : m_Params.range.minJerk);
}

void BasicOpDialog::ValidateOutputPulses() {
    const std::optional<int64_t> value = ParseStrict(GetItemText(kEditP), false);
    int32_t& field = m_Params.outputPulses;
    if (!value) {
        Correct(kEditP, field, field);
        return;
    }
    // Counted as a signed 32-bit number: 2^31 and more are not a positive count.
    if (*value >= 1 && *value <= std::numeric_limits<int32_t>::max()) {
        field = static_cast<int32_t>(*value);
        return;
    }
    // Numbers that are too small and too large both end up as 1: "0" and "3000000000" give the
    // same result. "-5" never gets here, since a sign is not accepted and the stored count is
    // restored.
    Correct(kEditP, field, 1);
}

void BasicOpDialog::ValidateOffset() {
    const std::optional<int64_t> value = ParseStrict(GetItemText(kEditAO), true);
    // Correct needs a 32-bit field, but offsetPulses has 16 bits, so the work is done on a copy
    // that is written back at the end. Typing 40000 gives 32767 and -40000 gives -32768, so the
    // final cast loses nothing.
    int32_t field = m_Params.offsetPulses;
    if (!value) {
        Correct(kEditAO, field, field);
    } else if (*value > std::numeric_limits<int16_t>::max()) {
        Correct(kEditAO, field, std::numeric_limits<int16_t>::max());
    } else if (*value < std::numeric_limits<int16_t>::min()) {
        Correct(kEditAO, field, std::numeric_limits<int16_t>::min());
    } else {
        field = static_cast<int32_t>(*value);
    }
    m_Params.offsetPulses = static_cast<int16_t>(field);
}

void BasicOpDialog::ValidateMpg(int id, int32_t& field, uint32_t minimum, uint32_t maximum) {
    const std::optional<int64_t> value = ParseStrict(GetItemText(id), false);
    if (value && *value >= minimum && *value <= maximum) {
        field = static_cast<int32_t>(*value);
    } else {
        Correct(id, field, field);  // no clamping: the stored value comes back
    }
    // Runs after a refusal too, which keeps mpgMinSpeed in step with the frequency and ratio now
    // stored. ValidateDriveSpeed relies on it.
    RecomputeMpgMinSpeed();
}

void BasicOpDialog::RecomputeMpgMinSpeed() {
    // At most 2 x 5000 x 10000 = 100 000 000 for values the edits accept.
    const int64_t minimum = int64_t{2} * m_Params.mpgMaxFreq * m_Params.mpgRatio;
    // The factors may also come from a loaded record that no edit has checked, hence the 64-bit
    // product and the cap. A frequency of 1000 and a ratio of 5 give 10000.
    m_Params.mpgMinSpeed = static_cast<int32_t>(minimum > std::numeric_limits<int32_t>::max()
                                                    ? std::numeric_limits<int32_t>::max()
                                                    : minimum);
}

void BasicOpDialog::OnComboSelChange(int id) {
    if (id != kComboHomeMode)
        return;
    const int selection = ComboGetCurSel(kComboHomeMode);
    // A selection of -1 means that nothing is chosen, and the stored mode is then kept. The index
    // is stored as it is, because OnHome uses it to look up kHomeCodes.
    if (selection != -1 && ComboGetCount(kComboHomeMode) >= 2)
        m_Params.homeMode = selection;
}

// ---------------------------------------------------------------------------------------------
// Commands

void BasicOpDialog::OnClicked(int id) {
    // Without an axis only the configuration and return buttons get through, and the base class
    // handles those.
    if (!hasAxis_ && id != kButtonToConfig && id != kButtonReturn)
        return;
    switch (id) {
        case kRadioConst:
        case kRadioT:
        case kRadioS:
            // Relies on the three radio identifiers being consecutive and in the order of Profile:
            // kRadioS is 1116, less 1114 gives 2, which is kSCurve.
            m_Params.speedProfile = id - kRadioConst;
            ApplyEnableRules();
            break;
        case kRadioSym:
        case kRadioAsym:
            // The same arithmetic: 1063 less 1062 gives 1 for asymmetric, the value that
            // ApplyEnableRules and OnMove test for.
            m_Params.accDecAsym = id - kRadioSym;
            ApplyEnableRules();
            break;
        case kRadioPointToPoint:
            OnDrivingMode(kPointToPoint);
            break;
        case kRadioContinuous:
            OnDrivingMode(kContinuous);
            break;
        case kRadioMpg:
            OnMpgMode();
            break;
        case kButtonForward:
            OnMove(true);
            break;
        case kButtonReverse:
            OnMove(false);
            break;
        case kButtonHome:
            OnHome();
            break;
        case kButtonStop:
            // The moving flag is not cleared here. The status tick does that when the driver
            // reports the motion done, and shows the finish code at the same time.
            Report(Driver().kv4mx_stop_move(Module(), Axis(), kStopCode), "kv4mx_stop_move()");
            break;
        case kButtonReset:
            OnReset();
            break;
        case kButtonClear:
            OnClear();
            break;
        case kButtonOnFlyV:
            OnOnFlyV();
            break;
        case kButtonOnFlyP:
            OnOnFlyP();
            break;
        default:
            ModeDialog::OnClicked(id);
            break;
    }
}

// Common end of the move and homing commands. After a refused start the flag and the buttons stay
// as they were; after a successful one the start buttons are disabled and the status tick begins
// to poll speed and completion.
void BasicOpDialog::StartedMoving(int16_t result) {
    if (result != 0)
        return;
    m_Params.moving = 1;
    ApplyEnableRules();
}

void BasicOpDialog::OnMove(bool forward) {
    // Reads the edits once more, so that the move uses what the window shows.
    UpdateParams(Towards::Params);
    ClearStatusPanes();
    const MotionParams& p = m_Params;
    MotionDriver& d = Driver();
    const uint8_t m = Module();
    const uint16_t a = Axis();
    // 32-bit negation, defined for every count.
    const uint32_t count = static_cast<uint32_t>(p.outputPulses);
    // The direction of a counted move lies in the sign of the pulses: 500 backwards is 0u - 500 =
    // 4294966796, which as a signed number is -500.
    const int32_t pulses = static_cast<int32_t>(forward ? count : 0u - count);
    const bool asym = p.accDecAsym == 1;

    int16_t result = 0;
    // A continuous move has no pulse count, so its direction goes in the last argument. The speed
    // profile is not looked at here.
    if (p.driveMode == kContinuous) {
        result = Report(
            d.kv4mx_velocity_move(m, a, p.startSpeed, p.driveSpeed, p.accel, forward ? 1 : 0),
            "kv4mx_velocity_move()");
    } else if (p.driveMode == kPointToPoint && p.speedProfile == kConst) {
        result = Report(d.kv4mx_const_move(m, a, p.driveSpeed, pulses), "kv4mx_const_move()");
    } else if (p.driveMode == kPointToPoint && p.speedProfile == kTProfile) {
        // A symmetric profile sends the acceleration twice and ignores the stored deceleration:
        // with accel 2000 and decel 5000 the driver gets 2000 for both.
        result = Report(d.kv4mx_t_move(m, a, p.startSpeed, p.driveSpeed, p.accel,
                                       asym ? p.decel : p.accel, pulses, p.offsetPulses),
                        "kv4mx_t_move()");
    } else if (p.driveMode == kPointToPoint && p.speedProfile == kSCurve) {
        result = Report(d.kv4mx_s_move(m, a, p.startSpeed, p.driveSpeed, p.jerk,
                                       asym ? p.decelRate : p.jerk, pulses, p.offsetPulses),
                        "kv4mx_s_move()");
    } else {
        return;  // MPG: the hand wheel drives the axis
    }
    // Reached only after a driver call; the MPG branch returns earlier so that the axis is not
    // marked as moving.
    StartedMoving(result);
}

void BasicOpDialog::OnHome() {
    UpdateParams(Towards::Params);
    ClearStatusPanes();
    const MotionParams& p = m_Params;
    const uint16_t homeLogic = m_AxisCfg.homeLogic == 1 ? 4 : 0;
    const uint16_t nearHomeLogic = m_AxisCfg.nearHomeLogic == 1 ? 1 : 0;
    const uint16_t indexLogic = m_AxisCfg.indexLogic == 1 ? 16 : 0;
    const bool knownMode = p.homeMode >= 0 && p.homeMode < 4;
    // A mode outside 0 to 3 falls back to the first code, so the table is never read out of
    // bounds. Mode 2 gives 55, and -1 gives 7.
    const uint16_t code = kHomeCodes[knownMode ? p.homeMode : 0];
    // A refused configuration does not stop the homing: the module keeps its previous one.
    Report(Driver().kv4mx_set_home_cfg(Module(), Axis(), homeLogic, nearHomeLogic, indexLogic, code,
                                       0),
           "kv4mx_set_home_cfg()");
    StartedMoving(Report(Driver().kv4mx_home_start(Module(), Axis(), p.startSpeed, p.accel, p.decel,
                                                   p.driveSpeed, p.homeSpeed, 0),
                         "kv4mx_home_start()"));
}

void BasicOpDialog::OnReset() {
    // If the reset is refused, the stored settings must not change, as the module still has its
    // own.
    if (Report(Driver().kv4mx_reset(Module()), "kv4mx_reset()") != 0)
        return;
    // The driver call addresses a module, not an axis, so the settings are reset by slot.
    if (MainDialog* main = Main())
        main->ResetAxisSettings(m_ActiveSlotNo);
    ShowServoIndicator();
    ApplyEnableRules();
}

// The two counters are cleared independently: a failure of the first does not hold back the
// second. The read-outs follow at the next status tick.
void BasicOpDialog::OnClear() {
    Report(Driver().kv4mx_set_cmdcounter(Module(), Axis(), 0), "kv4mx_set_cmdcounter()");
    Report(Driver().kv4mx_set_enccounter(Module(), Axis(), 0), "kv4mx_set_enccounter()");
}

void BasicOpDialog::OnOnFlyV() {
    // Sent while the axis runs, so neither the moving flag nor the enabled controls change.
    const int32_t speed = ReadLenient(kEditV);
    Report(Driver().kv4mx_t_change_v(Module(), Axis(), static_cast<uint32_t>(speed), 0, 0),
           "kv4mx_t_change_v()");
}

void BasicOpDialog::OnOnFlyP() {
    Report(Driver().kv4mx_change_p(Module(), Axis(), ReadLenient(kEditP)), "kv4mx_change_p()");
}

void BasicOpDialog::OnDrivingMode(int32_t mode) {
    // MPG has to be switched off in the driver before another mode is used; between the other two
    // modes no driver call is needed.
    if (m_Params.driveMode == kMpg) {
        if (Report(Driver().kv4mx_set_mpg(Module(), Axis(), kMpgOff, 0, 0, 0), "kv4mx_set_mpg()") !=
            0) {
            m_Params.driveMode = mode;
            ApplyEnableRules();
            return;
        }
        ClearStatusPanes();
        // The edit showed the MPG minimum; the stored drive velocity comes back unchecked.
        const int outer = correcting_;
        // The guard matters because driveMode is still kMpg here. Without it, a stored drive speed
        // of 300 under an MPG minimum of 600 would be refused by ValidateDriveSpeed, with a beep.
        correcting_ = kEditV;
        WriteEdit(kEditV, m_Params.driveSpeed);
        correcting_ = outer;
    }
    m_Params.driveMode = mode;
    ApplyEnableRules();
}

void BasicOpDialog::OnMpgMode() {
    const int32_t speed = ReadLenient(kEditV);
    // Does not go through Report, so that on failure the radio marks are put back before the
    // message is shown. m_LastResult is therefore set by hand.
    const int16_t result = Driver().kv4mx_set_mpg(
        Module(), Axis(), kMpgOn, static_cast<uint32_t>(m_Params.mpgRatio),
        static_cast<uint32_t>(speed), static_cast<uint32_t>(m_Params.mpgMaxFreq));
    m_LastResult = result;
    if (result == 0) {
        ClearStatusPanes();
        // Changes only after the driver has accepted, so a refusal leaves the previous mode and
        // its enable rules in force.
        m_Params.driveMode = kMpg;
    } else {
        CheckDrivingMode();  // the marks show the mode still in force
        ShowResult("kv4mx_set_mpg()");
    }
    ApplyEnableRules();
}

// ---------------------------------------------------------------------------------------------
// Live status

void BasicOpDialog::OnTimer(uint32_t timerId) {
    OnStatusTimer(timerId);
}

void BasicOpDialog::SetLamp(const Lamp& lamp, uint16_t status) {
    // A status of 0x0003 from the inputs lights DRV and LMT+ and shows the other input lamps
    // unlit.
    const bool lit = (status & lamp.bit) != 0;
    ShowItem(lamp.lit, lit);
    ShowItem(lamp.unlit, !lit);
}

void BasicOpDialog::OnStatusTimer(uint32_t timerId) {
    if (timerId == kStatusTimerId && hasAxis_) {
        MotionDriver& d = Driver();
        const uint8_t m = Module();
        const uint16_t a = Axis();
        // Speed, acceleration and completion are polled only while a motion is marked as running.
        if (m_Params.moving == 1) {
            int32_t speed = 0;
            int32_t acc = 0;
            uint8_t done = 0;
            uint16_t finish = 0;
            Report(d.kv4mx_get_speed(m, a, &speed), "kv4mx_get_speed()");
            Report(d.kv4mx_get_acc(m, a, &acc), "kv4mx_get_acc()");
            // `done` and `finish` are used only if the call succeeded. After a failure the axis
            // still counts as moving and is asked again at the next tick.
            if (Report(d.kv4mx_motion_done(m, a, &done, &finish), "kv4mx_motion_done()") == 0 &&
                done == 1) {
                ShowDriveFinish(finish);
                m_Params.moving = 0;
                ApplyEnableRules();
            }
            // Also runs on the tick that ends the motion, with values read before the completion
            // query. Later ticks skip this block, so these last readings stay on display.
            WriteEdit(kCurrentSpeed, speed);
            WriteEdit(kCurrentAcc, acc);
        }
        // Start at 0 so that a failed call that writes nothing shows 0 instead of an indeterminate
        // value. The positions are read at rest too, since the axis can be moved by hand wheel or
        // its counters cleared.
        int32_t encoder = 0;
        int32_t command = 0;
        Report(d.kv4mx_get_enccounter(m, a, &encoder), "kv4mx_get_enccounter()");
        Report(d.kv4mx_get_cmdcounter(m, a, &command), "kv4mx_get_cmdcounter()");
        WriteEdit(kEncoderPos, encoder);
        WriteEdit(kLogicPos, command);

        uint16_t input = 0;
        uint16_t error = 0;
        Report(d.kv4mx_get_di_status(m, a, &input), "kv4mx_get_di_status()");
        // The two statuses use the same bits for different signals: 0x0001 is DRV among the inputs
        // but SLMT+ among the errors. errorStatus keeps each lamp with its own word.
        for (const Lamp& lamp : kLamps) {
            if (!lamp.errorStatus)
                SetLamp(lamp, input);
        }
        Report(d.kv4mx_get_error_status(m, a, &error), "kv4mx_get_error_status()");
        for (const Lamp& lamp : kLamps) {
            if (lamp.errorStatus)
                SetLamp(lamp, error);
        }
    }
    // The base class gets each tick, including those for other timers and those that arrive
    // without an axis.
    ModeDialog::OnTimer(timerId);
}

}  // namespace pavo

/*
 * Edits one axis's signal settings in a working copy, m_AxisCfg, which sits between the controls
 * and the card table reached through MainDialog. Control events write into the copy through the
 * binding tables or the two limit handlers; RefreshControls() goes the other way, and
 * ApplyEnableRules() reads the copy rather than the controls. A selection change must store the
 * copy under the previous axis before the next one's settings are loaded over it. hasAxis_, set
 * once while the window opens, gates the buttons, the enable rules and the store on closing.
 */
#include "config/ConfigDialog.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/IntegerText.h"
#include "core/MainDialog.h"
#include "core/SelectionNotice.h"
#include "driver/MotionDriver.h"
#include "platform/Prompts.h"

namespace pavo {

namespace {

using Self = ConfigDialog;

// A combo box and the field holding the index of its selection.
struct ComboBinding {
    int id;
    int (*get)(const AxisSettings&);
    void (*set)(AxisSettings&, int);
};

// Makes the table entry for one field. The member pointer is a template argument, so the lambdas
// capture nothing and convert to the plain function pointers of ComboBinding; fields of different
// types can then share one table.
template <auto Field>
constexpr ComboBinding BindCombo(int id) {
    return {id, [](const AxisSettings& s) { return static_cast<int>(s.*Field); },
            [](AxisSettings& s, int v) {
                // The index comes in as an int and is cast back to the field's own type, with no
                // range check here.
                s.*Field = static_cast<std::remove_cvref_t<decltype(s.*Field)>>(v);
            }};
}

constexpr ComboBinding kCombos[] = {
    BindCombo<&AxisSettings::pulseMode>(Self::kPulseMode),
    BindCombo<&AxisSettings::encoderMode>(Self::kEncoderMode),
    BindCombo<&AxisSettings::limitLogic>(Self::kLimitLogic),
    BindCombo<&AxisSettings::homeLogic>(Self::kHomeLogic),
    BindCombo<&AxisSettings::nearHomeLogic>(Self::kNearHomeLogic),
    BindCombo<&AxisSettings::indexLogic>(Self::kIndexLogic),
    BindCombo<&AxisSettings::softLimitSource>(Self::kSoftLimitSource),
    BindCombo<&AxisSettings::inpLogic>(Self::kInpLogic),
    BindCombo<&AxisSettings::alarmLogic>(Self::kAlarmLogic),
    BindCombo<&AxisSettings::filterDelay>(Self::kFilterDelay),
};

// A check box, its 0/1 field and, for filters and interrupt factors, the bit it owns in a
// mask. `enablePass`: a click re-evaluates the enable rules.
struct CheckBinding {
    int id;
    int32_t AxisSettings::*field;
    // Null when the box has no mask; `bit` is then ignored.
    uint16_t AxisSettings::*mask;
    uint16_t bit;
    bool enablePass;
};

constexpr uint16_t AxisSettings::*kNoMask = nullptr;
constexpr uint16_t AxisSettings::*kFilter = &AxisSettings::filterMask;
constexpr uint16_t AxisSettings::*kInt = &AxisSettings::intFactorMask;

// A box with a mask is held twice, as its 0/1 field and as its bit in the mask. RefreshControls()
// ticks from the field, while the enable rules also read the masks, so both must change together,
// as OnCheckClicked() does.
constexpr CheckBinding kChecks[] = {
    {Self::kSoftLimitEnable, &AxisSettings::softLimitEnable, kNoMask, 0, true},
    {Self::kInpEnable, &AxisSettings::inpEnable, kNoMask, 0, true},
    {Self::kAlarmEnable, &AxisSettings::alarmEnable, kNoMask, 0, true},
    {Self::kFilterEmgLmtOrgSd, &AxisSettings::filterEmgLmtOrgSd, kFilter, filter_bit::EmgLmtOrgSd,
     true},
    {Self::kFilterIndex, &AxisSettings::filterIndex, kFilter, filter_bit::Index, true},
    {Self::kFilterInpAlm, &AxisSettings::filterInpAlm, kFilter, filter_bit::InpAlm, true},
    {Self::kFilterExp, &AxisSettings::filterExp, kFilter, filter_bit::Exp, true},
    {Self::kFilterIn3, &AxisSettings::filterIn3, kFilter, filter_bit::In3, true},
    {Self::kIntPulseUp, &AxisSettings::intPulseUp, kInt, int_bit::PulseUp, true},
    {Self::kIntPosGeCompMinus, &AxisSettings::intPosGeCompMinus, kInt, int_bit::PosGeCompMinus,
     false},
    {Self::kIntPosLtCompMinus, &AxisSettings::intPosLtCompMinus, kInt, int_bit::PosLtCompMinus,
     false},
    {Self::kIntPosLtCompPlus, &AxisSettings::intPosLtCompPlus, kInt, int_bit::PosLtCompPlus, false},
    {Self::kIntPosGeCompPlus, &AxisSettings::intPosGeCompPlus, kInt, int_bit::PosGeCompPlus, false},
    {Self::kIntConstSpeedEnd, &AxisSettings::intConstSpeedEnd, kInt, int_bit::ConstSpeedEnd, false},
    {Self::kIntConstSpeedStart, &AxisSettings::intConstSpeedStart, kInt, int_bit::ConstSpeedStart,
     false},
    {Self::kIntDriveFinished, &AxisSettings::intDriveFinished, kInt, int_bit::DriveFinished, false},
    {Self::kIntHomeFinished, &AxisSettings::intHomeFinished, kInt, int_bit::HomeFinished, false},
};

// The comparator interrupt factors, which exclude the software limit.
constexpr int kComparatorChecks[] = {Self::kIntPosGeCompMinus, Self::kIntPosLtCompMinus,
                                     Self::kIntPosLtCompPlus, Self::kIntPosGeCompPlus};
// One of these bits in intFactorMask is enough to block switching the software limit on.
constexpr uint16_t kComparatorBits = int_bit::PosGeCompMinus | int_bit::PosLtCompMinus |
                                     int_bit::PosLtCompPlus | int_bit::PosGeCompPlus;
// Interrupt factors with no rule of their own: enabled by every pass.
constexpr int kAlwaysEnabledChecks[] = {Self::kIntConstSpeedEnd, Self::kIntConstSpeedStart,
                                        Self::kIntDriveFinished, Self::kIntPulseUp,
                                        Self::kIntHomeFinished};
// The buttons that act on the selected axis or on the configuration file.
constexpr int kAxisButtons[] = {Self::kServo, Self::kLoadConfig, Self::kSaveConfig};

// Description and pattern are separated by a bar, and a double bar closes the list.
constexpr std::string_view kConfigFilter = "kv4mx Configuration File (*.bin)|*.bin||";
constexpr std::string_view kConfigExt = ".bin";
constexpr std::string_view kConfigFolder = "\\System_Disk\\TARSIL\\System";
constexpr std::string_view kConfigTitle = "Open kv4mx ConfigurationFile";

constexpr std::string_view kServoOnText = "Servo ON";
constexpr std::string_view kServoOffText = "Servo OFF";

constexpr pf::Color kShadeColor{55, 55, 255};

// A signed decimal integer filling the whole text ("-12", "+7", "0").
std::optional<int64_t> ParseInteger(std::string_view text) {
    return IntegerText::Parse(text, {.sign = true});
}

// Null means the id is no bound combo box, which OnComboSelChange() takes as "not mine".
const ComboBinding* FindCombo(int id) {
    for (const auto& b : kCombos) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

// Null for an id outside kChecks. ApplyEnableRules() dereferences the result untested, so each id
// in kComparatorChecks must also have an entry in kChecks.
const CheckBinding* FindCheck(int id) {
    for (const auto& b : kChecks) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

}  // namespace

ConfigDialog::ConfigDialog(uint32_t slot, uint32_t axis)
    : ModeDialog(kTemplateId, slot),
      m_ActiveAxis(axis),
      tree_(*this, kTree, CardAxisTree::Form::TwoLevel) {}

ConfigDialog::~ConfigDialog() = default;

bool ConfigDialog::OnInitDialog() {
    ModeDialog::OnInitDialog();
    CreateStatusBar();

    // The servo button starts with the OFF icon; once an axis is loaded, ShowServoState() replaces
    // it to match the output read from the module.
    struct {
        ShadeButton& button;
        int id;
        int icon;
    } const buttons[] = {
        {toBasicOpButton_, pf::IDOK, 146},  {toInterpButton_, kToInterp, 130},
        {returnButton_, pf::IDCANCEL, 138}, {loadButton_, kLoadConfig, 135},
        {saveButton_, kSaveConfig, 140},    {servoButton_, kServo, kServoOffIcon},
    };
    for (const auto& b : buttons) {
        b.button.SubclassDlgItem(b.id, *this);
        b.button.SetShade(4, 8, 20, 5, kShadeColor);
        b.button.SetIcon(b.icon, 32, 32);
    }

    if (MainDialog* main = Main())
        main->GetModuleCount(moduleCount_);
    // A failure is reported but does not stop the window from opening; whether there is an axis to
    // work on is judged below from the tree and the selection.
    if (!tree_.Fill(Driver(), moduleCount_, m_LastResult, TableSlots()))
        ShowResult("kv4mx_get_cardinfo()");
    tree_.SelectRemembered(m_ActiveSlotNo, m_ActiveAxis);

    // An empty tree leaves nothing to work on, whatever selection was remembered.
    hasAxis_ = TreeGetRootItem(kTree) != pf::kTreeRoot && m_ActiveSlotNo != kNoSlot &&
               m_ActiveAxis != kNoAxis;
    if (hasAxis_) {
        LoadWorkingCopy();
        RefreshControls();
    }
    // Runs without an axis too, since that is what greys the settings controls.
    ApplyEnableRules();
    return true;
}

// The store takes its values from m_AxisCfg and not from the controls, so it can follow the base
// class's handling.
void ConfigDialog::OnDestroy() {
    ModeDialog::OnDestroy();
    if (hasAxis_)
        StoreWorkingCopy(m_ActiveSlotNo, m_ActiveAxis);
}

// The table is read first and the servo state second: the copy from the table would otherwise
// overwrite servoOn, which must show the module's actual output.
void ConfigDialog::LoadWorkingCopy() {
    if (MainDialog* main = Main())
        main->GetAxisSettings(m_ActiveSlotNo, m_ActiveAxis, m_AxisCfg);
    ReadServoState();
}

// Slot and axis are parameters because, after a selection change, the active members already name
// the new axis while m_AxisCfg still holds the old one's settings. A missing slot or axis makes
// this a no-op.
void ConfigDialog::StoreWorkingCopy(uint32_t slot, uint32_t axis) {
    if (slot == kNoSlot || axis == kNoAxis)
        return;
    if (MainDialog* main = Main())
        main->StoreAxisSettings(slot, axis, m_AxisCfg);
}

void ConfigDialog::ShowWorkingCopy() {
    RefreshControls();
    ApplyEnableRules();
}

// A failed read counts as servo off, so the button then offers to switch it on.
void ConfigDialog::ReadServoState() {
    uint8_t state = 0;
    const int16_t result =
        Report(Driver().kv4mx_get_out1_status(Module(), Axis(), &state), "kv4mx_get_out1_status()");
    m_AxisCfg.servoOn = (result == 0 && state == 1) ? 1 : 0;
}

void ConfigDialog::RefreshControls() {
    for (const auto& b : kCombos) {
        const int value = b.get(m_AxisCfg);
        // A value outside the list clears the selection instead of picking a wrong entry: with 4
        // entries, 3 selects the last and 4 gives -1. The field itself keeps its value.
        ComboSetCurSel(b.id, value >= 0 && value < ComboGetCount(b.id) ? value : -1);
    }
    // Exactly 1 ticks the box; another value in the field shows as unticked.
    for (const auto& b : kChecks)
        SetCheck(b.id, m_AxisCfg.*b.field == 1 ? 1 : 0);
    // Each write re-runs the edit's validation, which keeps the value when it is in range.
    SetItemText(kSoftLimitPlus, std::to_string(m_AxisCfg.softLimitPlus));
    SetItemText(kSoftLimitMinus, std::to_string(m_AxisCfg.softLimitMinus));
    ShowServoState();
}

// Takes the state from the working copy without asking the driver, so servoOn must be up to date
// before the call.
void ConfigDialog::ShowServoState() {
    const bool on = m_AxisCfg.servoOn == 1;
    servoButton_.SetIcon(on ? kServoOnIcon : kServoOffIcon, 32, 32);
    SetItemText(kServo, on ? kServoOnText : kServoOffText);
}

// Leaves the tree and the buttons that end the window alone, so the user can still get out when
// there is no axis.
void ConfigDialog::DisableSettingsControls() {
    for (const auto& b : kCombos)
        EnableItem(b.id, false);
    for (const auto& b : kChecks)
        EnableItem(b.id, false);
    EnableItem(kSoftLimitPlus, false);
    EnableItem(kSoftLimitMinus, false);
    for (int id : kAxisButtons)
        EnableItem(id, false);
}

// Call this after the working copy has changed, since the rules look at its fields and masks.
// Without an axis it disables the settings controls and goes no further.
void ConfigDialog::ApplyEnableRules() {
    if (!hasAxis_) {
        DisableSettingsControls();
        return;
    }
    const bool softLimit = m_AxisCfg.softLimitEnable == 1;
    EnableItem(kSoftLimitPlus, softLimit);
    EnableItem(kSoftLimitMinus, softLimit);
    EnableItem(kSoftLimitSource, softLimit);
    // The software limit and the comparator interrupts exclude each other, but a box that is
    // ticked stays usable: both can end up on (a box ticked before the next pass, a loaded
    // file), and the user must always be able to switch either off again.
    EnableItem(kSoftLimitEnable, (m_AxisCfg.intFactorMask & kComparatorBits) == 0 || softLimit);
    // With the software limit on, a comparator box stays usable only while its field is 1.
    // Clicking these boxes starts no pass, so one that is cleared is greyed at the next pass, not
    // at once.
    for (int id : kComparatorChecks)
        EnableItem(id, !softLimit || m_AxisCfg.*FindCheck(id)->field == 1);
    // The filters share this one delay, so it is usable as soon as the mask has a bit set.
    EnableItem(kFilterDelay, m_AxisCfg.filterMask != 0);
    EnableItem(kAlarmLogic, m_AxisCfg.alarmEnable != 0);
    EnableItem(kInpLogic, m_AxisCfg.inpEnable != 0);
    for (int id : kAlwaysEnabledChecks)
        EnableItem(id, true);
}

// Moves the working copy from one axis to another. The previous axis starts out as "none", so if
// the tree reports no earlier selection the store does nothing.
void ConfigDialog::OnTreeSelChanged(int id) {
    if (id != kTree)
        return;
    uint32_t previousSlot = kNoSlot;
    uint32_t previousAxis = kNoAxis;
    // Refused or not, the selection may be another one (the first has nothing to store).
    if (!tree_.OnSelectionChanged(m_ActiveSlotNo, m_ActiveAxis, previousSlot, previousAxis)) {
        // The working copy is neither stored nor reloaded on this path.
        SelectionNotice::Tell(*this);
        return;
    }
    // Must come before LoadWorkingCopy(), which overwrites m_AxisCfg and would lose the edits made
    // to the previous axis.
    StoreWorkingCopy(previousSlot, previousAxis);
    LoadWorkingCopy();
    ShowWorkingCopy();
    SelectionNotice::Tell(*this);
}

void ConfigDialog::OnComboSelChange(int id) {
    const ComboBinding* binding = FindCombo(id);
    if (binding == nullptr)
        return;
    const int index = ComboGetCurSel(id);
    // With no selection, or a list of fewer than two entries, there was no real choice and the
    // field keeps its value.
    if (index != -1 && ComboGetCount(id) >= 2)
        binding->set(m_AxisCfg, index);
}

// Returns whether the id belongs to a bound check box, so that OnClicked() knows if the click is
// still to be handled. A state other than 0 or 1 changes neither field nor mask.
bool ConfigDialog::OnCheckClicked(int id) {
    const CheckBinding* binding = FindCheck(id);
    if (binding == nullptr)
        return false;
    const int state = GetCheck(id);
    if (state == 1) {
        m_AxisCfg.*binding->field = 1;
        if (binding->mask)
            m_AxisCfg.*binding->mask |= binding->bit;
    } else if (state == 0) {
        m_AxisCfg.*binding->field = 0;
        if (binding->mask) {
            // Clears this box's bit and keeps the others: a mask of 0x05 with bit 0x04 becomes
            // 0x01. The complement is computed as an int, hence the cast back.
            m_AxisCfg.*binding->mask =
                static_cast<uint16_t>(m_AxisCfg.*binding->mask & ~binding->bit);
        }
    }
    // Comes after the field and mask are updated, because the rules read both.
    if (binding->enablePass)
        ApplyEnableRules();
    return true;
}

void ConfigDialog::OnClicked(int id) {
    switch (id) {
        case kServo:
            OnServoButton();
            return;
        case kLoadConfig:
            OnLoadConfig();
            return;
        case kSaveConfig:
            OnSaveConfig();
            return;
        case kToInterp:
            EndDialog(kToInterp);
            return;
        default:
            break;
    }
    // The buttons handled above come first, then the check boxes; what is left, such as IDOK and
    // IDCANCEL, goes to the base class.
    if (OnCheckClicked(id))
        return;
    ModeDialog::OnClicked(id);
}

void ConfigDialog::OnEditChange(int id) {
    if (id == kSoftLimitPlus) {
        OnSoftLimitPlusChange();
    } else if (id == kSoftLimitMinus) {
        OnSoftLimitMinusChange();
    }
}

// Checks the text at each change, so the copy follows the typing. Writing a corrected text
// triggers this handler again; that second run finds a value in range and ends there.
void ConfigDialog::OnSoftLimitPlusChange() {
    const std::optional<int64_t> value = ParseInteger(GetItemText(kSoftLimitPlus));
    if (!value) {
        pf::MessageBeep();
        // Text that is no integer, such as "12a", is replaced by the last accepted value.
        SetItemText(kSoftLimitPlus, std::to_string(m_AxisCfg.softLimitPlus));
        return;
    }
    // Compared in 64 bits, so a number too large for the field is still seen as such: 2147483648
    // becomes 2147483647, and -5 becomes 0.
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (*value < 0 || *value > kMax) {
        // Replaced by the bound it crossed.
        pf::MessageBeep();
        m_AxisCfg.softLimitPlus = *value < 0 ? 0 : static_cast<int32_t>(kMax);
        SetItemText(kSoftLimitPlus, std::to_string(m_AxisCfg.softLimitPlus));
        return;
    }
    m_AxisCfg.softLimitPlus = static_cast<int32_t>(*value);
}

// Mirror of the plus limit, for values from -2147483647 to 0: typing 5 gives 0. While a lone minus
// sign stands in the edit, the copy keeps the last accepted limit.
void ConfigDialog::OnSoftLimitMinusChange() {
    const std::string text = GetItemText(kSoftLimitMinus);
    const std::optional<int64_t> value = ParseInteger(text);
    if (!value) {
        // A lone minus sign is the start of a negative number being typed.
        if (text == "-")
            return;
        pf::MessageBeep();
        SetItemText(kSoftLimitMinus, std::to_string(m_AxisCfg.softLimitMinus));
        return;
    }
    // -2147483648 and below become -2147483647, the most negative limit the module takes.
    constexpr int64_t kMin = -int64_t{std::numeric_limits<int32_t>::max()};
    if (*value > 0 || *value < kMin) {
        pf::MessageBeep();
        m_AxisCfg.softLimitMinus = *value > 0 ? 0 : static_cast<int32_t>(kMin);
        SetItemText(kSoftLimitMinus, std::to_string(m_AxisCfg.softLimitMinus));
        return;
    }
    m_AxisCfg.softLimitMinus = static_cast<int32_t>(*value);
}

void ConfigDialog::OnServoButton() {
    if (!hasAxis_)
        return;
    // The press takes effect in the working copy even when the switch fails, so the next
    // press tries the opposite switch.
    const uint16_t on = m_AxisCfg.servoOn == 1 ? 0 : 1;
    m_AxisCfg.servoOn = on;
    // The button is redrawn only when the driver answers 0; after a failure it keeps its former
    // icon and text.
    if (Report(Driver().kv4mx_servo_on(Module(), Axis(), on, 1), "kv4mx_servo_on()") == 0) {
        ShowServoState();
    }
}

// A cancelled file dialog changes nothing. After a load the copy has to be read again, or the next
// store would put the old settings back over the loaded ones.
void ConfigDialog::OnLoadConfig() {
    if (!hasAxis_)
        return;
    const pf::FileOpenRequest request{std::string(kConfigFilter), std::string(kConfigExt),
                                      std::string(kConfigFolder), std::string(kConfigTitle)};
    const std::optional<std::string> path = pf::FileOpenDialog(request);
    if (!path)
        return;
    if (MainDialog* main = Main())
        main->LoadConfigFile(*path);
    // Whatever the load did, show the table's settings; unsaved edits of this axis are dropped.
    LoadWorkingCopy();
    ShowWorkingCopy();
}

// The save call is given just a path, so the edits must reach the card table first. The path is
// fixed: unlike loading, saving asks for no file name.
void ConfigDialog::OnSaveConfig() {
    if (!hasAxis_)
        return;
    StoreWorkingCopy(m_ActiveSlotNo, m_ActiveAxis);
    if (MainDialog* main = Main())
        main->SaveConfigFile(kDefaultConfigPath);
}

}  // namespace pavo

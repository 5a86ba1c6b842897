#pragma once

#include <cstdint>

#include "controls/ShadeButton.h"
#include "core/CardAxisTree.h"
#include "core/CardRecord.h"
#include "core/ModeDialog.h"

namespace pavo {

// The Axis Configuration window (template 156): edits the hardware-signal settings of one axis
// at a time in a working copy, switches the axis's servo, and loads and saves the
// configuration file. The working copy goes back into the card table (and to the module when
// it changed) when another axis is selected, before a save and when the window closes.
class ConfigDialog : public ModeDialog {
public:
    static constexpr int kTemplateId = 156;
    // Result of "To Interplation"; "To Basic Operation" ends with IDOK, "Return" with IDCANCEL.
    static constexpr int kToInterp = 6;

    // Control identifiers.
    enum : int {
        kTree = 1016,
        kServo = 1017,
        kLoadConfig = 1173,
        kSaveConfig = 1174,
        kPulseMode = 1216,
        kEncoderMode = 1217,
        kLimitLogic = 1022,
        kHomeLogic = 1038,
        kNearHomeLogic = 1042,
        kIndexLogic = 1046,
        kSoftLimitEnable = 1009,
        kSoftLimitSource = 1010,
        kSoftLimitPlus = 1077,
        kSoftLimitMinus = 1081,
        kInpEnable = 1013,
        kInpLogic = 1090,
        kAlarmEnable = 1012,
        kAlarmLogic = 1089,
        kFilterEmgLmtOrgSd = 1111,
        kFilterIndex = 1054,
        kFilterInpAlm = 1112,
        kFilterExp = 1113,
        kFilterIn3 = 1114,
        kFilterDelay = 1024,
        kIntPulseUp = 1011,
        kIntPosGeCompMinus = 1015,
        kIntPosLtCompMinus = 1019,
        kIntPosLtCompPlus = 1023,
        kIntPosGeCompPlus = 1043,
        kIntConstSpeedEnd = 1027,
        kIntConstSpeedStart = 1031,
        kIntDriveFinished = 1035,
        kIntHomeFinished = 1039,
    };

    static constexpr int kServoOnIcon = 144;
    static constexpr int kServoOffIcon = 142;

    ConfigDialog(uint32_t slot, uint32_t axis);
    ~ConfigDialog() override;

    // AxisMask of the selected axis; its low 16 bits are the axis argument of driver calls.
    uint32_t m_ActiveAxis;
    // The working copy of the selected axis's settings.
    AxisSettings m_AxisCfg;

    // Shows m_AxisCfg in the controls.
    void RefreshControls();
    // Enables and disables the controls whose state depends on the settings.
    void ApplyEnableRules();
    // Reads the servo-on output of the selected axis into m_AxisCfg.servoOn.
    void ReadServoState();

    // False while no axis is selected (the tree stayed empty): nothing is then loaded,
    // stored or sent, and every settings control is disabled.
    bool HasAxis() const { return hasAxis_; }
    const ShadeButton& ServoButton() const { return servoButton_; }

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;
    void OnComboSelChange(int id) override;
    void OnTreeSelChanged(int id) override;
    void OnDestroy() override;

private:
    uint16_t Axis() const { return static_cast<uint16_t>(m_ActiveAxis & 0xFFFF); }
    void LoadWorkingCopy();
    void StoreWorkingCopy(uint32_t slot, uint32_t axis);
    void ShowWorkingCopy();
    void ShowServoState();
    void DisableSettingsControls();
    bool OnCheckClicked(int id);
    void OnSoftLimitPlusChange();
    void OnSoftLimitMinusChange();
    void OnServoButton();
    void OnLoadConfig();
    void OnSaveConfig();

    CardAxisTree tree_;
    ShadeButton saveButton_;
    ShadeButton loadButton_;
    ShadeButton servoButton_;
    ShadeButton toBasicOpButton_;
    ShadeButton toInterpButton_;
    ShadeButton returnButton_;
    int moduleCount_ = 0;
    bool hasAxis_ = false;
};

}  // namespace pavo

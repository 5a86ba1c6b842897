#pragma once

#include <cstdint>

#include "controls/ShadeButton.h"
#include "core/CardAxisTree.h"
#include "core/CardRecord.h"
#include "core/ModeDialog.h"

namespace pavo {

// The Interpolation Move window (template 160): two- and three-axis linear and two-axis
// circular interpolation on one module, with the positions and speeds of the axes in use.
// It edits a working copy of the module's InterpParams and stores it back on a module
// change and on close.
class InterpDialog : public ModeDialog {
public:
    explicit InterpDialog(uint32_t slot);
    ~InterpDialog() override;

    static constexpr uint32_t kStatusTimerId = 2;
    static constexpr uint32_t kStatusTimerMs = 200;

    // Control identifiers of template 160.
    enum : int {
        IDC_TREE = 1019,
        IDC_LINEAR2D = 1112,
        IDC_LINEAR3D = 1113,
        IDC_CIRCULAR = 1118,
        IDC_CONST = 1114,
        IDC_TCURVE = 1115,
        IDC_SCURVE = 1116,
        IDC_CW = 1117,
        IDC_CCW = 1119,
        IDC_SYM = 1062,
        IDC_ASYM = 1063,
        IDC_MAIN_AXIS = 1021,
        IDC_SECOND_AXIS = 1302,
        IDC_THIRD_AXIS = 1244,
        IDC_SV = 1038,
        IDC_V = 1039,
        IDC_A = 1040,
        IDC_D = 1041,
        IDC_K = 1007,
        IDC_L = 1008,
        IDC_AO = 1009,
        IDC_FP1 = 1127,
        IDC_FP2 = 1128,
        IDC_FP3 = 1010,
        IDC_CP1 = 1129,
        IDC_CP2 = 1130,
        IDC_SPEED1 = 1131,
        IDC_SPEED2 = 1132,
        IDC_SPEED3 = 1133,
        IDC_LOGIC1 = 1123,
        IDC_LOGIC2 = 1124,
        IDC_LOGIC3 = 1005,
        IDC_ENCODER1 = 1125,
        IDC_ENCODER2 = 1126,
        IDC_ENCODER3 = 1006,
        IDC_CLEAR = 1024,
        IDC_RESET = 1023,
        IDC_STOP = 1022,
        IDC_INTERP_MOVE = 1064,
        IDC_2D_PROFILE = 1066,
        // Servo indicators, per column: grey (no axis), dark red (off), bright red (on).
        IDC_SERVO1_NONE = 1033,
        IDC_SERVO1_OFF = 1034,
        IDC_SERVO1_ON = 1030,
        IDC_SERVO2_NONE = 1036,
        IDC_SERVO2_OFF = 1035,
        IDC_SERVO2_ON = 1031,
        IDC_SERVO3_NONE = 1042,
        IDC_SERVO3_OFF = 1037,
        IDC_SERVO3_ON = 1032,
    };

    int m_ModuleCount = 0;
    uint32_t m_MainAxis = 0;
    uint8_t m_ServoOn[4] = {};
    uint32_t m_TimerId = UINT32_MAX;
    InterpParams m_Interp;
    RangeSettings m_Range;

    // Towards the controls: the twelve edits from m_Interp; from them: into m_Interp, read as
    // signed numbers (0 for text that is not one), unchecked.
    void UpdateInterpEdits(bool toControls);
    void RefreshControls();
    void ShowAxisDisposition();
    // Reads the four servo states; false when the read for U failed (it is reported).
    bool ReadServoStates();
    void ApplyEnableRules();
    // The servo indicator groups alone, from the chosen axes and m_ServoOn.
    void ShowServoIndicators();

    void StartInterpolation();
    void OnStatusTimer(uint32_t timerId);

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;
    void OnComboSelChange(int id) override;
    void OnTreeSelChanged(int id) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    void OnMainAxisSelected();
    void OnSecondAxisSelected();
    void OnThirdAxisSelected();
    void OnRadioClicked(int id);
    void OnStop();
    void OnReset();
    void OnClear();
    // The working copy of m_ActiveSlotNo's record from the card table; m_MainAxis follows.
    void LoadRecord();
    // Reads the main axis's limits into m_Range; false when the driver refused.
    bool ReadRange();
    // Sets `moving` when the main axis is found still running.
    void CheckMainAxisRunning();
    void ShowColumn(uint32_t axis, int speedId, int logicId, int encoderId);

    ShadeButton stopButton_;
    ShadeButton resetButton_;
    ShadeButton clearButton_;
    ShadeButton returnButton_;
    ShadeButton interpMoveButton_;
    ShadeButton profileButton_;
    ShadeButton toConfigButton_;
    CardAxisTree tree_;
    // True while m_Interp is the working copy of the module m_ActiveSlotNo names; nothing is
    // stored back, and no driver call is made, for a window that has no module selected.
    bool loaded_ = false;
    // Edit whose stored value is being written back, so a value that fails again cannot
    // bounce between the edit and its check for ever.
    int restoringEdit_ = pf::kNoId;
};

}  // namespace pavo

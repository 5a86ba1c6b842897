#pragma once

#include <cstdint>
#include <string_view>

#include "controls/ShadeButton.h"
#include "core/CardAxisTree.h"
#include "core/CardRecord.h"
#include "core/ModeDialog.h"
#include "kv4mx/kv4mx.h"

namespace pavo {

// The Basic Operation window (template 158): one axis at a time, its motion parameters,
// single-axis moves, homing, MPG mode and the live status of the axis.
class BasicOpDialog : public ModeDialog {
public:
    BasicOpDialog(uint32_t slot, uint32_t axis);
    ~BasicOpDialog() override;

    // Control identifiers of the template.
    enum Id : int {
        kTree = 1018,
        kEditSV = 1038,
        kEditV = 1039,
        kEditA = 1040,
        kEditD = 1006,
        kEditK = 1007,
        kEditL = 1008,
        kEditP = 1011,
        kEditAO = 1009,
        kEditHV = 1043,
        kEditMpgFreq = 1031,
        kEditMpgRatio = 1032,
        kComboHomeMode = 1010,
        kRadioPointToPoint = 1268,
        kRadioContinuous = 1269,
        kRadioMpg = 1270,
        kRadioConst = 1114,
        kRadioT = 1115,
        kRadioS = 1116,
        kRadioSym = 1062,
        kRadioAsym = 1063,
        kServoOff = 1029,
        kServoOn = 1030,
        kLogicPos = 1034,
        kEncoderPos = 1041,
        kCurrentSpeed = 1046,
        kCurrentAcc = 1047,
        kButtonToConfig = 1,
        kButtonReturn = 2,
        kButtonReverse = 1002,
        kButtonForward = 1004,
        kButtonOnFlyV = 1012,
        kButtonOnFlyP = 1017,
        kButtonHome = 1020,
        kButtonStop = 1021,
        kButtonReset = 1022,
        kButtonClear = 1023,
    };

    // A signal lamp: a lit and an unlit icon control in one place, lit by a bit of a status.
    struct Lamp {
        std::string_view name;
        bool errorStatus;  // false: input status (kv4mx_get_di_status)
        uint16_t bit;
        int lit;
        int unlit;
    };
    // In the order in which a status tick updates them.
    static constexpr Lamp kLamps[10] = {
        {"DRV", false, KV4MX_DI_DRIVE, 1155, 1156},
        {"LMT+", false, KV4MX_DI_LIMIT_PLUS, 1151, 1152},
        {"LMT-", false, KV4MX_DI_LIMIT_MINUS, 1131, 1132},
        {"EMG", false, KV4MX_DI_EMERGENCY, 1167, 1168},
        {"ALM", false, KV4MX_DI_ALARM, 1163, 1164},
        {"ORG", false, KV4MX_DI_HOME, 1139, 1140},
        {"NORG", false, KV4MX_DI_NEAR_HOME, 1143, 1144},
        {"INP", false, KV4MX_DI_INP, 1159, 1160},
        {"SLMT+", true, KV4MX_ERR_SOFT_LIMIT_PLUS, 1147, 1148},
        {"SLMT-", true, KV4MX_ERR_SOFT_LIMIT_MINUS, 1135, 1136},
    };

    static constexpr uint32_t kStatusTimerId = 1;
    static constexpr uint32_t kStatusTimerMs = 100;
    static constexpr uint32_t kNoTimer = UINT32_MAX;

    // Home codes by home mode (index of the "Mode" combo box).
    static constexpr uint16_t kHomeCodes[4] = {7, 13, 55, 29};

    enum class Towards { Controls, Params };

    // Writes the parameter edits from m_Params (Towards::Controls) or reads them into it.
    void UpdateParams(Towards direction);
    // Shows m_Params in every control after it was (re)loaded.
    void RefreshControls();
    void ShowServoIndicator();
    void ApplyEnableRules();

    // One tick of the status timer (what OnTimer does for its identifier).
    void OnStatusTimer(uint32_t timerId);

    // True while the window works on an axis whose records it has loaded.
    bool HasAxis() const { return hasAxis_; }

    uint32_t m_ActiveAxis;
    uint32_t m_TimerId = kNoTimer;
    AxisSettings m_AxisCfg;
    MotionParams m_Params;

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;
    void OnComboSelChange(int id) override;
    void OnTreeSelChanged(int id) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;
    bool UsesBasicOpTexts() const override { return true; }

private:
    uint16_t Axis() const { return static_cast<uint16_t>(m_ActiveAxis & 0xFFFF); }

    // Loads m_AxisCfg and m_Params for the selection, shows them and finds out whether the
    // axis is still running.
    void LoadSelection();
    void CheckStillMoving();

    // Edit validation.
    void ValidateLenient(int id, int32_t& field, int32_t minimum, int32_t maximum);
    void ValidateDriveSpeed();
    void ValidateJerk(int id, int32_t& field);
    void ValidateOutputPulses();
    void ValidateOffset();
    void ValidateMpg(int id, int32_t& field, uint32_t minimum, uint32_t maximum);
    // Beeps and writes `value` into both the field and the edit.
    void Correct(int id, int32_t& field, int32_t value);
    void WriteEdit(int id, int32_t value);
    int32_t ReadLenient(int id) const;
    void RecomputeMpgMinSpeed();

    // Commands.
    void OnMove(bool forward);
    void OnHome();
    void OnReset();
    void OnClear();
    void OnOnFlyV();
    void OnOnFlyP();
    void OnDrivingMode(int32_t mode);
    void OnMpgMode();
    void CheckDrivingMode();
    void StartedMoving(int16_t result);

    void SetLamp(const Lamp& lamp, uint16_t status);

    int32_t m_ModuleCount = 0;
    CardAxisTree m_Tree;
    ShadeButton m_Stop;
    ShadeButton m_Reset;
    ShadeButton m_ToConfig;
    ShadeButton m_Return;
    ShadeButton m_OnFlyP;
    ShadeButton m_OnFlyV;
    ShadeButton m_Forward;
    ShadeButton m_Reverse;
    ShadeButton m_Home;
    ShadeButton m_Clear;

    bool hasAxis_ = false;
    // The edit whose change notification is our own correction being written.
    int correcting_ = 0;
};

}  // namespace pavo

#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "controls/ShadeButton.h"
#include "core/CardTable.h"
#include "platform/Dialog.h"

namespace pavo {

class MotionDriver;
class ModeWindows;

// The default configuration file on the controller's disk.
inline constexpr std::string_view kDefaultConfigPath =
    "\\System_Disk\\TARSIL\\System\\KV4MX_Config.bin";

// The start window (template 102): owns the card table, loads the default configuration,
// opens the mode windows and carries out their chaining requests with its ChainTimer.
class MainDialog : public pf::Dialog {
public:
    // `windows` may be null (the buttons then open nothing).
    MainDialog(int moduleCount, MotionDriver& driver, ModeWindows* windows);
    ~MainDialog() override;

    // The card table operations the mode windows call.
    void GetModuleCount(int& count) const;
    void ResetAxisSettings(uint32_t slot);
    void GetAxisSettings(uint32_t slot, uint32_t axisMask, AxisSettings& out) const;
    void StoreAxisSettings(uint32_t slot, uint32_t axisMask, const AxisSettings& in);
    void GetMotionParams(uint32_t slot, uint32_t axisMask, MotionParams& out) const;
    void StoreMotionParams(uint32_t slot, uint32_t axisMask, const MotionParams& in);
    void GetInterpParams(uint32_t slot, InterpParams& out) const;
    void StoreInterpParams(uint32_t slot, const InterpParams& in);

    // The configuration file; both report their failures in message boxes.
    void SaveConfigFile(std::string_view path);
    void LoadConfigFile(std::string_view path);

    CardTable& Table() { return cardTable_; }
    const CardTable& Table() const { return cardTable_; }

    // Chaining state (read by tests).
    uint32_t CurrentSlot() const { return currentSlot_; }
    uint32_t CurrentAxis() const { return currentAxis_; }
    bool GotoBasicOp() const { return gotoBasicOp_ != 0; }

    static constexpr uint32_t kChainTimerId = 1;
    static constexpr uint32_t kChainTimerMs = 200;

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    void OnConfiguration();
    void OnBasicOperation();
    void OnInterpolation();
    int RunModeWindow(const std::function<int()>& run);

    ShadeButton interpButton_;
    ShadeButton basicOpButton_;
    ShadeButton configButton_;
    uint32_t timerId_ = UINT32_MAX;
    int gotoBasicOp_ = 0;
    int gotoConfig_ = 0;
    int gotoInterp_ = 0;
    uint32_t currentAxis_ = kNoAxis;
    uint32_t currentSlot_ = kNoSlot;
    ModeWindows* windows_;
    CardTable cardTable_;
    bool modeWindowOpen_ = false;
};

}  // namespace pavo

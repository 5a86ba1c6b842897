#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/WorkTarget.h"
#include "machine/EmergencyButton.h"
#include "platform/StatusBar.h"
#include "platform/ToolWindow.h"

namespace pavo {

class MotionDriver;
class SimulatedMachine;

// The simulated machine under the user's hand, beside the mode windows: for the module the
// active window works on (its target), each axis's machine position and following error, buttons
// that hold a limit, near-home or home switch while pressed, ALM and INP forced on, the servo's
// lag; the module's handwheel and its emergency stop. Only for a driver with a simulated machine.
class MachinePanel : public pf::ToolWindow {
public:
    static constexpr int kTemplate = 180;
    enum Id {
        IDC_MODULE_LABEL = 1801,
        IDC_ROW = 1810,
        IDC_DIAL = 1850,
        IDC_TURN_FIRST = 1851,  // -100, -10, -1, +1, +10, +100
        IDC_EMERGENCY = 1860,
        IDC_STOP_ALL = 1861,
    };
    // Axis a's row: IDC_ROW + 10 * a + one of these.
    static constexpr int kPosition = 1, kFollowing = 2, kLimitMinus = 3, kNearHome = 4, kHome = 5,
                         kLimitPlus = 6, kAlarm = 7, kInPosition = 8, kLag = 9;
    static constexpr uint32_t kTimerId = 1, kTimerMs = 100;

    // `driver.Machine()` must not be null.
    explicit MachinePanel(MotionDriver& driver);
    ~MachinePanel() override;

    // What the active window works on, whenever that changes, open or closed: its module is
    // shown; one that names none leaves the module shown as it is.
    void SetTarget(const WorkTarget& target);

    // The slot of the module shown.
    uint8_t Slot() const { return slot_; }
    // The status bar's message pane.
    std::string StatusText() const { return status_.GetPaneText(2); }
    // The status bar, as laid out.
    const pf::StatusBar& Status() const { return status_; }

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnButtonHeld(int id, bool down) override;
    void OnDialTurned(int id, int detents) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    // The target's module, or the one shown when the target names none.
    uint8_t SlotOfTarget() const;
    void ShowModule(uint8_t slot);
    void Refresh();
    void ReleaseHeld();
    void Turn(int detents);
    void SetLag(int axis);
    // Shows a failed result in the status bar; returns it.
    int16_t Report(int16_t result, std::string_view operation);
    void SetText(int id, const std::string& text);

    MotionDriver& driver_;
    SimulatedMachine& machine_;
    EmergencyButton emergency_{"EMG"};
    pf::StatusBar status_;
    uint32_t targetSlot_ = kNoSlot;
    uint8_t slot_ = 0;
    bool hasModule_ = false;          // a module was shown: keep it while the target names none
    std::array<uint16_t, 4> held_{};  // inputs held by a pressed button, per axis
};

}  // namespace pavo

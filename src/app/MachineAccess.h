#pragma once

#include <cstdint>
#include <memory>

namespace pavo {

class ActiveTarget;
class MotionDriver;
class MachinePanel;

// How the user reaches the Machine panel: F10 in any window, or opened with the start window
// (--machine). Only a driver with a simulated machine has one; with any other, F10 does
// nothing. The handler goes with this object. The panel shows the module `target` names.
class MachineAccess {
public:
    MachineAccess(MotionDriver& driver, ActiveTarget& target);
    ~MachineAccess();
    MachineAccess(const MachineAccess&) = delete;
    MachineAccess& operator=(const MachineAccess&) = delete;

    static constexpr int kKey = 10;  // F10

    // Null when the driver has no simulated machine. Made when first asked for, so start-up
    // does not pay for a panel most runs never open.
    MachinePanel* Panel();
    // Opens the panel as soon as the first dialog (the start window) is shown.
    void OpenWithFirstWindow();

private:
    MotionDriver& driver_;
    ActiveTarget& target_;
    std::unique_ptr<MachinePanel> panel_;
    uint64_t listening_ = 0;
    uint64_t watch_ = 0;
};

}  // namespace pavo

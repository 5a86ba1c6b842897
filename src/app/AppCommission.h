#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commission/CommissionWindow.h"

namespace pavo {

class ActiveTarget;
class MotionDriver;
class StopAllKey;

// The Commissioning window in the program: F11 in any window opens it beside the window in
// front; with `openWithFirstModeWindow` (--commission) it opens by itself with the first mode
// window. It works on the axis the active window works on (`target`), bounded by the card
// table's settings, and the stop-all key (`stopAll`, when there is one) ends what it runs.
// Its checks keep time by `clock` (the steady clock unless given: a test gives its own).
class AppCommission {
public:
    static constexpr int kOpenKey = 11;  // F11

    AppCommission(MotionDriver& driver, ActiveTarget& target, std::string driverPath,
                  bool openWithFirstModeWindow, StopAllKey* stopAll = nullptr,
                  CommissionWindow::Clock clock = {});
    ~AppCommission();
    AppCommission(const AppCommission&) = delete;
    AppCommission& operator=(const AppCommission&) = delete;

    // Made when first asked for.
    CommissionWindow& Window();

private:
    MotionDriver& driver_;
    ActiveTarget& target_;
    std::string driverPath_;
    StopAllKey* stopAll_;
    CommissionWindow::Clock clock_;
    std::unique_ptr<CommissionWindow> window_;
    uint64_t listening_ = 0;
    uint64_t openWhenChosen_ = 0;  // --commission: waiting for a window that chooses axes
};

}  // namespace pavo

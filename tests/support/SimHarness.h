#pragma once

#include <memory>
#include <string_view>

#include "sim/inprocess/SimDriver.h"
#include "sim/Controller.h"
#include "sim/ManualClock.h"

namespace pavo {

// The simulated modules in this process, on a manual clock: the built-in controller, or the
// one a JSON text describes.
class SimHarness {
public:
    SimHarness();
    explicit SimHarness(std::string_view json);
    ~SimHarness();
    SimHarness(const SimHarness&) = delete;
    SimHarness& operator=(const SimHarness&) = delete;

    sim::ManualClock& Clock() { return clock_; }
    sim::Controller& Controller() { return *controller_; }
    SimDriver& Driver() { return *driver_; }

    // Makes the simulator's clock follow the platform's virtual clock (window timers and the
    // modules then move together); undone by the destructor.
    void Attach();
    // Moves the simulator's clock alone.
    void AdvanceMs(int64_t ms) { clock_.AdvanceMs(ms); }

private:
    sim::ManualClock clock_;
    std::unique_ptr<sim::Controller> controller_;
    std::unique_ptr<SimDriver> driver_;
    bool attached_ = false;
};

}  // namespace pavo

#pragma once

#include "driver/MotionDriver.h"
#include "driver/SimulatedMachine.h"

namespace sim {
class Controller;
}

namespace pavo {

// The driver over the simulated modules in this process, with their machine: what tests and
// benchmarks run the windows over, on a clock they move.
class SimDriver : public MotionDriver, public SimulatedMachine {
public:
    explicit SimDriver(sim::Controller& controller) : controller_(controller) {}

#define PAVO_SIM_DRIVER_DECLARE(name, params, args) int16_t name params override;
    KV4MX_ENTRIES(PAVO_SIM_DRIVER_DECLARE)
    KV4MX_SIM_ENTRIES(PAVO_SIM_DRIVER_DECLARE)
#undef PAVO_SIM_DRIVER_DECLARE

    SimulatedMachine* Machine() override {
        return this;
    }

private:
    sim::Controller& controller_;
};

}  // namespace pavo

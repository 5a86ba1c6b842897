#pragma once

#include "driver/MotionDriver.h"

namespace sim {
class Controller;
}

namespace pavo {

// The driver over the simulated modules in this process (tests, screenshots).
class SimDriver : public MotionDriver {
public:
    explicit SimDriver(sim::Controller& controller) : controller_(controller) {}

#define PAVO_SIM_DRIVER_DECLARE(name, params, args) int16_t name params override;
    KV4MX_ENTRIES(PAVO_SIM_DRIVER_DECLARE)
#undef PAVO_SIM_DRIVER_DECLARE

private:
    sim::Controller& controller_;
};

}  // namespace pavo

#pragma once

#include <cstdint>

#include "kv4mx/kv4mx_sim.h"

namespace pavo {

// The machine around simulated modules, as far as a driver library offers it: the
// kv4mx_sim entries, same names and arguments. A maker's driver has no such machine.
class SimulatedMachine {
public:
    virtual ~SimulatedMachine() = default;
#define PAVO_MACHINE_PURE(name, params, args) virtual int16_t name params = 0;
    KV4MX_SIM_ENTRIES(PAVO_MACHINE_PURE)
#undef PAVO_MACHINE_PURE
};

}  // namespace pavo

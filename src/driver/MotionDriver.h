#pragma once

#include <cstdint>

#include "kv4mx/Kv4mxEntries.h"

namespace pavo {
class SimulatedMachine;
}

namespace pavo {

// The program's view of the driver library: one operation per entry, same names and
// arguments. Implementations: a loaded library (LibraryDriver), a filter that lets only
// questions through (ReadOnlyDriver), the simulated modules in this process (SimDriver, beside
// the simulator) and the tests' recorder and fault injector.
class MotionDriver {
public:
    virtual ~MotionDriver() = default;
#define PAVO_DRIVER_PURE(name, params, args) virtual int16_t name params = 0;
    KV4MX_ENTRIES(PAVO_DRIVER_PURE)
#undef PAVO_DRIVER_PURE

    // The simulated machine behind the modules, when the library has one; null otherwise.
    virtual SimulatedMachine* Machine() {
        return nullptr;
    }
};

}  // namespace pavo

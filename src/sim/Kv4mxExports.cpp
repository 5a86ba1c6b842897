// The simulated modules as a driver library: the kv4mx entries and the machine's extension
// entries over one controller that runs in real time, read from KV4MX_SIM_CONFIG (or built
// in) at the first call.
#include "kv4mx/kv4mx.h"
#include "sim/Controller.h"
#include "sim/EntryGuard.h"
#include "sim/SteadyClock.h"
#include "kv4mx/kv4mx_sim.h"

namespace {

sim::Controller& Instance() {
    static sim::SteadyClock clock;
    static sim::Controller controller(clock, sim::SimConfig::FromEnvironment());
    return controller;
}

}  // namespace

extern "C" {
// No exception leaves an entry, not even one from building the controller at the first call
// (which the next call then tries again).
#define SIM_EXPORT(name, params, args)                                                 \
    KV4MX_API int16_t name params {                                                    \
        return sim::Guarded(#name, [&]() -> int16_t { return Instance().name args; }); \
    }
KV4MX_ENTRIES(SIM_EXPORT)
KV4MX_SIM_ENTRIES(SIM_EXPORT)
#undef SIM_EXPORT
}

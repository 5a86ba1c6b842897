// A driver library as a maker would ship it: every kv4mx entry, and of the simulated machine's
// entries only one, so it offers no machine.
#include "kv4mx/Kv4mxEntries.h"
#include "kv4mx/kv4mx_sim.h"

extern "C" {
#define PLAIN_EXPORT(name, params, args) \
    KV4MX_API int16_t name params {      \
        return 0;                        \
    }
KV4MX_ENTRIES(PLAIN_EXPORT)
#undef PLAIN_EXPORT

KV4MX_API int16_t kv4mx_sim_turn_handwheel(uint8_t, int32_t) {
    return 0;
}
}

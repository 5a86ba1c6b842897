/*
 * Keeps time in one atomic, which AdvanceNs adds to and SetNs can only raise.
 */
#include "sim/ManualClock.h"

namespace sim {

void ManualClock::AdvanceNs(int64_t ns) {
    if (ns > 0) {
        now_.fetch_add(ns);
    }
}

void ManualClock::SetNs(int64_t ns) {
    int64_t old = now_.load();
    while (ns > old && !now_.compare_exchange_weak(old, ns)) {
    }
}

}  // namespace sim

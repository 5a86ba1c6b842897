/*
 * Gives the nanoseconds since the object was constructed, from a clock that is never set back.
 */
#include "sim/SteadyClock.h"

namespace sim {

SteadyClock::SteadyClock() : origin_(std::chrono::steady_clock::now()) {}

int64_t SteadyClock::NowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                origin_)
        .count();
}

}  // namespace sim

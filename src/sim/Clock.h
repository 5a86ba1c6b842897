#pragma once

#include <cstdint>

namespace sim {

// Where the simulated modules take the time from: nanoseconds since an arbitrary origin,
// never going backwards.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowNs() const = 0;
};

}  // namespace sim

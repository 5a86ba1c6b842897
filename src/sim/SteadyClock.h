#pragma once

#include <chrono>

#include "sim/Clock.h"

namespace sim {

// Real time, for the shipped library.
class SteadyClock : public Clock {
public:
    SteadyClock();
    int64_t NowNs() const override;

private:
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace sim

#pragma once

#include <atomic>

#include "sim/Clock.h"

namespace sim {

// Time that moves only when told to, for tests. Setting it back is ignored.
class ManualClock : public Clock {
public:
    int64_t NowNs() const override { return now_.load(); }
    void AdvanceNs(int64_t ns);
    void AdvanceMs(int64_t ms) { AdvanceNs(ms * 1000000); }
    void SetNs(int64_t ns);
    void SetMs(int64_t ms) { SetNs(ms * 1000000); }

private:
    std::atomic<int64_t> now_{0};
};

}  // namespace sim

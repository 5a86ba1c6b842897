#pragma once

#include <cstdint>
#include <functional>

namespace pavo {

// Window timers under a virtual clock for its lifetime: they fire only from Advance, each at
// its due time, in order (nested modal runs included). The observer, when set, is called
// with the virtual time before each timer fires, so a simulator can follow the clock.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(uint64_t ms);
    uint64_t NowMs() const;
    void SetObserver(std::function<void(uint64_t nowMs)> observer);
};

}  // namespace pavo

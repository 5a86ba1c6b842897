#pragma once

// Private to the platform: window timers under the virtual clock.
#include <cstdint>
#include <functional>
#include <vector>

namespace pf {

class VirtualClock {
public:
    using Owner = const void*;

    static VirtualClock& Instance();

    bool enabled = false;

    uint64_t Now() const { return now_; }
    // (Re)starts the timer `id` of `owner`; `fire` runs at each period.
    void Start(Owner owner, uint32_t id, uint64_t periodMs, std::function<void()> fire);
    bool Stop(Owner owner, uint32_t id);
    void StopAll(Owner owner);
    bool HasTimers() const { return !timers_.empty(); }
    void Advance(uint64_t ms);
    void Reset() { now_ = reported_ = 0; }
    void SetObserver(std::function<void(uint64_t)> observer) { observer_ = std::move(observer); }

private:
    struct Timer {
        Owner owner;
        uint32_t id;
        uint64_t period;
        uint64_t due;
        uint64_t order;  // creation order breaks ties
        std::function<void()> fire;
    };
    uint64_t now_ = 0;
    uint64_t reported_ = 0;  // the time the observer last heard
    uint64_t nextOrder_ = 0;
    std::vector<Timer> timers_;
    std::function<void(uint64_t)> observer_;
};

}  // namespace pf

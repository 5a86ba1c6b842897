#pragma once

// Window timers under the virtual clock, behind VirtualTime.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/TimerSource.h"

namespace pf {

class VirtualClock : public TimerSource {
public:
    // The one clock, installed as the windows' timer source on first use.
    static VirtualClock& Instance();

    bool enabled = false;

    uint64_t Now() const { return now_; }
    // Takes timers only while enabled; stopping works either way, for timers started before.
    bool Start(Owner owner, uint32_t id, uint64_t periodMs, std::function<void()> fire) override;
    bool Stop(Owner owner, uint32_t id) override;
    void StopAll(Owner owner) override;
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

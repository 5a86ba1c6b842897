#include "platform/testing/VirtualClock.h"

#include <algorithm>

namespace pf {

VirtualClock& VirtualClock::Instance() {
    static VirtualClock clock;
    static const bool installed = (TimerSource::Install(&clock), true);
    (void)installed;
    return clock;
}

bool VirtualClock::Start(Owner owner, uint32_t id, uint64_t periodMs, std::function<void()> fire) {
    if (!enabled) {
        return false;
    }
    Stop(owner, id);
    timers_.push_back({owner, id, periodMs, now_ + periodMs, nextOrder_++, std::move(fire)});
    return true;
}

bool VirtualClock::Stop(Owner owner, uint32_t id) {
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.owner == owner && t.id == id; });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

void VirtualClock::StopAll(Owner owner) {
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == owner; });
}

void VirtualClock::Advance(uint64_t ms) {
    const uint64_t target = now_ + ms;
    while (true) {
        // Handlers may start, stop or fire timers (nested modal runs advance the clock too),
        // so the next one is looked up afresh each time and nothing is held across a call.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->due <= target && (next == timers_.end() || it->due < next->due ||
                                      (it->due == next->due && it->order < next->order))) {
                next = it;
            }
        }
        if (next == timers_.end()) {
            break;
        }
        now_ = std::max(now_, next->due);
        next->due += next->period;
        std::function<void()> fire = next->fire;
        if (observer_) {
            reported_ = now_;
            observer_(now_);
        }
        fire();
    }
    now_ = std::max(now_, target);
    // The clock also stands still at the end of the stretch, so a follower catches up.
    if (observer_ && reported_ != now_) {
        reported_ = now_;
        observer_(now_);
    }
}

}  // namespace pf

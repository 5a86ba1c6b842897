/*
 * Passes each call on to the one VirtualClock, so the flag, the time and the observer are shared
 * by all callers.
 */
#include "platform/testing/VirtualTime.h"

#include "platform/testing/VirtualClock.h"

namespace pf {

void VirtualTime::Enable(bool on) {
    VirtualClock& clock = VirtualClock::Instance();
    // Enabling twice, or while timers remain, keeps the time, since their due times count from the
    // old start.
    if (on && !clock.enabled && !clock.HasTimers()) {
        clock.Reset();  // each run of virtual time starts at 0
    }
    clock.enabled = on;
}

bool VirtualTime::IsEnabled() {
    return VirtualClock::Instance().enabled;
}

uint64_t VirtualTime::NowMs() {
    return VirtualClock::Instance().Now();
}

void VirtualTime::Advance(uint64_t ms) {
    VirtualClock::Instance().Advance(ms);
}

void VirtualTime::SetStepObserver(std::function<void(uint64_t nowMs)> onStep) {
    VirtualClock::Instance().SetObserver(std::move(onStep));
}

}  // namespace pf

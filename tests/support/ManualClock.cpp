/*
 * Forwards to the platform's shared virtual time, which stays enabled for as long as the object
 * lives.
 */
#include "support/ManualClock.h"

#include "platform/testing/VirtualTime.h"

namespace pavo {

ManualClock::ManualClock() {
    pf::VirtualTime::Enable(true);
}

ManualClock::~ManualClock() {
    // An observer left installed could be called after the objects it captured are gone.
    pf::VirtualTime::SetStepObserver(nullptr);
    pf::VirtualTime::Enable(false);
}

void ManualClock::Advance(uint64_t ms) {
    pf::VirtualTime::Advance(ms);
}

uint64_t ManualClock::NowMs() const {
    return pf::VirtualTime::NowMs();
}

void ManualClock::SetObserver(std::function<void(uint64_t)> observer) {
    pf::VirtualTime::SetStepObserver(std::move(observer));
}

}  // namespace pavo

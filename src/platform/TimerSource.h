#pragma once

// Private to the platform: where window timers come from. With no source installed (the
// program as shipped) every timer is a toolkit timer on the real clock; a source installed
// by the test support may take timers over, for instance to run them in virtual time.
#include <cstdint>
#include <functional>

namespace pf {

class TimerSource {
public:
    using Owner = const void*;

    virtual ~TimerSource() = default;

    // (Re)starts the timer `id` of `owner`; `fire` runs at each period. False when the
    // source does not take timers now: the window then uses a toolkit timer.
    virtual bool Start(Owner owner, uint32_t id, uint64_t periodMs, std::function<void()> fire) = 0;
    virtual bool Stop(Owner owner, uint32_t id) = 0;
    virtual void StopAll(Owner owner) = 0;

    // The installed source, or nullptr.
    static TimerSource* Installed();
    static void Install(TimerSource* source);
};

}  // namespace pf

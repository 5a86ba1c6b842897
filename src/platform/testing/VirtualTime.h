#pragma once

#include <cstdint>
#include <functional>

// Tests that drive windows in virtual time also run their modal runs and events.
#include "platform/EventLoop.h"

namespace pf {

// Window timers under a virtual clock.
//
// With virtual time on, window timers do not use the real clock: they fire only from
// AdvanceVirtualTime, each at its due time, in order of due time (ties by creation), also
// from inside nested modal runs (a timer handler may open a modal dialog, and code inside
// that run may advance the clock again).
class VirtualTime {
public:
    static void Enable(bool on);
    static bool IsEnabled();
    static uint64_t NowMs();
    // Moves the clock forward by `ms`, firing every timer that falls due on the way. Before
    // each firing the clock stands at the timer's due time and `onStep` (if set) is called
    // with it, so a simulator can be moved to the same moment; it is called once more with
    // the final time when the clock ends past the last firing.
    static void Advance(uint64_t ms);
    static void SetStepObserver(std::function<void(uint64_t nowMs)> onStep);
};

}  // namespace pf

#pragma once

#include <cstdint>
#include <functional>

namespace pf {

class Dialog;

// Test support inside the platform: window timers under a virtual clock, and a hook that runs
// inside the next modal run.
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

// Runs `action` once, inside the next modal run that starts (after its OnInitDialog, with the
// window shown), from the modal run's own event loop. The action may act on the dialog and
// must end it (EndDialog) or arrange that it ends.
void RunInNextModal(std::function<void(Dialog&)> action);

// Processes pending window-system events (repaints, posted calls) without waiting.
void ProcessEvents();
// Runs the event loop for `ms` milliseconds of real time (timers tick, windows repaint).
void ProcessEventsFor(uint32_t ms);

}  // namespace pf

#pragma once

#include <cstdint>
#include <functional>

namespace pf {

class Dialog;

// Runs `action` once, inside the next modal run that starts (after its OnInitDialog, with the
// window shown), from the modal run's own event loop. The action may act on the dialog and
// must end it (EndDialog) or arrange that it ends.
void RunInNextModal(std::function<void(Dialog&)> action);

// Processes pending window-system events (repaints, posted calls) without waiting.
void ProcessEvents();
// Runs the event loop for `ms` milliseconds of real time (timers tick, windows repaint).
void ProcessEventsFor(uint32_t ms);
// False while window timers run in another time than the real clock's (a test's virtual time):
// work that keeps real-time deadlines of its own should then run on the windows' timers.
bool TimersRunInRealTime();

}  // namespace pf

/*
 * Forwards virtual time to the one shared VirtualClock, hands modal actions to ModalActions, and
 * runs Qt's events on request. The clock's flag, time and observer are common to all callers. The
 * two event helpers do nothing without an application object.
 */
#include "platform/VirtualTime.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/ModalActions.h"
#include "platform/VirtualClock.h"

namespace pf {

void VirtualTime::Enable(bool on) {
    VirtualClock& clock = VirtualClock::Instance();
    // Timers that remain keep the time as it is: one due at 600 when the clock stands at 500 has
    // 100 ms to go, and a reset would make that 600.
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

void RunInNextModal(std::function<void(Dialog&)> action) {
    ModalActions::Push(std::move(action));
}

void ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void ProcessEventsFor(uint32_t ms) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace pf

/*
 * Queues actions for modal runs and pumps Qt's events; without an application object both pumping
 * calls return at once.
 */
#include "platform/EventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/ModalActions.h"
#include "platform/TimerSource.h"

namespace pf {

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
    // Armed before exec, which blocks until this quits the local loop; other events are handled
    // meanwhile.
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

bool TimersRunInRealTime() {
    return TimerSource::Installed() == nullptr;
}

}  // namespace pf

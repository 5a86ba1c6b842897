/*
 * Watches a tool window's events, lays its controls out on each resize and reports its place once
 * it has come to rest. Every move, resize or state change restarts one timer, taken from the
 * installed TimerSource if that accepts it, else a QTimer; viaSource_ tells Cancel whether the
 * source has one to stop.
 */
#include "platform/ToolWindowFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/TimerSource.h"
#include "platform/ToolWindow.h"

namespace pf {

namespace {
constexpr uint32_t kRestTimer = 1;
}

ToolWindowFrame::ToolWindowFrame(ToolWindow& tool, QWidget& window) : tool_(tool), window_(window) {
    window_.installEventFilter(this);
}

ToolWindowFrame::~ToolWindowFrame() {
    // A timer held by the source would otherwise still call back into this object.
    Cancel();
    window_.removeEventFilter(this);
}

void ToolWindowFrame::Cancel() {
    if (viaSource_) {
        if (TimerSource* source = TimerSource::Installed()) {
            source->Stop(this, kRestTimer);
        }
        viaSource_ = false;
    }
    if (timer_ != nullptr) {
        timer_->stop();
    }
}

bool ToolWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Resize:
                tool_.Arrange();
                Schedule();
                break;
            case QEvent::Move:
            case QEvent::WindowStateChange:
                Schedule();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ToolWindowFrame::Schedule() {
    // Restarting makes a drag count once: changes at 0, 100 and 200 ms lead to one call at 600.
    Cancel();
    // In virtual time under test, on the toolkit's clock otherwise.
    if (TimerSource* source = TimerSource::Installed();
        source != nullptr &&
        source->Start(this, kRestTimer, ToolWindow::kPlaceRestMs, [this] { Rested(); })) {
        viaSource_ = true;
        return;
    }
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, [this] { Rested(); });
    }
    timer_->start(ToolWindow::kPlaceRestMs);
}

void ToolWindowFrame::Rested() {
    // A source's timer fires at each period, so it is stopped after the first.
    Cancel();
    tool_.KeepPlace(false);
}

}  // namespace pf

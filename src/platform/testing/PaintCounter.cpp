/*
 * Counts the paint events that reach a control's widget, by an event filter. Without a window or
 * such a control no filter is installed and the count stays 0.
 */
#include "platform/testing/PaintCounter.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/DialogWindow.h"

namespace pf {

struct PaintCounter::Filter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // False passes the event on, so the widget still paints.
        return false;
    }
    QPointer<QWidget> widget;
    int paints = 0;
};

PaintCounter::PaintCounter(Dialog& dlg, int id) : filter_(std::make_unique<Filter>()) {
    DialogWindow* window = dlg.Window();
    DialogWindow::Control* c = window != nullptr ? window->Find(id) : nullptr;
    if (c != nullptr) {
        filter_->widget = c->widget;
        c->widget->installEventFilter(filter_.get());
    }
}

PaintCounter::~PaintCounter() {
    // The QPointer is null once the widget has been destroyed, so the counter may outlive it.
    if (filter_->widget != nullptr) {
        filter_->widget->removeEventFilter(filter_.get());
    }
}

int PaintCounter::Count() const {
    return filter_->paints;
}

}  // namespace pf

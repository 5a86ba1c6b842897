/*
 * Lists the screens' usable areas and reads or sets a dialog window's outer frame, converting the
 * toolkit's rectangles to the platform's.
 */
#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/Dialog.h"
#include "platform/DialogWindow.h"

namespace pf {

namespace {

// Right and bottom lie one past the last pixel: left 10 and width 100 give 110, where
// QRect::right() would say 109.
Rect FromQ(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

std::vector<Rect> Screens::Available() {
    std::vector<Rect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.push_back(FromQ(primary->availableGeometry()));
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas.push_back(FromQ(screen->availableGeometry()));
        }
    }
    return areas;
}

Rect Screens::Frame(const Dialog& dialog) {
    const DialogWindow* window = dialog.Window();
    return window == nullptr ? Rect{} : FromQ(window->frameGeometry());
}

void Screens::SetFrame(Dialog& dialog, const Rect& frame) {
    DialogWindow* window = dialog.Window();
    if (window == nullptr) {
        return;
    }
    // move() places the frame, but resize() sets the inside: with 816 outside and 800 inside, a
    // frame 1000 wide needs 984.
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    window->resize(frame.Width() - (outer.width() - inner.width()),
                   frame.Height() - (outer.height() - inner.height()));
    window->move(frame.left, frame.top);
}

}  // namespace pf

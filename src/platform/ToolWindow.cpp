/*
 * Runs a modeless window that is handed from dialog to dialog as modal runs open and end. Open
 * builds the window under the innermost dialog, Prepare sizes and places it while it is still
 * hidden, and a watch on DialogStack then drives ChangeOwner until Close. Positions are those of
 * the outer frame, while kept sizes are those of the inside, so FrameMargins converts between
 * them. place_ holds the last known place and userPlaced_ whether the user chose it; only such a
 * place is written to the store.
 */
#include "platform/ToolWindow.h"

#include <algorithm>

#include "platform/DialogStack.h"
#include "platform/DialogWindow.h"
#include "platform/Screens.h"
#include "platform/StatusBarWidget.h"
#include "platform/ToolWindowFrame.h"

namespace pf {

namespace {

constexpr Qt::WindowFlags kToolFlags =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace

ToolWindow::ToolWindow(int templateId) : Dialog(templateId) {}

ToolWindow::ToolWindow(DialogTemplate tmpl) : Dialog(std::move(tmpl)) {}

// The watch goes first because its callback holds this object. The frame goes before the window
// because its destructor still removes an event filter from it.
ToolWindow::~ToolWindow() {
    Unwatch();
    frame_.reset();
    if (window_ != nullptr) {
        window_->SetTool(false);
        window_->StopAllTimers();
        window_.reset();
    }
}

unsigned long ToolWindow::WindowFlags() const {
    Qt::WindowFlags flags = kToolFlags;
    if (resizable_) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags.toInt();
}

void ToolWindow::SetResizable(int minWidth, int minHeight) {
    resizable_ = true;
    minimumDlu_ = {minWidth, minHeight};
}

// One rule per control: a second call for the same id replaces its edges. The base rectangle is
// filled in by Prepare.
void ToolWindow::SetAnchor(int id, unsigned edges) {
    for (AnchorRule& rule : anchors_) {
        if (rule.id == id) {
            rule.edges = edges;
            return;
        }
    }
    anchors_.push_back({id, edges, {}});
}

std::string ToolWindow::PlaceName() const {
    return Template().caption.empty() ? "tool " + std::to_string(Template().id)
                                      : Template().caption;
}

Size ToolWindow::TemplateArea() const {
    return {DluToPixelsX(Template().width), DluToPixelsY(Template().height)};
}

// The template's area caps the minimum: with a template 200 pixels wide, a requested minimum of
// 260 gives 200. The bar's height counts only once Prepare has measured it.
Size ToolWindow::MinimumSize() const {
    if (window_ == nullptr) {
        return {};
    }
    const Size area = TemplateArea();
    if (!resizable_) {
        return {area.width, area.height + barHeight_};
    }
    return {std::min(area.width, DluToPixelsX(minimumDlu_.width)),
            std::min(area.height, DluToPixelsY(minimumDlu_.height)) + barHeight_};
}

bool ToolWindow::Open() {
    if (window_ != nullptr) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return true;
    }
    Dialog* innermost = DialogStack::Innermost();
    if (innermost == nullptr || innermost->Window() == nullptr) {
        return false;
    }
    ended_ = false;
    result_ = 0;
    window_ = std::make_unique<DialogWindow>(*this);
    window_->SetTool(true);
    window_->setWindowModality(Qt::NonModal);
    window_->setParent(innermost->Window(), Qt::WindowFlags::fromInt(int(WindowFlags())));
    owner_ = innermost;
    if (OnInitDialog() && window_ != nullptr) {
        window_->FocusFirstTabStop();
    }
    // OnInitDialog may itself have closed the window or ended the dialog, so both are checked
    // before the window is used again.
    if (window_ == nullptr || ended_) {
        Close();
        return false;
    }
    Prepare();
    watchKey_ = DialogStack::Watch([this](Dialog* d) { ChangeOwner(d); });
    if (place_ && place_->maximized && resizable_) {
        window_->showMaximized();
    } else {
        window_->show();
    }
    window_->raise();
    return true;
}

// Sizes and places the new window and starts watching what the user does with it.
void ToolWindow::Prepare() {
    const Size area = TemplateArea();
    // What the window has beyond the template's area belongs to the status bar: 322 pixels of
    // window over 300 of template give 22. MinimumSize and Arrange rely on this, so it is measured
    // before either runs.
    barHeight_ = std::max(0, window_->height() - area.height);
    // Taken while the window still has its template size, since Arrange adds the growth to these
    // rectangles.
    for (AnchorRule& rule : anchors_) {
        rule.base = GetItemRect(rule.id);
    }
    if (resizable_) {
        const Size minimum = MinimumSize();
        window_->setMinimumSize(minimum.width, minimum.height);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // The store is asked only when this object remembers no place from an earlier opening. A place
    // found there counts as the user's choice.
    if (!place_) {
        if (WindowPlaces* places = WindowPlaces::Installed()) {
            stored_ = places->Get(PlaceName());
            place_ = stored_;
            userPlaced_ = place_.has_value();
        }
    }
    frame_ = std::make_unique<ToolWindowFrame>(*this, *window_);
    const Size margins = FrameMargins(*owner_);
    if (place_) {
        // Where it was, brought onto the screens present; a fixed window keeps its own size.
        const Size inside = resizable_ ? Size{place_->width, place_->height}
                                       : Size{window_->width(), window_->height()};
        const Size minimum = MinimumSize();
        const Rect kept = ToolPlacement::Clamp(
            {place_->x, place_->y, place_->x + inside.width + margins.width,
             place_->y + inside.height + margins.height},
            {minimum.width + margins.width, minimum.height + margins.height}, Screens::Available());
        // SetFrame records a place that is not maximised, so the flag is carried across the call.
        const bool maximized = place_->maximized;
        SetFrame(kept);
        place_->maximized = maximized;
        PlaceBeside(*owner_, true);
    } else {
        PlaceBeside(*owner_, false);
    }
    Arrange();
}

// The caption and border the window system puts around a window, as it does around the owner.
Size ToolWindow::FrameMargins(const Dialog& owner) const {
    const DialogWindow* w = owner.Window();
    if (w == nullptr) {
        return {};
    }
    // Measured on the owner because a Qt window has no frame to measure before it is first shown.
    // An outer width of 316 around an inside of 300 gives a margin of 16.
    return {w->frameGeometry().width() - w->width(), w->frameGeometry().height() - w->height()};
}

// For a first placement the template's size is preferred. With `onlyIfCovering` the current size
// is preferred instead, and the window stays put unless it overlaps the owner and a place clear of
// the owner exists.
void ToolWindow::PlaceBeside(const Dialog& owner, bool onlyIfCovering) {
    const Rect ownerFrame = Screens::Frame(owner);
    const Size margins = FrameMargins(owner);
    const Rect mine{window_->x(), window_->y(), window_->x() + window_->width() + margins.width,
                    window_->y() + window_->height() + margins.height};
    if (onlyIfCovering && !ToolPlacement::Overlap(mine, ownerFrame)) {
        return;
    }
    const Size minimum = MinimumSize();
    const Size preferred = onlyIfCovering
                               ? Size{window_->width(), window_->height()}
                               : Size{TemplateArea().width, TemplateArea().height + barHeight_};
    const Rect beside = ToolPlacement::Beside(
        ownerFrame, {preferred.width + margins.width, preferred.height + margins.height},
        {minimum.width + margins.width, minimum.height + margins.height}, Screens::Available());
    // Covering the owner anyway: stay where the user put it.
    if (onlyIfCovering && ToolPlacement::Overlap(beside, ownerFrame)) {
        return;
    }
    SetFrame(beside);
    // This place was computed, so KeepPlace leaves it out of the store until the user moves or
    // resizes the window.
    userPlaced_ = false;
}

// resize takes the inside of the window and move the corner of its frame, hence the margins come
// off the size only. Recording the result in place_ lets KeepPlace tell this move from one by the
// user. owner_ must be set.
void ToolWindow::SetFrame(const Rect& frame) {
    const Size margins = FrameMargins(*owner_);
    if (resizable_) {
        window_->resize(frame.Width() - margins.width, frame.Height() - margins.height);
    }
    window_->move(frame.left, frame.top);
    place_ = WindowPlace{frame.left, frame.top, window_->width(), window_->height(), false};
}

void ToolWindow::Arrange() {
    if (window_ == nullptr || arranging_) {
        return;
    }
    // Keeps a resize made from within OnSize from starting a second layout inside this one.
    arranging_ = true;
    const Size area = TemplateArea();
    const int width = window_->width();
    const int height = std::max(0, window_->height() - barHeight_);
    const int dw = width - area.width, dh = height - area.height;
    for (const AnchorRule& rule : anchors_) {
        DialogWindow::Control* c = window_->Find(rule.id);
        if (c == nullptr) {
            continue;
        }
        // Each layout starts from the template's rectangle, so repeated resizing adds up no error.
        // With the window 60 wider, a control from 10 to 90 goes to 70 to 150 with kRight alone,
        // and to 10 to 150 with kLeft as well.
        Rect r = rule.base;
        if (rule.edges & kRight) {
            r.right += dw;
            if (!(rule.edges & kLeft)) {
                r.left += dw;
            }
        }
        if (rule.edges & kBottom) {
            r.bottom += dh;
            if (!(rule.edges & kTop)) {
                r.top += dh;
            }
        }
        c->widget->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    }
    for (QObject* child : window_->children()) {
        if (auto* bar = dynamic_cast<StatusBarWidget*>(child)) {
            bar->setGeometry(0, height, width, bar->height());
        }
    }
    OnSize(width, height);
    arranging_ = false;
}

void ToolWindow::KeepPlace(bool closing) {
    if (window_ == nullptr || !window_->isVisible()) {
        return;
    }
    WindowPlace now{window_->x(), window_->y(), window_->width(), window_->height(), false};
    if (window_->isMaximized()) {
        // Maximised, it keeps the place and size it returns to.
        now = place_.value_or(now);
        now.maximized = true;
    }
    // A difference from the recorded place is taken as the user's doing. After SetFrame recorded x
    // as 100, finding 100 changes nothing, while finding 140 makes the place his.
    if (place_ != now) {
        place_ = now;
        userPlaced_ = true;
    }
    WindowPlaces* places = WindowPlaces::Installed();
    if (places == nullptr || !userPlaced_ || stored_ == place_) {
        return;
    }
    // A failed write is reported by the store; the place is tried again at the next change.
    if (places->Put(PlaceName(), *place_)) {
        stored_ = place_;
    } else if (closing) {
        // With nothing noted as stored, a later KeepPlace tries the write even if the window is
        // back at the place noted before.
        stored_.reset();
    }
}

// The place is kept while the window is still visible, since KeepPlace ignores a hidden one.
// OnDestroy runs while the window and its controls still exist.
void ToolWindow::Close() {
    Unwatch();
    if (window_ == nullptr) {
        return;
    }
    ended_ = true;
    if (frame_ != nullptr) {
        frame_->Cancel();
        KeepPlace(true);
    }
    OnDestroy();
    if (window_ == nullptr) {
        return;  // OnDestroy closed it again
    }
    // Removes the event filter, so hiding the window below no longer reaches Arrange or the rest
    // timer.
    frame_.reset();
    window_->StopAllTimers();
    window_->SetTool(false);
    window_->Detach();
    window_->hide();
    // Possibly from inside one of its own handlers: the window goes once that has returned.
    window_.release()->deleteLater();
    owner_ = nullptr;
}

bool ToolWindow::IsBlocked() const {
    return window_ != nullptr && window_->IsBlocked();
}

// Returns the timer's id, or 0 when the window is closed, the id is 0 or the timer did not start.
// A period of 0 becomes 1 ms.
uint32_t ToolWindow::SetFineTimer(uint32_t timerId, uint32_t periodMs) {
    if (window_ == nullptr || timerId == 0) {
        return 0;
    }
    return window_->StartTimer(timerId, std::max<uint32_t>(periodMs, 1)) ? timerId : 0;
}

void ToolWindow::OnClicked(int id) {
    if (id == IDOK || id == IDCANCEL) {
        Close();
    }
}

// Called by the watch set in Open whenever it reports an innermost dialog. The window object
// survives the change of parent; without a dialog to belong to, it closes.
void ToolWindow::ChangeOwner(Dialog* innermost) {
    if (window_ == nullptr) {
        return;
    }
    if (innermost == nullptr || innermost->Window() == nullptr) {
        Close();
        return;
    }
    if (innermost == owner_) {
        return;
    }
    // A new parent hides the window and may forget where it stood.
    const QPoint place = window_->pos();
    const bool shown = window_->isVisible();
    const bool maximized = window_->isMaximized();
    window_->setParent(innermost->Window(), Qt::WindowFlags::fromInt(int(WindowFlags())));
    window_->move(place);
    // Set before PlaceBeside, because SetFrame reads its margins from owner_.
    owner_ = innermost;
    if (!maximized) {
        PlaceBeside(*innermost, true);  // never over the window the user works in now
    }
    if (shown) {
        maximized ? window_->showMaximized() : window_->show();
    }
    OnOwnerChanged(innermost);
}

void ToolWindow::Unwatch() {
    // Key 0 means no watch, so Close and the destructor can both call this.
    if (watchKey_ != 0) {
        DialogStack::Unwatch(watchKey_);
        watchKey_ = 0;
    }
}

}  // namespace pf

/*
 * Keeps a modeless window parented to the innermost open dialog. Open builds the window, lets
 * OnInitDialog fill it and then registers Follow with DialogStack; a reported change moves the
 * same window to the new dialog, or closes it when none is left. Close and the destructor
 * unregister before they take the window down.
 */
#include "platform/ToolWindow.h"

#include <algorithm>

#include "platform/DialogStack.h"
#include "platform/DialogWindow.h"

namespace pf {

namespace {

constexpr Qt::WindowFlags kToolFlags =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace

ToolWindow::ToolWindow(int templateId) : Dialog(templateId) {}

ToolWindow::ToolWindow(DialogTemplate tmpl) : Dialog(std::move(tmpl)) {}

// The derived part is already destroyed here, so a call to OnDestroy could not reach its override;
// only the timers and the window are cleared up.
ToolWindow::~ToolWindow() {
    Unwatch();
    if (window_ != nullptr) {
        window_->SetTool(false);
        window_->StopAllTimers();
        window_.reset();
    }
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
    // Close leaves ended_ true; without this reset a reopened window would be closed again by the
    // check after OnInitDialog.
    ended_ = false;
    result_ = 0;
    window_ = std::make_unique<DialogWindow>(*this);
    window_->SetTool(true);
    window_->setWindowModality(Qt::NonModal);
    window_->setParent(innermost->Window(), kToolFlags);
    // Set before OnInitDialog so that Owner() already answers there.
    owner_ = innermost;
    if (OnInitDialog() && window_ != nullptr) {
        window_->FocusFirstTabStop();
    }
    // OnInitDialog may have called Close, which empties window_, or only set ended_; Close copes
    // with both.
    if (window_ == nullptr || ended_) {
        Close();
        return false;
    }
    watchKey_ = DialogStack::Watch([this](Dialog* d) { Follow(d); });
    window_->show();
    window_->raise();
    return true;
}

void ToolWindow::Close() {
    Unwatch();
    if (window_ == nullptr) {
        return;
    }
    ended_ = true;
    OnDestroy();
    if (window_ == nullptr) {
        return;  // OnDestroy closed it again
    }
    window_->StopAllTimers();
    window_->SetTool(false);
    window_->Detach();
    // Deletion waits for the event loop, so the window is hidden now.
    window_->hide();
    // Possibly from inside one of its own handlers: the window goes once that has returned.
    window_.release()->deleteLater();
    owner_ = nullptr;
}

bool ToolWindow::IsBlocked() const {
    return window_ != nullptr && window_->IsBlocked();
}

// Returns the timer's id, or 0 on failure, which is why 0 is refused as an id. A period of 0 is
// raised to 1 ms.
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

void ToolWindow::Follow(Dialog* innermost) {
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
    window_->setParent(innermost->Window(), kToolFlags);
    window_->move(place);
    // A window that was hidden before the move stays hidden.
    if (shown) {
        window_->show();
    }
    owner_ = innermost;
    OnOwnerChanged(innermost);
}

// A key of 0 means not registered, so repeated calls do nothing.
void ToolWindow::Unwatch() {
    if (watchKey_ != 0) {
        DialogStack::Unwatch(watchKey_);
        watchKey_ = 0;
    }
}

}  // namespace pf

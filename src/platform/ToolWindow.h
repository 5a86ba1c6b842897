#pragma once

#include <cstdint>

#include "platform/Dialog.h"

namespace pf {

// A modeless window beside the modal dialogs, built from a template like any dialog and using
// the same controls, notifications, timers and status bar.
//
// The dialogs run modally, one inside the other, and a modal run blocks every window but its
// own. So a tool window always belongs to the innermost open dialog (DialogStack): it is a tool
// window of that dialog, kept above it and never blocked by its run. When a dialog opens on
// top, the tool window moves to it; when that dialog's run ends, it moves back to the dialog
// below, before the closing window goes. Moving keeps the window itself: its controls, its
// timers, its place on the screen and whatever the object holds. It closes when the last
// dialog closes. A message box or file dialog opened by a dialog blocks it as it blocks that
// dialog.
//
// The object outlives its window: Open again after Close builds the window afresh (OnInitDialog
// runs again), while members of the derived class keep their values.
//
// Enter and Escape and the close box arrive as OnClicked(IDOK) and OnClicked(IDCANCEL); by
// default both close the window. Close it with Close: EndDialog belongs to modal runs.
class ToolWindow : public Dialog {
public:
    explicit ToolWindow(int templateId);
    explicit ToolWindow(DialogTemplate tmpl);
    ~ToolWindow() override;

    // Opens the window beside the innermost open dialog (OnInitDialog, then shown), or brings it
    // to the front when it is open. False when no dialog is open or OnInitDialog ended it.
    bool Open();
    // Closes the window (OnDestroy, timers stopped); safe from inside its own handlers.
    void Close();
    // The dialog it belongs to now; nullptr while closed.
    Dialog* Owner() const { return owner_; }
    // True while a modal window keeps the user from it.
    bool IsBlocked() const;
    // As SetTimer, but the period may be as short as 1 ms (a dialog's timers tick at most
    // every 10 ms).
    uint32_t SetFineTimer(uint32_t timerId, uint32_t periodMs);

protected:
    // After the window has moved to `owner` (never nullptr; closing is OnDestroy).
    virtual void OnOwnerChanged(Dialog* /*owner*/) {}
    void OnClicked(int id) override;

private:
    void Follow(Dialog* innermost);
    void Unwatch();

    Dialog* owner_ = nullptr;
    uint64_t watchKey_ = 0;
};

}  // namespace pf

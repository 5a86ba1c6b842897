#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/ToolPlacement.h"
#include "platform/WindowPlaces.h"

namespace pf {

class ToolWindowFrame;  // the Qt side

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
// It opens beside its dialog, not over it: to its right, else below, else on the side with the
// most room, and covers the dialog only where no screen has room anywhere. Where the user puts
// it and how large he makes it is kept for the next opening, and for the next run in the
// store of window places when one is installed (WindowPlaces), under the template's caption;
// a kept place is brought back onto the screens present. When its dialog hands it on to one
// it would cover, it moves beside that one.
//
// Enter and Escape and the close box arrive as OnClicked(IDOK) and OnClicked(IDCANCEL); by
// default both close the window. Close it with Close: EndDialog belongs to modal runs.
class ToolWindow : public Dialog {
public:
    // The edges of the window a control keeps its distance to as the window is resized. With
    // both edges of a direction the control stretches with the window.
    enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
    // A drag moves a window many times a second: its place is kept this long after the last.
    static constexpr int kPlaceRestMs = 400;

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

    // The user may resize and maximise the window, down to `minWidth` x `minHeight` dialog
    // units of its template's area (a status bar comes below that). Before Open.
    void SetResizable(int minWidth, int minHeight);
    bool IsResizable() const { return resizable_; }
    // How control `id` follows the window's edges (kLeft | kTop unless set). Before Open.
    void SetAnchor(int id, unsigned edges);
    // The smallest size of the whole inside of the window, status bar included, in pixels;
    // the template's size for a window that is not resizable. While open.
    Size MinimumSize() const;
    // The name its place is kept under.
    std::string PlaceName() const;

protected:
    // After the window has moved to `owner` (never nullptr; closing is OnDestroy).
    virtual void OnOwnerChanged(Dialog* /*owner*/) {}
    // The window has a new size; `width` x `height` pixels are the template's area of it, the
    // anchored controls already laid out in it.
    virtual void OnSize(int /*width*/, int /*height*/) {}
    void OnClicked(int id) override;

private:
    friend class ToolWindowFrame;
    struct AnchorRule {
        int id;
        unsigned edges;
        Rect base;  // at the template's size
    };

    unsigned long WindowFlags() const;
    void ChangeOwner(Dialog* innermost);
    void Unwatch();
    void Prepare();
    void PlaceBeside(const Dialog& owner, bool onlyIfCovering);
    void Arrange();
    // Remembers where the window is; into the store when the user put it there (or on
    // `closing`, when he had) and it was not stored so before.
    void KeepPlace(bool closing);
    void SetFrame(const Rect& frame);
    Size FrameMargins(const Dialog& owner) const;
    Size TemplateArea() const;

    Dialog* owner_ = nullptr;
    uint64_t watchKey_ = 0;
    bool resizable_ = false;
    Size minimumDlu_;
    std::vector<AnchorRule> anchors_;
    int barHeight_ = 0;  // below the template's area
    std::unique_ptr<ToolWindowFrame> frame_;
    std::optional<WindowPlace> place_;   // where it was last, in this run
    std::optional<WindowPlace> stored_;  // what the store holds for it
    bool userPlaced_ = false;            // place_ is the user's choice, not one made for him
    bool arranging_ = false;
};

}  // namespace pf

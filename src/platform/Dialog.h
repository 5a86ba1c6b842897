#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"
#include "platform/Geometry.h"

namespace pf {

class DialogWindow;  // the Qt side, private to the platform
class OwnerDraw;

// Handle of a tree item; 0 is no item.
using TreeItem = std::uintptr_t;
constexpr TreeItem kTreeRoot = 0;  // as a parent: insert at the root

// Result codes of the standard commands.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// A modal dialog built from a template. Derived windows override the notification handlers
// below; controls are addressed by their template identifiers.
//
// Notifications (synchronous, on the one UI thread):
//  - OnEditChange: whenever the user changes an edit's text, and on every SetItemText, also
//    one that writes the text the edit already shows (re-entrant: a handler may write the
//    edit again).
//  - OnTreeSelChanged: whenever the selection changes, by the user or by TreeSelectItem.
//  - OnComboSelChange: only when the user picks an item (never for ComboSetCurSel).
//  - OnClicked: once per user press of a button, check box or radio button (check and radio
//    marks already toggled); never for SetCheck. Enter runs OnClicked(IDOK), Escape and the
//    caption's close box OnClicked(IDCANCEL); the default OnClicked ends the dialog with
//    IDOK or IDCANCEL for those two identifiers.
//  - OnButtonHeld: a push button going down (true) and coming up again (false) under the
//    mouse or the space bar, for controls that act while held; the click follows as usual.
//  - OnDialTurned: the user turned a dial by `detents` notches (negative: anticlockwise);
//    a turn past the top counts on, it does not jump back a whole turn.
//  - OnTimer: each period of a timer started with SetTimer, also while a nested modal runs.
//  - OnDestroy: when the window is being destroyed after EndDialog; controls still exist.
class Dialog {
public:
    explicit Dialog(int templateId);
    explicit Dialog(DialogTemplate tmpl);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Creates the window, runs OnInitDialog, shows it and runs until EndDialog; destroys the
    // window (OnDestroy) and returns the result code.
    int DoModal();
    // Ends the modal run with `result` (may be called from OnInitDialog or any handler).
    void EndDialog(int result);
    bool IsWindowOpen() const;
    // True once EndDialog was called for the current run (the window may still be open).
    bool IsEnding() const { return ended_; }

    const DialogTemplate& Template() const { return tmpl_; }

    // Window
    void SetWindowText(std::string_view caption);
    std::string GetWindowText() const;
    void SetWindowIcon(int iconResource);  // large and small icon
    void CenterWindow();
    Rect GetClientRect() const;  // pixels

    // Any control
    void SetItemText(int id, std::string_view text);
    std::string GetItemText(int id) const;
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    // The name assistive technology reads for a control that has no caption of its own (an
    // edit whose label stands elsewhere); captioned controls are read by their caption.
    void SetItemAccessibleName(int id, std::string_view name);
    std::string GetItemAccessibleName(int id) const;
    Rect GetItemRect(int id) const;  // pixels, client coordinates
    void SetFocusItem(int id);
    int GetFocusItem() const;  // kNoId when no control has the focus
    bool HasItem(int id) const;

    // Check boxes and radio buttons: 0 unchecked, 1 checked. No notification.
    void SetCheck(int id, int state);
    int GetCheck(int id) const;

    // Push buttons: as if the user pressed it (BM_CLICK): runs OnClicked(id) synchronously.
    void SendClick(int id);

    // Combo boxes (drop-down lists). Indexes count from 0; -1 is no selection.
    void ComboResetContent(int id);
    int ComboAddString(int id, std::string_view text);
    int ComboGetCount(int id) const;
    int ComboGetCurSel(int id) const;
    void ComboSetCurSel(int id, int index);  // -1 clears; no notification
    std::string ComboGetLBText(int id, int index) const;

    // Tree views
    TreeItem TreeInsertItem(int id, std::string_view text, TreeItem parent = kTreeRoot);
    void TreeExpand(int id, TreeItem item);
    bool TreeSelectItem(int id, TreeItem item);  // notifies synchronously when it changes
    TreeItem TreeGetSelection(int id) const;
    TreeItem TreeGetRootItem(int id) const;  // first item at the root
    TreeItem TreeGetChildItem(int id, TreeItem item) const;
    TreeItem TreeGetNextSiblingItem(int id, TreeItem item) const;
    TreeItem TreeGetParentItem(int id, TreeItem item) const;
    std::string TreeGetItemText(int id, TreeItem item) const;

    // Static icons
    void SetItemIcon(int id, int iconResource);
    // A static text filled with one colour (a swatch); nothing returns it to the plain one.
    void SetItemColor(int id, Color fill);
    // The colour a static was filled with; nothing for a plain one.
    std::optional<Color> GetItemColor(int id) const;

    // Progress bars: how far, in thousandths (0 to kProgressFull; beyond is held at the ends).
    // GetItemProgress answers -1 for a control that is no progress bar.
    void SetItemProgress(int id, int permille);
    int GetItemProgress(int id) const;

    // Owner-drawn push buttons: `drawer` paints the button from now on (nullptr: plain again).
    // The dialog does not own it.
    void SetOwnerDraw(int id, OwnerDraw* drawer);
    void InvalidateItem(int id);
    bool IsDefaultButton(int id) const;
    void SetDefaultButton(int id, bool isDefault);  // a style change
    // Next control in tab order after `id` that can take the focus; kNoId when none.
    int NextTabItem(int id) const;

    // Timers: returns `timerId` on success, 0 on failure.
    uint32_t SetTimer(uint32_t timerId, uint32_t periodMs);
    bool KillTimer(uint32_t timerId);

    // Renders the open window to a PNG file.
    bool SaveScreenshot(const std::filesystem::path& png) const;

    // Dialog units to pixels by this dialog's font (x: avg width / 4, y: height / 8).
    int DluToPixelsX(int dlu) const;
    int DluToPixelsY(int dlu) const;

    DialogWindow* Window() const { return window_.get(); }

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnClicked(int id);
    virtual void OnEditChange(int /*id*/) {}
    virtual void OnComboSelChange(int /*id*/) {}
    virtual void OnTreeSelChanged(int /*id*/) {}
    virtual void OnButtonHeld(int /*id*/, bool /*down*/) {}
    virtual void OnDialTurned(int /*id*/, int /*detents*/) {}
    virtual void OnTimer(uint32_t /*timerId*/) {}
    virtual void OnDestroy() {}

private:
    friend class DialogWindow;
    friend class ToolWindow;  // opens the same window without a modal run
    DialogTemplate tmpl_;
    std::unique_ptr<DialogWindow> window_;
    int result_ = 0;
    bool ended_ = false;
};

}  // namespace pf

#pragma once

// Private to the platform: the window of an open Dialog, built from its template, and the
// one place where toolkit signals become the dialog's notifications.
#include <QDialog>
#include <QPointer>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogKeyboard.h"
#include "platform/DialogUnits.h"

class QEventLoop;
class QTimer;
class QTreeWidgetItem;

namespace pf {

class StatusBarWidget;

class DialogWindow : public QDialog {
public:
    struct Control {
        const ControlTemplate* tmpl = nullptr;
        ControlKind kind = ControlKind::Static;
        int id = kNoId;
        QWidget* widget = nullptr;
        int group = 0;     // radio group: controls from one `group` style to the next
        std::string text;  // as written, '&' included
        OwnerDraw* drawer = nullptr;
        bool isDefault = false;
        int icon = 0;                                // the icon a static icon shows
        size_t stackLead = static_cast<size_t>(-1);  // icons in one place: the first of them
    };

    explicit DialogWindow(Dialog& owner);
    ~DialogWindow() override;

    Control* Find(int id);
    const Control* Find(int id) const;
    const std::vector<Control>& Controls() const { return controls_; }
    // The control whose widget `widget` is; nullptr for any other widget.
    const Control* ControlOf(const QObject* widget) const;
    // Of the icons in the place of `lead` (a lamp), the one shown; nullptr when none is.
    const Control* ShownInStack(const Control& lead) const;
    void SetControlIcon(Control& c, int iconResource);

    int ToPixelsX(int dlu) const { return units_.ToPixelsX(dlu); }
    int ToPixelsY(int dlu) const { return units_.ToPixelsY(dlu); }

    // Focus on the first control that takes it by Tab (after OnInitDialog returned true).
    void FocusFirstTabStop();
    // Runs the modal loop until QuitLoop (at once when it was already asked for).
    void RunLoop();
    void QuitLoop();

    void AttachStatusBar(StatusBarWidget* bar);

    bool StartTimer(uint32_t id, uint32_t periodMs);
    bool StopTimer(uint32_t id);
    void StopAllTimers();

    bool OwnsTreeItem(const Control& tree, TreeItem item) const;
    void AddTreeItem(QTreeWidgetItem* item) { treeItems_.insert(item); }

    void SetControlText(Control& c, std::string_view text);
    // Disabling or hiding the focused control leaves no control focused.
    void SetControlEnabled(Control& c, bool enable);
    void SetControlVisible(Control& c, bool show);

    void Click(int id) { owner_.OnClicked(id); }

    Dialog& Owner() const { return owner_; }
    // The window of an open tool window (ToolWindow), which a closing parent must let go.
    void SetTool(bool tool) { tool_ = tool; }
    bool IsTool() const { return tool_; }
    // Cut off from its dialog, which may open a new window meanwhile: destroying this one
    // leaves the dialog's timers alone.
    void Detach() { detached_ = true; }
    // A modal window keeps the user from this one.
    bool IsBlocked() const { return blocked_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Build();
    QWidget* CreateWidget(Control& c);
    void UncheckGroupOthers(const Control& c);
    void Connect(Control& c);

    Dialog& owner_;
    DialogUnits units_;
    DialogKeyboard keyboard_{*this};
    QSize clientSize_;
    std::vector<Control> controls_;
    std::map<int, size_t> byId_;
    std::unordered_set<const QTreeWidgetItem*> treeItems_;
    std::map<uint32_t, QTimer*> timers_;
    StatusBarWidget* statusBar_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool quit_ = false;
    bool tool_ = false;
    bool detached_ = false;
    bool blocked_ = false;
};

}  // namespace pf

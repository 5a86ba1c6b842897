#pragma once

// Private to the platform: the keyboard of an open dialog, as the classic dialog manager runs
// it, ahead of the controls' own key handling:
//  - Enter presses the focused push button; with the focus anywhere else (or nowhere) it runs
//    the default push button (nothing when that one is disabled), or the OK command when the
//    dialog has none. Escape runs the Cancel command.
//  - Tab and Shift+Tab go from tab stop to tab stop; a radio group is entered at its checked
//    radio and left for the next group.
//  - The arrow keys move the focus within the group of a button, check box or radio button
//    (a group runs from a control with the group flag to the next one) and check the radio
//    they reach; edits, lists, trees and dials keep their arrow keys.
//  - A mnemonic ("&Load") works with Alt, and without it while the focused control takes no
//    text: it presses a button, ticks a check box, checks a radio, and for a label or a frame
//    moves the focus to the control after it.
//  - A focused control that is disabled or hidden leaves the dialog with no focused control;
//    Tab resumes from where it was.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace pf {

class DialogWindow;

class DialogKeyboard : public QObject {
public:
    explicit DialogKeyboard(DialogWindow& window);

    // Sees the keys of `widget` (a control, or the dialog itself) before the widget does.
    void Watch(QWidget* widget);
    // Tab order from the focused control, or from the one that had the focus last.
    void FocusTab(bool forward);
    // Before the control at `index` is disabled or hidden: if it holds the focus, the dialog
    // keeps the keyboard and no control is focused.
    void ReleaseFocus(size_t index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    bool HandleKey(QKeyEvent* event, size_t focused);
    bool IsMnemonicKey(const QKeyEvent* event, size_t focused) const;
    bool PressEnter(size_t focused);
    bool MoveInGroup(size_t focused, bool forward);
    bool RunMnemonic(QChar key, size_t focused);
    size_t FindMnemonic(QChar key, size_t focused) const;
    size_t IndexOf(const QObject* widget) const;
    size_t FocusedIndex() const;
    bool CanFocus(size_t index) const;
    bool IsTabStop(size_t index) const;
    void Focus(size_t index, Qt::FocusReason reason);

    DialogWindow& window_;
    size_t last_ = kNone;  // the control that had the focus last
};

}  // namespace pf

/*
 * Plays a user's mouse and keyboard on a dialog by sending Qt test events to its widgets. Actions
 * on a control first look it up by id and kind through Reachable, then most of them give it the
 * focus and send the input. Plain key presses go through PressKeyOnDialog to whatever holds the
 * focus, so an earlier action can decide where they land. When no suitable control or window is
 * found, a call returns without a sign, and a test has to check the effect itself.
 */
#include "platform/testing/Robot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "platform/DialogWindow.h"

namespace pf {

namespace {

// The control's widget when a user could reach it: the window is open and the control shown.
QWidget* Reachable(Dialog& dlg, int id, ControlKind kind) {
    DialogWindow* window = dlg.Window();
    DialogWindow::Control* c = window != nullptr ? window->Find(id) : nullptr;
    // The kind check is what lets callers cast the result to QLineEdit, QComboBox or QTreeWidget
    // without a further test. isVisible is also false when a parent is hidden.
    if (c == nullptr || c->kind != kind || !c->widget->isVisible()) {
        return nullptr;
    }
    return c->widget;
}

// A control has one kind, so at most one of the three lookups succeeds.
QWidget* ReachableButton(Dialog& dlg, int id) {
    for (ControlKind kind : {ControlKind::Button, ControlKind::Check, ControlKind::Radio}) {
        if (QWidget* w = Reachable(dlg, id, kind)) {
            return w;
        }
    }
    return nullptr;
}

void FocusOn(QWidget* w) {
    w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

void PressKeyOnDialog(Dialog& dlg, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    DialogWindow* window = dlg.Window();
    if (window == nullptr) {
        return;
    }
    // focusWidget is the window's own record of its focused child, so it works even when the
    // window is not the active one.
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

void Robot::Type(Dialog& dlg, int id, std::string_view keys) {
    QWidget* edit = Reachable(dlg, id, ControlKind::Edit);
    if (edit == nullptr) {
        return;
    }
    FocusOn(edit);
    const QString text = QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size()));
    for (QChar c : text) {
        if (c == QLatin1Char('\b')) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClick(edit, static_cast<char>(c.unicode()));
        } else {
            // The character overload of keyClick covers only ASCII, so other characters travel as
            // the event's text with no known key.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void Robot::ClearEdit(Dialog& dlg, int id) {
    QWidget* w = Reachable(dlg, id, ControlKind::Edit);
    if (w == nullptr) {
        return;
    }
    FocusOn(w);
    // With everything selected, a single Delete empties the edit.
    static_cast<QLineEdit*>(w)->selectAll();
    QTest::keyClick(w, Qt::Key_Delete);
}

void Robot::Click(Dialog& dlg, int id) {
    if (QWidget* w = ReachableButton(dlg, id)) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
}

void Robot::Hold(Dialog& dlg, int id) {
    if (QWidget* w = Reachable(dlg, id, ControlKind::Button)) {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
}

void Robot::Release(Dialog& dlg, int id) {
    // The control is looked up again, so if it was hidden since Hold, no release is sent.
    if (QWidget* w = Reachable(dlg, id, ControlKind::Button)) {
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
}

void Robot::TurnDial(Dialog& dlg, int id, int detents) {
    QWidget* dial = Reachable(dlg, id, ControlKind::Dial);
    if (dial == nullptr || !dial->isEnabled()) {
        return;
    }
    FocusOn(dial);
    // One key click for each notch: -3 sends Down three times, 0 sends nothing.
    for (int i = 0; i < std::abs(detents); ++i) {
        QTest::keyClick(dial, detents > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
}

namespace {

// A point on the dial's face `degrees` clockwise from the top, most of the way out.
QPoint OnDialFace(const QWidget& dial, double degrees) {
    // 0.4 of the shorter side is 80% of the radius. On a 100 x 100 dial r is 40, so 0 degrees
    // gives (50, 10) and 90 degrees gives (90, 50); y grows downwards, hence the minus below.
    const double r = std::min(dial.width(), dial.height()) * 0.4;
    const double a = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(dial.width() / 2.0 + r * std::sin(a))),
                  int(std::lround(dial.height() / 2.0 - r * std::cos(a))));
}

}  // namespace

void Robot::DragDial(Dialog& dlg, int id, double fromDegrees, double degrees) {
    QWidget* dial = Reachable(dlg, id, ControlKind::Dial);
    if (dial == nullptr || !dial->isEnabled()) {
        return;
    }
    FocusOn(dial);
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, OnDialFace(*dial, fromDegrees));
    // Steps of at most 3 degrees: a drag of 10 makes 4 moves of 2.5, and -90 makes 30 moves of -3.
    // A drag of 0 still makes one move.
    const int moves = std::max(1, int(std::ceil(std::abs(degrees) / 3.0)));
    for (int i = 1; i <= moves; ++i) {
        // The last move, with i equal to `moves`, lands on the very point where the button is
        // released.
        QTest::mouseMove(dial, OnDialFace(*dial, fromDegrees + degrees * i / moves));
    }
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier,
                        OnDialFace(*dial, fromDegrees + degrees));
}

void Robot::ClickDial(Dialog& dlg, int id, double degrees) {
    QWidget* dial = Reachable(dlg, id, ControlKind::Dial);
    if (dial == nullptr || !dial->isEnabled()) {
        return;
    }
    FocusOn(dial);
    QTest::mouseClick(dial, Qt::LeftButton, Qt::NoModifier, OnDialFace(*dial, degrees));
}

void Robot::PickComboItem(Dialog& dlg, int id, int index) {
    auto* combo = static_cast<QComboBox*>(Reachable(dlg, id, ControlKind::Combo));
    if (combo == nullptr || !combo->isEnabled() || index < 0 || index >= combo->count()) {
        return;
    }
    FocusOn(combo);
    // The list has to be open before its view can be scrolled and clicked.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex item =
        combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    // Scrolling comes first because visualRect is relative to the viewport; a rectangle taken
    // earlier could lie outside it or be out of date.
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(item).center());
    // Closes the list if the click did not, so that an open popup does not catch later input.
    if (view->isVisible()) {
        combo->hidePopup();
    }
}

void Robot::PickTreeItem(Dialog& dlg, int id, TreeItem item) {
    auto* tree = static_cast<QTreeWidget*>(Reachable(dlg, id, ControlKind::Tree));
    if (tree == nullptr || item == 0) {
        return;
    }
    DialogWindow::Control* c = dlg.Window()->Find(id);
    // The handle is turned into a pointer and used below, so ownership by this tree is settled
    // first; a handle it does not own is ignored.
    if (!dlg.Window()->OwnsTreeItem(*c, item)) {
        return;
    }
    auto* target = reinterpret_cast<QTreeWidgetItem*>(item);
    // Scrolling also expands collapsed parents, without which the item would have no rectangle to
    // click.
    tree->scrollToItem(target);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(target).center());
}

void Robot::PressFunctionKey(Dialog& dlg, int number) {
    if (number >= 1 && number <= 24) {
        // Qt numbers its function keys in sequence, so 5 gives F1 + 4, which is F5.
        PressKeyOnDialog(dlg, static_cast<Qt::Key>(Qt::Key_F1 + number - 1));
    }
}

void Robot::PressFunctionKeyInAForeignWindow(int number) {
    if (number < 1 || number > 24) {
        return;
    }
    // A window that is none of our dialogs, as a message box or a file dialog is.
    QWidget foreign;
    foreign.show();
    QTest::keyClick(&foreign, static_cast<Qt::Key>(Qt::Key_F1 + number - 1));
}

void Robot::PressEnter(Dialog& dlg) {
    PressKeyOnDialog(dlg, Qt::Key_Return);
}

void Robot::PressEscape(Dialog& dlg) {
    PressKeyOnDialog(dlg, Qt::Key_Escape);
}

void Robot::Press(Dialog& dlg, Key key) {
    // In the order of Robot::Key.
    static constexpr Qt::Key kKeys[] = {Qt::Key_Tab,  Qt::Key_Backtab, Qt::Key_Up,   Qt::Key_Down,
                                        Qt::Key_Left, Qt::Key_Right,   Qt::Key_Space};
    // Qt reports Shift+Tab as Backtab with Shift held, so ShiftTab needs both the key and the
    // modifier.
    PressKeyOnDialog(dlg, kKeys[static_cast<int>(key)],
                     key == Key::ShiftTab ? Qt::ShiftModifier : Qt::NoModifier);
}

void Robot::PressCharacter(Dialog& dlg, char c, bool alt) {
    // `c` must be an ASCII letter or digit. Upper and lower case give the same key: 'C' and 'c'
    // both become A + 2. The cast to unsigned char is needed because tolower is undefined for
    // negative values.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Qt::Key key = std::isdigit(static_cast<unsigned char>(c))
                            ? static_cast<Qt::Key>(Qt::Key_0 + (c - '0'))
                            : static_cast<Qt::Key>(Qt::Key_A + (lower - 'a'));
    PressKeyOnDialog(dlg, key, alt ? Qt::AltModifier : Qt::NoModifier);
}

void Robot::CloseWindow(Dialog& dlg) {
    if (DialogWindow* window = dlg.Window()) {
        window->close();  // a close event, as the caption's close box sends
    }
}

}  // namespace pf

#pragma once

#include <string_view>

#include "platform/Dialog.h"

namespace pf {

// Acts on an open dialog as a user does, with real input events on the real widgets.
class Robot {
public:
    // Focuses the edit and types `keys` one by one (key press and release each); "\b" is
    // Backspace, "\n" Enter. Characters an edit refuses are refused as they would be from a
    // keyboard.
    static void Type(Dialog& dlg, int id, std::string_view keys);
    // Selects the whole text of the edit and deletes it with one key press.
    static void ClearEdit(Dialog& dlg, int id);
    // Clicks a push button, check box or radio button with the mouse.
    static void Click(Dialog& dlg, int id);
    // Presses a push button down with the mouse and keeps it down; Release lets it go (the
    // click follows then, as from a real mouse).
    static void Hold(Dialog& dlg, int id);
    static void Release(Dialog& dlg, int id);
    // Turns a dial by `detents` notches with the arrow keys (negative: anticlockwise).
    static void TurnDial(Dialog& dlg, int id, int detents);
    // Presses the mouse on a dial's face at `fromDegrees` (clockwise from the top), drags it
    // round the centre by `degrees` (negative: anticlockwise) in small moves, and lets go.
    static void DragDial(Dialog& dlg, int id, double fromDegrees, double degrees);
    // Clicks a dial's face at `degrees` clockwise from the top, near its rim.
    static void ClickDial(Dialog& dlg, int id, double degrees);
    // Opens the combo box's list and picks item `index` as a user does.
    static void PickComboItem(Dialog& dlg, int id, int index);
    // Clicks the tree item.
    static void PickTreeItem(Dialog& dlg, int id, TreeItem item);
    static void PressEnter(Dialog& dlg);
    static void PressEscape(Dialog& dlg);
    // Keys of the dialog's keyboard, pressed on the control that has the focus, or on the
    // window when none has.
    enum class Key { Tab, ShiftTab, Up, Down, Left, Right, Space };
    static void Press(Dialog& dlg, Key key);
    // A letter or digit, with Alt held or without (a mnemonic, or typing).
    static void PressCharacter(Dialog& dlg, char c, bool alt);
    // Presses F1..F24 (`number` 1..24) on the control that has the focus, or on the window.
    static void PressFunctionKey(Dialog& dlg, int number);
    // In a window of the toolkit's own that is none of our dialogs (a message box is one).
    static void PressFunctionKeyInAForeignWindow(int number);
    // Clicks the caption's close box.
    static void CloseWindow(Dialog& dlg);
};

}  // namespace pf

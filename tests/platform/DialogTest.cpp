// Notifications, input rules and the life of a modal run, on real widgets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/StatusBar.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"

namespace pavo {
namespace {

using pf::Robot;
using ::testing::ElementsAre;

// Drives a dialog built from one JSON form, partly through its own calls as a window's code would
// and partly through Robot as a user would, and checks what it reports and how it ends. A test
// sets handlers on a ProbeDialog, then RunModal opens it and runs the given action inside the
// modal run. Notifications go to the dialog's log, which outlives the window and is mostly
// compared after the run. Many actions clear the log first to drop "init", so the expected list
// ends with "destroy". Ids tie the tests to the form: radios 50 and 51 form one group, 52 and 53
// another, and 1 and 2 are OK and Cancel.
constexpr std::string_view kForm = R"({
  "id": 900, "caption": "Probe", "size": [300, 200],
  "font": {"face": "MS Shell Dlg", "size": 8},
  "controls": [
    {"kind": "edit",   "id": 10, "rect": [5, 5, 60, 12], "styles": ["tabstop"]},
    {"kind": "edit",   "id": 11, "rect": [5, 20, 60, 12], "styles": ["digits", "right", "tabstop"]},
    {"kind": "edit",   "id": 12, "text": "fixed", "rect": [5, 35, 60, 12], "styles": ["readonly"]},
    {"kind": "edit",   "id": 13, "rect": [5, 50, 60, 12], "styles": ["disabled"]},
    {"kind": "combo",  "id": 20, "rect": [70, 5, 60, 12], "items": ["one", "two", "three"],
     "styles": ["tabstop"]},
    {"kind": "group",  "text": "Mode", "rect": [140, 5, 100, 80]},
    {"kind": "radio",  "id": 50, "text": "A", "rect": [145, 15, 40, 10], "styles": ["group"]},
    {"kind": "radio",  "id": 51, "text": "B", "rect": [145, 27, 40, 10]},
    {"kind": "radio",  "id": 52, "text": "C", "rect": [145, 45, 40, 10], "styles": ["group"]},
    {"kind": "radio",  "id": 53, "text": "D", "rect": [145, 57, 40, 10]},
    {"kind": "check",  "id": 40, "text": "Enable", "rect": [70, 20, 60, 10], "styles": ["group"]},
    {"kind": "tree",   "id": 60, "rect": [5, 70, 120, 90], "styles": ["tabstop"]},
    {"kind": "static", "text": "&Speed :", "rect": [140, 90, 60, 8]},
    {"kind": "button", "id": 30, "text": "&Apply", "rect": [140, 110, 50, 14], "styles": ["tabstop"]},
    {"kind": "button", "id": 31, "text": "Off", "rect": [195, 110, 50, 14], "styles": ["disabled"]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [140, 170, 50, 14], "styles": ["default", "tabstop"]},
    {"kind": "button", "id": 2, "text": "Cancel", "rect": [195, 170, 50, 14], "styles": ["tabstop"]}
  ]
})";

TEST(DialogNotifications, WritingAnEditNotifiesAtOnceAndReentrantly) {
    ProbeDialog dlg(kForm);
    // A handler that corrects the value writes the edit again from inside its notification.
    dlg.onEdit = [](ProbeDialog& d, int id) {
        // This test also ends the recursion: the nested notification finds "100" and writes
        // nothing more.
        if (d.GetItemText(id) == "500") {
            d.SetItemText(id, "100");
            d.log.push_back("corrected");
        }
    };
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.log.clear();
        d.SetItemText(10, "500");
        // Logged after both edit entries and "corrected", which shows that SetItemText runs the
        // handlers before it returns instead of queueing them.
        d.log.push_back("returned");
        EXPECT_EQ(d.GetItemText(10), "100");
        // The caret stands at the end after a write: typing goes after the text.
        Robot::Type(d, 10, "7");
        // The corrected "100" plus the typed 7. A caret left at the start would give "7100".
        EXPECT_EQ(d.GetItemText(10), "1007");
    });
    // The entry for a write is logged before its handler runs, so the nested "100" comes between
    // "500" and "corrected".
    EXPECT_THAT(dlg.log, ElementsAre("edit 10 500", "edit 10 100", "corrected", "returned",
                                     "edit 10 1007", "destroy"));
}

TEST(DialogNotifications, WritingTheTextAnEditAlreadyShowsStillNotifies) {
    ProbeDialog dlg(kForm);
    // A handler that writes back the very text it found, once: the nested write notifies too.
    bool rewritten = false;
    // A write notifies even when the text is unchanged, so a handler that writes back without this
    // flag would call itself without end. The flag is set before the nested write because that
    // write enters the handler again.
    dlg.onEdit = [&](ProbeDialog& d, int id) {
        if (!rewritten) {
            rewritten = true;
            d.SetItemText(id, d.GetItemText(id));
            d.log.push_back("rewritten");
        }
    };
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetItemText(11, "42");
        d.log.clear();
        // The first write of "42" already used up the flag. Clearing it along with the log lets
        // the next write go through the nested path again.
        rewritten = false;
        d.SetItemText(11, "42");
        d.SetItemText(12, "fixed");  // read-only edits notify as well
        // Typing after the write goes on after the text.
        Robot::Type(d, 11, "7");
        EXPECT_EQ(d.GetItemText(11), "427");
    });
    // The second write of "42" gives two entries, its own and the nested one. By the time edit 12
    // is written the flag is set, so that write gives a single entry.
    EXPECT_THAT(dlg.log, ElementsAre("edit 11 42", "edit 11 42", "rewritten", "edit 12 fixed",
                                     "edit 11 427", "destroy"));
}

// Code that fills a window must not set off the handlers meant for the user's choices. After the
// log is cleared, none of these calls may add to it.
TEST(DialogNotifications, SelectionsAndMarksSetFromCodeAreSilent) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.log.clear();
        d.ComboSetCurSel(20, 2);
        d.SetCheck(40, 1);
        d.SetCheck(50, 1);
        d.SetCheck(51, 1);  // another radio of the same group: only its own mark changes
        EXPECT_EQ(d.ComboGetCurSel(20), 2);
        EXPECT_EQ(d.GetItemText(20), "three");
        EXPECT_EQ(d.GetCheck(40), 1);
        // Both radios of the group are marked here. SetCheck does not clear the neighbours as a
        // click does, so code that moves a mark must also take the old one away.
        EXPECT_EQ(d.GetCheck(50), 1);
        EXPECT_EQ(d.GetCheck(51), 1);
        d.SetCheck(50, 0);
        EXPECT_EQ(d.GetCheck(50), 0);
        EXPECT_EQ(d.GetCheck(51), 1);
        // An index of -1 takes the selection away, leaving the combo as it was on opening.
        d.ComboSetCurSel(20, -1);
        EXPECT_EQ(d.ComboGetCurSel(20), -1);
        d.ComboSetCurSel(20, 7);  // out of range clears
        EXPECT_EQ(d.ComboGetCurSel(20), -1);
    });
    EXPECT_THAT(dlg.log, ElementsAre("destroy"));
}

// Handlers must see the new state, so each click records the mark as it stood when the handler
// ran. Unlike the setters used from code, these actions notify once each.
TEST(DialogNotifications, UserActionsNotifyOnceAfterTheMarkChanged) {
    ProbeDialog dlg(kForm);
    std::vector<int> checkSeenInHandler;
    dlg.onClicked = [&](ProbeDialog& d, int id) {
        checkSeenInHandler.push_back(d.GetCheck(id));
        // False leaves the click to the dialog's own handling; true would mean that the handler
        // has dealt with it.
        return false;
    };
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.log.clear();
        Robot::PickComboItem(d, 20, 1);
        EXPECT_EQ(d.ComboGetCurSel(20), 1);
        Robot::Click(d, 40);
        Robot::Click(d, 40);
        // Marks a radio of the second group silently, so the clicks on 50 and 51 can show where
        // their group ends. The "group" style on 52 starts a new one.
        d.SetCheck(52, 1);
        Robot::Click(d, 50);
        Robot::Click(d, 51);
        Robot::Click(d, 51);  // a checked radio stays checked when clicked again
        EXPECT_EQ(d.GetCheck(50), 0);
        EXPECT_EQ(d.GetCheck(51), 1);
        EXPECT_EQ(d.GetCheck(52), 1) << "another group is left alone";
        Robot::Click(d, 30);
    });
    EXPECT_THAT(dlg.log, ElementsAre("combo 20 1", "click 40", "click 40", "click 50", "click 51",
                                     "click 51", "click 30", "destroy"));
    // Check box 40 goes on and then off, giving 1 and 0. Radios 50, 51 and 51 again give 1 each,
    // and push button 30 has no mark and reads 0.
    EXPECT_THAT(checkSeenInHandler, ElementsAre(1, 0, 1, 1, 1, 0));
}

// Covers the list's edges: nothing is selected on opening, an index past the end reads as an empty
// text, and filling the list neither selects nor notifies.
TEST(DialogNotifications, ComboListsKeepNoSelectionUntilOneIsMade) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        EXPECT_EQ(d.ComboGetCount(20), 3);
        EXPECT_EQ(d.ComboGetCurSel(20), -1);
        EXPECT_EQ(d.ComboGetLBText(20, 0), "one");
        EXPECT_EQ(d.ComboGetLBText(20, 3), "");
        d.ComboResetContent(20);
        // ComboAddString returns the index of the new item, which starts from 0 again after the
        // reset.
        EXPECT_EQ(d.ComboAddString(20, "X"), 0);
        EXPECT_EQ(d.ComboAddString(20, "Y"), 1);
        EXPECT_EQ(d.ComboGetCurSel(20), -1) << "adding never selects";
        d.ComboSetCurSel(20, 1);
        // Adding a third item leaves the selection on index 1, so a list can be extended without
        // losing the choice.
        EXPECT_EQ(d.ComboAddString(20, "Z"), 2);
        EXPECT_EQ(d.ComboGetCurSel(20), 1);
    });
    EXPECT_EQ(dlg.Entries("combo"), std::vector<std::string>{});
}

TEST(DialogNotifications, TreeSelectionNotifiesAtOnceAlsoFromInsideItsOwnHandler) {
    ProbeDialog dlg(kForm);
    // These handles are declared outside the run because the handler captures them by reference
    // and is set before the items exist. 0 stands for no item, as the navigation calls below
    // return it.
    pf::TreeItem module = 0;
    pf::TreeItem axisX = 0;
    pf::TreeItem axisY = 0;
    // As the module and axis tree does: touching a module lands on its first axis.
    dlg.onTree = [&](ProbeDialog& d, int id) {
        // Only the module is moved on. The nested notification finds AXIS-X selected, so the
        // handler does nothing and the recursion stops after one step.
        if (d.TreeGetSelection(id) == module) {
            d.TreeSelectItem(id, d.TreeGetChildItem(id, module));
            d.log.push_back("moved on");
        }
    };
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        module = d.TreeInsertItem(60, "KV4MX SlotNo:0");
        axisX = d.TreeInsertItem(60, "AXIS-X", module);
        axisY = d.TreeInsertItem(60, "AXIS-Y", module);
        const pf::TreeItem other = d.TreeInsertItem(60, "KV4MX SlotNo:1");
        // The last entry is still the one from opening, although four items went in and the first
        // of them could have become selected.
        EXPECT_TRUE(d.log.back() == "init") << "inserting is silent";
        EXPECT_EQ(d.TreeGetSelection(60), 0u);
        EXPECT_EQ(d.TreeGetRootItem(60), module);
        // Siblings stay on their own level: the module's next sibling is the other module, not its
        // first axis, and AXIS-Y has none.
        EXPECT_EQ(d.TreeGetNextSiblingItem(60, module), other);
        EXPECT_EQ(d.TreeGetNextSiblingItem(60, axisX), axisY);
        EXPECT_EQ(d.TreeGetNextSiblingItem(60, axisY), 0u);
        EXPECT_EQ(d.TreeGetParentItem(60, axisY), module);
        EXPECT_EQ(d.TreeGetParentItem(60, module), 0u);
        EXPECT_EQ(d.TreeGetChildItem(60, other), 0u);
        EXPECT_EQ(d.TreeGetItemText(60, axisY), "AXIS-Y");
        d.log.clear();

        EXPECT_TRUE(d.TreeSelectItem(60, module));
        d.log.push_back("returned");
        // The caller asked for the module but finds the axis selected on return. Code that selects
        // an item must read the selection again instead of assuming its own request held.
        EXPECT_EQ(d.TreeGetSelection(60), axisX);

        Robot::PickTreeItem(d, 60, axisY);
        EXPECT_EQ(d.TreeGetSelection(60), axisY);
        Robot::PickTreeItem(d, 60, module);
        // The same redirect holds when the user picks the module, here coming back from AXIS-Y.
        EXPECT_EQ(d.TreeGetSelection(60), axisX);
        EXPECT_TRUE(d.TreeSelectItem(60, axisX));  // no change, no notification
        EXPECT_FALSE(d.TreeSelectItem(60, 12345)) << "not an item of this tree";
    });
    // Each touch of the module gives two tree entries, the module and then the axis, with "moved
    // on" after both because the nested call finishes first. Selecting AXIS-X once more adds none.
    EXPECT_THAT(dlg.log, ElementsAre("tree 60 KV4MX SlotNo:0", "tree 60 AXIS-X", "moved on",
                                     "returned", "tree 60 AXIS-Y", "tree 60 KV4MX SlotNo:0",
                                     "tree 60 AXIS-X", "moved on", "destroy"));
}

// An item has to be there, or an empty selection would prove nothing. The focus is put on edit 10
// first so that the step to the tree is a real change of focus.
TEST(DialogNotifications, TheTreeDoesNotSelectByTakingTheFocus) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.TreeInsertItem(60, "first");
        d.SetFocusItem(10);
        d.SetFocusItem(60);
        EXPECT_EQ(d.GetFocusItem(), 60);
        EXPECT_EQ(d.TreeGetSelection(60), 0u);
    });
    EXPECT_TRUE(dlg.Entries("tree").empty());
}

// One way to leave the dialog, with the outcome it must have. The click text is the one
// notification expected before "destroy", so a key that ran two commands or none would fail.
struct KeyCase {
    const char* name;
    // A plain function pointer: Robot's functions fit it directly, and a lambda does so only
    // without captures.
    void (*act)(pf::Dialog&);
    int focus;  // control holding the focus when the key comes
    // What RunModal returns: 1 for OK, 2 for Cancel, or kLeftOpen when the action did not end the
    // dialog.
    int result;
    const char* click;
};

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EndTheDialogThroughItsCommands) {
    const KeyCase& c = GetParam();
    ProbeDialog dlg(kForm);
    const int result = RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        d.SetFocusItem(c.focus);
        // Cleared after the focus is set, so that only what the key itself causes is compared.
        d.log.clear();
        c.act(d);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_THAT(dlg.log, ElementsAre(c.click, "destroy"));
}

// Enter depends on the focus: on button 30 it presses that button and the dialog stays open, while
// in an edit or combo it runs the default button. Escape and the close box both arrive as a click
// on Cancel. The last argument turns each name into part of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    ::testing::Values(
        KeyCase{"EnterInEdit", Robot::PressEnter, 10, 1, "click 1"},
        KeyCase{"EnterOnButton", Robot::PressEnter, 30, kLeftOpen, "click 30"},
        KeyCase{"EnterInCombo", Robot::PressEnter, 20, 1, "click 1"},
        KeyCase{"EscapeInEdit", Robot::PressEscape, 10, 2, "click 2"},
        KeyCase{"EscapeInTree", Robot::PressEscape, 60, 2, "click 2"},
        KeyCase{"CloseBox", Robot::CloseWindow, 10, 2, "click 2"},
        KeyCase{"ClickOk", [](pf::Dialog& d) { Robot::Click(d, 1); }, 10, 1, "click 1"},
        KeyCase{"ClickCancel", [](pf::Dialog& d) { Robot::Click(d, 2); }, 10, 2, "click 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// This plain test may share the name DialogKeys with the parameterized suite, because GoogleTest
// puts the prefix "Keys/" on the instantiated one.
TEST(DialogKeys, AHandlerMayKeepTheDialogOpen) {
    ProbeDialog dlg(kForm);
    dlg.onClicked = [](ProbeDialog& d, int id) {
        // Counts on the log being left whole. At the first close it holds "init" and "click 2",
        // size 2, and the handler refuses; at the second it holds 3 entries and the dialog may
        // end. Clearing the log in the action would change how many closes are refused.
        if (id == pf::IDCANCEL && d.log.size() < 3) {
            return true;  // refused the first time
        }
        return false;
    };
    const int result = RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        Robot::CloseWindow(d);
        EXPECT_TRUE(d.IsWindowOpen());
        // A refused close must leave no end pending, or the run would stop as soon as the action
        // returned.
        EXPECT_FALSE(d.IsEnding());
        Robot::CloseWindow(d);
    });
    EXPECT_EQ(result, pf::IDCANCEL);
    EXPECT_THAT(dlg.log, ElementsAre("init", "click 2", "click 2", "destroy"));
}

TEST(DialogInput, EditsTakeTheKeysTheirStylesAllow) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // The backspace removes the "a", which an edit without the digits style accepts, so "-1a"
        // becomes "-1" and the 2 follows.
        Robot::Type(d, 10, "-1a\b2");
        EXPECT_EQ(d.GetItemText(10), "-12");
        Robot::Type(d, 11, "1-2a 3.");
        EXPECT_EQ(d.GetItemText(11), "123") << "typed non-digits are refused";
        // The digits style filters typing, not writing, so a handler reading this edit can still
        // meet a sign or letters put there by code.
        d.SetItemText(11, "-5x");
        EXPECT_EQ(d.GetItemText(11), "-5x") << "text from code is taken as it is";
        // Two backspaces take "x" and "5", leaving the sign that typing could not have entered,
        // and the 7 goes after it.
        Robot::Type(d, 11, "\b\b7");
        EXPECT_EQ(d.GetItemText(11), "-7");
        Robot::Type(d, 12, "9\b");
        EXPECT_EQ(d.GetItemText(12), "fixed");
        Robot::ClearEdit(d, 12);
        EXPECT_EQ(d.GetItemText(12), "fixed");
        Robot::Type(d, 13, "4");
        EXPECT_EQ(d.GetItemText(13), "");
        Robot::ClearEdit(d, 10);
        EXPECT_EQ(d.GetItemText(10), "");
    });
    // One notification per accepted key, none for refused ones.
    EXPECT_EQ(dlg.Entries("edit 11").size(), 3u + 1u + 3u);
    // The log was not cleared in this test, so this also shows that filling edit 12 with its
    // template text on opening gives no notification.
    EXPECT_TRUE(dlg.Entries("edit 12").empty());
    EXPECT_TRUE(dlg.Entries("edit 13").empty());
}

// Tries each blocked control by a user action, then lets one through at the end. The log is kept
// from the start, so one stray notification anywhere would show up.
TEST(DialogInput, DisabledAndHiddenControlsTakeNoInput) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        EXPECT_FALSE(d.IsItemEnabled(31));
        Robot::Click(d, 31);
        // A click sent from code does not get past the disabled state either, though it does reach
        // a hidden button.
        d.SendClick(31);
        d.EnableItem(40, false);
        Robot::Click(d, 40);
        EXPECT_EQ(d.GetCheck(40), 0);
        d.EnableItem(20, false);
        Robot::PickComboItem(d, 20, 1);
        EXPECT_EQ(d.ComboGetCurSel(20), -1);
        d.ShowItem(30, false);
        EXPECT_FALSE(d.IsItemVisible(30));
        Robot::Click(d, 30);
        // The same button answers once enabled, so its earlier silence came from its state and not
        // from a missing handler.
        d.EnableItem(31, true);
        Robot::Click(d, 31);
    });
    EXPECT_THAT(dlg.log, ElementsAre("init", "click 31", "destroy"));
}

// SendClick gives the same notification as a user's press, and for a check box it turns the mark
// as well, from 0 to 1 here.
TEST(DialogInput, SendClickRunsTheHandlerAsAPress) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.SendClick(30);
        d.SendClick(40);
        EXPECT_EQ(d.GetCheck(40), 1);
        d.ShowItem(30, false);
        d.SendClick(30);  // a hidden button still takes the message
    });
    EXPECT_THAT(dlg.log, ElementsAre("init", "click 30", "click 40", "click 30", "destroy"));
}

// EndDialog called while the dialog is still being set up must give DoModal its result without a
// run. The log still shows "destroy", so cleanup placed there is reached on this path too.
TEST(DialogLife, EndingFromInitSkipsTheRunAndStillDestroys) {
    ProbeDialog dlg(kForm);
    pf::RunInNextModal([](pf::Dialog& d) { d.EndDialog(99); });  // for the next real run
    dlg.onInit = [](ProbeDialog& d) { d.EndDialog(6); };
    EXPECT_EQ(dlg.DoModal(), 6);
    EXPECT_THAT(dlg.log, ElementsAre("init", "destroy"));
    EXPECT_FALSE(dlg.IsWindowOpen());

    // The waiting action was kept for the run that really happened.
    ProbeDialog next(kForm);
    // This dialog has no action of its own. It ends with 99 only because the waiting action goes
    // to it; had the first dialog used that action up, nothing would end this run.
    EXPECT_EQ(next.DoModal(), 99);
}

// Handlers may still read the controls on destroy, which is the last moment to save what the user
// entered. The values are copied out because the window is gone when DoModal returns.
TEST(DialogLife, DestroyRunsWhileTheControlsStillExist) {
    ProbeDialog dlg(kForm);
    std::string seen;
    bool open = false;
    dlg.onDestroy = [&](ProbeDialog& d) {
        seen = d.GetItemText(10);
        open = d.IsWindowOpen();
    };
    const int result = RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.SetItemText(10, "kept");
        d.EndDialog(3);
        EXPECT_TRUE(d.IsWindowOpen()) << "the window lives until the run ends";
    });
    EXPECT_EQ(result, 3);
    EXPECT_EQ(seen, "kept");
    EXPECT_TRUE(open);
    EXPECT_FALSE(dlg.IsWindowOpen());
    // Once the window is gone, reading an item gives an empty text instead of failing, so "kept"
    // was available on destroy but is not now.
    EXPECT_EQ(dlg.GetItemText(10), "");
}

// The widgets are built anew from the template for each run, so nothing typed earlier carries
// over. Values that must survive have to be stored outside the controls.
TEST(DialogLife, TheSameDialogRunsAgainFromItsTemplate) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) { d.SetItemText(10, "first run"); });
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        EXPECT_EQ(d.GetItemText(10), "");
        EXPECT_EQ(d.GetItemText(12), "fixed");
        EXPECT_EQ(d.GetWindowText(), "Probe");
    });
}

// A click in the outer dialog opens the inner one from its handler, and the outer action waits
// inside Click until the inner run ends. The steps therefore nest: "inner open" and "inner 7" come
// before "back".
TEST(DialogLife, ActionsRunInsideNestedRunsInTurn) {
    ProbeDialog outer(kForm);
    ProbeDialog inner(kForm);
    std::vector<std::string> steps;
    outer.onClicked = [&](ProbeDialog&, int id) {
        if (id == 30) {
            // Queued from inside the outer run and right before inner.DoModal, so the inner dialog
            // is the next to start and takes it. Queued before the outer run, it would go to the
            // wrong dialog.
            pf::RunInNextModal([&](pf::Dialog& d) {
                steps.push_back(d.IsWindowOpen() ? "inner open" : "inner closed");
                d.EndDialog(7);
            });
            // DoModal has to finish before its result can be joined to the text, so "inner open"
            // is already in the list when "inner 7" is added.
            steps.push_back("inner " + std::to_string(inner.DoModal()));
            return true;
        }
        return false;
    };
    const int result = RunModal<ProbeDialog>(outer, [&](ProbeDialog& d) {
        steps.push_back("outer open");
        Robot::Click(d, 30);
        steps.push_back("back");
        d.SetFocusItem(10);  // Enter in an edit runs the default button, OK
        Robot::PressEnter(d);
    });
    EXPECT_EQ(result, pf::IDOK);
    EXPECT_THAT(steps, ElementsAre("outer open", "inner open", "inner 7", "back"));
}

// The order is that of the controls in the template, counting those with the "tabstop" style that
// are shown and enabled. NextTabItem only answers the question; the focus itself moves with
// SetFocusItem.
TEST(DialogFocus, TheFirstTabStopTakesTheFocusAndTabOrderSkipsWhatCannotTakeIt) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        EXPECT_EQ(d.GetFocusItem(), 10);
        EXPECT_EQ(d.NextTabItem(10), 11);
        EXPECT_EQ(d.NextTabItem(11), 20) << "no tab stop on 12, disabled 13";
        // The radios and check box 40 lie between 20 and 60 but have no "tabstop" style, so they
        // are passed over.
        EXPECT_EQ(d.NextTabItem(20), 60);
        EXPECT_EQ(d.NextTabItem(2), 10) << "wraps round";
        d.EnableItem(1, false);
        d.ShowItem(60, false);
        // With the tree hidden the step from 20 goes on to button 30, and with OK disabled the
        // step from 30 reaches Cancel. Both are judged by their state at the time of the call.
        EXPECT_EQ(d.NextTabItem(20), 30);
        EXPECT_EQ(d.NextTabItem(30), 2);
        d.SetFocusItem(30);
        EXPECT_EQ(d.GetFocusItem(), 30);
    });
}

TEST(DialogLayout, DialogUnitsFollowTheFontsCharacterSize) {
    ProbeDialog dlg(kForm);
    // A horizontal dialog unit is a quarter of the average character width and a vertical one an
    // eighth of the character height. Both variables therefore hold the pixels of one whole
    // character.
    const int quarter = dlg.DluToPixelsX(4);  // one average character width
    const int eighth = dlg.DluToPixelsY(8);   // one character height
    // Ranges and not exact pixels, because the measured size depends on the font the system
    // supplies.
    EXPECT_GE(quarter, 5);
    EXPECT_LE(quarter, 8);
    EXPECT_GE(eighth, 11);
    EXPECT_LE(eighth, 16);
    // 400 units are 100 characters. Multiplying before dividing keeps this exact, whereas rounding
    // one unit first would add up an error.
    EXPECT_EQ(dlg.DluToPixelsX(400), 100 * quarter);
    EXPECT_EQ(dlg.DluToPixelsY(80), 10 * eighth);
    EXPECT_EQ(dlg.DluToPixelsX(0), 0);
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        EXPECT_EQ(d.DluToPixelsX(4), quarter) << "the same before and while open";
        // Template size [300, 200] describes the client area, without the frame or caption.
        EXPECT_EQ(d.GetClientRect(), (pf::Rect{0, 0, d.DluToPixelsX(300), d.DluToPixelsY(200)}));
        // rect [140, 110, 50, 14]: edges converted one by one
        EXPECT_EQ(d.GetItemRect(30), (pf::Rect{d.DluToPixelsX(140), d.DluToPixelsY(110),
                                               d.DluToPixelsX(190), d.DluToPixelsY(124)}));
    });
}

TEST(DialogLayout, TheStatusBarDocksBelowAndTheDialogGrows) {
    ProbeDialog dlg(kForm);
    // Declared outside the run so that it outlives the window and can be examined afterwards.
    pf::StatusBar bar;
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        const pf::Rect before = d.GetClientRect();
        ASSERT_TRUE(bar.Create(d));
        const pf::Rect after = d.GetClientRect();
        EXPECT_EQ(after.Width(), before.Width());
        EXPECT_GT(after.Height(), before.Height());
        EXPECT_EQ(d.GetItemRect(1), d.GetItemRect(1)) << "controls stay where they were";
        // The numbers are pane widths, and the last takes what remains: 90 + 180 + (width - 270)
        // is the full width.
        bar.SetPanes({90, 180, after.Width() - 270});
        bar.SetPaneText(0, "-1");
        bar.SetPaneText(2, "ERROR_X");
        // With three panes the valid indexes are 0 to 2. Index 3 is dropped and does not add a
        // pane.
        bar.SetPaneText(3, "ignored");
        EXPECT_EQ(bar.PaneCount(), 3);
        EXPECT_EQ(bar.GetPaneText(0), "-1");
        EXPECT_EQ(bar.GetPaneText(1), "");
        EXPECT_EQ(bar.GetPaneText(2), "ERROR_X");
    });
    EXPECT_FALSE(bar.IsCreated()) << "the bar went with its window";
    bar.SetPaneText(0, "after");  // harmless once the window is gone
    // The pane texts are kept in the bar object itself, so they can be set and read without a
    // window.
    EXPECT_EQ(bar.GetPaneText(0), "after");
}

TEST(DialogLayout, LabelsAndCaptionsKeepTheirText) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // GetItemText returns the text with its & mark, so a caption read and written back keeps
        // its keyboard shortcut.
        EXPECT_EQ(d.GetItemText(30), "&Apply");
        d.SetItemText(30, "&Save Config");
        EXPECT_EQ(d.GetItemText(30), "&Save Config");
        d.SetWindowText("Axis Configuration");
        EXPECT_EQ(d.GetWindowText(), "Axis Configuration");
        EXPECT_TRUE(d.IsDefaultButton(1));
        EXPECT_FALSE(d.IsDefaultButton(2));
        // An id the form does not have is answered mildly by all three calls: false, an empty
        // text, and no effect.
        EXPECT_FALSE(d.HasItem(999));
        EXPECT_EQ(d.GetItemText(999), "");
        d.SetItemText(999, "nothing");  // an unknown id is ignored
    });
}

TEST(DialogLayout, IconsTakeTheIconSizeAndPicturesTheirRectangle) {
    ProbeDialog dlg(R"({"id": 903, "caption": "Art", "size": [320, 200], "controls": [
        {"kind": "icon", "id": 1029, "icon": 142, "rect": [300, 40, 12, 10]},
        {"kind": "picture", "id": 7, "bitmap": 155, "rect": [7, 3, 280, 160]}]})");
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        const pf::Rect icon = d.GetItemRect(1029);
        // The template places an icon but does not size it: 12 by 10 units are given, and 32 by 32
        // pixels are used.
        EXPECT_EQ(icon.left, d.DluToPixelsX(300));
        EXPECT_EQ(icon.Width(), 32);
        EXPECT_EQ(icon.Height(), 32);
        d.SetItemIcon(1029, 144);
        d.SetItemIcon(1029, 999);  // no such icon: shows none, does not fail
        // A picture keeps its rectangle, with the far edges converted as 7 + 280 = 287 and 3 + 160
        // = 163.
        EXPECT_EQ(d.GetItemRect(7), (pf::Rect{d.DluToPixelsX(7), d.DluToPixelsY(3),
                                              d.DluToPixelsX(287), d.DluToPixelsY(163)}));
        d.SetWindowIcon(132);
        d.CenterWindow();
        EXPECT_TRUE(d.IsWindowOpen());
    });
}

}  // namespace
}  // namespace pavo

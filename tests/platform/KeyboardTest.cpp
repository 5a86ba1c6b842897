// The dialog's keyboard through real key events: Enter and the default button, Tab and the
// arrow keys over radio groups, the focus of a control that goes away, mnemonics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModalRun.h"
#include "ProbeDialog.h"
#include "platform/testing/Robot.h"

namespace pavo {
namespace {

using pf::Robot;
using Key = pf::Robot::Key;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two radio groups entered by Tab, a check box, buttons in one group with a disabled one among
// them, a label and a button with mnemonics.
constexpr std::string_view kForm = R"({
  "id": 901, "caption": "Keys", "size": [300, 200],
  "font": {"face": "MS Shell Dlg", "size": 8},
  "controls": [
    {"kind": "edit",   "id": 10, "rect": [5, 5, 60, 12], "styles": ["tabstop"]},
    {"kind": "combo",  "id": 20, "rect": [5, 20, 60, 12], "items": ["one", "two"],
     "styles": ["tabstop"]},
    {"kind": "group",  "text": "Mode", "rect": [140, 5, 100, 50], "styles": ["group"]},
    {"kind": "radio",  "id": 50, "text": "A", "rect": [145, 15, 40, 10], "styles": ["group", "tabstop"]},
    {"kind": "radio",  "id": 51, "text": "B", "rect": [145, 27, 40, 10]},
    {"kind": "radio",  "id": 52, "text": "C", "rect": [145, 39, 40, 10]},
    {"kind": "group",  "text": "Speed", "rect": [140, 60, 100, 40], "styles": ["group"]},
    {"kind": "radio",  "id": 55, "text": "Slow", "rect": [145, 70, 40, 10], "styles": ["group", "tabstop"]},
    {"kind": "radio",  "id": 56, "text": "Fast", "rect": [145, 82, 40, 10], "styles": ["disabled"]},
    {"kind": "radio",  "id": 57, "text": "Turbo", "rect": [190, 82, 40, 10]},
    {"kind": "check",  "id": 40, "text": "Enable", "rect": [5, 40, 60, 10], "styles": ["group", "tabstop"]},
    {"kind": "tree",   "id": 60, "rect": [5, 55, 120, 90], "styles": ["tabstop"]},
    {"kind": "static", "text": "&Speed :", "rect": [5, 150, 60, 8]},
    {"kind": "edit",   "id": 11, "rect": [70, 150, 60, 12], "styles": ["tabstop"]},
    {"kind": "button", "id": 30, "text": "&Apply", "rect": [140, 110, 50, 14], "styles": ["group", "tabstop"]},
    {"kind": "button", "id": 31, "text": "Off", "rect": [195, 110, 50, 14], "styles": ["disabled", "tabstop"]},
    {"kind": "button", "id": 32, "text": "&Hold", "rect": [140, 130, 50, 14], "styles": ["tabstop"]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [140, 170, 50, 14], "styles": ["default", "tabstop"]},
    {"kind": "button", "id": 2, "text": "Cancel", "rect": [195, 170, 50, 14], "styles": ["tabstop"]}
  ]
})";

// The same without a default button.
constexpr std::string_view kNoDefault = R"({
  "id": 902, "caption": "Plain", "size": [200, 60],
  "font": {"face": "MS Shell Dlg", "size": 8},
  "controls": [
    {"kind": "edit",   "id": 10, "rect": [5, 5, 60, 12], "styles": ["tabstop"]},
    {"kind": "button", "id": 30, "text": "Go", "rect": [70, 5, 50, 14], "styles": ["tabstop"]}
  ]
})";

// Runs `body` in an open dialog of `json` whose buttons never end it; returns the clicks.
std::vector<std::string> Clicks(std::string_view json,
                                const std::function<void(ProbeDialog&)>& body) {
    ProbeDialog dlg(json);
    // The handler returns true for OK and Cancel as well, so a body can press either and go on in
    // the same dialog.
    dlg.onClicked = [](ProbeDialog&, int) { return true; };
    RunModal<ProbeDialog>(dlg, [&](ProbeDialog& d) {
        // Drops whatever opening the dialog logged, so the clicks returned are those the body
        // caused.
        d.log.clear();
        body(d);
    });
    return dlg.Entries("click");
}

// One row of the Enter table. clicks is the whole list expected, so an empty one means that
// nothing was pressed, and a button pressed twice fails.
struct EnterCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::string_view form;
    int focus;  // pf::kNoId: no control has the focus
    bool defaultDisabled;
    std::vector<std::string> clicks;
};

class EnterKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterKey, PressesTheFocusedButtonElseTheDefault) {
    const EnterCase& c = GetParam();
    EXPECT_EQ(Clicks(c.form,
                     [&](ProbeDialog& d) {
                         // Id 1 is the default button of kForm. kNoDefault has no such control, so
                         // its rows leave this flag false.
                         if (c.defaultDisabled) {
                             d.EnableItem(1, false);
                         }
                         d.SetFocusItem(c.focus);
                         // If the focus did not land where the row says, Enter would test some
                         // other case. The assertion leaves only this lambda; RunModal still ends
                         // the dialog.
                         ASSERT_EQ(d.GetFocusItem(), c.focus);
                         Robot::PressEnter(d);
                     }),
              c.clicks);
}

// Three rows mark the limits of the default. With no focus at all Enter presses nothing, though OK
// is enabled; a disabled default is not replaced by another button; and a form without a default
// still reports a click of id 1, though it has no control with that id.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnterKey,
    ::testing::Values(EnterCase{"OnAButton", kForm, 30, false, {"click 30"}},
                      EnterCase{"OnCancel", kForm, 2, false, {"click 2"}},
                      EnterCase{"InAnEdit", kForm, 10, false, {"click 1"}},
                      EnterCase{"InACombo", kForm, 20, false, {"click 1"}},
                      EnterCase{"OnACheckBox", kForm, 40, false, {"click 1"}},
                      EnterCase{"OnARadio", kForm, 50, false, {"click 1"}},
                      EnterCase{"InATree", kForm, 60, false, {"click 1"}},
                      EnterCase{"WithNoFocus", kForm, pf::kNoId, false, {}},
                      EnterCase{"DefaultDisabled", kForm, 10, true, {}},
                      EnterCase{"DefaultDisabledOnAButton", kForm, 32, true, {"click 32"}},
                      EnterCase{"NoDefaultRunsOk", kNoDefault, 10, false, {"click 1"}},
                      EnterCase{"NoDefaultOnAButton", kNoDefault, 30, false, {"click 30"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both presses share one log, so the single entry shows that the first Space clicked and the
// second, without a focus, did not.
TEST(DialogKeyboard, SpacePressesTheFocusedButtonAndNothingWithNoFocus) {
    EXPECT_THAT(Clicks(kForm,
                       [](ProbeDialog& d) {
                           d.SetFocusItem(32);
                           Robot::Press(d, Key::Space);
                           d.SetFocusItem(pf::kNoId);
                           Robot::Press(d, Key::Space);
                       }),
                ElementsAre("click 32"));
}

TEST(DialogKeyboard, TabEntersARadioGroupAtItsCheckedRadioAndLeavesItForTheNext) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // Neither checked radio is the first of its group, and the firsts, 50 and 55, are the ones
        // styled as tab stops. Landing on 51 and 57 therefore shows that the check mark decides
        // where Tab enters.
        d.SetCheck(51, 1);
        d.SetCheck(57, 1);
        d.SetFocusItem(20);
        // Both walks start at 20 and come round to it again, so the second can begin where the
        // first ended. Each group of radios appears once, the disabled button 31 not at all, and
        // the step from 2 to 10 is the wrap from the last control to the first.
        const std::vector<int> forward = {51, 57, 40, 60, 11, 30, 32, 1, 2, 10, 20};
        const std::vector<int> backward = {10, 2, 1, 32, 30, 11, 60, 40, 57, 51, 20};
        for (const auto& [key, order] : {std::pair{Key::Tab, forward}, {Key::ShiftTab, backward}}) {
            for (int expected : order) {
                Robot::Press(d, key);
                EXPECT_EQ(d.GetFocusItem(), expected) << "towards " << expected;
            }
        }
        EXPECT_EQ(d.GetCheck(51), 1) << "Tab checks nothing";
        EXPECT_EQ(d.GetCheck(57), 1);
    });
}

TEST(DialogKeyboard, ArrowsMoveAndCheckWithinTheRadioGroupOnly) {
    ProbeDialog dlg(kForm);
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.SetCheck(50, 1);
        d.SetCheck(55, 1);
        d.SetFocusItem(50);
        // The setup above may log entries of its own; the click list checked below must hold the
        // arrow moves only.
        d.log.clear();
        struct Step {
            Key key;
            int focus;
        };
        // Down past the end comes round to the first; Up goes back the other way.
        for (const Step& s : {Step{Key::Down, 51}, Step{Key::Right, 52}, Step{Key::Down, 50},
                              Step{Key::Up, 52}, Step{Key::Left, 51}}) {
            Robot::Press(d, s.key);
            EXPECT_EQ(d.GetFocusItem(), s.focus);
            // Checks all three radios after each step: the one with the focus is checked and the
            // other two are not, so a mark left behind shows at once.
            for (int radio : {50, 51, 52}) {
                EXPECT_EQ(d.GetCheck(radio), radio == s.focus ? 1 : 0) << radio;
            }
        }
        EXPECT_EQ(d.GetCheck(55), 1) << "the other group keeps its mark";
        // Five key presses give five clicks: moving to a radio by arrow counts as clicking it,
        // unlike the moves among push buttons in the next test.
        EXPECT_THAT(d.Entries("click"),
                    ElementsAre("click 51", "click 52", "click 50", "click 52", "click 51"));

        // A disabled radio is passed over.
        d.SetFocusItem(55);
        Robot::Press(d, Key::Down);
        EXPECT_EQ(d.GetFocusItem(), 57);
        EXPECT_EQ(d.GetCheck(57), 1);
        EXPECT_EQ(d.GetCheck(55), 0);
    });
}

TEST(DialogKeyboard, ArrowsMoveAmongButtonsOfAGroupAndStayInEditsAndLists) {
    ProbeDialog dlg(kForm);
    dlg.onClicked = [](ProbeDialog&, int) { return true; };
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // This group starts at 30, the last control styled "group", and runs to the end of the
        // form: 30, 31, 32, 1, 2. So Left from 30 comes round to 2.
        d.SetFocusItem(30);
        d.log.clear();
        Robot::Press(d, Key::Right);
        EXPECT_EQ(d.GetFocusItem(), 32) << "the disabled button is passed over";
        Robot::Press(d, Key::Left);
        EXPECT_EQ(d.GetFocusItem(), 30);
        Robot::Press(d, Key::Left);
        EXPECT_EQ(d.GetFocusItem(), 2) << "round within the group";
        EXPECT_THAT(d.Entries("click"), IsEmpty()) << "moving presses nothing";

        // Gives the edit some characters, so that the arrows are tried on a control with text in
        // it.
        d.SetItemText(10, "123");
        d.SetFocusItem(10);
        Robot::Press(d, Key::Down);
        Robot::Press(d, Key::Left);
        EXPECT_EQ(d.GetFocusItem(), 10);
        d.SetFocusItem(20);
        Robot::Press(d, Key::Down);
        EXPECT_EQ(d.GetFocusItem(), 20);
    });
}

TEST(DialogKeyboard, DisablingOrHidingTheFocusedControlFocusesNothingAndTabResumesThere) {
    ProbeDialog dlg(kForm);
    dlg.onClicked = [](ProbeDialog&, int) { return true; };
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        d.SetFocusItem(30);
        // Disabling comes while 30 has the focus. The order matters: the checks that follow depend
        // on the place being remembered after the focus itself is gone.
        d.EnableItem(30, false);
        EXPECT_EQ(d.GetFocusItem(), pf::kNoId) << "the focus is handed to no button";
        d.log.clear();
        Robot::Press(d, Key::Space);
        EXPECT_THAT(d.Entries("click"), IsEmpty()) << "Space presses nothing";
        // From 30 the next control is 31, which is disabled, so the walk ends at 32. Starting over
        // from the top of the form would give 10 instead.
        Robot::Press(d, Key::Tab);
        EXPECT_EQ(d.GetFocusItem(), 32) << "Tab resumes after the disabled button";

        // 30 must be enabled again before Shift+Tab is tried, as it is the nearest control before
        // 32 that can take the focus once 31 is passed over.
        d.EnableItem(30, true);
        EXPECT_EQ(d.GetFocusItem(), 32) << "enabling takes no focus";
        d.ShowItem(32, false);
        EXPECT_EQ(d.GetFocusItem(), pf::kNoId);
        Robot::Press(d, Key::ShiftTab);
        EXPECT_EQ(d.GetFocusItem(), 30);

        // The counterpart of the first step: the same button is disabled, but this time the focus
        // is elsewhere and must stay there.
        d.SetFocusItem(10);
        d.EnableItem(30, false);
        EXPECT_EQ(d.GetFocusItem(), 10) << "a control without the focus takes nothing away";
    });
}

TEST(DialogKeyboard, MnemonicsWorkWithAltAndWithoutItUnlessTheFocusTakesText) {
    ProbeDialog dlg(kForm);
    dlg.onClicked = [](ProbeDialog&, int) { return true; };
    RunModal<ProbeDialog>(dlg, [](ProbeDialog& d) {
        // Starts in an edit, the case where a plain letter would be typed; with Alt held it must
        // reach the button instead.
        d.SetFocusItem(10);
        d.log.clear();
        Robot::PressCharacter(d, 'a', /*alt=*/true);
        EXPECT_THAT(d.Entries("click"), ElementsAre("click 30"));
        EXPECT_EQ(d.GetFocusItem(), 30) << "the pressed button takes the focus";

        d.log.clear();
        // The focus is on button 30 after the step above, so the plain letter can act as a
        // mnemonic. The same key goes into the edit a few lines further down.
        Robot::PressCharacter(d, 'h', /*alt=*/false);
        EXPECT_THAT(d.Entries("click"), ElementsAre("click 32")) << "a button has no text";

        d.SetFocusItem(10);
        d.log.clear();
        Robot::PressCharacter(d, 'h', /*alt=*/false);
        EXPECT_THAT(d.Entries("click"), IsEmpty());
        // The text is exactly "h", so the Alt+A pressed earlier while this edit had the focus left
        // no letter in it.
        EXPECT_EQ(d.GetItemText(10), "h") << "an edit takes the letter as text";

        // A label's mnemonic goes to the control after it.
        Robot::PressCharacter(d, 's', /*alt=*/true);
        // 11 follows the "&Speed :" label in the form. The radio "Slow" also begins with S but has
        // no ampersand, so it does not compete for the key.
        EXPECT_EQ(d.GetFocusItem(), 11);

        d.log.clear();
        // Alt is held this time because the focus is in edit 11, where a plain letter would count
        // as text and prove nothing about the button.
        d.EnableItem(32, false);
        Robot::PressCharacter(d, 'h', /*alt=*/true);
        EXPECT_THAT(d.Entries("click"), IsEmpty()) << "a disabled button has no mnemonic";
    });
}

}  // namespace
}  // namespace pavo

// Opening, closing, axis selection, the template and the enable rules of the Basic Operation
// window, over the recording driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/BasicOpFixture.h"
#include "platform/DialogTemplate.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = BasicOpDialog;

class BasicOpWindow : public BasicOpFixture {
protected:
    // Finds an axis item by its place in the tree, counted from 0, not by slot number or axis
    // mask. With modules in slots 1 and 3, AxisItem(d, 1, 3) is the second module's fourth axis:
    // slot 3, mask 8.
    pf::TreeItem AxisItem(const D& d, int module, int axis) const {
        pf::TreeItem m = d.TreeGetRootItem(D::kTree);
        for (int i = 0; i < module; ++i)
            m = d.TreeGetNextSiblingItem(D::kTree, m);
        pf::TreeItem a = d.TreeGetChildItem(D::kTree, m);
        for (int i = 0; i < axis; ++i)
            a = d.TreeGetNextSiblingItem(D::kTree, a);
        return a;
    }
};

TEST_F(BasicOpWindow, TemplateNamesEveryControlAsTheWindowShowsIt) {
    // Control ids are written as numbers, so a renumbered constant in the dialog class cannot
    // change what is expected of the template.
    const std::pair<int, const char*> texts[] = {
        {1, "To Config"},
        {2, "Return"},
        {1002, "Reverse"},
        {1004, "Forward"},
        {1012, "on-fly change(V)"},
        {1017, "on-fly change(P)"},
        {1020, "Home"},
        {1021, "Stop"},
        {1022, "Reset"},
        {1023, "Clear"},
        {1268, "Point-to-Point"},
        {1269, "Conti Output"},
        {1270, "MPG"},
        {1114, "Const Velocity"},
        {1115, "T-Profile"},
        {1116, "S-Curve"},
        {1062, "Sym"},
        {1063, "Asym"},
        {1275, "Parameters"},
        {1276, "Driving Mode"},
        {1273, "Speed Profile"},
        {1278, "Acc/Dec Sym"},
    };
    const pf::DialogTemplate& t = pf::FindDialogTemplate(158);
    EXPECT_EQ(t.caption, "Basic Operation");
    EXPECT_EQ(t.width, 394);
    EXPECT_EQ(t.height, 353);
    auto find = [&](int id) -> const pf::ControlTemplate* {
        for (const pf::ControlTemplate& c : t.controls) {
            if (c.id == id)
                return &c;
        }
        return nullptr;
    };
    for (const auto& [id, text] : texts) {
        const pf::ControlTemplate* c = find(id);
        // Stops the test before the null pointer would be dereferenced on the next line.
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->text, text) << id;
    }
    // Digits-only right-aligned edits, right-aligned free edits, left-aligned MPG edits.
    for (int id : {1038, 1039, 1040, 1006, 1007, 1008, 1043, 1034, 1041, 1046, 1047}) {
        EXPECT_TRUE(find(id)->styles & pf::style::Digits) << id;
        EXPECT_TRUE(find(id)->styles & pf::style::Right) << id;
    }
    for (int id : {1011, 1009}) {
        EXPECT_FALSE(find(id)->styles & pf::style::Digits) << id;
        EXPECT_TRUE(find(id)->styles & pf::style::Right) << id;
    }
    for (int id : {1031, 1032})
        EXPECT_FALSE(find(id)->styles & (pf::style::Digits | pf::style::Right)) << id;
    for (int id : {1034, 1041, 1046, 1047})
        EXPECT_TRUE(find(id)->styles & pf::style::ReadOnly) << id;
    for (int id : {1007, 1008})
        EXPECT_TRUE(find(id)->styles & pf::style::Disabled) << id;
    // The strings are compared exactly, including the two spaces after "Dir+," in the fourth
    // entry.
    EXPECT_EQ(find(1010)->items,
              (std::vector<std::string>{"1: Dir-, NearHome, Home", "2: Dir+, NearHome, Home",
                                        "3: Dir-, NearHome, Home, Index",
                                        "4: Dir+,  NearHome, Home, Index"}));
}

TEST_F(BasicOpWindow, OpeningFillsTheTreeLoadsTheAxisAndAsksWhetherItRuns) {
    // Run is not used here because it clears the calls made while opening, and those are what this
    // test compares.
    driver.ClearCalls();
    // With nothing remembered, the window settles on the first module's first axis, slot 1 and
    // mask 1, as the checks below show.
    dlg = std::make_unique<BasicOpDialog>(kNoSlot, kNoAxis);
    pf::RunInNextModal([&](pf::Dialog&) {
        // Card information is read for both modules before the two queries about the chosen axis,
        // because the tree has to be filled before an axis can be selected in it.
        EXPECT_EQ(Calls(),
                  "kv4mx_get_cardinfo(0, 0)\n"
                  "kv4mx_get_cardinfo(1, 0)\n"
                  "kv4mx_get_out1_status(1, 1)\n"
                  "kv4mx_motion_done(1, 1)\n");
        EXPECT_EQ(dlg->m_ActiveSlotNo, 1u);
        EXPECT_EQ(dlg->m_ActiveAxis, 1u);
        EXPECT_EQ(dlg->m_TimerId, D::kStatusTimerId);
        EXPECT_EQ(dlg->GetItemText(D::kEditV), "50000");
        EXPECT_EQ(dlg->GetCheck(D::kRadioT), 1);
        EXPECT_EQ(dlg->GetCheck(D::kRadioSym), 1);
        EXPECT_EQ(dlg->GetCheck(D::kRadioPointToPoint), 1);
        EXPECT_EQ(dlg->m_StatusBar.PaneCount(), 3);
        dlg->EndDialog(pf::IDCANCEL);
    });
    EXPECT_EQ(dlg->DoModal(), pf::IDCANCEL);
    // The timer id is reset once the modal run is over, so the dialog object that outlives its
    // window does not claim a running timer.
    EXPECT_EQ(dlg->m_TimerId, D::kNoTimer);
}

TEST_F(BasicOpWindow, OpensOnTheRememberedAxisWithItsParameters) {
    // The window copies the table's parameters when it opens, so they have to be in place before
    // Run. Three fields of different kinds are changed: an edit, a radio group and the combo box.
    TableParams(3, 8).driveSpeed = 12345;
    TableParams(3, 8).speedProfile = 2;
    TableParams(3, 8).homeMode = 3;
    Run(
        [&](D& d) {
            EXPECT_EQ(d.TreeGetSelection(D::kTree), AxisItem(d, 1, 3));
            EXPECT_EQ(d.GetItemText(D::kEditV), "12345");
            EXPECT_EQ(d.GetCheck(D::kRadioS), 1);
            EXPECT_TRUE(d.IsItemEnabled(D::kEditK));  // enabled as soon as it opens
            EXPECT_EQ(d.ComboGetCurSel(D::kComboHomeMode), 3);
        },
        3, 8);
}

TEST_F(BasicOpWindow, OpeningRepairsParametersOutOfRange) {
    // Ranges of the recording driver: speed 1..4000000, acceleration 125..500000000,
    // jerk 954..2000000000.
    MotionParams& p = TableParams();
    // Each value lies outside its range, some below and some above. Unlike typing, which clamps to
    // the bound crossed, opening puts the lower bound in both cases: 5000000 becomes 1, not
    // 4000000, and a deceleration of 600000000 becomes 125.
    p.startSpeed = 0;
    p.driveSpeed = 5000000;
    p.homeSpeed = -1;  // huge as an unsigned number
    p.accel = 10;
    p.decel = 600000000;
    p.jerk = 1;
    p.decelRate = -5;
    Run([&](D& d) {
        EXPECT_EQ(d.GetItemText(D::kEditSV), "1");
        EXPECT_EQ(d.GetItemText(D::kEditV), "1");
        EXPECT_EQ(d.GetItemText(D::kEditHV), "1");
        EXPECT_EQ(d.GetItemText(D::kEditA), "125");
        EXPECT_EQ(d.GetItemText(D::kEditD), "125");
        EXPECT_EQ(d.GetItemText(D::kEditK), "954");
        EXPECT_EQ(d.GetItemText(D::kEditL), "954");
        // The repair reaches the stored parameter too, not just the text of the edit.
        EXPECT_EQ(d.m_Params.decelRate, 954);
    });
}

TEST_F(BasicOpWindow, ReopenedDuringAMoveShowsItMoving) {
    // Not done, reason 0: the answer to the query made while opening is what sets moving, so no
    // button has to be pressed first.
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) {
        EXPECT_EQ(d.m_Params.moving, 1);
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonOnFlyP));
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonOnFlyV));
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonForward));
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonReverse));
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonHome));
    });
}

TEST_F(BasicOpWindow, FailedDoneCheckAtOpeningIsShownAndTheAxisTakenAsIdle) {
    // The outputs claim a running axis but the call fails, so they must not be used. At opening
    // there is no earlier state to keep and the axis counts as idle, whereas a check failing in a
    // later tick leaves a moving axis moving.
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    driver.SetResult("kv4mx_motion_done", -201);
    Run([&](D& d) {
        EXPECT_EQ(d.m_Params.moving, 0);
        EXPECT_EQ(Pane(0), "Error Code: -201");
        EXPECT_EQ(Pane(1), "kv4mx_motion_done()");
        EXPECT_EQ(Pane(2), "ERROR_INVALID_CARD_ID");
    });
}

TEST_F(BasicOpWindow, ServoIndicatorShowsTheServoOutput) {
    struct Case {
        int16_t result;
        int64_t state;
        bool on;
    };
    // The third case returns state 1 together with an error: a failed read must show the servo as
    // off, whatever the output holds.
    for (const Case& c : {Case{0, 1, true}, Case{0, 0, false}, Case{-157, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.result << " " << c.state);
        driver.SetResult("kv4mx_get_out1_status", c.result);
        driver.SetOutputs("kv4mx_get_out1_status", {c.state});
        Run([&](D& d) {
            EXPECT_EQ(d.IsItemVisible(D::kServoOn), c.on);
            // Both icons lie in the same place, so exactly one of them may be visible.
            EXPECT_EQ(d.IsItemVisible(D::kServoOff), !c.on);
            if (c.result != 0) {
                EXPECT_EQ(Pane(1), "kv4mx_get_out1_status()");
                EXPECT_EQ(Pane(2), "ERROR_OUT1_GET");
            }
        });
    }
}

TEST_F(BasicOpWindow, ClosingStoresTheParametersForTheNextOpening) {
    Run(
        [&](D& d) {
            pf::Robot::Type(d, D::kEditV, "1");  // 50000 -> 500001
            pf::Robot::Click(d, D::kRadioContinuous);
        },
        3, 2);
    // The parameters reach the table as the window closes, so they are read after Run has
    // returned. The dialog object itself stays alive until the next Run or TearDown, which is why
    // its members can still be read here.
    EXPECT_EQ(TableParams(3, 2).driveSpeed, 500001);
    EXPECT_EQ(TableParams(3, 2).driveMode, 1);
    EXPECT_EQ(dlg->m_ActiveSlotNo, 3u);
    EXPECT_EQ(dlg->m_ActiveAxis, 2u);
    // A second window on the same axis must start from what the first one stored, both the typed
    // speed and the chosen mode.
    Run(
        [&](D& d) {
            EXPECT_EQ(d.GetItemText(D::kEditV), "500001");
            EXPECT_EQ(d.GetCheck(D::kRadioContinuous), 1);
        },
        3, 2);
}

TEST_F(BasicOpWindow, SelectingAnotherAxisStoresThisOneAndLoadsThatOne) {
    // Y gets a speed and a mode that differ from those of X, so the checks below can tell whose
    // parameters are on show.
    TableParams(1, 2).driveSpeed = 22222;
    TableParams(1, 2).driveMode = 1;
    driver.SetResult("kv4mx_reset", -361);
    Run([&](D& d) {
        pf::Robot::Type(d, D::kEditV, "9");  // X: 50000 -> 500009
        d.SendClick(D::kButtonReset);        // something in the bar to be cleared
        // Drops the reset call, leaving those of the selection alone for the comparison below.
        driver.ClearCalls();
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 0, 1));
        EXPECT_EQ(d.m_ActiveAxis, 2u);
        // The edited speed of X is in the table while the window is still open: changing the axis
        // stores the old one just as closing does.
        EXPECT_EQ(TableParams(1, 1).driveSpeed, 500009);
        EXPECT_EQ(d.GetItemText(D::kEditV), "22222");
        EXPECT_EQ(d.GetCheck(D::kRadioContinuous), 1);
        EXPECT_FALSE(d.IsItemEnabled(D::kEditP));  // rules of the new axis's mode
        // Changing the axis repeats the two queries of the opening for the new axis but does not
        // read the card information again.
        EXPECT_EQ(Calls(), "kv4mx_get_out1_status(1, 2)\nkv4mx_motion_done(1, 2)\n");
        // A cleared pane holds a single space, not an empty text.
        EXPECT_EQ(Pane(0), " ");
        // The next tick polls the new axis.
        driver.ClearCalls();
        Tick();
        // The arguments are slot and axis mask, so {1, 2} is Y of the module in slot 1.
        EXPECT_EQ(driver.Calls().front().args, (std::vector<int64_t>{1, 2}));
    });
}

TEST_F(BasicOpWindow, EveryAxisInMpgModeTakesTheMinimumAsItsSpeedEvenWhenTheEditShowsIt) {
    // Both axes in MPG mode with the same minimum: the V edit already shows "1000" when Y is
    // selected, and Y's V must still become that minimum.
    for (uint32_t axis : {1u, 2u}) {
        // The minimum comes from the default settings: 2 x 500 Hz x ratio 1 = 1000. The stored
        // 30000 is well above it, so a result of 1000 shows that the speed is replaced and not
        // merely raised to the minimum.
        TableParams(1, axis).driveMode = 2;
        TableParams(1, axis).driveSpeed = 30000;
    }
    Run([&](D& d) {
        EXPECT_EQ(d.m_Params.driveSpeed, 1000);
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 0, 1));
        EXPECT_EQ(d.m_ActiveAxis, 2u);
        EXPECT_EQ(d.GetItemText(D::kEditV), "1000");
        // Rewriting an edit with the text it already holds may bring no change to react to, so the
        // stored value is checked apart from the text: 30000 here would mean that Y kept its old
        // speed.
        EXPECT_EQ(d.m_Params.driveSpeed, 1000);
        // Leaving MPG mode does not bring the 30000 back; the minimum stays as the drive speed.
        pf::Robot::Click(d, D::kRadioPointToPoint);
        EXPECT_EQ(d.GetItemText(D::kEditV), "1000");
        EXPECT_EQ(d.m_Params.driveSpeed, 1000);
    });
    // Taking the minimum is no correction of user input, so it stays silent.
    EXPECT_EQ(prompts.Beeps(), 0);
}

TEST_F(BasicOpWindow, SelectionFindsARunningAxisOnTheOtherModule) {
    Run([&](D& d) {
        // Set after the window has opened, so X starts idle and the moving state can come only
        // from the query made for the newly selected axis.
        driver.SetOutputs("kv4mx_motion_done", {0, 0});
        // Second module, third axis: slot 3, mask 4.
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 1, 2));
        EXPECT_EQ(d.m_ActiveSlotNo, 3u);
        EXPECT_EQ(d.m_ActiveAxis, 4u);
        EXPECT_EQ(d.m_Params.moving, 1);
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonForward));
    });
}

TEST_F(BasicOpWindow, ModuleItemLandsOnItsXAxisAndTheSameItemChangesNothing) {
    Run([&](D& d) {
        const pf::TreeItem second = d.TreeGetNextSiblingItem(D::kTree, d.TreeGetRootItem(D::kTree));
        // A module item stands for no axis of its own, so the selection has to move on to its
        // first child.
        pf::Robot::PickTreeItem(d, D::kTree, second);
        EXPECT_EQ(d.TreeGetSelection(D::kTree), AxisItem(d, 1, 0));
        EXPECT_EQ(d.m_ActiveSlotNo, 3u);
        EXPECT_EQ(d.m_ActiveAxis, 1u);
        // The table now differs from the window, which still holds 50000. Loading the axis again
        // would show 777 in the edit; storing it would put 50000 back into the table.
        TableParams(3, 1).driveSpeed = 777;  // would show if the axis were loaded again
        driver.ClearCalls();
        pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 1, 0));
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(d.GetItemText(D::kEditV), "50000");
        EXPECT_EQ(TableParams(3, 1).driveSpeed, 777);  // nor stored back
    });
}

TEST_F(BasicOpWindow, ResultCodesOfTheWaysOut) {
    // A plain function pointer is enough for the action, as the lambdas below capture nothing.
    struct Way {
        const char* name;
        void (*act)(pf::Dialog&);
        int result;
    };
    const Way ways[] = {
        {"To Config", [](pf::Dialog& d) { pf::Robot::Click(d, 1); }, pf::IDOK},
        {"Return", [](pf::Dialog& d) { pf::Robot::Click(d, 2); }, pf::IDCANCEL},
        {"Escape", [](pf::Dialog& d) { pf::Robot::PressEscape(d); }, pf::IDCANCEL},
        {"close box", [](pf::Dialog& d) { pf::Robot::CloseWindow(d); }, pf::IDCANCEL},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        dlg = std::make_unique<BasicOpDialog>(1, 1);
        // The action has to end the modal run by itself. Run would not do here, because it calls
        // EndDialog with IDCANCEL and so could hide a way out that gives the wrong code.
        pf::RunInNextModal([&](pf::Dialog& d) { way.act(d); });
        EXPECT_EQ(dlg->DoModal(), way.result);
    }
}

TEST_F(BasicOpWindow, WithoutAnyModuleTheWindowHasNoAxisAndPollsNothing) {
    driver.SetModules({});
    // The main window is rebuilt so that its card table matches the empty rack, and the
    // application must be given the new pointer, since the assignment destroys the window it was
    // pointing to.
    main = std::make_unique<MainDialog>(0, driver, nullptr);
    app->SetMainWnd(main.get());
    // A copy, not a reference, so that it can be compared with the table after the window has
    // closed.
    const MotionParams before = TableParams();
    Run(
        [&](D& d) {
            EXPECT_FALSE(d.HasAxis());
            for (int id : {D::kEditSV, D::kEditV, D::kEditP, D::kEditHV, D::kEditMpgFreq,
                           D::kComboHomeMode, D::kRadioPointToPoint, D::kRadioMpg, D::kRadioT,
                           D::kButtonForward, D::kButtonReverse, D::kButtonHome, D::kButtonStop,
                           D::kButtonReset, D::kButtonClear}) {
                EXPECT_FALSE(d.IsItemEnabled(id)) << id;
            }
            // The two ways out must stay usable, or a window without an axis could not be left by
            // its buttons.
            EXPECT_TRUE(d.IsItemEnabled(D::kButtonToConfig));
            EXPECT_TRUE(d.IsItemEnabled(D::kButtonReturn));
            Tick();
            Tick();
            // The ticks must not reach the driver, as there is no slot or axis to pass to it.
            EXPECT_EQ(Calls(), "");
        },
        kNoSlot, kNoAxis);
    // Closing stores nothing when there is no axis; otherwise the record of some slot could be
    // overwritten with values that belong to none.
    EXPECT_TRUE(CardTable::EqualMotionParams(TableParams(), before));
    EXPECT_EQ(dlg->m_ActiveSlotNo, kNoSlot);
}

TEST_F(BasicOpWindow, FailedCardInfoIsShownAndTheRemainingModulesStayOut) {
    // The results are used up in call order: the first module's information succeeds, the second
    // one's fails.
    driver.QueueResults("kv4mx_get_cardinfo", {0, -202});
    Run([&](D& d) {
        const pf::TreeItem first = d.TreeGetRootItem(D::kTree);
        // Item 0 means there is no further sibling, so the tree holds a single module.
        EXPECT_EQ(d.TreeGetNextSiblingItem(D::kTree, first), pf::TreeItem{0});
        EXPECT_EQ(Pane(1), "kv4mx_get_cardinfo()");
        // The failure costs the window the second module only; the remembered axis in slot 1 is in
        // the tree and works as usual.
        EXPECT_TRUE(d.HasAxis());
    });
}

TEST_F(BasicOpWindow, RememberedAxisMissingFromTheTreeLeavesTheWindowWithoutAxis) {
    const MotionParams before = TableParams(1, 1);
    Run(
        [&](D& d) {
            EXPECT_EQ(prompts.Texts(),
                      std::vector<std::string>{"Incorrect m_ActiveSlotNo or m_ActiveAxis"});
            EXPECT_FALSE(d.HasAxis());
            EXPECT_FALSE(d.IsItemEnabled(D::kButtonForward));
            Tick();
            // Covers the tick as well as the time before it: an axis that was not found is never
            // polled.
            EXPECT_EQ(Calls(), "");
            // Picking an axis gives the window one.
            pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 0, 0));
            EXPECT_TRUE(d.HasAxis());
            EXPECT_EQ(d.m_ActiveSlotNo, 1u);
            EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
        },
        5, 1);
    // The window was asked for slot 5 and then moved to slot 1, so this shows that leaving the
    // missing axis stored nothing in its record.
    EXPECT_TRUE(CardTable::EqualMotionParams(TableParams(5, 1), MotionParams{}));
    // Slot 1 was loaded and stored again without an edit, and that round trip must leave its
    // parameters equal.
    EXPECT_TRUE(CardTable::EqualMotionParams(TableParams(1, 1), before));
}

TEST_F(BasicOpWindow, RememberedAxisOfAModuleTheTreeMissesIsStillWorkedOn) {
    // Slot 3's card information fails as the window opens: the tree lists slot 1 only, but
    // the card table holds slot 3, so the window loads and polls the remembered axis.
    TableParams(3, 2).driveSpeed = 33333;
    // Queued after SetUp has built the card table, so the failure affects what the tree lists but
    // not what the table knows.
    driver.QueueResults("kv4mx_get_cardinfo", {0, -201});
    Run(
        [&](D& d) {
            EXPECT_EQ(prompts.Texts(),
                      std::vector<std::string>{"Incorrect m_ActiveSlotNo or m_ActiveAxis"});
            // Nothing is selected, yet the window has an axis: whether it has one depends on the
            // card table, not on the tree.
            EXPECT_EQ(d.TreeGetSelection(D::kTree), pf::TreeItem{0});
            EXPECT_TRUE(d.HasAxis());
            EXPECT_EQ(d.GetItemText(D::kEditV), "33333");
            EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
            Tick();
            // Calling front() on an empty list is undefined, so the test stops here if the tick
            // made no call.
            ASSERT_FALSE(driver.Calls().empty());
            EXPECT_EQ(driver.Calls().front().args, (std::vector<int64_t>{3, 2}));
            // Moving to an axis in the tree stores the remembered one first.
            pf::Robot::Type(d, D::kEditV, "4");  // 333334
            pf::Robot::PickTreeItem(d, D::kTree, AxisItem(d, 0, 0));
            EXPECT_EQ(d.m_ActiveSlotNo, 1u);
            // The remembered axis is stored although it has no item in the tree, so the typed
            // digit is not lost: 33333 has become 333334.
            EXPECT_EQ(TableParams(3, 2).driveSpeed, 333334);
        },
        3, 2);
}

// One combination of settings and the buttons and edits it must enable. Mode is 0 point-to-point,
// 1 continuous, 2 MPG; profile is 0 constant, 1 T, 2 S; asym 1 means separate acceleration and
// deceleration.
struct RuleCase {
    int32_t mode, profile, asym;
    bool moving;
    // AO P SV A D K L | Sym Asym | Const T S | onP onV | Rev Fwd Home | Freq Ratio
    const char* pattern;
};

TEST_F(BasicOpWindow, EnableRulesFollowModeProfileSymmetryAndMoving) {
    // The order must follow the groups of RuleCase::pattern, 7 + 2 + 3 + 2 + 3 + 2 = 19 controls,
    // because the two are compared character by character.
    const std::vector<int> ids = {
        D::kEditAO,        D::kEditP,      D::kEditSV,       D::kEditA,        D::kEditD,
        D::kEditK,         D::kEditL,      D::kRadioSym,     D::kRadioAsym,    D::kRadioConst,
        D::kRadioT,        D::kRadioS,     D::kButtonOnFlyP, D::kButtonOnFlyV, D::kButtonReverse,
        D::kButtonForward, D::kButtonHome, D::kEditMpgFreq,  D::kEditMpgRatio};
    // Controls that stay enabled whatever the settings, even in MPG mode, where the 19 above are
    // all disabled.
    const std::vector<int> always = {
        D::kEditV,           D::kEditHV,         D::kComboHomeMode, D::kRadioPointToPoint,
        D::kRadioContinuous, D::kRadioMpg,       D::kButtonStop,    D::kButtonReset,
        D::kButtonClear,     D::kButtonToConfig, D::kButtonReturn,  D::kTree};
    // Take {0, 2, 0, true}: AO, P and SV are open, K is open for the S-curve, and L stays closed
    // because the curve is symmetric. Being under way closes the three start buttons and opens the
    // change of P; the change of V stays closed, as it does for each moving S-curve here. In
    // continuous mode AO, P, the symmetry buttons and the change of P are closed.
    const RuleCase cases[] = {
        {0, 1, 0, false,
         "1111000"
         "11"
         "111"
         "00"
         "111"
         "11"},
        {0, 1, 1, true,
         "1111100"
         "11"
         "111"
         "11"
         "000"
         "11"},
        {0, 2, 0, true,
         "1110010"
         "11"
         "111"
         "10"
         "000"
         "11"},
        {0, 2, 1, false,
         "1110011"
         "11"
         "111"
         "00"
         "111"
         "11"},
        {0, 0, 1, false,
         "1100000"
         "00"
         "111"
         "00"
         "111"
         "11"},
        {0, 0, 0, true,
         "1100000"
         "00"
         "111"
         "11"
         "000"
         "11"},
        {1, 1, 1, true,
         "0011100"
         "00"
         "111"
         "01"
         "000"
         "11"},
        {1, 0, 0, false,
         "0000000"
         "00"
         "111"
         "00"
         "111"
         "11"},
        {1, 2, 1, true,
         "0010011"
         "00"
         "111"
         "00"
         "000"
         "11"},
        {2, 1, 1, false,
         "0000000"
         "00"
         "000"
         "00"
         "000"
         "00"},
        {2, 2, 0, true,
         "0000000"
         "00"
         "000"
         "00"
         "000"
         "00"},
        {2, 0, 0, true,
         "0000000"
         "00"
         "000"
         "00"
         "000"
         "00"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " profile " << c.profile << " asym "
                                        << c.asym << " moving " << c.moving);
        // The window closed by the case before has stored its parameters in this record, so the
        // three settings the rules depend on are written afresh each time.
        TableParams().driveMode = c.mode;
        TableParams().speedProfile = c.profile;
        TableParams().accDecAsym = c.asym;
        // The first output is the done flag, the opposite of moving. The state has to come from
        // the driver, because the window asks for it as it opens.
        driver.SetOutputs("kv4mx_motion_done", {c.moving ? 0 : 1, 0});
        Run([&](D& d) {
            EXPECT_EQ(EnabledPattern(d, ids), c.pattern);
            // Checked in each case too, so a rule that reaches too far is noticed as well as one
            // that is missing.
            EXPECT_EQ(EnabledPattern(d, always), std::string(always.size(), '1'));
        });
    }
}

}  // namespace
}  // namespace pavo::test

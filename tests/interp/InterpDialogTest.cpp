// The window itself: opening and its early ends, the axis boxes, the enable rules, the radio
// groups, the edit checks, the module change and closing, over the recording driver.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "interp/InterpFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------------------
// Opening and closing

TEST_F(InterpFixture, FreshModuleOpensWithNothingToDrive) {
    Run([&](D& d) {
        EXPECT_EQ(d.m_ActiveSlotNo, 1u);
        EXPECT_EQ(d.m_MainAxis, 0u);
        EXPECT_EQ(d.GetCheck(D::IDC_LINEAR2D), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_TCURVE), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_SYM), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_CW), 1);
        // Without a main axis the edits are left empty, although the default record does hold
        // numbers; they appear once a main axis is picked.
        for (int id : {D::IDC_SV, D::IDC_V, D::IDC_A, D::IDC_D, D::IDC_K, D::IDC_L, D::IDC_AO,
                       D::IDC_FP1, D::IDC_FP2, D::IDC_FP3, D::IDC_CP1, D::IDC_CP2}) {
            EXPECT_FALSE(d.IsItemEnabled(id)) << id;
            EXPECT_EQ(d.GetItemText(id), "") << id;
        }
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        for (int id : {D::IDC_SERVO1_NONE, D::IDC_SERVO2_NONE, D::IDC_SERVO3_NONE})
            EXPECT_TRUE(d.IsItemVisible(id));
        for (int id : {D::IDC_SERVO1_OFF, D::IDC_SERVO1_ON, D::IDC_SERVO3_ON})
            EXPECT_FALSE(d.IsItemVisible(id));
        EXPECT_EQ(Selected(D::IDC_MAIN_AXIS), "None");
        EXPECT_EQ(d.m_TimerId, D::kStatusTimerId);
        EXPECT_FALSE(d.IsItemVisible(D::IDC_2D_PROFILE));
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_2D_PROFILE));
    });
    // With no main axis there are no limits to read and no motion to ask about. The servo reads do
    // not depend on the choice and run over the masks 1, 2, 4 and 8.
    EXPECT_EQ(opening,
              "kv4mx_get_cardinfo(0, 0)\n"
              "kv4mx_get_cardinfo(1, 0)\n"
              "kv4mx_get_out1_status(1, 1)\n"
              "kv4mx_get_out1_status(1, 2)\n"
              "kv4mx_get_out1_status(1, 4)\n"
              "kv4mx_get_out1_status(1, 8)\n");
}

TEST_F(InterpFixture, OpeningWithAxesReadsLimitsServosAndAsksWhetherTheMainAxisIsDone) {
    Table() = Record(1, 1, 0, 2, 4, 8);
    driver.SetRange({900000, 1000, 500, 90000, 100, 30000});
    Run([&](D& d) {
        EXPECT_EQ(d.m_MainAxis, 2u);
        EXPECT_EQ(d.m_Range, (RangeSettings{900000, 1000, 500, 90000, 100, 30000}));
        // SV 1111 fits; V 22222 fits; A 33333 fits; D 44444 fits; K and L fit.
        EXPECT_EQ(d.GetItemText(D::IDC_V), "22222");
        EXPECT_EQ(d.GetItemText(D::IDC_FP2), "-70002");
        EXPECT_EQ(d.GetItemText(D::IDC_AO), "-7");
        // A list leaves out the axes chosen in the boxes above it. With Y as main axis the second
        // list lacks Y; with Z as second axis the third lacks Y and Z.
        EXPECT_EQ(Items(D::IDC_SECOND_AXIS), (Strings{"None", "X-Axis", "Z-Axis", "U-Axis"}));
        EXPECT_EQ(Items(D::IDC_THIRD_AXIS), (Strings{"None", "X-Axis", "U-Axis"}));
        EXPECT_EQ(Selected(D::IDC_MAIN_AXIS), "Y-Axis");
        EXPECT_EQ(Selected(D::IDC_SECOND_AXIS), "Z-Axis");
        EXPECT_EQ(Selected(D::IDC_THIRD_AXIS), "U-Axis");
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_THIRD_AXIS));
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_FP3));
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        EXPECT_EQ(d.GetCheck(D::IDC_LINEAR3D), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_LINEAR2D), 0);
    });
    // The limits come before the servo reads, and the question whether the main axis is done comes
    // last. Range and motion calls name only the main axis, mask 2.
    EXPECT_EQ(opening,
              "kv4mx_get_cardinfo(0, 0)\n"
              "kv4mx_get_cardinfo(1, 0)\n"
              "kv4mx_get_range_settings(1, 2)\n"
              "kv4mx_get_out1_status(1, 1)\n"
              "kv4mx_get_out1_status(1, 2)\n"
              "kv4mx_get_out1_status(1, 4)\n"
              "kv4mx_get_out1_status(1, 8)\n"
              "kv4mx_motion_done(1, 2)\n");
}

TEST_F(InterpFixture, OpeningRepairsOutOfRangeParametersToTheMinimum) {
    Table() = Record(0, 2, 1, 1, 2);
    // In order: largest and smallest jerk, smallest and largest acceleration, smallest and largest
    // speed. The speed range is 2000 to 20000, so a V of 22222 lies above it, yet it becomes 2000
    // and not 20000. Loading sends any value outside its range to the minimum, unlike an edit
    // check, which takes the nearer limit.
    driver.SetRange({60000, 56000, 40000, 50000, 2000, 20000});
    Run([&](D& d) {
        EXPECT_EQ(d.m_Interp.startSpeed, 2000);  // 1111 below
        EXPECT_EQ(d.m_Interp.driveSpeed, 2000);  // 22222 above
        EXPECT_EQ(d.m_Interp.accel, 40000);      // 33333 below
        EXPECT_EQ(d.m_Interp.decel, 44444);      // fits
        EXPECT_EQ(d.m_Interp.jerk, 56000);       // 55555 below
        EXPECT_EQ(d.m_Interp.decelRate, 56000);  // 66666 above
        EXPECT_EQ(d.m_Interp.finishPoint1, 70001);
        EXPECT_EQ(d.GetItemText(D::IDC_SV), "2000");
        EXPECT_EQ(d.GetItemText(D::IDC_L), "56000");
        // The repair on loading is silent; the beep belongs to values entered in an edit.
        EXPECT_EQ(Beeps(), 0);
    });
}

TEST_F(InterpFixture, OpeningEndsEarlyWhenTheLimitsOrTheLastServoCannotBeRead) {
    struct Case {
        const char* failing;
        std::vector<int16_t> results;
        const char* name;
    };
    // Only the result of the last servo read decides, hence three successes before the failure. A
    // failed first read is merely counted as off, as ServoIndicatorsShowNoAxisOffOrOn shows.
    const Case cases[] = {
        {"kv4mx_get_range_settings", {-105}, "kv4mx_get_range_settings()"},
        {"kv4mx_get_out1_status", {0, 0, 0, -157}, "kv4mx_get_out1_status()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        Table() = Record(0, 1, 0, 1, 2);
        driver.QueueResults(c.failing, c.results);
        Run([&](D& d) {
            EXPECT_EQ(Panes()[1], c.name);
            // UINT32_MAX stands for "no timer". The opening ended before the timer was started, so
            // the ticks below must not lead to any driver call.
            EXPECT_EQ(d.m_TimerId, UINT32_MAX);
            // The controls stay as the template has them.
            EXPECT_EQ(d.GetItemText(D::IDC_V), "");
            EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
            Tick();
            Tick();
            EXPECT_EQ(Calls(), "");
        });
    }
}

TEST_F(InterpFixture, MainAxisStillRunningAtOpeningIsWatchedToItsEnd) {
    Table() = Record(0, 1, 0, 1, 2);
    // The first output tells whether the axis is done, the second carries its finish status. With
    // 0 in the first, the opening raises the flag although the stored record has it at 0.
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) {
        EXPECT_EQ(d.m_Interp.moving, 1);
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        // The axis now reports done. The next tick must drop the flag, enable Move again and turn
        // the status into the text of the third pane.
        driver.SetOutputs("kv4mx_motion_done", {1, 0x0080});
        Tick();
        EXPECT_EQ(d.m_Interp.moving, 0);
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        EXPECT_EQ(Panes(), (Strings{"Error Code: 0", "kv4mx_motion_done()",
                                    "DRIVE_FINISH_OUTPUT_FIXED_PULSE"}));
    });
}

TEST_F(InterpFixture, ClosingStoresTheRecordButNotAFlagAlone) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) { d.m_Interp.moving = 1; });
    // The flag was the only difference from the stored record, and that alone does not cause a
    // store. In the second run the mode changes as well, and the record is written.
    EXPECT_EQ(Table().moving, 0);

    Run([&](D& d) {
        pf::Robot::Click(d, D::IDC_LINEAR3D);
        EXPECT_EQ(d.m_Interp.interpMode, 1);
    });
    EXPECT_EQ(Table().interpMode, 1);
    // The dialog object outlives its window, so the timer id can still be read here; closing must
    // have set it back to "none".
    EXPECT_EQ(dlg->m_TimerId, UINT32_MAX);
}

TEST_F(InterpFixture, ToConfigEndsWithOneAndReturnWithTwo) {
    dlg = std::make_unique<D>(1);
    // The action has to be set up before DoModal, which does not return until the window is
    // closed. Each result needs a dialog and an action of its own.
    pf::RunInNextModal([&](pf::Dialog& d) { pf::Robot::Click(d, pf::IDOK); });
    EXPECT_EQ(dlg->DoModal(), 1);
    dlg = std::make_unique<D>(1);
    pf::RunInNextModal([&](pf::Dialog& d) { pf::Robot::PressEscape(d); });
    EXPECT_EQ(dlg->DoModal(), 2);
}

TEST_F(InterpFixture, EmptyTreeOpensWithNothingSelectedAndCallsNothing) {
    driver.SetModules({});
    // The assignment destroys the previous main dialog, so the application is given the new
    // pointer straight afterwards.
    main = std::make_unique<MainDialog>(0, driver, nullptr);
    app->SetMainWnd(main.get());
    Run(
        [&](D& d) {
            EXPECT_EQ(d.m_ActiveSlotNo, kNoSlot);
            EXPECT_FALSE(d.IsItemEnabled(D::IDC_SECOND_AXIS));
            EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
            // With no module there is no slot to name, so the three commands and the tick must all
            // end before they reach the driver.
            d.SendClick(D::IDC_STOP);
            d.SendClick(D::IDC_RESET);
            d.SendClick(D::IDC_CLEAR);
            Tick();
            EXPECT_EQ(Calls(), "");
        },
        kNoSlot);
}

TEST_F(InterpFixture, NoRememberedModuleOpensOnTheFirst) {
    Table(1) = Record(0, 1, 0, 4, 8);
    Run(
        [&](D& d) {
            EXPECT_EQ(d.m_ActiveSlotNo, 1u);
            EXPECT_EQ(d.m_MainAxis, 4u);
            // Changes the record so that closing has something to store; the checks below show
            // that it lands in slot 1.
            pf::Robot::Click(d, D::IDC_CONST);
        },
        kNoSlot);
    EXPECT_EQ(Table(1).accMode, 0);
    // The table entry for "no slot" must stay at its defaults: the window stores under the module
    // it opened on, not under the value it was given.
    EXPECT_TRUE(CardTable::EqualInterpParams(Table(kNoSlot), InterpParams{}));
}

TEST_F(InterpFixture, RememberedModuleMissingFromTheTreeLoadsNothingUntilOneIsPicked) {
    Table(3) = Record(0, 1, 0, 1, 2);
    Run(
        [&](D& d) {
            // Slot 5 is not in the tree. The window reports it and keeps the number 5, but loads
            // no record, so Stop and the tick make no calls.
            EXPECT_EQ(prompts.Texts(), (Strings{"Incorrect m_ActiveSlotNo or m_ActiveAxis"}));
            EXPECT_EQ(d.m_ActiveSlotNo, 5u);
            EXPECT_FALSE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
            d.SendClick(D::IDC_STOP);
            Tick();
            EXPECT_EQ(Calls(), "");
            // The root item is the first module, slot 1; its next sibling is slot 3.
            const pf::TreeItem slot3 =
                d.TreeGetNextSiblingItem(D::IDC_TREE, d.TreeGetRootItem(D::IDC_TREE));
            pf::Robot::PickTreeItem(d, D::IDC_TREE, slot3);
            EXPECT_EQ(d.m_ActiveSlotNo, 3u);
            EXPECT_EQ(d.m_MainAxis, 1u);
            EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
            pf::Robot::Click(d, D::IDC_ASYM);
        },
        5);
    EXPECT_EQ(Table(3).accDecAsym, 1);
    // Leaving slot 5 must not store anything there, since no record of it was ever loaded.
    EXPECT_TRUE(CardTable::EqualInterpParams(Table(5), InterpParams{}));
}

// ---------------------------------------------------------------------------------------
// Module selection

TEST_F(InterpFixture, ModuleChangeStoresTheOldRecordAndLoadsTheNewOne) {
    Table(1) = Record(0, 1, 0, 1, 2);
    Table(3) = Record(2, 0, 1, 8, 4);
    Run([&](D& d) {
        // Makes the record of slot 1 differ from the stored one, so that the check after the run
        // can tell whether the change of module saved it.
        pf::Robot::Click(d, D::IDC_ASYM);
        const pf::TreeItem second =
            d.TreeGetNextSiblingItem(D::IDC_TREE, d.TreeGetRootItem(D::IDC_TREE));
        driver.ClearCalls();
        pf::Robot::PickTreeItem(d, D::IDC_TREE, second);
        EXPECT_EQ(d.m_ActiveSlotNo, 3u);
        EXPECT_EQ(d.m_MainAxis, 8u);
        EXPECT_EQ(d.GetCheck(D::IDC_CIRCULAR), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_CCW), 1);
        EXPECT_EQ(Selected(D::IDC_SECOND_AXIS), "Z-Axis");
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_CP1));
        // Picking a module repeats the reads of the opening for the new slot and its main axis,
        // here slot 3 and mask 8.
        EXPECT_EQ(Calls(),
                  "kv4mx_get_range_settings(3, 8)\n"
                  "kv4mx_get_out1_status(3, 1)\n"
                  "kv4mx_get_out1_status(3, 2)\n"
                  "kv4mx_get_out1_status(3, 4)\n"
                  "kv4mx_get_out1_status(3, 8)\n"
                  "kv4mx_motion_done(3, 8)\n");
    });
    EXPECT_EQ(Table(1).accDecAsym, 1);
    EXPECT_EQ(main->CurrentSlot(), kNoSlot);  // the start window copies it back itself
    EXPECT_EQ(dlg->m_ActiveSlotNo, 3u);
}

TEST_F(InterpFixture, SelectingTheSelectedModuleDoesNothing) {
    Table(1) = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        // Written past the controls as a marker. Loading the module again would bring 22222 back
        // into the window, and storing it would put 777 into the table; neither may happen.
        d.m_Interp.driveSpeed = 777;
        pf::Robot::PickTreeItem(d, D::IDC_TREE, d.TreeGetRootItem(D::IDC_TREE));
        EXPECT_EQ(Calls(), "");
        EXPECT_EQ(d.m_Interp.driveSpeed, 777);
        EXPECT_EQ(Table(1).driveSpeed, 22222);
    });
}

TEST_F(InterpFixture, FailureWhileLoadingAModuleStaysOnShow) {
    Table(3) = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        d.m_StatusBar.SetPaneText(2, "old news");
        // Set only now, so that the opening on slot 1 succeeds and holds valid limits. The same
        // failure during the opening would have ended it early.
        driver.SetResult("kv4mx_get_range_settings", -105);
        const pf::TreeItem second =
            d.TreeGetNextSiblingItem(D::IDC_TREE, d.TreeGetRootItem(D::IDC_TREE));
        pf::Robot::PickTreeItem(d, D::IDC_TREE, second);
        // The servo and motion calls that follow may succeed, but they must not replace the first
        // error, nor may the old text remain.
        EXPECT_EQ(Panes(), (Strings{"Error Code: -105", "kv4mx_get_range_settings()",
                                    "ERROR_RANGE_CHANGE"}));
        // The window carries on with the limits it held.
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
    });
}

// ---------------------------------------------------------------------------------------
// The axis boxes

struct Pick {
    // The index counts within the list as it stands at that moment. In "full 3D", with Y as main
    // axis, index 3 of the second list (None, X, Z, U) is U, mask 8; index 1 of the third (None,
    // X, Z) is then X, mask 1.
    int combo;
    int index;
};

// A row gives the picks in order, then the axis masks, the lists and the selections they must
// leave behind.
struct DispositionCase {
    const char* what;
    std::vector<Pick> picks;
    int32_t main, second, third;
    Strings secondItems;
    Strings thirdItems;
    std::string shown;  // the three boxes' selections, "main/2nd/3rd"
};

void PrintTo(const DispositionCase& c, std::ostream* os) {
    *os << c.what;
}

// The third list is filled only when a second axis is chosen; clearing the second keeps the old
// items and selects None. In "new main clears below" the second axis Y fills it with None, Z, U,
// and it keeps them after Z has become the main axis. In "main X" it was never filled and holds
// just None.
const DispositionCase kDispositionCases[] = {
    {"main X",
     {{D::IDC_MAIN_AXIS, 1}},
     1,
     0,
     0,
     {"None", "Y-Axis", "Z-Axis", "U-Axis"},
     {"None"},
     "X-Axis/None/None"},
    {"main X then 2nd Y",
     {{D::IDC_MAIN_AXIS, 1}, {D::IDC_SECOND_AXIS, 1}},
     1,
     2,
     0,
     {"None", "Y-Axis", "Z-Axis", "U-Axis"},
     {"None", "Z-Axis", "U-Axis"},
     "X-Axis/Y-Axis/None"},
    {"full 3D",
     {{D::IDC_MAIN_AXIS, 2}, {D::IDC_SECOND_AXIS, 3}, {D::IDC_THIRD_AXIS, 1}},
     2,
     8,
     1,
     {"None", "X-Axis", "Z-Axis", "U-Axis"},
     {"None", "X-Axis", "Z-Axis"},
     "Y-Axis/U-Axis/X-Axis"},
    {"new main clears below",
     {{D::IDC_MAIN_AXIS, 1},
      {D::IDC_SECOND_AXIS, 1},
      {D::IDC_THIRD_AXIS, 2},
      {D::IDC_MAIN_AXIS, 3}},
     4,
     0,
     0,
     {"None", "X-Axis", "Y-Axis", "U-Axis"},
     {"None", "Z-Axis", "U-Axis"},
     "Z-Axis/None/None"},
    {"same main keeps all",
     {{D::IDC_MAIN_AXIS, 1},
      {D::IDC_SECOND_AXIS, 2},
      {D::IDC_THIRD_AXIS, 1},
      {D::IDC_MAIN_AXIS, 1}},
     1,
     4,
     2,
     {"None", "Y-Axis", "Z-Axis", "U-Axis"},
     {"None", "Y-Axis", "U-Axis"},
     "X-Axis/Z-Axis/Y-Axis"},
    {"main none clears all",
     {{D::IDC_MAIN_AXIS, 4},
      {D::IDC_SECOND_AXIS, 1},
      {D::IDC_THIRD_AXIS, 1},
      {D::IDC_MAIN_AXIS, 0}},
     0,
     0,
     0,
     {"None", "X-Axis", "Y-Axis", "Z-Axis"},
     {"None", "Y-Axis", "Z-Axis"},
     "None/None/None"},
    {"2nd none clears 3rd",
     {{D::IDC_MAIN_AXIS, 1},
      {D::IDC_SECOND_AXIS, 3},
      {D::IDC_THIRD_AXIS, 2},
      {D::IDC_SECOND_AXIS, 0}},
     1,
     0,
     0,
     {"None", "Y-Axis", "Z-Axis", "U-Axis"},
     {"None", "Y-Axis", "Z-Axis"},
     "X-Axis/None/None"},
    {"new 2nd refills 3rd",
     {{D::IDC_MAIN_AXIS, 1},
      {D::IDC_SECOND_AXIS, 1},
      {D::IDC_THIRD_AXIS, 1},
      {D::IDC_SECOND_AXIS, 3}},
     1,
     8,
     0,
     {"None", "Y-Axis", "Z-Axis", "U-Axis"},
     {"None", "Y-Axis", "Z-Axis"},
     "X-Axis/U-Axis/None"},
};

class DispositionTable : public InterpFixture,
                         public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(DispositionTable, ListsAndRecordFollowThePicks) {
    const DispositionCase& c = GetParam();
    Table().interpMode = 1;  // Linear 3D, so the third box takes picks
    Run([&](D& d) {
        for (const Pick& p : c.picks)
            pf::Robot::PickComboItem(d, p.combo, p.index);
        EXPECT_EQ(d.m_Interp.mainAxis, c.main);
        EXPECT_EQ(d.m_Interp.secondAxis, c.second);
        EXPECT_EQ(d.m_Interp.thirdAxis, c.third);
        // The main axis is held twice, in the record and in m_MainAxis, and every pick must keep
        // the two equal.
        EXPECT_EQ(d.m_MainAxis, static_cast<uint32_t>(c.main));
        EXPECT_EQ(Items(D::IDC_SECOND_AXIS), c.secondItems);
        EXPECT_EQ(Items(D::IDC_THIRD_AXIS), c.thirdItems);
        EXPECT_EQ(Selected(D::IDC_MAIN_AXIS) + "/" + Selected(D::IDC_SECOND_AXIS) + "/" +
                      Selected(D::IDC_THIRD_AXIS),
                  c.shown);
    });
}

INSTANTIATE_TEST_SUITE_P(Picks, DispositionTable, ::testing::ValuesIn(kDispositionCases),
                         CaseName());

// Whatever the user picks, in whatever order, the disposition stays sound and the boxes
// show it; reopening from the stored record shows the same.
TEST_F(InterpFixture, DispositionStaysSoundUnderAnySequenceOfPicks) {
    Table().interpMode = 1;
    const char* names[] = {"X-Axis", "Y-Axis", "Z-Axis", "U-Axis"};
    auto nameOf = [&](int32_t axis) -> std::string {
        // Turns a mask into its place in the name list: mask 4 has index 2 and gives "Z-Axis".
        // Mask 0 is tested first because it names no axis.
        return axis == 0 ? "None" : names[AxisIndex(static_cast<uint32_t>(axis))];
    };
    // The fixed seed makes each run draw the same picks, so a failing step number can be
    // reproduced.
    std::mt19937 rng(20240611);
    Run([&](D& d) {
        const int combos[] = {D::IDC_MAIN_AXIS, D::IDC_SECOND_AXIS, D::IDC_THIRD_AXIS};
        for (int step = 0; step < 400; ++step) {
            std::vector<int> open;
            for (int id : combos) {
                // Only enabled boxes are drawn from, as a user could reach no others. At least one
                // has to be enabled, since the draw below takes a remainder by their number.
                if (d.IsItemEnabled(id))
                    open.push_back(id);
            }
            const int id = open[rng() % open.size()];
            const int index = static_cast<int>(rng() % static_cast<unsigned>(d.ComboGetCount(id)));
            pf::Robot::PickComboItem(d, id, index);

            const InterpParams& p = d.m_Interp;
            SCOPED_TRACE("step " + std::to_string(step));
            // These rules fix the shape of a selection: no second axis without a main one, no
            // third without a second, and no axis twice. A failed ASSERT leaves only this lambda,
            // ending the picks; the reopening below still runs.
            ASSERT_TRUE(p.secondAxis == 0 || p.mainAxis != 0);
            ASSERT_TRUE(p.thirdAxis == 0 || p.secondAxis != 0);
            ASSERT_TRUE(p.secondAxis == 0 || p.secondAxis != p.mainAxis);
            ASSERT_TRUE(p.thirdAxis == 0 ||
                        (p.thirdAxis != p.mainAxis && p.thirdAxis != p.secondAxis));
            ASSERT_EQ(d.m_MainAxis, static_cast<uint32_t>(p.mainAxis));
            // Linear 3D: the move needs all three axes.
            ASSERT_EQ(d.IsItemEnabled(D::IDC_INTERP_MOVE), p.thirdAxis != 0);
            ASSERT_EQ(Selected(D::IDC_MAIN_AXIS), nameOf(p.mainAxis));
            ASSERT_EQ(Selected(D::IDC_SECOND_AXIS), nameOf(p.secondAxis));
            ASSERT_EQ(Selected(D::IDC_THIRD_AXIS), nameOf(p.thirdAxis));
            // The second list is compared only while a main axis is set, and the third only while
            // a second is; otherwise a list may still hold the items of an earlier choice.
            if (p.mainAxis != 0) {
                Strings expected{"None"};
                for (int32_t a : {1, 2, 4, 8}) {
                    if (a != p.mainAxis)
                        expected.push_back(nameOf(a));
                }
                ASSERT_EQ(Items(D::IDC_SECOND_AXIS), expected);
            }
            if (p.secondAxis != 0) {
                Strings expected{"None"};
                for (int32_t a : {1, 2, 4, 8}) {
                    if (a != p.mainAxis && a != p.secondAxis)
                        expected.push_back(nameOf(a));
                }
                ASSERT_EQ(Items(D::IDC_THIRD_AXIS), expected);
            }
        }
    });
    // The stored record reopens on the same boxes.
    const InterpParams stored = Table();
    // Loading goes through other code than picking, so the reopened window is compared with the
    // record and not with what the boxes showed before.
    Run([&](D& d) {
        EXPECT_EQ(d.m_MainAxis, static_cast<uint32_t>(stored.mainAxis));
        EXPECT_EQ(Selected(D::IDC_MAIN_AXIS), nameOf(stored.mainAxis));
        EXPECT_EQ(Selected(D::IDC_SECOND_AXIS), nameOf(stored.secondAxis));
        EXPECT_EQ(Selected(D::IDC_THIRD_AXIS), nameOf(stored.thirdAxis));
    });
}

TEST_F(InterpFixture, ChoosingTheMainAxisLoadsItsLimitsAndBringsTheValuesIn) {
    driver.SetRange({900000, 1000, 500, 90000, 100, 40000});
    Run([&](D& d) {
        // Index 3 of None, X, Y, Z, U is the Z axis, mask 4, which the range call must name.
        pf::Robot::PickComboItem(d, D::IDC_MAIN_AXIS, 3);
        EXPECT_EQ(driver.CallsTo("kv4mx_get_range_settings").at(0).args,
                  (std::vector<int64_t>{1, 4}));
        // The default speeds meet a range of 100 to 40000 here: 5000 fits and stays, while V is
        // brought in by the same silent rule as on opening.
        EXPECT_EQ(d.GetItemText(D::IDC_SV), "5000");
        EXPECT_EQ(d.GetItemText(D::IDC_V), "100");  // 50000 lies above: it takes the minimum
        EXPECT_EQ(d.m_Interp.driveSpeed, 100);
        EXPECT_EQ(Beeps(), 0);
    });
}

TEST_F(InterpFixture, ChoosingNoMainAxisKeepsTheNumbersButDisablesThem) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        pf::Robot::PickComboItem(d, D::IDC_MAIN_AXIS, 0);
        // The number stays on show but can no longer be edited, and with no axis to ask about, the
        // pick makes no driver call.
        EXPECT_EQ(d.GetItemText(D::IDC_V), "22222");
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_V));
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_SECOND_AXIS));
        EXPECT_EQ(Calls(), "");
    });
}

// ---------------------------------------------------------------------------------------
// Enable rules

struct EnableCase {
    const char* what;
    InterpParams record;
    // 2nd 3rd S-Curve CW CCW Sym Asym V AO FP1 FP2 SV A D K L FP3 CP1 CP2 Move
    std::string pattern;
};

void PrintTo(const EnableCase& c, std::ostream* os) {
    *os << c.what;
}

// Takes the record by value, so a row of the table can wrap Record() in place and change only the
// flag.
InterpParams Moving(InterpParams p) {
    p.moving = 1;
    return p;
}

// The order must match the digits of the patterns, because a digit is tied to its control by
// position alone.
const std::vector<int> kRuleIds = {
    D::IDC_SECOND_AXIS, D::IDC_THIRD_AXIS, D::IDC_SCURVE, D::IDC_CW,  D::IDC_CCW,
    D::IDC_SYM,         D::IDC_ASYM,       D::IDC_V,      D::IDC_AO,  D::IDC_FP1,
    D::IDC_FP2,         D::IDC_SV,         D::IDC_A,      D::IDC_D,   D::IDC_K,
    D::IDC_L,           D::IDC_FP3,        D::IDC_CP1,    D::IDC_CP2, D::IDC_INTERP_MOVE};

// Read a pattern by the letters above it. "2D const" has 1 for the second axis, S-Curve, V, AO,
// FP1, FP2 and Move: at constant speed the start speed and the accelerations are closed. "2D S
// asym" opens K and L in place of A and D. In the "moving" row only the last digit, Move, differs
// from the row before it.
const EnableCase kEnableCases[] = {
    //                                        23SCCSAVAFFSADKLFCCM
    {"no axes", Record(0, 1, 0, 0, 0), "00100110000000000000"},
    {"2D T sym main only", Record(0, 1, 0, 1, 0), "10100111111110000000"},
    {"2D T sym", Record(0, 1, 0, 1, 2), "10100111111110000001"},
    {"2D T asym", Record(0, 1, 1, 1, 2), "10100111111111000001"},
    {"2D const", Record(0, 0, 0, 1, 2), "10100001111000000001"},
    {"2D S sym", Record(0, 2, 0, 1, 2), "10100111111100100001"},
    {"2D S asym", Record(0, 2, 1, 1, 2), "10100111111100110001"},
    {"3D two axes", Record(1, 1, 0, 1, 2), "11100111111110001000"},
    {"3D three axes", Record(1, 1, 0, 1, 2, 4), "11100111111110001001"},
    {"3D three axes moving", Moving(Record(1, 1, 0, 1, 2, 4)), "11100111111110001000"},
    {"arc T", Record(2, 1, 0, 1, 2), "10011001111110000111"},
    {"arc const", Record(2, 0, 1, 1, 2), "10011001111000000111"},
};

class EnableTable : public InterpFixture, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableTable, ControlsFollowTheRecord) {
    const EnableCase& c = GetParam();
    Table() = c.record;
    // A loaded flag of 1 stays only while the main axis is still running.
    if (c.record.moving == 1)
        driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) { EXPECT_EQ(EnabledPattern(d, kRuleIds), c.pattern); });
}

INSTANTIATE_TEST_SUITE_P(Rules, EnableTable, ::testing::ValuesIn(kEnableCases), CaseName());

TEST_F(InterpFixture, ServoIndicatorsShowNoAxisOffOrOn) {
    Table() = Record(1, 1, 0, 1, 2, 8);
    // X's read fails (counted as off), the others answer "on".
    driver.SetOutputs("kv4mx_get_out1_status", {1});
    // The queued results are used up first, in the order of the reads X, Y, Z, U, so only X fails.
    // The other three succeed and take the output 1 set above.
    driver.QueueResults("kv4mx_get_out1_status", {-157, 0, 0, 0});
    Run([&](D& d) {
        EXPECT_EQ(d.m_ServoOn[0], 0);
        EXPECT_EQ(d.m_ServoOn[1], 1);
        auto shown = [&](int none, int off, int on) {
            // One letter for each visible picture and a dash for each hidden one, so a result also
            // shows that no second picture is visible. The empty string in front makes the plus
            // signs join text; characters alone would be added up as integers.
            return std::string() + (d.IsItemVisible(none) ? 'N' : '-') +
                   (d.IsItemVisible(off) ? 'F' : '-') + (d.IsItemVisible(on) ? 'O' : '-');
        };
        EXPECT_EQ(shown(D::IDC_SERVO1_NONE, D::IDC_SERVO1_OFF, D::IDC_SERVO1_ON), "-F-");
        EXPECT_EQ(shown(D::IDC_SERVO2_NONE, D::IDC_SERVO2_OFF, D::IDC_SERVO2_ON), "--O");
        // The third axis is U, mask 8, so its indicator takes the fourth servo reading and not the
        // third.
        EXPECT_EQ(shown(D::IDC_SERVO3_NONE, D::IDC_SERVO3_OFF, D::IDC_SERVO3_ON), "--O");
        pf::Robot::PickComboItem(d, D::IDC_SECOND_AXIS, 0);
        // Dropping the second axis also drops the third, so both indicators return to "none" after
        // one pick.
        EXPECT_EQ(shown(D::IDC_SERVO2_NONE, D::IDC_SERVO2_OFF, D::IDC_SERVO2_ON), "N--");
        EXPECT_EQ(shown(D::IDC_SERVO3_NONE, D::IDC_SERVO3_OFF, D::IDC_SERVO3_ON), "N--");
    });
}

// ---------------------------------------------------------------------------------------
// Radio groups

TEST_F(InterpFixture, CircularTurnsSCurveAndAsymIntoConstAndSym) {
    Table() = Record(1, 2, 1, 1, 2, 4);
    Run([&](D& d) {
        // No driver call exists here for an arc with an S-curve, so choosing Circular must replace
        // that mode. The asymmetry goes too, because arcs have no use for it.
        pf::Robot::Click(d, D::IDC_CIRCULAR);
        EXPECT_EQ(d.m_Interp.interpMode, 2);
        EXPECT_EQ(d.m_Interp.accMode, 0);
        EXPECT_EQ(d.m_Interp.accDecAsym, 0);
        EXPECT_EQ(d.GetCheck(D::IDC_CONST), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_SCURVE), 0);
        EXPECT_EQ(d.GetCheck(D::IDC_SYM), 1);
        EXPECT_EQ(d.GetCheck(D::IDC_ASYM), 0);
        // The first three digits are the closed S-Curve, Sym and Asym, the next four the open
        // directions and centre points, and the last the closed FP3.
        EXPECT_EQ(EnabledPattern(d, {D::IDC_SCURVE, D::IDC_SYM, D::IDC_ASYM, D::IDC_CW, D::IDC_CCW,
                                     D::IDC_CP1, D::IDC_CP2, D::IDC_FP3}),
                  "00011110");
        EXPECT_EQ(Calls(), "");
    });
}

TEST_F(InterpFixture, RadioClicksSetTheirFields) {
    Table() = Record(2, 1, 0, 1, 2);
    Run([&](D& d) {
        // The order of the clicks matters. CCW can be clicked only while the mode is circular, and
        // S-Curve and Asym only after Linear 2D has been chosen.
        pf::Robot::Click(d, D::IDC_CCW);
        EXPECT_EQ(d.m_Interp.arcDirection, 1);
        pf::Robot::Click(d, D::IDC_LINEAR2D);
        pf::Robot::Click(d, D::IDC_SCURVE);
        pf::Robot::Click(d, D::IDC_ASYM);
        EXPECT_EQ(d.m_Interp.interpMode, 0);
        EXPECT_EQ(d.m_Interp.accMode, 2);
        EXPECT_EQ(d.m_Interp.accDecAsym, 1);
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_L));
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_CCW));
    });
}

// ---------------------------------------------------------------------------------------
// Edit checks

struct EditCase {
    const char* what;
    int id;
    // A pointer to member lets one test body read whichever field belongs to the edit of the row.
    int32_t InterpParams::*field;
    std::string text;   // written into the edit
    std::string shown;  // what it shows afterwards
    int32_t stored;     // what the field holds afterwards
    // True for a text that was replaced, whether by a limit or by the stored value; an accepted
    // text makes no sound.
    bool beep;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.what;
}

using P = InterpParams;

// Limits of the recording driver: speed 1..4000000, acceleration 125..500000000,
// jerk 954..2000000000. Stored values from Record().
const EditCase kEditCases[] = {
    {"V accepted", D::IDC_V, &P::driveSpeed, "12345", "12345", 12345, false},
    {"V above max", D::IDC_V, &P::driveSpeed, "5000000", "4000000", 4000000, true},
    {"SV below min", D::IDC_SV, &P::startSpeed, "0", "1", 1, true},
    {"SV empty", D::IDC_SV, &P::startSpeed, "", "1111", 1111, true},
    {"V letters", D::IDC_V, &P::driveSpeed, "12a", "22222", 22222, true},
    {"V beyond 32 bits", D::IDC_V, &P::driveSpeed, "99999999999", "22222", 22222, true},
    {"A below min", D::IDC_A, &P::accel, "100", "125", 125, true},
    {"D above max", D::IDC_D, &P::decel, "4294967295", "500000000", 500000000, true},
    {"K below min", D::IDC_K, &P::jerk, "10", "954", 954, true},
    {"L above max", D::IDC_L, &P::decelRate, "2000000001", "2000000000", 2000000000, true},
    {"AO accepted negative", D::IDC_AO, &P::offsetPulses, "-5", "-5", -5, false},
    {"AO above", D::IDC_AO, &P::offsetPulses, "32768", "32767", 32767, true},
    {"AO below", D::IDC_AO, &P::offsetPulses, "-40000", "-32768", -32768, true},
    {"AO lone sign", D::IDC_AO, &P::offsetPulses, "-", "-7", -7, true},
    {"FP1 lowest accepted", D::IDC_FP1, &P::finishPoint1, "-2147483647", "-2147483647", -2147483647,
     false},
    {"FP1 int minimum refused", D::IDC_FP1, &P::finishPoint1, "-2147483648", "70001", 70001, true},
    {"FP2 highest accepted", D::IDC_FP2, &P::finishPoint2, "2147483647", "2147483647", 2147483647,
     false},
    {"FP3 beyond 32 bits", D::IDC_FP3, &P::finishPoint3, "2147483648", "70003", 70003, true},
    {"CP1 empty", D::IDC_CP1, &P::centerPoint1, "", "35001", 35001, true},
    {"CP2 letters", D::IDC_CP2, &P::centerPoint2, "x", "-35002", -35002, true},
};

class EditTable : public InterpFixture, public ::testing::WithParamInterface<EditCase> {};

// A rejected text goes one of two ways. A number outside the limits takes the nearer one: V
// "5000000" becomes 4000000 and AO "-40000" becomes -32768. A text that gives no usable number
// brings the stored value back: "12a" and "99999999999" both return V to 22222. For a finish point
// -2147483648 counts as unusable, though -2147483647 is accepted.
TEST_P(EditTable, ChecksEveryChange) {
    const EditCase& c = GetParam();
    // Linear 3D with an asymmetric S-curve. It closes some of the edits under test, such as A, D
    // and the centre points, but text set by code is checked there all the same.
    Table() = Record(1, 2, 1, 1, 2, 4);
    Run([&](D& d) {
        // Beeps are counted from here, so only those caused by the change itself matter.
        const int before = Beeps();
        d.SetItemText(c.id, c.text);
        EXPECT_EQ(d.GetItemText(c.id), c.shown);
        EXPECT_EQ(d.m_Interp.*c.field, c.stored);
        EXPECT_EQ(Beeps() - before, c.beep ? 1 : 0);
        EXPECT_EQ(Calls(), "");
    });
}

INSTANTIATE_TEST_SUITE_P(Edits, EditTable, ::testing::ValuesIn(kEditCases), CaseName());

TEST_F(InterpFixture, TypedKeysAreCheckedOneAtATime) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        pf::Robot::ClearEdit(d, D::IDC_V);
        // Deleting everything puts the stored value back at once.
        EXPECT_EQ(d.GetItemText(D::IDC_V), "22222");
        EXPECT_EQ(Beeps(), 1);
        // The zeros are added behind 22222. 222220 and 2222200 are within the limit of 4000000,
        // while 22222000 is above it and is replaced with the second beep.
        pf::Robot::Type(d, D::IDC_V, "000");
        EXPECT_EQ(d.GetItemText(D::IDC_V), "4000000");
        EXPECT_EQ(d.m_Interp.driveSpeed, 4000000);
        EXPECT_EQ(Beeps(), 2);
        // A digits-only edit refuses other keys before any check sees them.
        pf::Robot::Type(d, D::IDC_SV, "x-");
        EXPECT_EQ(d.GetItemText(D::IDC_SV), "1111");
        EXPECT_EQ(Beeps(), 2);
    });
}

TEST_F(InterpFixture, ReversedLimitsCannotMakeTheCheckLoop) {
    Table() = Record(0, 1, 0, 1, 2);
    // The smallest speed is 5000 and the largest 10, so no speed satisfies both. Correcting to one
    // limit breaks the other, and as the check writes into the edit it watches, it must not go on
    // correcting its own text.
    driver.SetRange({100, 200, 300, 100, 5000, 10});
    Run([&](D& d) {
        d.SetItemText(D::IDC_V, "7000");
        const uint32_t v = static_cast<uint32_t>(d.m_Interp.driveSpeed);
        // Either limit is accepted as the outcome; what counts is that the check ends and that
        // field and edit agree.
        EXPECT_TRUE(v == 10 || v == 5000) << v;
        EXPECT_EQ(d.GetItemText(D::IDC_V), std::to_string(v));
    });
}

}  // namespace
}  // namespace pavo::test

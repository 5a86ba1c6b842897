// The status timer: the position columns of the chosen axes and the end of a move, over the
// recording driver in virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/InterpFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using Strings = std::vector<std::string>;

// Checks what one tick of the status timer asks the driver and what it writes into the window. A
// test puts a record in the card table to choose the axes, scripts the driver's answers with
// SetOutputs and SetResult, and moves the clock inside Run. The log of driver calls then proves
// which axes were polled and in what order, while the columns, the status bar and the moving flag
// show what the window made of the answers.
Strings Column(const D& d, int speed, int logic, int encoder) {
    return {d.GetItemText(speed), d.GetItemText(logic), d.GetItemText(encoder)};
}

TEST_F(InterpFixture, TickEveryTwoHundredMillisecondsPollsTheChosenAxes) {
    Table() = Record(1, 1, 0, 2, 8, 1);
    // The scripted values are set per function and not per axis, so the three columns are expected
    // to show the same numbers.
    driver.SetOutputs("kv4mx_get_cmdcounter", {-1234});
    driver.SetOutputs("kv4mx_get_enccounter", {-1230});
    driver.SetOutputs("kv4mx_get_speed", {4500});
    Run([&](D& d) {
        // Stopping one millisecond short of the period and then adding it pins the timer to
        // exactly kStatusTimerMs.
        pf::VirtualTime::Advance(D::kStatusTimerMs - 1);
        EXPECT_EQ(Calls(), "");
        pf::VirtualTime::Advance(1);
        // The order is that of the record, main 2, second 8, third 1, and not that of rising axis
        // masks.
        EXPECT_EQ(Calls(),
                  "kv4mx_get_cmdcounter(1, 2)\n"
                  "kv4mx_get_enccounter(1, 2)\n"
                  "kv4mx_get_speed(1, 2)\n"
                  "kv4mx_get_cmdcounter(1, 8)\n"
                  "kv4mx_get_enccounter(1, 8)\n"
                  "kv4mx_get_speed(1, 8)\n"
                  "kv4mx_get_cmdcounter(1, 1)\n"
                  "kv4mx_get_enccounter(1, 1)\n"
                  "kv4mx_get_speed(1, 1)\n");
        const Strings shown{"4500", "-1234", "-1230"};
        EXPECT_EQ(Column(d, D::IDC_SPEED1, D::IDC_LOGIC1, D::IDC_ENCODER1), shown);
        EXPECT_EQ(Column(d, D::IDC_SPEED2, D::IDC_LOGIC2, D::IDC_ENCODER2), shown);
        EXPECT_EQ(Column(d, D::IDC_SPEED3, D::IDC_LOGIC3, D::IDC_ENCODER3), shown);
    });
}

TEST_F(InterpFixture, ColumnsOfAxesNotChosenKeepTheirText) {
    Table() = Record(0, 1, 0, 1, 2);
    driver.SetOutputs("kv4mx_get_cmdcounter", {10});
    Run([&](D& d) {
        Tick();
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC2), "10");
        // Item 0 chooses no axis. The second column then drops out of the polling and keeps its 10
        // while the first goes on to 20.
        pf::Robot::PickComboItem(d, D::IDC_SECOND_AXIS, 0);
        driver.SetOutputs("kv4mx_get_cmdcounter", {20});
        driver.ClearCalls();
        Tick();
        EXPECT_EQ(Calls(),
                  "kv4mx_get_cmdcounter(1, 1)\n"
                  "kv4mx_get_enccounter(1, 1)\n"
                  "kv4mx_get_speed(1, 1)\n");
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC1), "20");
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC2), "10");
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC3), "");
    });
}

TEST_F(InterpFixture, EndOfAMoveIsReportedOnceAndTheButtonComesBack) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        d.SendClick(D::IDC_INTERP_MOVE);
        ASSERT_EQ(d.m_Interp.moving, 1);
        // The outputs are the done flag and then the finish status; a done flag of 0 keeps the
        // move going.
        driver.SetOutputs("kv4mx_motion_done", {0, 0});
        driver.ClearCalls();
        Tick();
        EXPECT_EQ(driver.CallsTo("kv4mx_motion_done").size(), 1u);
        // The end is asked for once a tick, on slot 1 and the main axis, although two axes move.
        EXPECT_EQ(driver.CallsTo("kv4mx_motion_done")[0].args, (std::vector<int64_t>{1, 1}));
        EXPECT_EQ(d.m_Interp.moving, 1);
        EXPECT_EQ(Panes(), (Strings{" ", " ", " "}));

        // Stopped: the reason is the stop command (tested before the limit bit).
        driver.SetOutputs("kv4mx_motion_done", {1, 0x1004});
        Tick();
        EXPECT_EQ(d.m_Interp.moving, 0);
        EXPECT_TRUE(d.IsItemEnabled(D::IDC_INTERP_MOVE));
        EXPECT_EQ(Panes(), (Strings{"Error Code: 0", "kv4mx_motion_done()",
                                    "DRIVE_FINISH_WITH_STOP_COMMAND"}));
        driver.ClearCalls();
        // With moving back at 0 the ticks no longer ask for the end, so the reason is not written
        // again.
        Tick();
        Tick();
        EXPECT_TRUE(driver.CallsTo("kv4mx_motion_done").empty());
    });
}

TEST_F(InterpFixture, FailedReadsAreReportedAndThePollingGoesOn) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        d.SendClick(D::IDC_INTERP_MOVE);
        driver.SetResult("kv4mx_get_enccounter", -124);
        driver.SetResult("kv4mx_motion_done", -125);
        driver.SetOutputs("kv4mx_get_cmdcounter", {77});
        driver.ClearCalls();
        Tick();
        // Every read of the tick was made; the last failure is on show.
        EXPECT_EQ(driver.Calls().size(), 7u);
        EXPECT_EQ(Panes(),
                  (Strings{"Error Code: -125", "kv4mx_motion_done()", "ERROR_MOTION_DONE_GET"}));
        EXPECT_EQ(d.GetItemText(D::IDC_LOGIC1), "77");
        EXPECT_EQ(d.m_Interp.moving, 1);
        // Once the driver answers again the end is seen.
        driver.SetResult("kv4mx_motion_done", 0);
        Tick();
        EXPECT_EQ(d.m_Interp.moving, 0);
    });
}

TEST_F(InterpFixture, FinishWithoutAListedReasonLeavesTheBarAlone) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        d.SendClick(D::IDC_INTERP_MOVE);
        d.m_StatusBar.SetPaneText(2, "kept");
        // Done is 1, so the move ends, but this status matches no reason the window reports and
        // the third pane keeps its text.
        driver.SetOutputs("kv4mx_motion_done", {1, 0x0010});
        Tick();
        EXPECT_EQ(d.m_Interp.moving, 0);
        EXPECT_EQ(Panes()[2], "kept");
    });
}

TEST_F(InterpFixture, ClosingDuringAMoveKillsTheTimerWithoutStoppingIt) {
    Table() = Record(0, 1, 0, 1, 2);
    // Set before the window opens, so that the move still counts as running when Run closes it.
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) { d.SendClick(D::IDC_INTERP_MOVE); });
    EXPECT_EQ(dlg->m_TimerId, UINT32_MAX);
    driver.ClearCalls();
    Tick();
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(driver.CallsTo("kv4mx_stop_move").empty());
}

TEST_F(InterpFixture, OtherTimerIdentifiersPollNothing) {
    Table() = Record(0, 1, 0, 1, 2);
    Run([&](D& d) {
        d.OnStatusTimer(7);
        EXPECT_EQ(Calls(), "");
    });
}

}  // namespace
}  // namespace pavo::test

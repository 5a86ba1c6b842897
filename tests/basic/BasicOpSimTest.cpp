// The Basic Operation window over the in-process simulator, in virtual time: moves run to
// their end and the status timer sees why they ended.
#include "BasicOpSimFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = BasicOpDialog;

TEST_F(BasicOpSim, TProfileMoveRunsToItsEnd) {
    TableParams().outputPulses = 20000;  // SV 10000, V 50000, A 80000: well under a second
    Run([&](D& d) {
        pf::Robot::Click(d, D::kButtonForward);
        ASSERT_EQ(d.m_Params.moving, 1);
        ExpectStartButtons(d, false);
        clock.Advance(D::kStatusTimerMs);
        EXPECT_NE(d.GetItemText(D::kCurrentSpeed), "0");  // under way
        EXPECT_GT(RunUntilIdle(d, 5000), 0);
        EXPECT_EQ(Pane(0), "Error Code: 0");
        EXPECT_EQ(Pane(1), "kv4mx_motion_done()");
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_OUTPUT_FIXED_PULSE");
        ExpectStartButtons(d, true);
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonOnFlyP));
        clock.Advance(D::kStatusTimerMs);
        EXPECT_EQ(d.GetItemText(D::kLogicPos), "20000");
    });
}

TEST_F(BasicOpSim, StopDuringAMoveEndsItWithTheStopCommand) {
    Run([&](D& d) {
        pf::Robot::Click(d, D::kButtonForward);  // 1000000 pulses: twenty seconds
        clock.Advance(1000);
        pf::Robot::Click(d, D::kButtonStop);
        EXPECT_EQ(d.m_Params.moving, 1);  // until a tick sees the axis at rest
        EXPECT_GE(RunUntilIdle(d, 5000), 0);
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_STOP_COMMAND");
        ExpectStartButtons(d, true);
    });
}

TEST_F(BasicOpSim, ContinuousMoveIntoThePositiveLimitLightsLmtPlus) {
    MotionParams& p = TableParams();
    p.driveMode = 1;
    p.driveSpeed = 2000000;
    p.accel = 50000000;
    // Only a motor under servo control moves the machine into the switch.
    ASSERT_EQ(sim.Driver().kv4mx_servo_on(1, 1, 1, 1), 0);
    Run([&](D& d) {
        EXPECT_TRUE(d.IsItemVisible(D::kServoOn));
        EXPECT_FALSE(d.IsItemVisible(1151));
        pf::Robot::Click(d, D::kButtonForward);
        EXPECT_GT(RunUntilIdle(d, 10000), 0);
        EXPECT_EQ(Pane(0), "Error Code: 0");
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_LIMIT_POSITIVE");
        EXPECT_TRUE(d.IsItemVisible(1151));  // LMT+ lit
        EXPECT_FALSE(d.IsItemVisible(1152));
        EXPECT_FALSE(d.IsItemVisible(1131));  // LMT- not
        ExpectStartButtons(d, true);
    });
}

TEST_F(BasicOpSim, ReopeningDuringALongMoveShowsItMoving) {
    Run([&](D& d) { pf::Robot::Click(d, D::kButtonForward); });
    clock.Advance(500);
    Run([&](D& d) {
        EXPECT_EQ(d.m_Params.moving, 1);
        ExpectStartButtons(d, false);
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonOnFlyP));
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonOnFlyV));
        // And it still sees the end.
        pf::Robot::Click(d, D::kButtonStop);
        EXPECT_GE(RunUntilIdle(d, 5000), 0);
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_STOP_COMMAND");
    });
}

TEST_F(BasicOpSim, ClearZeroesTheCountersShownAtTheNextTick) {
    TableParams().outputPulses = 5000;
    Run([&](D& d) {
        pf::Robot::Click(d, D::kButtonForward);
        ASSERT_GE(RunUntilIdle(d, 5000), 0);
        clock.Advance(D::kStatusTimerMs);
        ASSERT_EQ(d.GetItemText(D::kLogicPos), "5000");
        pf::Robot::Click(d, D::kButtonClear);
        clock.Advance(D::kStatusTimerMs);
        EXPECT_EQ(d.GetItemText(D::kLogicPos), "0");
        EXPECT_EQ(d.GetItemText(D::kEncoderPos), "0");
    });
}

TEST_F(BasicOpSim, MpgModeRefusedBelowItsMinimumThenDrivenByTheHandWheel) {
    TableParams().driveSpeed = 500;  // below 2 x 500 Hz x 1
    Run([&](D& d) {
        pf::Robot::Click(d, D::kRadioMpg);
        EXPECT_EQ(d.m_Params.driveMode, 0);
        EXPECT_EQ(d.GetCheck(D::kRadioPointToPoint), 1);
        EXPECT_EQ(Pane(2), "ERROR_INVALID_MPG_SPEED (Speed >= 2*(MaxFrq.*PulseRatio)");
        pf::Robot::Type(d, D::kEditV, "0");  // 5000
        pf::Robot::Click(d, D::kRadioMpg);
        ASSERT_EQ(d.m_Params.driveMode, 2);
        EXPECT_EQ(Pane(0), " ");
        sim.Controller().TurnHandWheel(1, 0, 25);
        clock.Advance(D::kStatusTimerMs);
        EXPECT_EQ(d.GetItemText(D::kLogicPos), "25");
        EXPECT_EQ(d.m_Params.moving, 0);  // the hand wheel is no move of the window's
    });
}

}  // namespace
}  // namespace pavo::test

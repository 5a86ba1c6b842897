// The commands of the Basic Operation window over the recording driver: what each sends to
// the driver and what the window does with the result.
#include <gtest/gtest.h>

#include "basic/BasicOpFixture.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using D = BasicOpDialog;

// Presses the buttons of the Basic Operation window and checks the driver calls, the status panes
// and the state of the controls that follow. A test first prepares the card table and the driver's
// scripted results, because the window takes its values from them when it opens. Run then opens
// the window and hands it to the test's callback. Checks on the table after Run show what outlives
// the window.
class BasicOpCommands : public BasicOpFixture {
protected:
    void SetUp() override {
        BasicOpFixture::SetUp();
        // Acceleration, deceleration, jerk and decelRate all differ, so an expected call shows
        // which of them reached which argument.
        MotionParams& p = TableParams();
        p.startSpeed = 1000;
        p.driveSpeed = 20000;
        p.accel = 30000;
        p.decel = 40000;
        p.jerk = 50000;
        p.decelRate = 60000;
        p.outputPulses = 1000;
        p.offsetPulses = -5;
        p.homeSpeed = 700;
    }
};

struct MoveCase {
    // 0 is point to point, 1 continuous and 2 MPG.
    int32_t mode;
    // 0 is constant speed, 1 leads to kv4mx_t_move and 2 to kv4mx_s_move. Only point-to-point
    // moves depend on it; continuous mode makes the same velocity call for all three.
    int32_t profile;
    // With 1 the deceleration side gets its own value, with 0 it repeats the acceleration side: an
    // S move sends 50000, 50000 for 0 and 50000, 60000 for 1. Constant-speed moves have no such
    // arguments.
    int32_t asym;
    const char* forward;  // the call Forward makes ("" for none)
    // A point-to-point move reverses by negating the pulses, 1000 to -1000, while the offset stays
    // -5. A continuous move reverses through its last argument, 1 to 0.
    const char* reverse;
};

// Every driving mode x profile x symmetry; the parameters are those of the fixture
// (SV 1000, V 20000, A 30000, D 40000, K 50000, L 60000, P 1000, AO -5) on slot 1, axis X.
const MoveCase kMoveCases[] = {
    {0, 0, 0, "kv4mx_const_move(1, 1, 20000, 1000)\n", "kv4mx_const_move(1, 1, 20000, -1000)\n"},
    {0, 0, 1, "kv4mx_const_move(1, 1, 20000, 1000)\n", "kv4mx_const_move(1, 1, 20000, -1000)\n"},
    {0, 1, 0, "kv4mx_t_move(1, 1, 1000, 20000, 30000, 30000, 1000, -5)\n",
     "kv4mx_t_move(1, 1, 1000, 20000, 30000, 30000, -1000, -5)\n"},
    {0, 1, 1, "kv4mx_t_move(1, 1, 1000, 20000, 30000, 40000, 1000, -5)\n",
     "kv4mx_t_move(1, 1, 1000, 20000, 30000, 40000, -1000, -5)\n"},
    {0, 2, 0, "kv4mx_s_move(1, 1, 1000, 20000, 50000, 50000, 1000, -5)\n",
     "kv4mx_s_move(1, 1, 1000, 20000, 50000, 50000, -1000, -5)\n"},
    {0, 2, 1, "kv4mx_s_move(1, 1, 1000, 20000, 50000, 60000, 1000, -5)\n",
     "kv4mx_s_move(1, 1, 1000, 20000, 50000, 60000, -1000, -5)\n"},
    {1, 0, 0, "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 1)\n",
     "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 0)\n"},
    {1, 0, 1, "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 1)\n",
     "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 0)\n"},
    {1, 1, 0, "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 1)\n",
     "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 0)\n"},
    {1, 1, 1, "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 1)\n",
     "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 0)\n"},
    {1, 2, 0, "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 1)\n",
     "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 0)\n"},
    {1, 2, 1, "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 1)\n",
     "kv4mx_velocity_move(1, 1, 1000, 20000, 30000, 0)\n"},
    {2, 0, 0, "", ""},
    {2, 0, 1, "", ""},
    {2, 1, 0, "", ""},
    {2, 1, 1, "", ""},
    {2, 2, 0, "", ""},
    {2, 2, 1, "", ""},
};

// The 18 cases run in both directions, 36 windows in all. Each needs a fresh window, since a
// started move leaves the start buttons disabled.
TEST_F(BasicOpCommands, EachModeProfileSymmetryAndDirectionMakesItsOwnCall) {
    for (const MoveCase& c : kMoveCases) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " profile " << c.profile
                                            << " asym " << c.asym << " forward " << forward);
            // All three fields are written before each opening, so nothing carries over from the
            // case before.
            TableParams().driveMode = c.mode;
            TableParams().speedProfile = c.profile;
            TableParams().accDecAsym = c.asym;
            Run([&](D& d) {
                d.SendClick(forward ? D::kButtonForward : D::kButtonReverse);
                // In MPG mode the expected string is empty: the click must not reach the driver.
                EXPECT_EQ(Calls(), forward ? c.forward : c.reverse);
                // A started move greys out the start buttons; MPG starts nothing.
                const bool started = c.mode != 2;
                EXPECT_EQ(d.m_Params.moving, started ? 1 : 0);
                if (started) {
                    EXPECT_FALSE(d.IsItemEnabled(D::kButtonForward));
                    EXPECT_FALSE(d.IsItemEnabled(D::kButtonReverse));
                    EXPECT_FALSE(d.IsItemEnabled(D::kButtonHome));
                    // A new target position makes sense only for a move that has one, so a
                    // continuous move leaves this button disabled.
                    EXPECT_EQ(d.IsItemEnabled(D::kButtonOnFlyP), c.mode == 0);
                }
            });
        }
    }
}

TEST_F(BasicOpCommands, MoveUsesWhatTheEditsHoldNow) {
    // Constant speed gives the shortest call, with just the speed and the pulses.
    TableParams().speedProfile = 0;
    Run([&](D& d) {
        // Typing appends to the edit's text, and nothing else confirms the entry before Reverse is
        // clicked.
        pf::Robot::Type(d, D::kEditP, "5");  // 1000 -> 10005
        pf::Robot::Click(d, D::kButtonReverse);
        EXPECT_EQ(Calls(), "kv4mx_const_move(1, 1, 20000, -10005)\n");
        // The field keeps the positive count; the minus sign exists only in the call.
        EXPECT_EQ(d.m_Params.outputPulses, 10005);
    });
}

TEST_F(BasicOpCommands, FailedStartReportsAndLeavesTheStartButtonsUsable) {
    // The fixture's mode and profile lead to kv4mx_t_move, so the failure is scripted under that
    // name.
    driver.SetResult("kv4mx_t_move", -245);
    Run([&](D& d) {
        pf::Robot::Click(d, D::kButtonForward);
        EXPECT_EQ(Pane(0), "Error Code: -245");
        EXPECT_EQ(Pane(1), "kv4mx_t_move()");
        EXPECT_EQ(Pane(2), "ERROR_INVALID_DRIVING_SPEED");
        // The moving flag follows the driver's answer, not the click, so a refused start can be
        // tried again at once.
        EXPECT_EQ(d.m_Params.moving, 0);
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonOnFlyP));
    });
}

TEST_F(BasicOpCommands, MovesAddressTheSelectedModuleAndAxis) {
    // SetUp changed only the default axis, so this one still has its own speed of 50000 and
    // 1000000 pulses. A call with 20000 and 1000 would mean the window had read the wrong record.
    TableParams(3, 4).speedProfile = 0;
    Run(
        [&](D& d) {
            d.SendClick(D::kButtonForward);
            EXPECT_EQ(Calls(), "kv4mx_const_move(3, 4, 50000, 1000000)\n");
        },
        3, 4);
}

// One home mode with its input logic settings, and the configuration call they must produce.
struct HomeCase {
    int32_t homeMode;
    // Each is 0 or 1 in the table, but a 1 is sent as 4 for home, 1 for near home and 16 for
    // index.
    int32_t homeLogic, nearHomeLogic, indexLogic;
    const char* config;
};

// Home modes 0 to 3 are sent as the codes 7, 13, 55 and 29. For example, mode 3 with home and
// index logic set gives the arguments 4, 0, 16, 29. The last two cases differ only in near-home
// logic, which changes its own argument and leaves the code at 29.
TEST_F(BasicOpCommands, HomeSendsTheHomeCodeAndLogicValuesThenStarts) {
    const HomeCase cases[] = {
        {0, 0, 0, 0, "kv4mx_set_home_cfg(1, 1, 0, 0, 0, 7, 0)\n"},
        {1, 1, 0, 0, "kv4mx_set_home_cfg(1, 1, 4, 0, 0, 13, 0)\n"},
        {2, 0, 1, 0, "kv4mx_set_home_cfg(1, 1, 0, 1, 0, 55, 0)\n"},
        {3, 1, 0, 1, "kv4mx_set_home_cfg(1, 1, 4, 0, 16, 29, 0)\n"},
        {3, 1, 1, 1, "kv4mx_set_home_cfg(1, 1, 4, 1, 16, 29, 0)\n"},
    };
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.config);
        TableParams().homeMode = c.homeMode;
        TableAxis().homeLogic = c.homeLogic;
        TableAxis().nearHomeLogic = c.nearHomeLogic;
        TableAxis().indexLogic = c.indexLogic;
        Run([&](D& d) {
            EXPECT_EQ(d.ComboGetCurSel(D::kComboHomeMode), c.homeMode);
            pf::Robot::Click(d, D::kButtonHome);
            // The start call must come second and is the same in every case: start speed,
            // acceleration, deceleration, drive speed and home speed, with no pulses or offset.
            EXPECT_EQ(Calls(), std::string(c.config) +
                                   "kv4mx_home_start(1, 1, 1000, 30000, 40000, 20000, 700, 0)\n");
            EXPECT_EQ(d.m_Params.moving, 1);
            EXPECT_FALSE(d.IsItemEnabled(D::kButtonHome));
        });
    }
}

TEST_F(BasicOpCommands, HomeModeFollowsTheComboBox) {
    Run([&](D& d) {
        // Picking an item stores its index at once, before Home is clicked.
        pf::Robot::PickComboItem(d, D::kComboHomeMode, 2);
        EXPECT_EQ(d.m_Params.homeMode, 2);
        d.SendClick(D::kButtonHome);
        // Searches instead of comparing everything, because the start call follows the
        // configuration.
        EXPECT_NE(Calls().find("kv4mx_set_home_cfg(1, 1, 0, 0, 0, 55, 0)"), std::string::npos);
    });
    EXPECT_EQ(TableParams().homeMode, 2);  // kept for the next opening
}

TEST_F(BasicOpCommands, HomeGoesOnAfterARefusedConfiguration) {
    // Only the configuration is refused; the start that follows still succeeds and sets the moving
    // flag. The pane therefore goes on showing the earlier failure.
    driver.SetResult("kv4mx_set_home_cfg", -224);
    Run([&](D& d) {
        d.SendClick(D::kButtonHome);
        EXPECT_EQ(driver.CallsTo("kv4mx_home_start").size(), 1u);
        EXPECT_EQ(d.m_Params.moving, 1);
        EXPECT_EQ(Pane(1), "kv4mx_set_home_cfg()");  // successful calls leave the bar alone
    });
}

TEST_F(BasicOpCommands, FailedHomeStartLeavesTheAxisIdle) {
    // Here the configuration succeeds and the start fails, which shows that the flag depends on
    // the start alone.
    driver.SetResult("kv4mx_home_start", -232);
    Run([&](D& d) {
        d.SendClick(D::kButtonHome);
        EXPECT_EQ(d.m_Params.moving, 0);
        EXPECT_EQ(Pane(1), "kv4mx_home_start()");
        EXPECT_EQ(Pane(2), "ERROR_INVALID_HOME_SEARCH_SPEED");
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonHome));
    });
}

TEST_F(BasicOpCommands, StopSendsCode38AndLeavesTheMovingFlag) {
    driver.SetOutputs("kv4mx_motion_done", {0, 0});  // the axis runs
    Run([&](D& d) {
        ASSERT_EQ(d.m_Params.moving, 1);
        pf::Robot::Click(d, D::kButtonStop);
        EXPECT_EQ(Calls(), "kv4mx_stop_move(1, 1, 38)\n");
        // Stop only sends its command; the flag is still 1 right afterwards.
        EXPECT_EQ(d.m_Params.moving, 1);
    });
}

TEST_F(BasicOpCommands, ResetRestoresTheModulesAxisSettingsAndTheServoIndicator) {
    // Axes are addressed by the bits 1, 2, 4 and 8, not by 1 to 4. All four of slot 1 get a
    // changed setting, and one axis of slot 3 serves as the control.
    for (uint32_t axis : {1u, 2u, 4u, 8u})
        TableAxis(1, axis).pulseMode = 4;
    TableAxis(3, 1).pulseMode = 4;
    driver.SetOutputs("kv4mx_get_out1_status", {1});
    Run([&](D& d) {
        ASSERT_TRUE(d.IsItemVisible(D::kServoOn));
        // The driver's answer changes before the click, so the indicator can only turn off if the
        // window reads the servo output again after the reset.
        driver.SetOutputs("kv4mx_get_out1_status", {0});
        pf::Robot::Click(d, D::kButtonReset);
        // Only the first call is checked, since the servo output is read after it.
        EXPECT_EQ(driver.Calls().front().name, "kv4mx_reset");
        EXPECT_EQ(driver.Calls().front().args, std::vector<int64_t>{1});
        EXPECT_FALSE(d.IsItemVisible(D::kServoOn));
        EXPECT_TRUE(d.IsItemVisible(D::kServoOff));
    });
    for (uint32_t axis : {1u, 2u, 4u, 8u})
        EXPECT_EQ(TableAxis(1, axis).pulseMode, 0);
    EXPECT_EQ(TableAxis(3, 1).pulseMode, 4);  // another module
}

TEST_F(BasicOpCommands, FailedResetLeavesTheCardTableAlone) {
    TableAxis().pulseMode = 4;
    driver.SetResult("kv4mx_reset", -361);
    Run([&](D& d) {
        d.SendClick(D::kButtonReset);
        // After a failed reset nothing more is sent, not even the read of the servo output.
        EXPECT_EQ(Calls(), "kv4mx_reset(1)\n");
        EXPECT_EQ(Pane(0), "Error Code: -361");
        EXPECT_EQ(Pane(1), "kv4mx_reset()");
        EXPECT_EQ(Pane(2), "ERROR_IOCTL_FAILED");
    });
    // The changed setting survives: the table is restored only when the module really was reset.
    EXPECT_EQ(TableAxis().pulseMode, 4);
}

TEST_F(BasicOpCommands, ClearZeroesBothCountersEvenWhenTheFirstFails) {
    // Fails the first of the two calls; the second must still be made, and its success must not
    // wipe the reported failure.
    driver.SetResult("kv4mx_set_cmdcounter", -361);
    Run([&](D& d) {
        pf::Robot::Click(d, D::kButtonClear);
        EXPECT_EQ(Calls(), "kv4mx_set_cmdcounter(1, 1, 0)\nkv4mx_set_enccounter(1, 1, 0)\n");
        EXPECT_EQ(Pane(1), "kv4mx_set_cmdcounter()");
    });
}

TEST_F(BasicOpCommands, OnTheFlyChangesSendWhatTheEditsHold) {
    // The window finds the axis running when it opens, which is what enables the on-the-fly
    // buttons.
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    Run([&](D& d) {
        ASSERT_TRUE(d.IsItemEnabled(D::kButtonOnFlyV));
        ASSERT_TRUE(d.IsItemEnabled(D::kButtonOnFlyP));
        pf::Robot::Type(d, D::kEditV, "0");  // 20000 -> 200000
        pf::Robot::Type(d, D::kEditP, "7");  // 1000 -> 10007
        driver.ClearCalls();
        pf::Robot::Click(d, D::kButtonOnFlyV);
        pf::Robot::Click(d, D::kButtonOnFlyP);
        // Both calls take the edited values as they are: the speed goes out as 200000 with two
        // zeros after it, and the position as 10007.
        EXPECT_EQ(Calls(), "kv4mx_t_change_v(1, 1, 200000, 0, 0)\nkv4mx_change_p(1, 1, 10007)\n");
    });
}

TEST_F(BasicOpCommands, OnTheFlySpeedChangeFailureIsReported) {
    driver.SetOutputs("kv4mx_motion_done", {0, 0});
    driver.SetResult("kv4mx_t_change_v", -339);
    Run([&](D& d) {
        d.SendClick(D::kButtonOnFlyV);
        EXPECT_EQ(Pane(1), "kv4mx_t_change_v()");
        EXPECT_EQ(Pane(2), "ERROR_NOT_CONSTANT_SPEED_IN_T_MOVE");
    });
}

// Driving-mode radio buttons.

TEST_F(BasicOpCommands, PointToPointAndContinuousSwitchWithoutTheDriver) {
    Run([&](D& d) {
        pf::Robot::Click(d, D::kRadioContinuous);
        EXPECT_EQ(d.m_Params.driveMode, 1);
        // A continuous move has no target, so the pulse edit is disabled until point to point is
        // chosen again.
        EXPECT_FALSE(d.IsItemEnabled(D::kEditP));
        pf::Robot::Click(d, D::kRadioPointToPoint);
        EXPECT_EQ(d.m_Params.driveMode, 0);
        EXPECT_TRUE(d.IsItemEnabled(D::kEditP));
        EXPECT_EQ(Calls(), "");
    });
}

TEST_F(BasicOpCommands, MpgSwitchesOnWithTheEditedSpeedRatioAndFrequency) {
    Run([&](D& d) {
        pf::Robot::Type(d, D::kEditMpgRatio, "0");  // 1 -> 10
        pf::Robot::Type(d, D::kEditV, "0");         // 20000 -> 200000
        driver.ClearCalls();
        pf::Robot::Click(d, D::kRadioMpg);
        // The ratio 10, the speed 200000 and the frequency 500 come from the edits as they stand
        // at the click.
        EXPECT_EQ(Calls(), "kv4mx_set_mpg(1, 1, 24, 10, 200000, 500)\n");
        EXPECT_EQ(d.m_Params.driveMode, 2);
        // The minimum is twice the frequency times the ratio: 2 * 500 * 10 = 10000. With the ratio
        // still at 1 it would be 1000.
        EXPECT_EQ(d.m_Params.mpgMinSpeed, 10000);
        EXPECT_FALSE(d.IsItemEnabled(D::kButtonForward));
        EXPECT_FALSE(d.IsItemEnabled(D::kEditMpgFreq));
        EXPECT_FALSE(d.IsItemEnabled(D::kRadioT));
        // Switching MPG on is not a move, so the moving flag stays 0.
        EXPECT_EQ(d.m_Params.moving, 0);
    });
}

TEST_F(BasicOpCommands, RefusedMpgKeepsTheModeInForceAndItsMark) {
    // Starts in continuous mode, so that a return to the old mode can be told from a fall back to
    // mode 0.
    TableParams().driveMode = 1;
    driver.SetResult("kv4mx_set_mpg", -261);
    Run([&](D& d) {
        pf::Robot::Click(d, D::kRadioMpg);
        EXPECT_EQ(d.m_Params.driveMode, 1);
        // The click has already marked the MPG button, so a refusal must move the mark back as
        // well as keep the field.
        EXPECT_EQ(d.GetCheck(D::kRadioMpg), 0);
        EXPECT_EQ(d.GetCheck(D::kRadioContinuous), 1);
        EXPECT_EQ(Pane(0), "Error Code: -261");
        EXPECT_EQ(Pane(1), "kv4mx_set_mpg()");
        EXPECT_EQ(Pane(2), "ERROR_INVALID_MPG_SPEED (Speed >= 2*(MaxFrq.*PulseRatio)");
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
    });
}

TEST_F(BasicOpCommands, LeavingMpgSwitchesTheInputOffAndShowsTheStoredSpeed) {
    TableParams().driveMode = 2;
    // Differs from the value the V edit shows in MPG mode, so the end of the test shows which of
    // the two became the drive speed.
    TableParams().driveSpeed = 30000;
    Run([&](D& d) {
        // Opened in MPG mode the V edit shows the MPG minimum, which becomes V.
        EXPECT_EQ(d.GetItemText(D::kEditV), "1000");
        pf::Robot::Type(d, D::kEditV, "5");  // 10005
        driver.ClearCalls();
        pf::Robot::Click(d, D::kRadioPointToPoint);
        // A call with zeros for all the MPG values switches the input off.
        EXPECT_EQ(Calls(), "kv4mx_set_mpg(1, 1, 0, 0, 0, 0)\n");
        EXPECT_EQ(d.m_Params.driveMode, 0);
        EXPECT_EQ(d.GetItemText(D::kEditV), "10005");
        // The edited 10005 replaces the 30000 set in the table.
        EXPECT_EQ(d.m_Params.driveSpeed, 10005);
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
    });
}

// Unlike a refused switch-on, a refused switch-off does not hold the mode: the error is reported,
// the new mode applies and the start buttons work again.
TEST_F(BasicOpCommands, RefusedMpgSwitchOffStillLeavesMpgMode) {
    TableParams().driveMode = 2;
    driver.SetResult("kv4mx_set_mpg", -230);
    Run([&](D& d) {
        pf::Robot::Click(d, D::kRadioContinuous);
        EXPECT_EQ(d.m_Params.driveMode, 1);
        EXPECT_EQ(Pane(1), "kv4mx_set_mpg()");
        EXPECT_EQ(Pane(2), "ERROR_INVALID_MPG_EXP_CONFIG");
        EXPECT_TRUE(d.IsItemEnabled(D::kButtonForward));
    });
}

// Profile and symmetry radio buttons.

TEST_F(BasicOpCommands, ProfileAndSymmetryClicksSetTheFieldsWithoutTheDriver) {
    Run([&](D& d) {
        pf::Robot::Click(d, D::kRadioS);
        EXPECT_EQ(d.m_Params.speedProfile, 2);
        EXPECT_TRUE(d.IsItemEnabled(D::kEditK));
        // The L edit needs both the S profile and asymmetry; the S profile alone enables only K.
        EXPECT_FALSE(d.IsItemEnabled(D::kEditL));
        pf::Robot::Click(d, D::kRadioAsym);
        EXPECT_EQ(d.m_Params.accDecAsym, 1);
        EXPECT_TRUE(d.IsItemEnabled(D::kEditL));
        EXPECT_EQ(d.GetCheck(D::kRadioSym), 0);
        pf::Robot::Click(d, D::kRadioConst);
        EXPECT_EQ(d.m_Params.speedProfile, 0);
        // Constant speed disables the symmetry choice but does not reset it, so the table still
        // holds 1 after the window has closed.
        EXPECT_FALSE(d.IsItemEnabled(D::kRadioAsym));
        EXPECT_EQ(Calls(), "");
    });
    EXPECT_EQ(TableParams().speedProfile, 0);
    EXPECT_EQ(TableParams().accDecAsym, 1);
}

}  // namespace
}  // namespace pavo::test

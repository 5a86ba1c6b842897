// The Machine panel beside the Basic Operation window, over the in-process simulator in
// virtual time: what a person does with the switches, the emergency stop, the handwheel and
// the servo shows in the window as it would on a real machine.
#include <functional>
#include <memory>
#include <string>

#include "basic/BasicOpSimFixture.h"
#include "machine/MachinePanel.h"
#include "platform/testing/Robot.h"

namespace pavo::test {
namespace {

using P = MachinePanel;
using pf::Robot;

// Gives the id of a control in an axis's row of the panel; the rows are ten ids apart. `axis`
// counts from 0 here, while the driver and simulator calls take one bit per axis: Row(2,
// P::kAlarm) is IDC_ROW + 20 + kAlarm, and its effect is read with Forced(slot, 4).
int Row(int axis, int offset) {
    return P::IDC_ROW + 10 * axis + offset;
}

class MachinePanelTest : public BasicOpSim {
protected:
    void SetUp() override {
        BasicOpSim::SetUp();
        panel = std::make_unique<P>(sim.Driver());
    }
    void TearDown() override {
        // The panel was built over the fixture's driver, so it goes before the base class takes
        // its own set-up down.
        panel.reset();
        BasicOpSim::TearDown();
    }

    // The Basic Operation window on `slot`'s X axis with the panel open beside it, on the
    // window's module as the program hands it on.
    void Run(const std::function<void(D&, P&)>& act, uint32_t slot = 1) {
        BasicOpSim::Run(
            [&](D& d) {
                // The target is set before Open, so the panel comes up on the window's own module:
                // a run on slot 3 shows slot 3's rows.
                panel->SetTarget(
                    WorkTarget::OfAxes("Basic Operation", d.m_ActiveSlotNo, {1, 0, 0}));
                // A failed ASSERT leaves only this lambda, so `act` is skipped but the window's
                // run still ends in the usual way.
                ASSERT_TRUE(panel->Open());
                act(d, *panel);
            },
            slot);
    }

    // The mask of inputs forced active on one axis, where `axis` is the axis bit (1, 2, 4 or 8).
    // The inactive mask is fetched only because the call reports both. A failing call is recorded
    // as a test failure and does not stop the test.
    uint16_t Forced(uint8_t slot, uint16_t axis) {
        uint16_t active = 0, inactive = 0;
        EXPECT_EQ(sim.Controller().kv4mx_sim_get_forced(slot, axis, &active, &inactive), 0);
        return active;
    }
    // Asks the driver, not the window, so it is right even before the status timer has ticked. It
    // looks at slot 1 only.
    bool Moving(uint16_t axis) {
        uint8_t done = 0;
        uint16_t status = 0;
        EXPECT_EQ(sim.Driver().kv4mx_motion_done(1, axis, &done, &status), 0);
        return done == 0;
    }
    // std::stoi throws when the text does not begin with a number, so use it only on fields that
    // already show one.
    int32_t Number(pf::Dialog& d, int id) { return std::stoi(d.GetItemText(id)); }

    std::unique_ptr<P> panel;
};

TEST_F(MachinePanelTest, HoldingLimitPlusDuringATMoveEndsItWithTheLimitUntilLetGo) {
    ASSERT_EQ(sim.Driver().kv4mx_servo_on(1, 1, 1, 1), 0);
    Run([&](D& d, P& p) {
        Robot::Click(d, D::kButtonForward);  // 1000000 pulses, T profile
        clock.Advance(500);
        ASSERT_EQ(d.m_Params.moving, 1);
        // The lamp must be dark first, or finding it lit later would prove nothing.
        EXPECT_FALSE(d.IsItemVisible(1151));
        Robot::Hold(p, Row(0, P::kLimitPlus));
        EXPECT_GE(RunUntilIdle(d, 1000), 0);
        EXPECT_EQ(Pane(0), "Error Code: 0");
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_LIMIT_POSITIVE");
        EXPECT_TRUE(d.IsItemVisible(1151));  // LMT+ lit
        // The machine stopped where it was, far from the real switch.
        const int32_t at = Number(p, Row(0, P::kPosition));
        // The full move is 1000000 pulses, so a position between 0 and 100000 shows that the held
        // switch ended it, not its own arrival.
        EXPECT_GT(at, 0);
        EXPECT_LT(at, 100000);
        Robot::Release(p, Row(0, P::kLimitPlus));
        // The lamp follows the window's status timer, so one period has to pass before it can go
        // dark.
        clock.Advance(D::kStatusTimerMs);
        EXPECT_FALSE(d.IsItemVisible(1151));
        EXPECT_EQ(Forced(1, 1), 0);
    });
}

TEST_F(MachinePanelTest, EmergencyStopsEveryDriveOfTheModuleAndRefusesStartsUntilReleased) {
    // A continuous drive has no end point, so only the emergency stop can end it within this test.
    TableParams().driveMode = 1;  // continuous
    Run([&](D& d, P& p) {
        // A second axis of the same module and one of module 3 also run, to show how far the stop
        // reaches.
        ASSERT_EQ(sim.Driver().kv4mx_velocity_move(1, 2, 1000, 5000, 100000, 0), 0);
        ASSERT_EQ(sim.Driver().kv4mx_velocity_move(3, 1, 1000, 5000, 100000, 0), 0);
        Robot::Click(d, D::kButtonForward);
        clock.Advance(300);
        ASSERT_TRUE(Moving(1));
        Robot::Click(p, P::IDC_EMERGENCY);
        EXPECT_EQ(Forced(1, 1) & 0x0008, 0x0008);
        EXPECT_EQ(Forced(1, 8) & 0x0008, 0x0008);
        // The clock has not moved since the click, so the drives must have stopped at once.
        EXPECT_FALSE(Moving(1));
        EXPECT_FALSE(Moving(2));
        EXPECT_GE(RunUntilIdle(d, 1000), 0);
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_EMG");
        EXPECT_TRUE(d.IsItemVisible(1167));  // EMG lit
        // The other module runs on.
        uint8_t done = 1;
        uint16_t status = 0;
        ASSERT_EQ(sim.Driver().kv4mx_motion_done(3, 1, &done, &status), 0);
        EXPECT_EQ(done, 0);

        Robot::Click(d, D::kButtonForward);
        EXPECT_GE(RunUntilIdle(d, 1000), 0);
        EXPECT_FALSE(Moving(1));  // refused at once
        EXPECT_EQ(Pane(2), "DRIVE_FINISH_WITH_EMG");

        Robot::Click(p, P::IDC_EMERGENCY);  // released
        EXPECT_EQ(Forced(1, 1), 0);
        clock.Advance(D::kStatusTimerMs);
        EXPECT_FALSE(d.IsItemVisible(1167));
        Robot::Click(d, D::kButtonForward);
        clock.Advance(300);
        EXPECT_TRUE(Moving(1));
        EXPECT_EQ(d.m_Params.moving, 1);
    });
}

TEST_F(MachinePanelTest, HandwheelDetentsDriveAnAxisInMpgModeByTheRatio) {
    TableParams().mpgRatio = 10;
    ASSERT_EQ(sim.Driver().kv4mx_servo_on(1, 1, 1, 1), 0);
    Run([&](D& d, P& p) {
        Robot::Click(d, D::kRadioMpg);
        ASSERT_EQ(d.m_Params.driveMode, 2);
        Robot::TurnDial(p, P::IDC_DIAL, 3);
        clock.Advance(D::kStatusTimerMs);
        // 3 detents at a ratio of 10 make 30 pulses.
        EXPECT_EQ(d.GetItemText(D::kLogicPos), "30");
        clock.Advance(D::kStatusTimerMs);
        EXPECT_EQ(p.GetItemText(Row(0, P::kPosition)), "30");
        Robot::Click(p, P::IDC_TURN_FIRST);      // -100 detents
        Robot::Click(p, P::IDC_TURN_FIRST + 4);  // +10
        clock.Advance(500);
        // -100 detents give -1000 pulses and +10 give +100, so the axis goes from 30 to -870; the
        // single detent back below makes it -880.
        EXPECT_EQ(d.GetItemText(D::kLogicPos), std::to_string(30 - 1000 + 100));
        Robot::TurnDial(p, P::IDC_DIAL, -1);
        clock.Advance(D::kStatusTimerMs);
        EXPECT_EQ(d.GetItemText(D::kLogicPos), std::to_string(30 - 1000 + 100 - 10));
    });
}

TEST_F(MachinePanelTest, ALaggingServoShowsItsFollowingErrorDuringACruise) {
    MotionParams& m = TableParams();
    m.driveMode = 1;
    m.driveSpeed = 50000;
    // A steep ramp, so the axis is cruising well before the speed is read after 1000 ms.
    m.accel = 5000000;
    ASSERT_EQ(sim.Driver().kv4mx_servo_on(1, 1, 1, 1), 0);
    Run([&](D& d, P& p) {
        EXPECT_EQ(p.GetItemText(Row(0, P::kLag)), "2");  // the built-in servo
        EXPECT_EQ(p.GetItemAccessibleName(Row(0, P::kLag)), "Servo lag (ms) X");
        EXPECT_EQ(p.GetItemAccessibleName(Row(3, P::kLag)), "Servo lag (ms) U");
        EXPECT_EQ(p.GetItemAccessibleName(P::IDC_DIAL), "Handwheel");
        Robot::ClearEdit(p, Row(0, P::kLag));
        Robot::Type(p, Row(0, P::kLag), "5\n");
        EXPECT_TRUE(p.IsWindowOpen()) << "Enter in a lag field sets it, it does not close";
        uint32_t lag = 0, band = 0;
        ASSERT_EQ(sim.Controller().kv4mx_sim_get_servo(1, 1, &lag, &band), 0);
        // The field is in milliseconds and the simulator answers in microseconds, so 5 becomes
        // 5000.
        EXPECT_EQ(lag, 5000u);
        Robot::Click(d, D::kButtonForward);
        clock.Advance(1000);
        ASSERT_EQ(d.GetItemText(D::kCurrentSpeed), "50000");
        // At 50000 pulses a second, a lag of 5 ms leaves the encoder 50000 * 0.005 = 250 pulses
        // behind; 5% either way is allowed.
        EXPECT_NEAR(Number(p, Row(0, P::kFollowing)), 250, 250 * 0.05);
        EXPECT_NEAR(Number(d, D::kLogicPos) - Number(d, D::kEncoderPos), 250, 250 * 0.05);
        Robot::Click(d, D::kButtonStop);
        RunUntilIdle(d, 2000);
        // Once the drive is idle the servo still has to catch up; 200 ms is forty times its lag.
        clock.Advance(200);
        EXPECT_EQ(p.GetItemText(Row(0, P::kFollowing)), "0");
        EXPECT_EQ(d.GetItemText(D::kLogicPos), d.GetItemText(D::kEncoderPos));
    });
}

TEST_F(MachinePanelTest, ALagIsSetByEnterAndOneOutOfRangeIsRefusedInTheStatusBar) {
    Run([&](D&, P& p) {
        // Two values above the range, one with too many decimals, two that are not accepted as
        // numbers, and a valid 7 without Enter, which must not take effect either. The lag stays
        // at the built-in 2 ms throughout.
        for (const char* text : {"1000.5\n", "2000\n", "1.2345\n", "abc\n", ".5\n", "7"}) {
            Robot::ClearEdit(p, Row(1, P::kLag));
            Robot::Type(p, Row(1, P::kLag), text);
            uint32_t lag = 0, band = 0;
            ASSERT_EQ(sim.Controller().kv4mx_sim_get_servo(1, 2, &lag, &band), 0);
            EXPECT_EQ(lag, 2000u) << text;
            if (std::string(text).back() == '\n') {
                EXPECT_EQ(p.StatusText(), "Servo lag: 0 to 1000 ms") << text;
            }
        }
        Robot::ClearEdit(p, Row(1, P::kLag));
        Robot::Type(p, Row(1, P::kLag), "0.25\n");
        // An accepted value also clears the refusal left by the entries before it.
        EXPECT_EQ(p.StatusText(), " ");
        uint32_t lag = 0, band = 0;
        ASSERT_EQ(sim.Controller().kv4mx_sim_get_servo(1, 2, &lag, &band), 0);
        EXPECT_EQ(lag, 250u);
    });
}

TEST_F(MachinePanelTest, TogglesForceAlarmAndInPositionAndTheRowsShowTheTargetsModule) {
    Run(
        [&](D&, P& p) {
            EXPECT_EQ(p.Slot(), 3);
            EXPECT_EQ(p.GetItemText(P::IDC_MODULE_LABEL), "Module in slot 3");
            Robot::Click(p, Row(2, P::kAlarm));
            Robot::Click(p, Row(3, P::kInPosition));
            EXPECT_EQ(Forced(3, 4), 0x0010);
            EXPECT_EQ(Forced(3, 8), 0x0100);
            EXPECT_EQ(Forced(1, 4), 0);
            Robot::Click(p, Row(2, P::kAlarm));
            EXPECT_EQ(Forced(3, 4), 0);
            // Another module at once; a window naming none leaves the module shown.
            p.SetTarget(WorkTarget::OfAxes("Axis Configuration", 1, {2, 0, 0}));
            EXPECT_EQ(p.GetItemText(P::IDC_MODULE_LABEL), "Module in slot 1");
            p.SetTarget(WorkTarget::OfModule("kv4mx_Pavo", kNoSlot));
            EXPECT_EQ(p.Slot(), 1);
        },
        3);
    // Opened again beside a window on the same module, the toggles show what is forced.
    Run(
        [&](D&, P& p) {
            // The in-position input was never released in the first run, and the panel showed
            // module 1 in between, so the toggle has to be taken from module 3's state again.
            EXPECT_EQ(p.GetCheck(Row(3, P::kInPosition)), 1);
            EXPECT_EQ(p.GetCheck(Row(2, P::kAlarm)), 0);
        },
        3);
}

TEST_F(MachinePanelTest, AButtonStillHeldWhenThePanelClosesLetsItsSwitchGo) {
    Run([&](D&, P& p) {
        Robot::Hold(p, Row(1, P::kHome));
        EXPECT_EQ(Forced(1, 2), 0x0020);
        // No Release comes before this, so closing alone has to drop the forced input.
        p.Close();
        EXPECT_EQ(Forced(1, 2), 0);
    });
}

}  // namespace
}  // namespace pavo::test

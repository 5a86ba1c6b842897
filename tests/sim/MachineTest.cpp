// The machine around an axis: limit switches, software limits, homing sensors, servo,
// encoder, alarm and emergency inputs.
#include "SimFixture.h"

namespace simtest {
namespace {

// One module in slot 2 whose X axis has its switches close by.
constexpr const char* kNearSwitches = R"({"modules": [{"slot": 2, "axes": [
    {"limit_minus": -8000, "limit_plus": 5000, "near_home": [-3000, 3000], "home": [-500, 500],
     "index_every": 400, "position": 20}]}]})";

// The machine sits at 20 while the counters start at 0, so with the servo on and one count per
// pulse a machine position is the command count plus 20. Helper calls that pass only an axis
// depend on slot_, which must match the slot in kNearSwitches.
class Machine : public SimTest {
protected:
    Machine() : SimTest(kNearSwitches) { slot_ = kS; }
    static constexpr uint8_t kS = 2;
    int64_t Mech() { return ctl().MachinePosition(kS, 0); }
};

TEST_F(Machine, HardLimitStopsTheDriveOnTheSwitchAndBlocksTheNextStartThatWay) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 20000, 100000, 1));
    // Speeding up to 20000 PPS takes 190 ms and 1995 pulses, the other 2985 pulses about 149 ms,
    // so the switch is met near 340 ms and the rest of the wait shows that the axis stays there.
    Advance(2000);
    EXPECT_EQ(0x1000, Finish(X));
    EXPECT_EQ(5000, Mech());  // stopped on the first pulse that actuated it
    EXPECT_EQ(4980, Cmd(X));
    EXPECT_EQ(4980, Enc(X));
    EXPECT_EQ(0x0002, Inputs(X) & 0x0007);  // LMT+ lit, not driving
    EXPECT_EQ(0x0004, Errors(X));

    ASSERT_EQ(0, drv().kv4mx_t_move(kS, X, 1000, 20000, 100000, 100000, 100, 0));
    EXPECT_EQ(0x1000, Finish(X));  // at once
    EXPECT_EQ(4980, Cmd(X));
    // The block is one-sided: backing off 100 pulses takes the machine to 4900, ends as an
    // ordinary finished drive and releases the switch.
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 20000, -100));
    Advance(100);
    EXPECT_EQ(0x0080, Finish(X));
    EXPECT_EQ(0, Inputs(X) & 0x0002);
}

// Had the machine followed the 10000 pulses, it would have met the switch at 5000 and finished
// with 0x1000. The 0x0080 therefore also shows that hard limits go by the machine, not by the
// command counter.
TEST_F(Machine, WithTheServoOffTheCounterCountsButTheMachineStaysPut) {
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 20000, 10000));
    Advance(1000);
    EXPECT_EQ(0x0080, Finish(X));
    EXPECT_EQ(10000, Cmd(X));
    EXPECT_EQ(0, Enc(X));
    EXPECT_EQ(20, Mech());
    uint8_t out1 = 1;
    ASSERT_EQ(0, drv().kv4mx_get_out1_status(kS, X, &out1));
    EXPECT_EQ(0, out1);
}

// The first drive would end at machine position 4020, short of the switch at 5000, so only the
// compared counter can stop it. In the last row the encoder counts four per pulse and reaches 3000
// after 750 pulses.
TEST_F(Machine, SoftwareLimitStopsWithoutPassingIt) {
    struct Case {
        const char* name;
        uint16_t source;
        uint16_t encoderMode;
        int32_t pulses;
        int32_t at;  // where the compared counter stops
        uint16_t finish, error;
    } cases[] = {
        {"logic +", 0, 0x200, 4000, 3000, 0x0001, 0x0001},
        {"logic -", 0, 0x200, -4000, -2000, 0x0002, 0x0002},
        {"encoder x4 +", 0x20, 0x000, 4000, 3000, 0x0001, 0x0001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected stops are measured from counters at 0, which the reset provides. It also
        // switches the servo off, so servo_on has to follow in each round.
        ASSERT_EQ(0, drv().kv4mx_reset(kS));
        ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
        ASSERT_EQ(0, drv().kv4mx_set_encoder_mode(kS, X, c.encoderMode, 0));
        ASSERT_EQ(0, drv().kv4mx_set_softlimit(kS, X, 3, c.source, 3000, -2000));
        ASSERT_EQ(0, drv().kv4mx_t_move(kS, X, 1000, 20000, 100000, 100000, c.pulses, 0));
        Advance(3000);
        EXPECT_EQ(c.finish, Finish(X));
        EXPECT_EQ(c.at, c.source == 0x20 ? Enc(X) : Cmd(X));
        EXPECT_EQ(c.error, Errors(X));
        // Starting again towards the limit ends at once.
        ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 20000, c.pulses));
        EXPECT_EQ(c.finish, Finish(X));
    }
}

// The last two rows differ only in direction: with pulse mode 0x40, 0x100 lets the encoder count
// up with the command and 0 makes it count down, while the command counter reads +100 in both.
TEST_F(Machine, EncoderModeAndPulseDirectionShapeTheEncoderCount) {
    struct Case {
        uint16_t encoder, pulseMode, direction;
        int32_t enc;  // after +100 pulses
    } cases[] = {
        {0x000, 0, 0x100, 400}, {0x400, 0, 0x100, 200},    {0x800, 0, 0x100, 100},
        {0x200, 0, 0x100, 100}, {0x200, 0x40, 0x100, 100}, {0x200, 0x40, 0, -100},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, drv().kv4mx_reset(kS));
        ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
        ASSERT_EQ(0, drv().kv4mx_set_encoder_mode(kS, X, c.encoder, 0));
        ASSERT_EQ(0, drv().kv4mx_set_pulse_mode(kS, X, c.pulseMode, 0x80, c.direction));
        ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 10000, 100));
        Advance(20);
        EXPECT_EQ(100, Cmd(X));
        EXPECT_EQ(c.enc, Enc(X)) << std::hex << c.encoder << " " << c.pulseMode << " "
                                 << c.direction;
    }
}

// Position 20 is far from both switches, but with the level inverted both limits read as lit, so a
// minus drive ends before any time passes. Going back to the matching level clears both bits.
TEST_F(Machine, ALimitLogicThatDoesNotMatchTheSwitchReadsActiveAwayFromIt) {
    ASSERT_EQ(0, drv().kv4mx_set_limit_sensor(kS, X, 0x18, 0));
    EXPECT_EQ(0x0006, Inputs(X) & 0x0006);
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 10000, -100));
    EXPECT_EQ(0x2000, Finish(X));
    ASSERT_EQ(0, drv().kv4mx_set_limit_sensor(kS, X, 0, 0));
    EXPECT_EQ(0, Inputs(X) & 0x0006);
}

// Codes 7 and 13 stop on the home edge itself. Codes 55 and 29 go on to the next index, and with
// one every 400 pulses that is 400 when coming down from 500 and -400 when going up from -500.
TEST_F(Machine, HomingFindsItsSensorsAndZeroesTheCounters) {
    struct Case {
        uint16_t code;
        int64_t from, at;  // machine positions
    } cases[] = {
        {7, 4000, 500},     // dir-, near home, home: the home sensor's upper edge
        {13, -6000, -500},  // dir+: its lower edge
        {55, 4000, 400},    // dir-, then the next index below the home edge
        {29, -6000, -400},  // dir+, then the next index above
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(0, drv().kv4mx_reset(kS));
        ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
        ctl().SetMachinePosition(kS, 0, c.from);
        // A nonzero count before the start, so that the 0 at the end has to come from homing.
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, X, 777));
        ASSERT_EQ(0, drv().kv4mx_set_home_cfg(kS, X, 0, 0, 0, c.code, 0));
        ASSERT_EQ(0, drv().kv4mx_home_start(kS, X, 1000, 100000, 100000, 20000, 2000, 0));
        // 0xFFFF is read while the drive is still running. A homing that succeeds ends with 0,
        // unlike the 0x0080 of a pulse drive.
        EXPECT_EQ(0xFFFF, Finish(X));
        Advance(10000);
        EXPECT_EQ(0, Finish(X));
        EXPECT_EQ(c.at, Mech());
        EXPECT_EQ(0, Cmd(X));
        EXPECT_EQ(0, Enc(X));
    }
}

// The near-home range ends at -3000, so a downward search from -4000 runs on to the minus switch.
// The counter was at 0 before the start, so -4000 is the distance travelled, not zeroed as after a
// successful homing.
TEST_F(Machine, HomingIntoALimitEndsWithTheLimitAndKeepsTheCounters) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
    ctl().SetMachinePosition(kS, 0, -4000);  // below the near-home dog, homing downwards
    ASSERT_EQ(0, drv().kv4mx_set_home_cfg(kS, X, 0, 0, 0, 7, 0));
    ASSERT_EQ(0, drv().kv4mx_home_start(kS, X, 1000, 100000, 100000, 20000, 2000, 0));
    Advance(5000);
    EXPECT_EQ(0x2000, Finish(X));
    EXPECT_EQ(-8000, Mech());
    EXPECT_EQ(-4000, Cmd(X));
}

TEST_F(Machine, InputFilterDelaysTheLimitSwitch) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
    ASSERT_EQ(0, drv().kv4mx_set_filter(kS, X, 1, 0x0100, 0xE000));  // 16384 us
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 50000, 100000));
    Advance(2000);
    EXPECT_EQ(0x1000, Finish(X));
    // At 50000 PPS the filter's 16.384 ms are worth about 819 pulses, so the machine comes to rest
    // near 5819.
    EXPECT_NEAR(5000 + 50000 * 0.016384, Mech(), 1);
}

TEST_F(Machine, EmergencyStopsEveryDriveOfTheModuleAndAnEnabledAlarmToo) {
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 2000, 10000, 1));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Y, 1000, 2000, 10000, 0));
    Advance(100);
    ctl().SetEmergency(kS, 3, true);
    EXPECT_EQ(0x8000, Finish(X));
    uint8_t done = 0;
    uint16_t status = 0;
    ASSERT_EQ(0, drv().kv4mx_motion_done(kS, Y, &done, &status));
    EXPECT_EQ(1, done);
    EXPECT_EQ(0x8000, status);
    EXPECT_EQ(0, Inputs(X) & 0x0008);  // the input of axis U
    EXPECT_EQ(0x0008, Inputs(U) & 0x0008);
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 1000, 10));
    EXPECT_EQ(0x8000, Finish(X));
    // Must be released first, or the drives below would end with 0x8000 before the alarm could
    // matter.
    ctl().SetEmergency(kS, 3, false);

    // An alarm stops drives only while its input is enabled.
    ctl().SetAlarm(kS, 0, true);
    EXPECT_EQ(0x0010, Inputs(X) & 0x0010);
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Y, 1000, 2000, 10000, 0));
    Advance(100);
    uint16_t ignored = 0;
    ASSERT_EQ(0, drv().kv4mx_motion_done(kS, Y, &done, &ignored));
    // done still held 1 from the emergency check, so 0 shows that Y keeps running while X's alarm
    // is active.
    EXPECT_EQ(0, done);
    // Enabling the input while the alarm is already active ends Y's drive with no time advanced,
    // though both the setting and the alarm belong to X.
    ASSERT_EQ(0, drv().kv4mx_set_alarm(kS, X, 0x2000, 0));
    ASSERT_EQ(0, drv().kv4mx_motion_done(kS, Y, &done, &status));
    EXPECT_EQ(1, done);
    EXPECT_EQ(0x4000, status);
}

// The 100 pulses take only 10 ms, so after 100 ms just the missing in-position signal keeps the
// drive open. Switching the servo on supplies it, and the drive ends without further time passing.
TEST_F(Machine, EnabledInPositionHoldsTheEndUntilTheAmplifierReportsIt) {
    ASSERT_EQ(0, drv().kv4mx_set_inp(kS, X, 0x8000, 0));
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 10000, 100));
    Advance(100);
    EXPECT_EQ(0xFFFF, Finish(X));      // servo off: never in position
    EXPECT_EQ(0, Inputs(X) & 0x0101);  // pulses over, INP not reported
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
    EXPECT_EQ(0x0080, Finish(X));
    EXPECT_EQ(0x0100, Inputs(X) & 0x0101);
}

TEST_F(Machine, ResetRestoresThePowerOnState) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 1));
    ASSERT_EQ(0, drv().kv4mx_set_limit_sensor(kS, X, 0x18, 0));
    ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, Y, 55));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Y, 1000, 2000, 10000, 1));
    Advance(100);
    ASSERT_EQ(0, drv().kv4mx_reset(kS));
    uint8_t out1 = 1, done = 0;
    uint16_t status = 1;
    ASSERT_EQ(0, drv().kv4mx_get_out1_status(kS, X, &out1));
    EXPECT_EQ(0, out1);
    // The inverted level 0x18 would light both limit bits here, so 0 shows that the reset put the
    // level back.
    EXPECT_EQ(0, Inputs(X) & 0x0006);
    ASSERT_EQ(0, drv().kv4mx_motion_done(kS, Y, &done, &status));
    EXPECT_EQ(1, done);
    int32_t y = 1;
    ASSERT_EQ(0, drv().kv4mx_get_cmdcounter(kS, Y, &y));
    EXPECT_EQ(0, y);
    // Time passes once more to show that the reset ended Y's drive and did not merely clear its
    // count: a live drive would add pulses.
    Advance(100);
    ASSERT_EQ(0, drv().kv4mx_get_cmdcounter(kS, Y, &y));
    EXPECT_EQ(0, y);
}

}  // namespace
}  // namespace simtest

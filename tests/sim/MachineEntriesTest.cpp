// The machine under a person's hand, through the simulator's own entries: forced inputs, the
// handwheel, the machine position and the servo that lags behind the command.
#include <cmath>

#include "SimFixture.h"
#include "kv4mx/kv4mx_sim.h"

namespace simtest {
namespace {

// Slot 2: X with a 5 ms servo and a 20-pulse in-position band, Y following at once.
constexpr const char* kServos = R"({"modules": [{"slot": 2, "axes": [
    {"servo_lag_ms": 5, "inp_band": 20}, {"servo_lag_ms": 0}]}, {"slot": 4}]})";

// Builds the simulator with the servo settings above and points slot_ at slot 2, so that helpers
// such as Cmd, Enc and Finish, which take only an axis, read that module. Tests command motion
// through drv(), play the machine or the person through ctl(), and let time pass with Advance. A
// forced input, a stop or a counter write is read back without an Advance where the test expects
// it to act at once.
class MachineEntries : public SimTest {
protected:
    MachineEntries() : SimTest(kServos) { slot_ = kS; }
    static constexpr uint8_t kS = 2;

    // The ASSERT returns from this helper only; the calling test runs on after a refused call and
    // is marked as failed.
    void Force(uint16_t axis, uint16_t input, uint16_t state) {
        ASSERT_EQ(0, ctl().kv4mx_sim_force_input(kS, axis, input, state));
    }
};

TEST_F(MachineEntries, ALaggingServoTrailsACruiseBySpeedTimesTheTimeConstant) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 0));
    // The ramp takes (50000 - 1000) / 10000000 s, about 5 ms, so after 200 ms the lag has long
    // settled at its cruise value.
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 50000, 10000000, 1));
    Advance(200);
    ASSERT_EQ(50000, Speed(X));
    // 50000 PPS x 0.005 s = 250 pulses, with 5 % allowed either way.
    EXPECT_NEAR(250, FollowingError(X), 250 * 0.05);
    // Counter difference and following error agree only because neither counter has been written
    // since the start.
    EXPECT_NEAR(250, Cmd(X) - Enc(X), 250 * 0.05);
    // The switches see the load, which the motor drags along its following error behind.
    EXPECT_NEAR(Cmd(X) - FollowingError(X), Position(X), 1);
    // Within the band never while it cruises.
    EXPECT_EQ(0, Inputs(X) & KV4MX_SIM_INP);
}

TEST_F(MachineEntries, AFixedDriveEndsExactAndTheEncoderSettlesWithinTenTimeConstants) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 0));
    // Both counters get the same origin, so command and encoder can be held against the same end
    // value, 13345.
    ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, X, 1000));
    ASSERT_EQ(0, drv().kv4mx_set_enccounter(kS, X, 1000));
    ASSERT_EQ(0, drv().kv4mx_t_move(kS, X, 1000, 50000, 500000, 500000, 12345, 0));
    // In-position is not enabled here, so the drive is done with its last pulse and does not wait
    // for the motor.
    ASSERT_GE(RunUntilDone(X), 0);
    EXPECT_EQ(0x0080, FinishStatus(X));
    EXPECT_EQ(1000 + 12345, Cmd(X));
    EXPECT_NE(1000 + 12345, Enc(X));  // still on its way
    Advance(50);
    EXPECT_EQ(1000 + 12345, Enc(X));
    EXPECT_EQ(0, FollowingError(X));
}

TEST_F(MachineEntries, EnabledInPositionWaitsForTheErrorToComeWithinTheBand) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 0));
    // From here on done also waits for in-position. The servo must be on as well, because an axis
    // with its servo off does not come into position by itself.
    ASSERT_EQ(0, drv().kv4mx_set_inp(kS, X, 0x8000, 0));
    // 5000 pulses at a constant 50000 PPS take exactly 100 ms, so the wait measured below starts
    // with the last pulse and holds nothing but the settling.
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 50000, 5000));
    Advance(100);  // the pulses are out, the motor 250 pulses behind
    EXPECT_EQ(5000, Cmd(X));
    int64_t waited = RunUntilDone(X);
    // 250 pulses decay to 20 in 5 ms x ln(12.5), about 13 ms.
    EXPECT_GE(waited, 10);
    EXPECT_LE(waited, 16);
    EXPECT_LE(std::abs(FollowingError(X)), 20);
    EXPECT_EQ(0x0080, FinishStatus(X));
    EXPECT_EQ(KV4MX_SIM_INP, Inputs(X) & KV4MX_SIM_INP);
}

// Once the pulses are out, done and the INP input agree at every millisecond: the drive ends
// on the step on which the motor comes within the band.
TEST_F(MachineEntries, DoneAndInPositionComeOnTheSameStep) {
    struct Case {
        const char* name;
        bool t;  // a T move, else a constant one
        uint32_t v;
        int32_t pulses;
        uint32_t band;
    } cases[] = {
        {"constant, band 20", false, 50000, 5000, 20},
        {"T, band 0", true, 40000, -3000, 0},
        {"constant, wide band", false, 2000, 300, 200},
    };
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 0));
    ASSERT_EQ(0, drv().kv4mx_set_inp(kS, X, 0x8000, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, ctl().kv4mx_sim_set_servo(kS, X, 5000, c.band));
        // With the counter at zero, c.pulses is both the distance and the end position that the
        // loop compares with Cmd.
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, X, 0));
        ASSERT_EQ(0, c.t ? drv().kv4mx_t_move(kS, X, 1000, c.v, 500000, 500000, c.pulses, 0)
                         : drv().kv4mx_const_move(kS, X, c.v, c.pulses));
        // Counts the milliseconds since the first sample with all pulses out. That sample makes it
        // 0, so a final -1 means the comparison below was never reached.
        int64_t waited = -1;
        // The bound keeps a drive that never finishes from hanging the test; the finish status
        // after the loop then fails.
        for (int64_t ms = 0; ms < 2000; ++ms) {
            const bool done = Done(X), inp = (Inputs(X) & KV4MX_SIM_INP) != 0;
            // Before the last pulse the two may differ. In the wide band case the motor trails by
            // only 2000 x 0.005 = 10 pulses, well within 200, so INP can be on while the drive
            // still runs.
            if (Cmd(X) == c.pulses) {
                ++waited;
                ASSERT_EQ(inp, done) << ms << " ms";
            }
            if (done) {
                break;
            }
            Advance(1);
        }
        EXPECT_EQ(0x0080, FinishStatus(X));
        EXPECT_GE(waited, 0);
    }
}

TEST_F(MachineEntries, ServoModelIsReadAndSetAndZeroFollowsAtOnce) {
    uint32_t lag = 0, band = 0;
    ASSERT_EQ(0, ctl().kv4mx_sim_get_servo(kS, X, &lag, &band));
    EXPECT_EQ(5000u, lag);
    EXPECT_EQ(20u, band);
    // Setting takes several axes in one call, while reading takes exactly one. X loses its 5 ms
    // lag here too, which the move below relies on.
    ASSERT_EQ(0, ctl().kv4mx_sim_set_servo(kS, X | Z, 0, 7));
    ASSERT_EQ(0, ctl().kv4mx_sim_get_servo(kS, Z, &lag, &band));
    EXPECT_EQ(0u, lag);
    EXPECT_EQ(7u, band);
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 0));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 50000, 10000000, 1));
    Advance(100);
    EXPECT_EQ(Cmd(X), Enc(X));
    EXPECT_EQ(0, FollowingError(X));

    // Turned on mid-move, the lag builds up.
    ASSERT_EQ(0, ctl().kv4mx_sim_set_servo(kS, X, 5000, 20));
    // 100 ms are 20 time constants, enough for the error to grow from 0 to its full 250 pulses.
    Advance(100);
    EXPECT_NEAR(250, FollowingError(X), 250 * 0.05);
}

TEST_F(MachineEntries, WritingTheEncoderMidMoveReadsTheWrittenValueAtOnce) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, X, 1, 0));
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 50000, 10000));
    Advance(100);
    // After 100 ms about 5000 pulses are commanded and the motor is about 250 behind. Writing 0 to
    // the encoder moves its origin but not the motor, so it should end near 10000 - 5000 + 250 =
    // 5250.
    const int32_t cmd = Cmd(X), behind = FollowingError(X);
    ASSERT_GT(behind, 200);
    ASSERT_EQ(0, drv().kv4mx_set_enccounter(kS, X, 0));
    EXPECT_EQ(0, Enc(X));
    Advance(1000);
    // From the write on, the motor covered the rest of the command and its following error.
    EXPECT_NEAR(10000 - cmd + behind, Enc(X), 1);
}

TEST_F(MachineEntries, ForcedInputsReadAsForcedWhateverTheLogicAndPosition) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, Y, 1, 0));
    // Y starts at 0: home and near-home actuated, index on, INP on with its servo on.
    const uint16_t byPosition = Inputs(Y);
    // The mask covers the eight inputs that can be forced and leaves out bit 0, the drive flag.
    // The two limits, emergency and alarm must be off.
    ASSERT_EQ(0x01E0, byPosition & 0x01FE);
    for (uint16_t bit :
         {KV4MX_SIM_LIMIT_PLUS, KV4MX_SIM_LIMIT_MINUS, KV4MX_SIM_EMERGENCY, KV4MX_SIM_ALARM,
          KV4MX_SIM_HOME, KV4MX_SIM_NEAR_HOME, KV4MX_SIM_INDEX, KV4MX_SIM_INP}) {
        SCOPED_TRACE(bit);
        Force(Y, bit, KV4MX_SIM_ACTIVE);
        EXPECT_EQ(bit, Inputs(Y) & bit);
        Force(Y, bit, KV4MX_SIM_INACTIVE);
        EXPECT_EQ(0, Inputs(Y) & bit);
        uint16_t active = 0, inactive = 0;
        // Forcing an input inactive must also take it out of the active set; an input is never
        // listed in both.
        ASSERT_EQ(0, ctl().kv4mx_sim_get_forced(kS, Y, &active, &inactive));
        EXPECT_EQ(0, active);
        EXPECT_EQ(bit, inactive);
        // Releasing the input restores the whole word, and it leaves nothing forced for the next
        // round, whose check expects its own bit alone.
        Force(Y, bit, KV4MX_SIM_BY_POSITION);
        EXPECT_EQ(byPosition, Inputs(Y));
    }
    // An inverted logic makes a switch read active away from it; a forced state still wins.
    ASSERT_EQ(0, drv().kv4mx_set_limit_sensor(kS, Y, 0x18, 0));
    EXPECT_EQ(0x0006, Inputs(Y) & 0x0006);
    Force(Y, KV4MX_SIM_LIMIT_PLUS, KV4MX_SIM_INACTIVE);
    // Only the plus limit was forced, so the minus limit still reads active through the inverted
    // logic.
    EXPECT_EQ(0x0004, Inputs(Y) & 0x0006);
}

TEST_F(MachineEntries, HoldingALimitEndsTheDriveTowardsItAndOnlyThatWay) {
    ASSERT_EQ(0, drv().kv4mx_servo_on(kS, Y, 1, 0));
    ASSERT_EQ(0, drv().kv4mx_t_move(kS, Y, 1000, 20000, 100000, 100000, 100000, 0));
    Advance(300);
    // 0xFFFF is the status of a drive still running. 300 ms cover only about 4200 of the 100000
    // pulses.
    ASSERT_EQ(0xFFFF, Finish(Y));
    const int32_t at = Cmd(Y);
    Force(Y, KV4MX_SIM_LIMIT_PLUS, KV4MX_SIM_ACTIVE);
    // No time passes between forcing the limit and this check: the stop takes effect at once and
    // without a ramp, so the command stays where it was.
    EXPECT_EQ(0x1000, Finish(Y));
    EXPECT_EQ(0x0004, Errors(Y));
    EXPECT_EQ(at, Cmd(Y));
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, Y, 20000, 100));
    EXPECT_EQ(0x1000, Finish(Y));  // refused at once while held
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, Y, 20000, -100));
    Advance(20);
    EXPECT_EQ(0x0080, Finish(Y));
    Force(Y, KV4MX_SIM_LIMIT_PLUS, KV4MX_SIM_BY_POSITION);
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, Y, 20000, 100));
    Advance(20);
    EXPECT_EQ(0x0080, Finish(Y));
    // The moves of -100 and +100 cancel out, so being back at the same count also shows that the
    // refused move sent no pulses.
    EXPECT_EQ(at, Cmd(Y));
}

TEST_F(MachineEntries, EmergencyOnEveryAxisStopsTheModuleUntilReleasedAndNoOtherModule) {
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 2000, 10000, 1));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Z, 1000, 2000, 10000, 0));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(4, X, 1000, 2000, 10000, 0));
    Advance(50);
    Force(X | Y | Z | U, KV4MX_SIM_EMERGENCY, KV4MX_SIM_ACTIVE);
    EXPECT_EQ(0x8000, Finish(X));
    EXPECT_EQ(0x8000, Finish(Z));
    EXPECT_EQ(0x0020, Errors(Z));
    // The call itself still returns 0; the refusal shows only in the finish status.
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, Y, 1000, 10));
    EXPECT_EQ(0x8000, Finish(Y));
    // Finish reads the module in slot_, so it is switched for one check and must be set back
    // before the slot 2 checks that follow.
    slot_ = 4;
    EXPECT_EQ(0xFFFF, Finish(X));
    slot_ = kS;
    Force(X | Y | Z | U, KV4MX_SIM_EMERGENCY, KV4MX_SIM_BY_POSITION);
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, Y, 1000, 10));
    Advance(20);
    EXPECT_EQ(0x0080, Finish(Y));
}

TEST_F(MachineEntries, ForcedAlarmStopsOnlyWhileTheAlarmInputIsEnabled) {
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Y, 1000, 2000, 10000, 1));
    Force(X, KV4MX_SIM_ALARM, KV4MX_SIM_ACTIVE);
    Advance(20);
    EXPECT_EQ(0xFFFF, Finish(Y));
    // The alarm is forced and enabled on X, yet it is Y that stops: it acts on the whole module.
    // Enabling it while the input is already active is enough, with no new edge and no time step.
    ASSERT_EQ(0, drv().kv4mx_set_alarm(kS, X, 0x2000, 0));
    EXPECT_EQ(0x4000, Finish(Y));
}

TEST_F(MachineEntries, ForcedInPositionEndsAWaitingDrive) {
    ASSERT_EQ(0, drv().kv4mx_set_inp(kS, Y, 0x8000, 0));
    ASSERT_EQ(0, drv().kv4mx_const_move(kS, Y, 10000, 100));
    // The 100 pulses take 10 ms, so by now only the in-position condition holds the drive open.
    Advance(100);
    EXPECT_EQ(0xFFFF, Finish(Y));  // servo off: never in position by itself
    Force(Y, KV4MX_SIM_INP, KV4MX_SIM_ACTIVE);
    EXPECT_EQ(0x0080, Finish(Y));
}

class Handwheel : public MachineEntries {
protected:
    // EXPECT is used because GoogleTest's ASSERT macros return from the function, which does not
    // compile in a constructor. Y and Z get ratios 10 and 1 so that one turn shows both; X stays
    // out of MPG mode.
    Handwheel() {
        EXPECT_EQ(0, drv().kv4mx_servo_on(kS, Y | Z, 1, 0));
        // Ratio 10, 100 Hz at most: V at least 2000 PPS.
        EXPECT_EQ(0, drv().kv4mx_set_mpg(kS, Y, 24, 10, 20000, 100));
        EXPECT_EQ(0, drv().kv4mx_set_mpg(kS, Z, 24, 1, 20000, 100));
    }
    void Turn(int32_t detents) { ASSERT_EQ(0, ctl().kv4mx_sim_turn_handwheel(kS, detents)); }
};

TEST_F(Handwheel, EachDetentSendsTheRatiosPulsesToEveryAxisInMpgMode) {
    Turn(3);
    Advance(100);
    EXPECT_EQ(30, Cmd(Y));
    EXPECT_EQ(30, Position(Y));
    EXPECT_EQ(3, Cmd(Z));
    EXPECT_EQ(0, Cmd(X));  // not in MPG mode
    // Five detents back from 30 and 3: 30 - 5 x 10 = -20 on Y and 3 - 5 = -2 on Z.
    Turn(-5);
    Advance(100);
    EXPECT_EQ(-20, Cmd(Y));
    EXPECT_EQ(-2, Cmd(Z));
}

TEST_F(Handwheel, DetentsTurnedWhileATrainRunsAreNotLost) {
    // Single clicks 1 ms apart, faster than the trains they start (10 pulses at 20000 PPS).
    for (int i = 0; i < 3; ++i) {
        Turn(1);
        Advance(1);
    }
    Turn(-1);
    Turn(2);
    Advance(100);
    // The net turn is 3 - 1 + 2 = 4 detents, and at ratio 10 that makes 40 pulses.
    EXPECT_EQ(40, Cmd(Y));
    EXPECT_EQ(0x0080, Finish(Y));
}

TEST_F(Handwheel, AStopDropsTheClicksStillToCome) {
    ASSERT_EQ(0, drv().kv4mx_set_mpg(kS, Y, 24, 1000, 20000, 10));
    Turn(1);
    Turn(-1);
    Advance(10);  // 200 pulses of the first 1000
    ASSERT_EQ(0, drv().kv4mx_stop_move(kS, Y, 39));
    const int32_t at = Cmd(Y);
    // Long enough for the other 800 pulses and the 1000 back, 90 ms at 20000 PPS, so a click that
    // was kept would show as a changed count.
    Advance(200);
    EXPECT_EQ(at, Cmd(Y));
    EXPECT_EQ(0x0004, Finish(Y));
    Turn(1);  // the next click starts afresh
    Advance(100);
    EXPECT_EQ(at + 1000, Cmd(Y));
}

TEST_F(MachineEntries, EveryEntryChecksItsArguments) {
    int64_t position = 0;
    int32_t error = 0;
    uint16_t active = 0, inactive = 0;
    uint32_t lag = 0, band = 0;
    sim::Controller& c = ctl();
    // The calls run while the array is being filled, in the order written; the loop only compares
    // the results. The last entry is accepted and really turns the wheel, which moves nothing
    // because no axis is in MPG mode here.
    struct Case {
        const char* name;
        int16_t got, want;
    } cases[] = {
        {"no module", c.kv4mx_sim_force_input(3, X, KV4MX_SIM_HOME, 1), -201},
        {"slot 9", c.kv4mx_sim_turn_handwheel(9, 1), -201},
        {"no axis", c.kv4mx_sim_get_machine(kS, 0, &position, &error), -249},
        {"axis 16", c.kv4mx_sim_set_servo(kS, 16, 0, 0), -239},
        {"two axes read", c.kv4mx_sim_get_servo(kS, X | Y, &lag, &band), -248},
        {"two inputs", c.kv4mx_sim_force_input(kS, X, 0x0006, 1), -204},
        {"DRV is no input", c.kv4mx_sim_force_input(kS, X, 0x0001, 1), -204},
        {"state 3", c.kv4mx_sim_force_input(kS, X, KV4MX_SIM_HOME, 3), -204},
        {"no position out", c.kv4mx_sim_get_machine(kS, X, nullptr, &error), -204},
        {"no forced out", c.kv4mx_sim_get_forced(kS, X, &active, nullptr), -204},
        {"no active out", c.kv4mx_sim_get_forced(kS, X, nullptr, &inactive), -204},
        {"no servo out", c.kv4mx_sim_get_servo(kS, X, nullptr, &band), -204},
        {"lag over 1 s", c.kv4mx_sim_set_servo(kS, X, 1000001, 0), -204},
        {"band over 10^6", c.kv4mx_sim_set_servo(kS, X, 0, 1000001), -204},
        {"10001 detents", c.kv4mx_sim_turn_handwheel(kS, -10001), -204},
        {"10000 detents", c.kv4mx_sim_turn_handwheel(kS, 10000), 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.want, k.got) << k.name;
    }
    // One of the refused calls had a valid lag of 0 and only its band was too large, so an
    // unchanged 5000 also shows that a refused setting is not applied in part.
    ASSERT_EQ(0, c.kv4mx_sim_get_servo(kS, X, &lag, &band));
    EXPECT_EQ(5000u, lag);  // a refused setting changed nothing

    // This comes last, since after closing even well-formed calls return -102.
    ASSERT_EQ(0, drv().kv4mx_close_all());
    EXPECT_EQ(-102, c.kv4mx_sim_get_machine(kS, X, &position, &error));
    EXPECT_EQ(-102, c.kv4mx_sim_turn_handwheel(kS, 1));
}

TEST(MachineConfig, ServoKeysAreReadAndCheckedAndTheBuiltInServoLags) {
    auto c = sim::SimConfig::FromJson(
        R"({"modules": [{"slot": 1, "axes": [{"servo_lag_ms": 2.5, "inp_band": 3}, {}]}]})", "f");
    // Stops here on a parse error, because the lines below index into modules and axes.
    ASSERT_EQ("", c.error);
    // The file gives milliseconds, fractions allowed, and the config holds whole microseconds: 2.5
    // becomes 2500.
    EXPECT_EQ(2500, c.modules[0].axes[0].servoLagUs);
    EXPECT_EQ(3, c.modules[0].axes[0].inpBand);
    EXPECT_EQ(0, c.modules[0].axes[1].servoLagUs);  // a file's axes follow at once by default
    EXPECT_GT(sim::SimConfig::BuiltIn().modules[0].axes[0].servoLagUs, 0);

    struct Case {
        const char* json;
        const char* fault;
    } cases[] = {
        {R"({"modules": [{"slot": 1, "axes": [{"servo_lag_ms": -1}]}]})",
         "modules[0].axes[0].servo_lag_ms: must lie in 0..1000"},
        {R"({"modules": [{"slot": 1, "axes": [{"servo_lag_ms": "5"}]}]})",
         "modules[0].axes[0].servo_lag_ms: expected a number"},
        {R"({"modules": [{"slot": 1, "axes": [{"inp_band": 1.5}]}]})",
         "modules[0].axes[0].inp_band: expected an integer"},
    };
    for (const auto& k : cases) {
        // Looks for the fault anywhere in the error, so text around it does not matter, but the
        // path to the faulty key must be exact.
        EXPECT_NE(std::string::npos, sim::SimConfig::FromJson(k.json, "f").error.find(k.fault))
            << k.json;
    }
}

}  // namespace
}  // namespace simtest

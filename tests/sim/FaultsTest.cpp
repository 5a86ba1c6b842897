// The simulated machine made faulty, one fault at a time, through its entries: each fault
// acts, and acts for its own reason, while the healthy machine does what it always did.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "kv4mx/kv4mx_sim.h"

namespace simtest {
namespace {

// Slot 2. X: no lag, clear of every sensor at 15000, LIMIT+ at 20000. Y: a 2 ms servo, far from
// any switch. Z: no lag, below the home switch ([-1000, 1000]).
constexpr const char* kMachine = R"({"modules": [{"slot": 2, "axes": [
    {"position": 15000, "limit_plus": 20000, "limit_minus": -20000},
    {"position": -100000, "limit_plus": 1000000000, "servo_lag_ms": 2},
    {"position": -3000}, {}]}]})";

class Faults : public SimTest {
protected:
    Faults() : SimTest(kMachine) { slot_ = kS; }
    static constexpr uint8_t kS = 2;

    void SetFault(uint16_t axis, uint16_t fault, int32_t value) {
        ASSERT_EQ(0, ctl().kv4mx_sim_set_fault(kS, axis, fault, value)) << fault;
    }
    void ServoOn(uint16_t axis) { ASSERT_EQ(0, drv().kv4mx_servo_on(kS, axis, 1, 0)); }
    // Runs a constant-speed move and lets the motor settle; returns the encoder's change.
    int32_t EncoderOver(uint16_t axis, uint32_t speed, int32_t pulses) {
        const int32_t before = Enc(axis);
        EXPECT_EQ(0, drv().kv4mx_const_move(kS, axis, speed, pulses));
        EXPECT_GE(RunUntilDone(axis), 0);
        Advance(50);
        return Enc(axis) - before;
    }
    // Homes with a home code and a slow last approach (one pulse a millisecond); returns
    // where the load stopped, which is where the home switch acted.
    int64_t HomeAt(uint16_t axis, uint16_t code) {
        EXPECT_EQ(0, drv().kv4mx_set_home_cfg(kS, axis, 0, 0, 0, code, 0));
        EXPECT_EQ(0, drv().kv4mx_home_start(kS, axis, 1000, 100000, 100000, 20000, 1000, 0));
        EXPECT_GE(RunUntilDone(axis), 0);
        EXPECT_EQ(0, FinishStatus(axis));
        return Position(axis);
    }
};

constexpr uint16_t kSensors = KV4MX_SIM_INPUTS & ~KV4MX_SIM_INP;
constexpr uint16_t kLimits = KV4MX_SIM_LIMIT_PLUS | KV4MX_SIM_LIMIT_MINUS;

// What the module reads of one hand on the machine, through the wiring as it is.
TEST_F(Faults, WiringFaultsShowOnTheInputsAsTheSensorsAreTripped) {
    struct Case {
        const char* what;
        uint16_t fault;
        int32_t value;
        bool force;      // held at the module's input rather than tripped at the sensor
        uint16_t input;  // the sensor (or input) tripped; 0: none
        uint16_t reads;
    } cases[] = {
        {"healthy LIMIT+", 0, 0, false, KV4MX_SIM_LIMIT_PLUS, KV4MX_SIM_LIMIT_PLUS},
        {"healthy home", 0, 0, false, KV4MX_SIM_HOME, KV4MX_SIM_HOME},
        {"healthy alarm", 0, 0, false, KV4MX_SIM_ALARM, KV4MX_SIM_ALARM},
        {"swapped LIMIT+", KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1, false, KV4MX_SIM_LIMIT_PLUS,
         KV4MX_SIM_LIMIT_MINUS},
        {"swapped LIMIT-", KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1, false, KV4MX_SIM_LIMIT_MINUS,
         KV4MX_SIM_LIMIT_PLUS},
        {"LIMIT+ stuck inactive", KV4MX_SIM_FAULT_STUCK_INACTIVE, KV4MX_SIM_LIMIT_PLUS, false,
         KV4MX_SIM_LIMIT_PLUS, 0},
        {"near home stuck inactive", KV4MX_SIM_FAULT_STUCK_INACTIVE, KV4MX_SIM_NEAR_HOME, false,
         KV4MX_SIM_NEAR_HOME, 0},
        {"home stuck active", KV4MX_SIM_FAULT_STUCK_ACTIVE, KV4MX_SIM_HOME, false, 0,
         KV4MX_SIM_HOME},
        {"index stuck active, home tripped", KV4MX_SIM_FAULT_STUCK_ACTIVE, KV4MX_SIM_INDEX, false,
         KV4MX_SIM_HOME, KV4MX_SIM_INDEX | KV4MX_SIM_HOME},
        // A forced input is held at the module: past the wiring and its faults.
        {"swapped, LIMIT+ forced", KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1, true, KV4MX_SIM_LIMIT_PLUS,
         KV4MX_SIM_LIMIT_PLUS},
        {"home stuck inactive, forced", KV4MX_SIM_FAULT_STUCK_INACTIVE, KV4MX_SIM_HOME, true,
         KV4MX_SIM_HOME, KV4MX_SIM_HOME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, Inputs(X) & kSensors);  // clear of every sensor
        if (c.fault != 0) {
            SetFault(X, c.fault, c.value);
        }
        if (c.input != 0) {
            auto entry = c.force ? &sim::Controller::kv4mx_sim_force_input
                                 : &sim::Controller::kv4mx_sim_actuate;
            ASSERT_EQ(0, (ctl().*entry)(kS, X, c.input, KV4MX_SIM_ACTIVE));
        }
        EXPECT_EQ(c.reads, Inputs(X) & kSensors);
        // Back to a healthy machine left alone.
        ASSERT_EQ(0, ctl().kv4mx_sim_force_input(kS, X, c.input ? c.input : KV4MX_SIM_HOME, 0));
        ASSERT_EQ(0, ctl().kv4mx_sim_actuate(kS, X, c.input ? c.input : KV4MX_SIM_HOME, 0));
        if (c.fault != 0) {
            SetFault(X, c.fault, 0);
        }
    }
}

TEST_F(Faults, ATrippedSensorActsOnTheDriveThroughItsWiring) {
    ServoOn(X);
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 1000, 100000, 1));
    Advance(5);
    // Tripping LIMIT-, wired to LIMIT+, stops the upward drive with LIMIT+.
    SetFault(X, KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1);
    ASSERT_EQ(0, ctl().kv4mx_sim_actuate(kS, X, KV4MX_SIM_LIMIT_MINUS, KV4MX_SIM_ACTIVE));
    EXPECT_EQ(0x1000, Finish(X));
    uint16_t actuated = 0, released = 0;
    ASSERT_EQ(0, ctl().kv4mx_sim_get_actuated(kS, X, &actuated, &released));
    EXPECT_EQ(KV4MX_SIM_LIMIT_MINUS, actuated);
    EXPECT_EQ(0, released);
}

TEST_F(Faults, SwappedLimitsLetADrivePassItsSwitchWhichActsOnTheOtherInput) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "healthy");
        SetFault(X, KV4MX_SIM_FAULT_LIMITS_SWAPPED, swapped ? 1 : 0);
        ServoOn(X);
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, X, 0));
        ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 20000, 10000));
        ASSERT_GE(RunUntilDone(X), 0);
        if (swapped) {
            EXPECT_EQ(0x0080, FinishStatus(X));  // on a real machine: into the end stop
            EXPECT_EQ(10000, Cmd(X));
            EXPECT_EQ(KV4MX_SIM_LIMIT_MINUS, Inputs(X) & kLimits);
        } else {
            EXPECT_EQ(0x1000, FinishStatus(X));
            EXPECT_EQ(5000, Cmd(X));  // the first pulse on the switch at 20000
            EXPECT_EQ(KV4MX_SIM_LIMIT_PLUS, Inputs(X) & kLimits);
        }
        // Back to 15000 on a healthy machine: with the swap, LIMIT- reads active up there.
        SetFault(X, KV4MX_SIM_FAULT_LIMITS_SWAPPED, 0);
        ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 20000, -Cmd(X)));
        ASSERT_GE(RunUntilDone(X), 0);
        ASSERT_EQ(15000, Position(X));
    }
}

TEST_F(Faults, TheEncoderCountsWhatItsSenseAndGearingGive) {
    struct Case {
        uint16_t mode;
        bool reversed;
        int32_t ratioPpm;
        int32_t counts;  // for 1000 pulses up
    } cases[] = {
        {0x200, false, 1000000, 1000},  // healthy, CW/CCW
        {0x000, false, 1000000, 4000},  // healthy, 1/1 AB
        {0x200, true, 1000000, -1000},  // reversed
        {0x000, false, 500000, 2000},   // half the lines of what the mode expects
        {0x200, false, 1250000, 1250},  // a gearing of 5:4
        {0x400, true, 1500000, -3000},  // both, 1/2 AB
        {0x200, false, 333333, 333},    // a third: a part count is never lost or invented
    };
    ServoOn(X);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.reversed ? " reversed " : " ") +
                     std::to_string(c.ratioPpm));
        ASSERT_EQ(0, drv().kv4mx_set_encoder_mode(kS, X, c.mode, 0));
        SetFault(X, KV4MX_SIM_FAULT_ENCODER_REVERSED, c.reversed ? 1 : 0);
        SetFault(X, KV4MX_SIM_FAULT_ENCODER_RATIO, c.ratioPpm);
        const int32_t cmd = Cmd(X);
        EXPECT_EQ(c.counts, EncoderOver(X, 20000, 1000));
        EXPECT_EQ(1000, Cmd(X) - cmd);  // the command counter knows nothing of it
        EXPECT_EQ(-c.counts, EncoderOver(X, 20000, -1000));
    }
}

// The edge of the home switch found from below (the switch acts) and from above (it
// releases), polled every millisecond at one pulse a millisecond: the encoder readings differ by
// the play plus the one pulse between the switch's last position and its first.
TEST_F(Faults, BacklashIsWhatTheHomeSwitchEdgeShowsFromBothSides) {
    struct Case {
        int32_t play;
        uint32_t lagUs;
        int tolerance;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {37, 0, 0}, {200, 0, 0}, {37, 2000, 1}};
    ServoOn(Z);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.play) + " pulses, lag " + std::to_string(c.lagUs));
        ASSERT_EQ(0, ctl().kv4mx_sim_set_servo(kS, Z, c.lagUs, 10));
        SetFault(Z, KV4MX_SIM_FAULT_BACKLASH, c.play);
        auto edge = [&](int32_t pulses, bool active) {
            int32_t at = INT32_MIN;
            EXPECT_EQ(0, drv().kv4mx_const_move(kS, Z, 1000, pulses));
            while (!Done(Z)) {
                Advance(1);
                if (at == INT32_MIN && ((Inputs(Z) & KV4MX_SIM_HOME) != 0) == active) {
                    at = Enc(Z);
                }
            }
            Advance(50);
            return at;
        };
        // From -3000 (the play taken up downwards) to 0, and back.
        const int32_t up = edge(3000, true);
        const int32_t down = edge(-3000, false);
        EXPECT_NEAR(c.play + 1, up - down, c.tolerance);
        EXPECT_NEAR(2000 + c.play, up, c.tolerance);  // the load, not the motor, trips it
        EXPECT_EQ(-3000, Position(Z));
        ASSERT_EQ(0, drv().kv4mx_set_enccounter(kS, Z, 0));
    }
}

// A speed ladder of constant-speed moves finds the first step above the stall speed.
TEST_F(Faults, AboveItsStallSpeedTheMotorLosesPulsesAndTheCounterCountsOn) {
    SetFault(X, KV4MX_SIM_FAULT_STALL_SPEED, 20000);
    SetFault(X, KV4MX_SIM_FAULT_STALL_SHARE, 500000);
    ServoOn(X);
    uint32_t failed = 0;
    for (uint32_t v = 5000; v <= 40000 && failed == 0; v += 5000) {
        const int32_t cmd = Cmd(X);
        const int32_t counts = EncoderOver(X, v, 2000);
        EXPECT_EQ(2000, Cmd(X) - cmd);
        if (std::abs(counts - 2000) > 2) {
            failed = v;
            EXPECT_EQ(1000, counts);  // half of every pulse above the stall speed
        }
        ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 1000, -(Cmd(X) - cmd)));
        ASSERT_GE(RunUntilDone(X), 0);
    }
    EXPECT_EQ(25000u, failed);
}

TEST_F(Faults, AboveItsStallAccelerationTheMotorLosesPulsesOnTheRamps) {
    SetFault(X, KV4MX_SIM_FAULT_STALL_ACC, 1000000);
    ServoOn(X);
    struct Case {
        uint32_t acc;
        bool loses;
    } cases[] = {{500000, false}, {1000000, false}, {2000000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acc);
        const int32_t enc = Enc(X);
        ASSERT_EQ(0, drv().kv4mx_t_move(kS, X, 100, 20000, c.acc, c.acc, 4000, 0));
        ASSERT_GE(RunUntilDone(X), 0);
        Advance(20);
        const int32_t lost = 4000 - (Enc(X) - enc);
        if (c.loses) {
            EXPECT_GT(lost, 50);  // half of the 200 pulses of the two ramps
        } else {
            EXPECT_EQ(0, lost);
        }
        ASSERT_EQ(0, drv().kv4mx_t_move(kS, X, 100, 20000, 500000, 500000, -4000, 0));
        ASSERT_GE(RunUntilDone(X), 0);
        Advance(20);
    }
}

// Hours of a drive cross in leaps, and a stalling motor still loses its exact share of them.
TEST_F(Faults, ALongStallingDriveLosesItsShareOverEveryLeap) {
    SetFault(Y, KV4MX_SIM_FAULT_STALL_SPEED, 30000);
    SetFault(Y, KV4MX_SIM_FAULT_STALL_SHARE, 250000);
    ServoOn(Y);
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Y, 40000, 40000, 100000, 1));
    Advance(3600 * 1000);
    ASSERT_EQ(0, drv().kv4mx_stop_move(kS, Y, 39));
    Advance(50);
    const int64_t pulses = 3600LL * 1000 * 40;  // counters wrap: compare their low 32 bits
    EXPECT_EQ(static_cast<int32_t>(pulses), Cmd(Y));
    EXPECT_EQ(static_cast<int32_t>(pulses * 3 / 4), Enc(Y));
}

TEST_F(Faults, TheHomeSwitchActsWithinItsJitterDifferentlyEachTime) {
    ServoOn(X);
    for (int32_t jitter : {0, 25}) {
        SCOPED_TRACE(jitter);
        SetFault(X, KV4MX_SIM_FAULT_HOME_JITTER, jitter);
        std::set<int64_t> offsets;
        for (int i = 0; i < 6; ++i) {
            // From above the switch acts at its upper edge (1000), from below at its lower one.
            int64_t above = HomeAt(X, 7) - 1000;
            ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 40000, -16000));
            ASSERT_GE(RunUntilDone(X), 0);
            int64_t below = HomeAt(X, 13) + 1000;
            ASSERT_EQ(0, drv().kv4mx_const_move(kS, X, 40000, 16000));
            ASSERT_GE(RunUntilDone(X), 0);
            for (int64_t offset : {above, below}) {
                EXPECT_LE(std::abs(offset), jitter);
                offsets.insert(offset);
            }
        }
        if (jitter == 0) {
            EXPECT_EQ(1u, offsets.size());
        } else {
            EXPECT_GE(offsets.size(), 4u);
        }
    }
}

TEST_F(Faults, AFollowingErrorBeyondItsLimitRaisesTheAlarmUntilTheServoGoesOff) {
    SetFault(Y, KV4MX_SIM_FAULT_FOLLOWING_ALARM, 100);
    struct Case {
        uint32_t speed;  // 2 ms behind: trails by speed / 500
        bool enabled;    // the module's alarm input
        bool alarm;
        uint16_t finish;  // 0xFFFF: still moving
    } cases[] = {
        {40000, true, false, 0xFFFF},
        {60000, true, true, 0x4000},
        {60000, false, true, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.enabled ? " enabled" : " disabled"));
        ServoOn(Y);
        ASSERT_EQ(0, drv().kv4mx_set_alarm(kS, Y, c.enabled ? 0x2000 : 0, 0));
        ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, Y, 1000, c.speed, 10000000, 1));
        Advance(200);
        EXPECT_EQ(c.alarm, (Inputs(Y) & KV4MX_SIM_ALARM) != 0);
        EXPECT_EQ(c.finish, Finish(Y));
        ASSERT_EQ(0, drv().kv4mx_stop_move(kS, Y, 39));
        Advance(50);
        EXPECT_EQ(c.alarm, (Inputs(Y) & KV4MX_SIM_ALARM) != 0);  // it stays
        ASSERT_EQ(0, drv().kv4mx_servo_on(kS, Y, 0, 0));
        EXPECT_EQ(0, Inputs(Y) & KV4MX_SIM_ALARM);
    }
}

// The limit switch sees the load, which trails the command by the following error: the drive
// stops when the load reaches the switch, the command that far beyond it.
TEST_F(Faults, ALaggingLoadMeetsItsLimitAfterTheCommandPassedIt) {
    ASSERT_EQ(0, ctl().kv4mx_sim_set_servo(kS, X, 2000, 10));
    ServoOn(X);
    ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, X, 0));
    ASSERT_EQ(0, drv().kv4mx_set_enccounter(kS, X, 0));
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 50000, 50000, 100000, 1));
    ASSERT_GE(RunUntilDone(X), 0);
    EXPECT_EQ(0x1000, FinishStatus(X));
    EXPECT_NEAR(5000 + 100, Cmd(X), 2);  // 50000 PPS x 2 ms beyond the switch at 20000
    Advance(50);
    EXPECT_EQ(15000 + Cmd(X), Position(X));  // and the load settles there
    EXPECT_EQ(Cmd(X), Enc(X));
}

// A path stops on the pulse at which the lagging load of one of its axes meets its switch.
TEST_F(Faults, APathStopsWhereTheLaggingLoadOfOneAxisMeetsItsLimit) {
    ASSERT_EQ(0, ctl().kv4mx_sim_set_servo(kS, X, 2000, 10));
    ServoOn(X | Y);
    ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kS, X | Y, 0));
    ASSERT_EQ(0,
              drv().kv4mx_t_line2_move(kS, X, Y, 50000, 50000, 100000, 100000, 10000, 10000, 0, 0));
    ASSERT_GE(RunUntilDone(X), 0);
    EXPECT_EQ(0x1000, FinishStatus(X));
    EXPECT_EQ(0x1000, FinishStatus(Y));
    // X runs at 50000 / sqrt(2) PPS, 2 ms behind: about 71 pulses past the switch.
    EXPECT_NEAR(5000 + 71, Cmd(X), 3);
    EXPECT_NEAR(Cmd(X), Cmd(Y), 1);
    Advance(50);
    EXPECT_EQ(15000 + Cmd(X), Position(X));
}

TEST_F(Faults, FaultEntriesCheckTheirArgumentsAndAResetKeepsTheFaults) {
    sim::Controller& c = ctl();
    int32_t value = 0;
    struct Bad {
        const char* what;
        std::function<int16_t()> call;
        int16_t result;
    } bad[] = {
        {"no such fault", [&] { return c.kv4mx_sim_set_fault(kS, X, 0, 1); }, -204},
        {"fault past the last", [&] { return c.kv4mx_sim_set_fault(kS, X, 12, 1); }, -204},
        {"read no such fault", [&] { return c.kv4mx_sim_get_fault(kS, X, 12, &value); }, -204},
        {"no gearing", [&] { return c.kv4mx_sim_set_fault(kS, X, 2, 0); }, -204},
        {"reversed 2", [&] { return c.kv4mx_sim_set_fault(kS, X, 1, 2); }, -204},
        {"stuck DRV", [&] { return c.kv4mx_sim_set_fault(kS, X, 4, 1); }, -204},
        {"negative play", [&] { return c.kv4mx_sim_set_fault(kS, X, 6, -1); }, -204},
        {"share above 1", [&] { return c.kv4mx_sim_set_fault(kS, X, 9, 1000001); }, -204},
        {"no out pointer", [&] { return c.kv4mx_sim_get_fault(kS, X, 6, nullptr); }, -204},
        {"no axis", [&] { return c.kv4mx_sim_set_fault(kS, 0, 6, 1); }, -249},
        {"no module", [&] { return c.kv4mx_sim_set_fault(5, X, 6, 1); }, -201},
        {"read several", [&] { return c.kv4mx_sim_get_fault(kS, X | Y, 6, &value); }, -248},
        {"actuate two inputs", [&] { return c.kv4mx_sim_actuate(kS, X, 0x6, 1); }, -204},
        {"actuate state 3", [&] { return c.kv4mx_sim_actuate(kS, X, 0x2, 3); }, -204},
        {"actuated, no pointer", [&] { return c.kv4mx_sim_get_actuated(kS, X, nullptr, nullptr); },
         -204},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(b.result, b.call()) << b.what;
    }
    // Every fault reads healthy by default; a set acts on every axis of the mask.
    struct Default {
        uint16_t fault;
        int32_t healthy, faulty;
    } defaults[] = {{1, 0, 1},         {2, 1000000, 999}, {3, 0, 1},     {4, 0, 0x20},
                    {5, 0, 0x100},     {6, 0, 12},        {7, 0, 30000}, {8, 0, 900000},
                    {9, 500000, 1000}, {10, 0, 7},        {11, 0, 400}};
    for (const Default& d : defaults) {
        SCOPED_TRACE(d.fault);
        ASSERT_EQ(0, c.kv4mx_sim_get_fault(kS, Z, d.fault, &value));
        EXPECT_EQ(d.healthy, value);
        SetFault(X | Y, d.fault, d.faulty);
        for (uint16_t axis : {X, Y}) {
            ASSERT_EQ(0, c.kv4mx_sim_get_fault(kS, axis, d.fault, &value));
            EXPECT_EQ(d.faulty, value);
        }
    }
    ASSERT_EQ(0, drv().kv4mx_reset(kS));
    ASSERT_EQ(0, c.kv4mx_sim_get_fault(kS, Y, KV4MX_SIM_FAULT_BACKLASH, &value));
    EXPECT_EQ(12, value);
    // An input stuck one way is no longer stuck the other.
    SetFault(X, KV4MX_SIM_FAULT_STUCK_INACTIVE, KV4MX_SIM_HOME);
    ASSERT_EQ(0, c.kv4mx_sim_get_fault(kS, X, KV4MX_SIM_FAULT_STUCK_ACTIVE, &value));
    EXPECT_EQ(0, value);
}

// A stuck input acts on the drives as the switch it replaces would.
TEST_F(Faults, AStuckInputStopsWhatItsSwitchWouldStop) {
    ServoOn(X);
    ASSERT_EQ(0, drv().kv4mx_set_alarm(kS, X, 0x2000, 0));
    struct Case {
        uint16_t input;
        uint16_t finish;
    } cases[] = {
        {KV4MX_SIM_LIMIT_PLUS, 0x1000}, {KV4MX_SIM_EMERGENCY, 0x8000}, {KV4MX_SIM_ALARM, 0x4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ASSERT_EQ(0, drv().kv4mx_velocity_move(kS, X, 1000, 1000, 100000, 1));
        Advance(3);
        ASSERT_EQ(0xFFFF, Finish(X));
        SetFault(X, KV4MX_SIM_FAULT_STUCK_ACTIVE, c.input);
        EXPECT_EQ(c.finish, Finish(X));
        SetFault(X, KV4MX_SIM_FAULT_STUCK_ACTIVE, 0);
    }
}

}  // namespace
}  // namespace simtest

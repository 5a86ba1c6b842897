// A long gap between calls is crossed in leaps: the modules must end up exactly where they
// would have been had they been asked every millisecond.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "support/SimHarness.h"

namespace simtest {
namespace {

// Three modules full of drives that meet switches, sensors, soft limits, filters, in-position
// waits and their ends at different moments. Slot 5's Y trails its command by 5 ms.
constexpr const char* kBusy = R"({"modules": [
    {"slot": 1, "axes": [{}, {"position": 50000}, {}, {}]},
    {"slot": 3, "axes": [{}, {"limit_plus": 5000}, {"limit_minus": -60000}, {}]},
    {"slot": 5, "axes": [{}, {"servo_lag_ms": 5}, {}, {}]}]})";

// Starts the same drives on a controller; every call must succeed.
void StartBusy(pavo::SimDriver& d) {
    for (uint8_t slot : {1, 3, 5}) {
        EXPECT_EQ(0, d.kv4mx_servo_on(slot, X | Y | Z | U, 1, 1));
    }
    // Slot 1: into LIMIT+ at 3e6; homing 55 from 50000; a long S move with AO; soft limit.
    EXPECT_EQ(0, d.kv4mx_velocity_move(1, X, 1000, 100000, 80000, 1));
    EXPECT_EQ(0, d.kv4mx_set_home_cfg(1, Y, 0, 0, 0, 55, 0));
    EXPECT_EQ(0, d.kv4mx_home_start(1, Y, 1000, 100000, 100000, 20000, 2000, 0));
    EXPECT_EQ(0, d.kv4mx_s_move(1, Z, 1000, 70000, 300000, 100000, 900000, 300));
    EXPECT_EQ(0, d.kv4mx_set_softlimit(1, U, 1, 0, 123457, 0));
    EXPECT_EQ(0, d.kv4mx_t_move(1, U, 100, 30000, 5000, 9000, 2000000, 0));
    // Slot 3: a line into Y's switch; a filtered limit; an in-position wait.
    EXPECT_EQ(0, d.kv4mx_t_line2_move(3, X, Y, 100, 40000, 60000, 60000, 20000, 10000, 0, 0));
    EXPECT_EQ(0, d.kv4mx_set_filter(3, Z, 1, 0x0100, 0xE000));
    EXPECT_EQ(0, d.kv4mx_velocity_move(3, Z, 500, 25000, 200000, 0));
    EXPECT_EQ(0, d.kv4mx_set_inp(3, U, 0x8000, 0));
    EXPECT_EQ(0, d.kv4mx_t_move(3, U, 100, 3000, 2000, 2000, -40000, 0));
    // Slot 5: a full circle; a lagging T move; a slow creep; a constant move.
    EXPECT_EQ(0, d.kv4mx_t_arc2_move(5, X, Y, 100, 30000, 50000, 51, -20000, 0, 0, 0, 0, 0));
    EXPECT_EQ(0, d.kv4mx_t_move(5, Z, 10, 20, 125, 125, 700, 0));
    EXPECT_EQ(0, d.kv4mx_const_move(5, U, 777, -20000));
}

struct AxisState {
    int32_t cmd = 0, enc = 0;
    uint8_t done = 0;
    uint16_t finish = 0, errors = 0, inputs = 0;
    int64_t mech = 0;
};

std::vector<AxisState> Read(pavo::SimHarness& sim) {
    std::vector<AxisState> out;
    auto& d = sim.Driver();
    for (uint8_t slot : {1, 3, 5}) {
        for (uint16_t axis : {X, Y, Z, U}) {
            AxisState s;
            d.kv4mx_get_cmdcounter(slot, axis, &s.cmd);
            d.kv4mx_get_enccounter(slot, axis, &s.enc);
            d.kv4mx_motion_done(slot, axis, &s.done, &s.finish);
            d.kv4mx_get_error_status(slot, axis, &s.errors);
            d.kv4mx_get_di_status(slot, axis, &s.inputs);
            s.mech = sim.Controller().MachinePosition(slot, std::countr_zero(axis));
            out.push_back(s);
        }
    }
    return out;
}

void Open(pavo::SimHarness& sim) {
    int16_t count = 0;
    ASSERT_EQ(0, sim.Driver().kv4mx_scan(&count, 0));
    ASSERT_EQ(0, sim.Driver().kv4mx_open_all());
}

TEST(CatchUp, LeapingOverAGapEndsExactlyWhereSteppingEveryMillisecondDoes) {
    pavo::SimHarness stepped(kBusy), leaped(kBusy);
    ASSERT_NO_FATAL_FAILURE(Open(stepped));
    ASSERT_NO_FATAL_FAILURE(Open(leaped));
    StartBusy(stepped.Driver());
    StartBusy(leaped.Driver());
    int64_t now = 0;
    for (int64_t at : {3, 250, 1000, 4321, 12000, 31000, 45000}) {
        SCOPED_TRACE("at " + std::to_string(at) + " ms");
        for (; now < at; ++now) {
            stepped.AdvanceMs(1);
            int32_t v = 0;
            for (uint8_t slot : {1, 3, 5}) {
                stepped.Driver().kv4mx_get_cmdcounter(slot, X, &v);  // each module steps now
            }
        }
        leaped.Clock().SetMs(at);
        auto a = Read(stepped), b = Read(leaped);
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("slot " + std::to_string(i / 4 * 2 + 1) + " axis " +
                         std::to_string(i % 4));
            EXPECT_EQ(a[i].cmd, b[i].cmd);
            EXPECT_EQ(a[i].mech, b[i].mech);
            // A lagging servo's following error is the same to within a count.
            EXPECT_NEAR(a[i].enc, b[i].enc, 1);
            EXPECT_EQ(a[i].done, b[i].done);
            EXPECT_EQ(a[i].finish, b[i].finish);
            EXPECT_EQ(a[i].errors, b[i].errors);
            EXPECT_EQ(a[i].inputs & ~0x0100, b[i].inputs & ~0x0100);
        }
    }
    // By then every drive has ended, each for its own reason.
    const uint16_t finish[] = {0x1000, 0,      0x0080, 0x0001,   // slot 1
                               0x1000, 0x1000, 0x2000, 0x0080,   // slot 3
                               0x0080, 0x0080, 0x0080, 0x0080};  // slot 5
    auto end = Read(leaped);
    for (size_t i = 0; i < end.size(); ++i) {
        EXPECT_EQ(1, end[i].done) << i;
        EXPECT_EQ(finish[i], end[i].finish) << i;
    }
}

TEST(CatchUp, DrivesRunningThroughADayWithoutCallsAreWhereTheirProfilesPutThem) {
    pavo::SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(Open(sim));
    auto& d = sim.Driver();
    // Eight slow velocity moves, half of them downwards.
    const double sv = 1, v = 10, a = 125;
    for (uint8_t slot : {1, 3}) {
        for (uint16_t axis : {X, Y, Z, U}) {
            ASSERT_EQ(0, d.kv4mx_velocity_move(slot, axis, 1, 10, 125, axis & 5 ? 1 : 0));
        }
    }
    const int64_t day = 86400000;
    sim.AdvanceMs(day);
    const double seconds = day / 1000.0;
    const double expected = (v * v - sv * sv) / (2 * a) + (seconds - (v - sv) / a) * v;
    for (uint8_t slot : {1, 3}) {
        for (uint16_t axis : {X, Y, Z, U}) {
            int32_t cmd = 0;
            ASSERT_EQ(0, d.kv4mx_get_cmdcounter(slot, axis, &cmd));
            EXPECT_NEAR(axis & 5 ? expected : -expected, cmd, 1.0);
            int32_t speed = 0;
            ASSERT_EQ(0, d.kv4mx_get_speed(slot, axis, &speed));
            EXPECT_EQ(10, speed);
        }
    }
}

// With the servo off nothing stops a continuous drive: its count runs on past any 64-bit
// fixed-point range of the distance (the 32-bit counter wraps, as the hardware's does).
TEST(CatchUp, AContinuousDriveRunsOnForHoursWithoutOutgrowingItsCount) {
    struct Case {
        const char* name;
        uint32_t v, a;
        int64_t hours;
    } cases[] = {
        {"at full speed", 4000000, 500000000, 3},
        {"on the slowest ramp", 4000000, 125, 6},  // reaches 2.7e6 PPS after 6 h
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pavo::SimHarness sim;
        ASSERT_NO_FATAL_FAILURE(Open(sim));
        auto& d = sim.Driver();
        ASSERT_EQ(0, d.kv4mx_velocity_move(kSlot, X, 1, c.v, c.a, 1));
        for (int64_t h = 1; h <= c.hours; ++h) {
            sim.AdvanceMs(3600000);
            const double t = 3600.0 * static_cast<double>(h);
            const double rise = (c.v - 1.0) / c.a;
            const double pulses =
                t < rise ? t + c.a * t * t / 2 : rise + c.a * rise * rise / 2 + (t - rise) * c.v;
            const double speed = t < rise ? 1 + c.a * t : c.v;
            int32_t cmd = 0, v = 0;
            ASSERT_EQ(0, d.kv4mx_get_cmdcounter(kSlot, X, &cmd));
            ASSERT_EQ(0, d.kv4mx_get_speed(kSlot, X, &v));
            auto low = static_cast<uint32_t>(static_cast<int64_t>(pulses));
            EXPECT_NEAR(0, static_cast<int32_t>(static_cast<uint32_t>(cmd) - low), 2) << h << " h";
            EXPECT_NEAR(speed, v, 1) << h << " h";
        }
    }
}

// A speed change replans a drive that runs until stopped wherever it has got to, even far past
// any distance a fixed drive could have.
TEST(CatchUp, ASpeedChangeHoursIntoAContinuousDriveTakesEffect) {
    pavo::SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(Open(sim));
    auto& d = sim.Driver();
    ASSERT_EQ(0, d.kv4mx_velocity_move(kSlot, X, 1, 4000000, 500000000, 1));
    sim.AdvanceMs(3 * 3600000);  // 4.3e10 pulses out
    ASSERT_EQ(0, d.kv4mx_t_change_v(kSlot, X, 1000000, 0, 0));
    int32_t before = 0, after = 0, v = 0;
    sim.AdvanceMs(1000);  // down to 1e6 PPS within 6 ms
    ASSERT_EQ(0, d.kv4mx_get_speed(kSlot, X, &v));
    EXPECT_EQ(1000000, v);
    ASSERT_EQ(0, d.kv4mx_get_cmdcounter(kSlot, X, &before));
    sim.AdvanceMs(1000);
    ASSERT_EQ(0, d.kv4mx_get_cmdcounter(kSlot, X, &after));
    EXPECT_EQ(1000000,
              static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before)));
}

}  // namespace
}  // namespace simtest

// The driver entries' answers: refused arguments, and the commands that act on a drive.
#include <functional>

#include "SimFixture.h"

namespace simtest {
namespace {

// Adds nothing to the shared fixture and only gives these tests their own suite name.
class Commands : public SimTest {};

// Nearly every row spoils one value of a call that is otherwise valid, so the expected code can
// only come from that value. The exceptions depend on state: the home start needs an axis that was
// never configured, and the last two rows need an idle one. A new row must therefore not configure
// homing on X or start a drive ahead of them.
TEST_F(Commands, RefusedArgumentsEachGetTheirOwnCode) {
    auto& d = drv();
    int32_t v = 0;
    kv4mx_range range{};
    struct Case {
        const char* what;
        // A lambda delays the call until the loop runs it, so the rows act on the drive one after
        // another instead of while the table is built. They capture locals by reference, which is
        // fine because the table does not outlive the test.
        std::function<int16_t()> call;
        int16_t expected;
    } cases[] = {
        {"slot without module", [&] { return d.kv4mx_get_cmdcounter(2, X, &v); }, -201},
        {"slot above 7", [&] { return d.kv4mx_reset(9); }, -201},
        {"axis mask 0", [&] { return d.kv4mx_get_range_settings(kSlot, 0, &range); }, -249},
        {"axis mask 16", [&] { return d.kv4mx_servo_on(kSlot, 16, 1, 1); }, -239},
        {"two axes to read", [&] { return d.kv4mx_get_cmdcounter(kSlot, 3, &v); }, -248},
        {"SV above V", [&] { return d.kv4mx_t_move(kSlot, X, 60000, 50000, 80000, 80000, 10, 0); },
         -247},
        {"SV out of range", [&] { return d.kv4mx_t_move(kSlot, X, 0, 50000, 80000, 80000, 10, 0); },
         -244},
        {"V out of range", [&] { return d.kv4mx_const_move(kSlot, X, 4000001, 10); }, -245},
        {"A out of range", [&] { return d.kv4mx_t_move(kSlot, X, 1, 50000, 124, 80000, 10, 0); },
         -233},
        {"D out of range", [&] { return d.kv4mx_t_move(kSlot, X, 1, 50000, 80000, 0, 10, 0); },
         -234},
        {"K out of range", [&] { return d.kv4mx_s_move(kSlot, X, 1, 50000, 953, 500000, 10, 0); },
         -235},
        {"L out of range", [&] { return d.kv4mx_s_move(kSlot, X, 1, 50000, 500000, 0, 10, 0); },
         -236},
        {"direction 2", [&] { return d.kv4mx_velocity_move(kSlot, X, 1, 100, 1000, 2); }, -223},
        {"stop code", [&] { return d.kv4mx_stop_move(kSlot, X, 37); }, -210},
        {"stop with no axis", [&] { return d.kv4mx_stop_move(kSlot, 0, 38); }, -249},
        {"home code", [&] { return d.kv4mx_set_home_cfg(kSlot, X, 0, 0, 0, 8, 0); }, -227},
        {"home logic", [&] { return d.kv4mx_set_home_cfg(kSlot, X, 1, 0, 0, 7, 0); }, -224},
        {"near-home logic", [&] { return d.kv4mx_set_home_cfg(kSlot, X, 0, 4, 0, 7, 0); }, -225},
        {"index logic", [&] { return d.kv4mx_set_home_cfg(kSlot, X, 0, 0, 1, 7, 0); }, -226},
        {"home not configured",
         [&] { return d.kv4mx_home_start(kSlot, X, 1, 100, 100, 100, 10, 0); }, -324},
        {"MPG code", [&] { return d.kv4mx_set_mpg(kSlot, X, 23, 1, 50000, 500); }, -230},
        {"MPG speed", [&] { return d.kv4mx_set_mpg(kSlot, X, 24, 10, 9999, 500); }, -261},
        {"pulse mode", [&] { return d.kv4mx_set_pulse_mode(kSlot, X, 0x20, 0, 0); }, -205},
        {"pulse level", [&] { return d.kv4mx_set_pulse_mode(kSlot, X, 0, 0x40, 0); }, -206},
        {"pulse direction", [&] { return d.kv4mx_set_pulse_mode(kSlot, X, 0, 0, 0x200); }, -207},
        {"encoder mode", [&] { return d.kv4mx_set_encoder_mode(kSlot, X, 3, 0); }, -208},
        {"limit logic", [&] { return d.kv4mx_set_limit_sensor(kSlot, X, 1, 0); }, -209},
        {"INP enable", [&] { return d.kv4mx_set_inp(kSlot, X, 1, 0); }, -211},
        {"INP logic", [&] { return d.kv4mx_set_inp(kSlot, X, 0, 1); }, -212},
        {"ALM enable", [&] { return d.kv4mx_set_alarm(kSlot, X, 1, 0); }, -213},
        {"ALM logic", [&] { return d.kv4mx_set_alarm(kSlot, X, 0, 1); }, -214},
        {"servo 2", [&] { return d.kv4mx_servo_on(kSlot, X, 2, 1); }, -215},
        {"filter enable", [&] { return d.kv4mx_set_filter(kSlot, X, 2, 0, 0); }, -218},
        {"filter signals", [&] { return d.kv4mx_set_filter(kSlot, X, 1, 0x00FF, 0); }, -219},
        {"filter delay", [&] { return d.kv4mx_set_filter(kSlot, X, 1, 0x0100, 0x1000); }, -220},
        {"soft limit enable", [&] { return d.kv4mx_set_softlimit(kSlot, X, 4, 0, 1, -1); }, -221},
        {"soft limit source", [&] { return d.kv4mx_set_softlimit(kSlot, X, 3, 1, 1, -1); }, -222},
        {"V change while idle", [&] { return d.kv4mx_t_change_v(kSlot, X, 1000, 0, 0); }, -340},
        {"P change while idle", [&] { return d.kv4mx_change_p(kSlot, X, 1000); }, -340},
    };
    // The MPG speed row sits one below its limit: V must reach 2 x ratio x frequency, here 2 x 10
    // x 500 = 10000, and 9999 is refused. The same call with V = 10000 is accepted in the
    // handwheel test below.
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, c.call()) << c.what;
    }
    // None of them started anything.
    for (uint16_t axis : {X, Y, Z, U}) {
        // A code alone does not prove that the call had no effect, because an entry could start a
        // drive and still return an error. Hence the look at the axes themselves.
        EXPECT_TRUE(Done(axis));
    }
}

// Scanning and reading card information must work while the modules are closed, because a caller
// uses them to learn which slots exist. The calls aimed at an axis answer -102 until the modules
// are opened again.
TEST_F(Commands, EveryEntryButDiscoveryNeedsTheModulesOpen) {
    ASSERT_EQ(0, drv().kv4mx_close_all());
    int32_t v = 0;
    EXPECT_EQ(-102, drv().kv4mx_get_cmdcounter(kSlot, X, &v));
    EXPECT_EQ(-102, drv().kv4mx_const_move(kSlot, X, 1000, 10));
    int16_t count = 0;
    kv4mx_cardinfo info{};
    EXPECT_EQ(0, drv().kv4mx_scan(&count, 0));
    EXPECT_EQ(0, drv().kv4mx_get_cardinfo(0, &info, 0));
    // The first argument of this entry is an index into the modules found, not a slot: index 0
    // answers slot 1. With two modules the valid indices are 0 and 1, so 2 and -1 are the nearest
    // values outside on either side.
    EXPECT_EQ(1, info.slot);
    EXPECT_EQ(-202, drv().kv4mx_get_cardinfo(2, &info, 0));
    EXPECT_EQ(-202, drv().kv4mx_get_cardinfo(-1, &info, 0));
    ASSERT_EQ(0, drv().kv4mx_open_all());
    // Slot 3 holds the second module. Its last axis answering shows that the reopening covered
    // every module and not just the first.
    EXPECT_EQ(0, drv().kv4mx_get_cmdcounter(3, U, &v));
}

TEST_F(Commands, AStartWhileTheAxisMovesIsRefused) {
    // A velocity drive has no end of its own, so X is certain to be busy for all the calls that
    // follow without advancing the clock.
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kSlot, X, 1000, 20000, 100000, 1));
    EXPECT_EQ(-325, drv().kv4mx_const_move(kSlot, X, 1000, 10));
    EXPECT_EQ(-325, drv().kv4mx_set_mpg(kSlot, X, 24, 1, 50000, 500));
    EXPECT_EQ(0, drv().kv4mx_const_move(kSlot, Y, 1000, 10));  // another axis is free
    // The code differs from the -340 of an idle axis: here a drive runs, but it is of a kind that
    // has no target to replace.
    EXPECT_EQ(-156, drv().kv4mx_change_p(kSlot, X, 100));      // no pulse count to change
}

TEST_F(Commands, StopDeceleratesWithTheDriveRateAndReportsTheStop) {
    ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, 10000, 50000, 80000, 40000, 1000000, 0));
    // The ramp from 10000 to 50000 PPS at 80000 PPS/s takes 500 ms, so after 1000 ms the axis is
    // cruising. A different D lets the test tell which rate the stop uses.
    Advance(1000);
    EXPECT_EQ(50000, Speed(X));
    ASSERT_EQ(0, drv().kv4mx_stop_move(kSlot, X, 38));
    // Half a second at 40000 PPS/s takes 20000 off the cruise speed, leaving 30000. With the
    // acceleration rate it would already be down to 10000.
    Advance(500);
    EXPECT_NEAR(30000, Speed(X), 50);  // D = 40000 PPS/s
    // 0xFFFF is what the finish status reads while the drive still runs, so a decelerating stop is
    // not reported before its last pulse.
    EXPECT_EQ(0xFFFF, Finish(X));
    int64_t t = RunUntilDone(X);
    // The ramp ends at the start speed, not at zero: (30000 - 10000) / 40000 is another 500 ms.
    EXPECT_NEAR(500, t, 2);
    EXPECT_EQ(0x0004, Finish(X));
    EXPECT_LT(Cmd(X), 1000000);

    ASSERT_EQ(0, drv().kv4mx_const_move(kSlot, Y, 50000, 1000000));
    // 50000 PPS for 10 ms is 500 pulses. The clock stands still between the stop and the checks,
    // so a count above 500 would mean that pulses went out after the stop.
    Advance(10);
    ASSERT_EQ(0, drv().kv4mx_stop_move(kSlot, Y, 38));  // constant speed: stops at once
    EXPECT_EQ(0x0004, Finish(Y));
    EXPECT_EQ(500, Cmd(Y));
}

TEST_F(Commands, SpeedChangeOnTheFly) {
    ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, 10000, 50000, 80000, 80000, 1000000, 0));
    Advance(1000);
    // The drive keeps its own acceleration of 80000 PPS/s, so going from 50000 to 90000 takes 500
    // ms and the second Advance ends in the new cruise.
    ASSERT_EQ(0, drv().kv4mx_t_change_v(kSlot, X, 90000, 0, 0));
    Advance(1000);
    EXPECT_EQ(90000, Speed(X));
    // This refusal must leave the running drive alone: it still ends on its original pulse count
    // below.
    EXPECT_EQ(-245, drv().kv4mx_t_change_v(kSlot, X, 5000000, 0, 0));
    RunUntilDone(X);
    EXPECT_EQ(1000000, Cmd(X));

    ASSERT_EQ(0, drv().kv4mx_s_move(kSlot, Y, 10000, 50000, 500000, 500000, 1000000, 0));
    Advance(100);
    // The drive on Y has an S profile, and the trapezoidal speed change does not apply to it. The
    // code is distinct from that of an idle axis.
    EXPECT_EQ(-338, drv().kv4mx_t_change_v(kSlot, Y, 20000, 0, 0));
}

TEST_F(Commands, PulseChangeOnTheFly) {
    ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, 10000, 50000, 80000, 80000, 100000, 0));
    Advance(500);
    EXPECT_EQ(-223, drv().kv4mx_change_p(kSlot, X, -200000));  // cannot turn round
    // The new count is measured from where the drive started, not from where the axis is now.
    // About 15000 pulses are out at this point, yet the drive ends at 150000 and not at 165000.
    ASSERT_EQ(0, drv().kv4mx_change_p(kSlot, X, 150000));
    RunUntilDone(X);
    EXPECT_EQ(150000, Cmd(X));
    EXPECT_EQ(0x0080, Finish(X));

    // The second drive needs a counter that starts at 0, because its position is compared with
    // pulse counts that are relative to its own start.
    ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
    ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, 10000, 50000, 80000, 80000, -100000, 0));
    Advance(1000);
    int32_t passed = Cmd(X);
    // Guards the premise of the next step: after 1000 ms about 40000 pulses are out, well past the
    // new target of 5000 in the same direction.
    ASSERT_LT(passed, -5000);
    ASSERT_EQ(0, drv().kv4mx_change_p(kSlot, X, -5000));  // already passed: stops at once
    // Ending on a target already passed counts as a normal finish, not as a stop, and the axis
    // sends no pulses to go back.
    EXPECT_EQ(0x0080, Finish(X));
    EXPECT_EQ(passed, Cmd(X));
}

TEST_F(Commands, MpgModeFollowsTheHandWheelUntilSwitchedOff) {
    // The smallest V that is accepted for ratio 10 and 500 Hz. Each detent is worth ten pulses, so
    // -5 detents give -50.
    ASSERT_EQ(0, drv().kv4mx_set_mpg(kSlot, X, 24, 10, 10000, 500));
    ctl().TurnHandWheel(kSlot, 0, -5);
    Advance(100);
    EXPECT_EQ(-50, Cmd(X));
    // Mode 0 switches off, and the zeros beside it are accepted although they would be no valid
    // wheel setting. Later detents must then leave the counter where it was.
    ASSERT_EQ(0, drv().kv4mx_set_mpg(kSlot, X, 0, 0, 0, 0));
    ctl().TurnHandWheel(kSlot, 0, 5);
    Advance(100);
    EXPECT_EQ(-50, Cmd(X));
}

TEST_F(Commands, IdleAxisReportsItsLastFinishAndNoSpeed) {
    // Preset to a value other than the expected one, so that the 0 checked below must have been
    // written by the call.
    uint16_t status = 0xFFFF;
    EXPECT_TRUE(Done(X, &status));
    EXPECT_EQ(0, status);
    ASSERT_EQ(0, drv().kv4mx_const_move(kSlot, X, 1000, 10));
    // Ten pulses at 1000 PPS take 10 ms. Looking only after 100 ms shows that the finish status
    // stays readable long after the end of the drive.
    Advance(50);
    Advance(50);
    EXPECT_EQ(0x0080, Finish(X));
    EXPECT_EQ(0, Speed(X));
    EXPECT_EQ(0, Acc(X));
    EXPECT_EQ(0, Inputs(X) & 0x0001);
}

// Not open, then no module, then a bad axis, then the entry's own values: a value fault never
// hides a fault of the call's place.
TEST_F(Commands, EveryEntryChecksOpenThenModuleThenAxisThenValues) {
    auto& d = drv();
    struct Case {
        const char* what;
        // Slot and axis are left open so that the loop can combine the same bad value with a good
        // place and with each kind of bad place.
        std::function<int16_t(uint8_t, uint16_t)> call;  // with one bad value
        int16_t valueError;
    } cases[] = {
        {"pulse mode",
         [&](uint8_t s, uint16_t a) { return d.kv4mx_set_pulse_mode(s, a, 0x20, 0, 0); }, -205},
        {"encoder mode",
         [&](uint8_t s, uint16_t a) { return d.kv4mx_set_encoder_mode(s, a, 3, 0); }, -208},
        {"limit logic", [&](uint8_t s, uint16_t a) { return d.kv4mx_set_limit_sensor(s, a, 1, 0); },
         -209},
        {"home code",
         [&](uint8_t s, uint16_t a) { return d.kv4mx_set_home_cfg(s, a, 0, 0, 0, 8, 0); }, -227},
        {"soft limit",
         [&](uint8_t s, uint16_t a) { return d.kv4mx_set_softlimit(s, a, 4, 0, 1, -1); }, -221},
        {"INP", [&](uint8_t s, uint16_t a) { return d.kv4mx_set_inp(s, a, 1, 0); }, -211},
        {"alarm", [&](uint8_t s, uint16_t a) { return d.kv4mx_set_alarm(s, a, 0, 1); }, -214},
        {"filter", [&](uint8_t s, uint16_t a) { return d.kv4mx_set_filter(s, a, 1, 0, 0x1000); },
         -220},
        {"servo", [&](uint8_t s, uint16_t a) { return d.kv4mx_servo_on(s, a, 2, 1); }, -215},
        {"stop code", [&](uint8_t s, uint16_t a) { return d.kv4mx_stop_move(s, a, 37); }, -210},
        {"MPG mode",
         [&](uint8_t s, uint16_t a) { return d.kv4mx_set_mpg(s, a, 23, 1, 50000, 500); }, -230},
        {"arc direction",
         [&](uint8_t s, uint16_t a) {
             // The second axis is fixed at Z, which is valid and differs from X, so a fault of the
             // axis can only come from the first one.
             return d.kv4mx_t_arc2_move(s, a, Z, 5000, 50000, 80000, 52, 1000, 0, 2000, 0, 0, 0);
         },
         -253},
        {"move direction",
         [&](uint8_t s, uint16_t a) { return d.kv4mx_velocity_move(s, a, 1, 100, 1000, 2); }, -223},
        {"SV above V",
         [&](uint8_t s, uint16_t a) {
             return d.kv4mx_s_move(s, a, 60000, 50000, 500000, 500000, 10, 0);
         },
         -247},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every entry has to be tried on closed modules too, so each pass closes them and opens
        // them again before the remaining checks.
        ASSERT_EQ(0, d.kv4mx_close_all());
        EXPECT_EQ(-102, c.call(kSlot, X));
        ASSERT_EQ(0, d.kv4mx_open_all());
        // From here the expected codes follow the order of the checks: an empty slot hides the bad
        // value, then an empty axis mask, then one beyond the four axes.
        EXPECT_EQ(-201, c.call(2, X));
        EXPECT_EQ(-249, c.call(kSlot, 0));
        EXPECT_EQ(-239, c.call(kSlot, 16));
        // Only with a valid place does the value fault surface. This also proves that the value
        // was bad in the calls above, so the earlier codes really took precedence over it.
        EXPECT_EQ(c.valueError, c.call(kSlot, X));
    }
    for (uint16_t axis : {X, Y, Z, U}) {
        EXPECT_TRUE(Done(axis));
    }
}

TEST_F(Commands, ScanWithoutACountIsRefused) {
    // A missing output pointer gets an error instead of being written through.
    EXPECT_EQ(-204, drv().kv4mx_scan(nullptr, 0));
    int16_t count = 0;
    EXPECT_EQ(0, drv().kv4mx_scan(&count, 0));
    EXPECT_EQ(2, count);
}

}  // namespace
}  // namespace simtest

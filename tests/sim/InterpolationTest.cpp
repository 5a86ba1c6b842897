// Interpolated paths: where every sampled point lies and where the path ends.
#include <cmath>
#include <vector>

#include "SimFixture.h"

namespace simtest {
namespace {

// Samples whole paths so that the tests can check their shape between start and finish, not just
// where they end.
class Interpolation : public SimTest {
protected:
    struct Point {
        double p[3];
    };
    // The positions of the axes every millisecond until the main axis is done.
    std::vector<Point> Trace(std::initializer_list<uint16_t> axes) {
        // The first axis listed is the main one and alone decides when the trace ends. Each point
        // is taken before the clock advances, so the trace begins with the start position and may
        // lack the finish; callers read that from the counters afterwards. At most three axes fit
        // into a point.
        std::vector<Point> out;
        uint16_t main = *axes.begin();
        // The cap of 200000 points, or 200 simulated seconds, ends the loop if a path never
        // finishes. The checks on the finish then fail instead of the test hanging.
        while (!Done(main) && out.size() < 200000) {
            // Zeroed so that coordinates of axes that were not listed read as 0.
            Point pt{};
            int i = 0;
            for (uint16_t a : axes) {
                pt.p[i++] = Cmd(a);
            }
            out.push_back(pt);
            Advance(1);
        }
        return out;
    }
};

TEST_F(Interpolation, LinesEndOnTheirFinishPointAndStayWithinAPulseOfTheLine) {
    struct Case {
        const char* name;
        bool s;
        int32_t f[3];
        bool three;
    } cases[] = {
        {"2D T", false, {70000, 30000, 0}, false},
        {"2D S", true, {-25000, 61000, 0}, false},
        {"3D T", false, {40000, -70000, 12345}, true},
        {"3D S", true, {7, 70000, -3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t a : {X, Y, Z}) {
            // The distance formula below takes the line to run through the origin, and the finish
            // points are relative to the start, so every case has to begin with its counters at 0.
            ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, a, 0));
        }
        int16_t r;
        if (c.three) {
            r = c.s ? drv().kv4mx_s_line3_move(kSlot, X, Y, Z, 5000, 50000, 500000, 500000, c.f[0],
                                               c.f[1], c.f[2], 0, 0)
                    : drv().kv4mx_t_line3_move(kSlot, X, Y, Z, 5000, 50000, 80000, 80000, c.f[0],
                                               c.f[1], c.f[2], 0, 0);
        } else {
            r = c.s ? drv().kv4mx_s_line2_move(kSlot, X, Y, 5000, 50000, 500000, 500000, c.f[0],
                                               c.f[1], 0, 0)
                    : drv().kv4mx_t_line2_move(kSlot, X, Y, 5000, 50000, 80000, 80000, c.f[0],
                                               c.f[1], 0, 0);
        }
        ASSERT_EQ(0, r);
        // Z is traced in the 2D cases as well, where its target is 0, so a stray pulse on it would
        // count as distance from the line. In the last case X has only 7 pulses to send while Y
        // has 70000, so X must not count as done before the whole path is.
        auto trace = Trace({X, Y, Z});
        // Keeps an empty or very short trace from passing the loop over the points without testing
        // much.
        ASSERT_GT(trace.size(), 100u);
        EXPECT_EQ(c.f[0], Cmd(X));
        EXPECT_EQ(c.f[1], Cmd(Y));
        EXPECT_EQ(c.three ? c.f[2] : 0, Cmd(Z));
        EXPECT_EQ(0x0080, FinishStatus(X));
        EXPECT_TRUE(Done(Y));
        double len2 = 0;
        for (int i = 0; i < 3; ++i) {
            // The factor is converted before the multiplication because 70000 squared is 4.9
            // billion, more than a 32-bit integer holds.
            len2 += double(c.f[i]) * c.f[i];
        }
        for (const auto& pt : trace) {
            // Distance of the point from the line through 0 and f.
            double dot = 0, pp = 0;
            // The squared distance is |p|^2 - (p.f)^2 / |f|^2. For f = (70000, 30000) the point
            // (7, 3) gives 58 - 58 = 0, and (7, 4) gives 65 - 64.16, a distance of about 0.92 that
            // is still within the pulse allowed.
            for (int i = 0; i < 3; ++i) {
                dot += pt.p[i] * c.f[i];
                pp += pt.p[i] * pt.p[i];
            }
            // For points on the line, rounding can push the difference slightly below zero, and
            // the square root would then be NaN and fail the comparison.
            double dist = std::sqrt(std::max(0.0, pp - dot * dot / len2));
            ASSERT_LE(dist, 1.0);
        }
    }
}

TEST_F(Interpolation, CirclesStayWithinAPulseOfTheirRadiusTurnTheirWayAndEndOnTheFinish) {
    struct Case {
        const char* name;
        uint16_t dir;
        // Centre and finish are both relative to the start point. A finish of (0, 0) is the start
        // itself and asks for a full turn.
        int32_t c[2], f[2];
    } cases[] = {
        {"CW half", 50, {35000, 35000}, {70000, 70000}},
        {"CCW half", 51, {35000, 35000}, {70000, 70000}},
        {"CCW full", 51, {-20000, 0}, {0, 0}},
        {"CW quarter", 50, {0, 30000}, {30000, 30000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, Y, 0));
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, Z, 0));
        ASSERT_EQ(0, drv().kv4mx_t_arc2_move(kSlot, Y, Z, 5000, 50000, 80000, c.dir, c.c[0], c.c[1],
                                             c.f[0], c.f[1], 0, 0));
        auto trace = Trace({Y, Z});
        ASSERT_GT(trace.size(), 100u);
        EXPECT_EQ(c.f[0], Cmd(Y));
        EXPECT_EQ(c.f[1], Cmd(Z));
        double radius = std::hypot(c.c[0], c.c[1]);
        // The start lies at the origin, so seen from the centre it is at (-cx, -cy). That is the
        // angle from which the turning is counted.
        double turned = 0, last = std::atan2(-c.c[1], -c.c[0]);
        for (const auto& pt : trace) {
            double dx = pt.p[0] - c.c[0], dy = pt.p[1] - c.c[1];
            ASSERT_NEAR(radius, std::hypot(dx, dy), 1.0);
            double ang = std::atan2(dy, dx), step = ang - last;
            // atan2 jumps by a full turn where the angle passes pi. A step from 3.1 to -3.1 reads
            // as -6.2 and becomes +0.08 once the nearest whole turn is removed. This needs samples
            // less than half a turn apart; at 50 pulses per millisecond on these radii they are
            // some thousandths of a radian apart.
            step -= 2 * M_PI * std::round(step / (2 * M_PI));
            turned += step;
            last = ang;
        }
        // Counter-clockwise turns the positive way (main axis towards the second).
        if (c.dir == 51) {
            EXPECT_GT(turned, 0);
        } else {
            EXPECT_LT(turned, 0);
        }
        if (std::string(c.name) == "CCW full") {
            // The end position cannot tell a full circle from no movement, so the accumulated
            // angle has to. The tolerance leaves room for the finish, which the trace may lack.
            EXPECT_NEAR(2 * M_PI, turned, 0.01);
        }
    }
}

TEST_F(Interpolation, VectorSpeedStaysWithinDriveSpeed) {
    ASSERT_EQ(
        0, drv().kv4mx_t_line2_move(kSlot, X, Y, 5000, 50000, 80000, 80000, 300000, 400000, 0, 0));
    // The path is 500000 pulses long, from 300000 and 400000. A vector speed of 50000 PPS
    // therefore splits into 50000 x 3/5 = 30000 and 50000 x 4/5 = 40000. The ramp is over after
    // about 560 ms.
    Advance(1000);  // cruising: the axes share the vector speed 3:4
    EXPECT_NEAR(30000, Speed(X), 2);
    EXPECT_NEAR(40000, Speed(Y), 2);
    EXPECT_FALSE(Done(X));
}

TEST_F(Interpolation, RefusesBadAxesAndDirections) {
    struct Case {
        uint16_t a1, a2;
        uint16_t dir;
        int16_t expected;
    } cases[] = {
        {0, Y, 50, -249}, {16, Y, 50, -239}, {3, Y, 50, -248}, {X, 0, 50, -250},
        {X, 6, 50, -250}, {X, X, 50, -251},  {X, Y, 49, -253}, {X, Y, 52, -253},
    };
    for (const auto& c : cases) {
        // A mask naming two axes gives a different code by its position: 3 as the main axis
        // answers -248, while 6 as the second answers -250, the same as an empty one.
        EXPECT_EQ(c.expected, drv().kv4mx_t_arc2_move(kSlot, c.a1, c.a2, 5000, 50000, 80000, c.dir,
                                                      1000, 0, 2000, 0, 0, 0))
            << c.a1 << "," << c.a2 << " dir " << c.dir;
    }
    // The third axis repeats the first, not its neighbour, so a comparison of adjacent arguments
    // alone would miss it.
    EXPECT_EQ(-251,
              drv().kv4mx_t_line3_move(kSlot, X, Y, X, 5000, 50000, 80000, 80000, 1, 1, 1, 0, 0));
    EXPECT_EQ(-250,
              drv().kv4mx_s_line3_move(kSlot, X, Y, 0, 5000, 50000, 500000, 500000, 1, 1, 1, 0, 0));
    EXPECT_EQ(-247, drv().kv4mx_t_line2_move(kSlot, X, Y, 60000, 50000, 80000, 80000, 1, 1, 0, 0));
    // A centre on the start point leaves the arc without a radius.
    EXPECT_EQ(-330,
              drv().kv4mx_t_arc2_move(kSlot, X, Y, 5000, 50000, 80000, 50, 0, 0, 10, 10, 0, 0));
    // An axis that moves cannot join.
    ASSERT_EQ(0, drv().kv4mx_velocity_move(kSlot, Y, 1000, 2000, 10000, 1));
    // X is idle here; the movement of Y alone is enough to refuse the path. This comes last
    // because Y keeps moving.
    EXPECT_EQ(-325,
              drv().kv4mx_t_line2_move(kSlot, X, Y, 5000, 50000, 80000, 80000, 1000, 1000, 0, 0));
}

TEST_F(Interpolation, StopOnTheMainAxisEndsThePathWithTheStopBit) {
    ASSERT_EQ(
        0, drv().kv4mx_t_line2_move(kSlot, X, Y, 5000, 50000, 80000, 80000, 100000, 100000, 0, 0));
    Advance(500);
    // Y belongs to the path but is not its main axis, so it cannot take a speed change. Refusing
    // it must not disturb the path.
    EXPECT_EQ(-341, drv().kv4mx_t_change_v(kSlot, Y, 20000, 0, 0));
    ASSERT_EQ(0, drv().kv4mx_stop_move(kSlot, X, 38));
    // At 500 ms the path is at 45000 PPS, so slowing to 5000 at 80000 PPS/s takes another 500 ms.
    // Two seconds leave ample room.
    Advance(2000);
    EXPECT_EQ(0x0004, FinishStatus(X));
    EXPECT_EQ(0x0004, FinishStatus(Y));
    EXPECT_LT(Cmd(X), 100000);
    // The line runs at 45 degrees, so equal counters mean that the axes stayed on it while they
    // slowed down.
    EXPECT_NEAR(Cmd(X), Cmd(Y), 1);
}

TEST_F(Interpolation, ASecondPathOnFreeAxesIsRefusedWhileTheFirstRuns) {
    ASSERT_EQ(0,
              drv().kv4mx_t_line2_move(kSlot, X, Y, 5000, 50000, 80000, 80000, 20000, 20000, 0, 0));
    Advance(100);
    // Z and U are idle, yet the answer is the one for a busy axis: the module runs one path at a
    // time, whatever axes the second one asks for.
    EXPECT_EQ(-325,
              drv().kv4mx_t_line2_move(kSlot, Z, U, 5000, 50000, 80000, 80000, 1000, 1000, 0, 0));
    EXPECT_EQ(-325,
              drv().kv4mx_s_line2_move(kSlot, Z, U, 5000, 50000, 500000, 500000, 1000, 1000, 0, 0));
    EXPECT_EQ(-325,
              drv().kv4mx_t_arc2_move(kSlot, Z, U, 5000, 50000, 80000, 50, 1000, 0, 2000, 0, 0, 0));
    // The first path is untouched and ends on its finish; the free axes never moved.
    EXPECT_GT(RunUntilDone(X), 0);
    EXPECT_EQ(20000, Cmd(X));
    EXPECT_EQ(20000, Cmd(Y));
    EXPECT_EQ(0x0080, FinishStatus(Y));
    EXPECT_EQ(0, Cmd(Z));
    // Single drives on the free axes are fine meanwhile, and the next path starts once it ended.
    ASSERT_EQ(0,
              drv().kv4mx_t_line2_move(kSlot, Z, U, 5000, 50000, 80000, 80000, 1000, -1000, 0, 0));
    // Reaching this finish shows that the refusals above left nothing behind that blocks a later
    // path.
    EXPECT_GT(RunUntilDone(Z), 0);
    EXPECT_EQ(-1000, Cmd(U));
}

TEST_F(Interpolation, SingleDrivesOnAxesBesideARunningPathStillStart) {
    ASSERT_EQ(0,
              drv().kv4mx_t_line2_move(kSlot, X, Y, 5000, 50000, 80000, 80000, 20000, 20000, 0, 0));
    // A hundred pulses at 10000 PPS take 10 ms, while the path needs more than half a second, so
    // the single drive begins and ends beside it.
    ASSERT_EQ(0, drv().kv4mx_const_move(kSlot, Z, 10000, 100));
    EXPECT_GT(RunUntilDone(Z), 0);
    EXPECT_EQ(100, Cmd(Z));
    EXPECT_FALSE(Done(X));
}

// Y meets its LIMIT+ switch at 5000 on the way.
class InterpolationIntoALimit : public SimTest {
protected:
    // The second entry of the axis list is Y. The other three are given without a limit, so only Y
    // can end a path in these cases.
    InterpolationIntoALimit()
        : SimTest(R"({"modules": [{"slot": 1, "axes": [{}, {"limit_plus": 5000}, {}, {}]}]})") {}
};

// The speeds are high enough that many pulses fall into one millisecond. When Y reaches 5000 on
// the fast line, the path is at about 3.3 million PPS, and Y alone covers some 1500 pulses per
// millisecond. A switch looked at only once per millisecond would be overrun by far.
TEST_F(InterpolationIntoALimit, EveryAxisOfThePathStopsOnThePulseThatActuatedTheSwitch) {
    struct Case {
        const char* name;
        bool arc;
        int32_t f[2];
    } cases[] = {
        {"fast line", false, {100000, 50000}},
        {"steep line", false, {-3000, 60000}},
        {"arc", true, {0, 0}},  // a full circle of radius 20000 about (-20000, 0)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves Y on its switch. Counter and machine position must both be back
        // at 0, because the switch acts on the position while the expected 5000 is read from the
        // counter.
        ASSERT_EQ(0, drv().kv4mx_reset(kSlot));
        ctl().SetMachinePosition(kSlot, 0, 0);
        ctl().SetMachinePosition(kSlot, 1, 0);
        ASSERT_EQ(0, drv().kv4mx_servo_on(kSlot, X | Y, 1, 1));
        int16_t r = c.arc ? drv().kv4mx_t_arc2_move(kSlot, X, Y, 1000, 4000000, 500000000, 51,
                                                    -20000, 0, 0, 0, 0, 0)
                          : drv().kv4mx_t_line2_move(kSlot, X, Y, 1000, 4000000, 500000000,
                                                     500000000, c.f[0], c.f[1], 0, 0);
        ASSERT_EQ(0, r);
        ASSERT_GE(RunUntilDone(X), 0);
        // X met no switch itself. It reports the limit because the axes of a path share the reason
        // for its end.
        EXPECT_EQ(0x1000, FinishStatus(X));
        EXPECT_EQ(0x1000, FinishStatus(Y));
        EXPECT_EQ(5000, Cmd(Y));
        // X is where the path puts it when Y is at 5000.
        double x =
            c.arc ? -20000 + std::sqrt(20000.0 * 20000 - 5000.0 * 5000) : 5000.0 * c.f[0] / c.f[1];
        // The expected X is 5000 x 100000 / 50000 = 10000 for the fast line and 5000 x -3000 /
        // 60000 = -250 for the steep one. On the arc it is -20000 + sqrt(20000^2 - 5000^2), about
        // -635.
        EXPECT_NEAR(x, Cmd(X), 1.0);
    }
}

}  // namespace
}  // namespace simtest

// Exactness of the single-axis speed profiles, sampled once per millisecond.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "SimFixture.h"

namespace simtest {
namespace {

class ProfileExactness : public SimTest {};

// Speeds are in PPS and the ramps a (up) and d (down) in PPS/s. The sign of pulses gives the
// direction.
struct TCase {
    const char* name;
    uint32_t sv, v, a, d;
    int32_t pulses;
    double seconds;  // the closed form
};

// In the symmetric case each ramp takes 40000/80000 = 0.5 s and covers 15000 pulses at a mean of
// 30000 PPS, which leaves 70000 pulses or 1.4 s at V.
TEST_F(ProfileExactness, TProfileEndsOnItsCountWithinItsSpeedAndAccelerationAndOnTime) {
    const TCase cases[] = {
        // accel (V-SV)/A, cruise (P - both ramps)/V, decel (V-SV)/D
        {"symmetric", 10000, 50000, 80000, 80000, 100000, 0.5 + 1.4 + 0.5},
        {"asymmetric", 10000, 50000, 80000, 40000, 100000, 0.5 + 1.1 + 1.0},
        {"reverse", 10000, 50000, 80000, 80000, -100000, 0.5 + 1.4 + 0.5},
        // too short to reach V: peak sqrt(SV^2 + P*2AD/(A+D)) = 30000
        {"triangle", 10000, 50000, 80000, 80000, 10000, 0.25 + 0.25},
        {"fast", 1000, 4000000, 500000000, 500000000, 2000000, 0.008 + 0.492 + 0.008},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A finished drive leaves its count behind, so the counter is cleared for Cmd to equal
        // this case's pulses.
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
        ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, c.sv, c.v, c.a, c.d, c.pulses, 0));
        auto trace = Trace(X);
        EXPECT_EQ(c.pulses, Cmd(X));
        EXPECT_EQ(0x0080, FinishStatus(X));
        // The trace holds one sample per millisecond, so its size is the duration in ms: 2400 for
        // the symmetric case.
        EXPECT_NEAR(c.seconds * 1000, static_cast<double>(trace.size()), 1.0);
        for (const auto& s : trace) {
            ASSERT_LE(s.speed, static_cast<int32_t>(c.v));
            ASSERT_LE(s.acc, static_cast<int32_t>(c.a));
            // The cast comes before the minus sign because negating the unsigned rate would wrap
            // to a large positive number.
            ASSERT_GE(s.acc, -static_cast<int32_t>(std::max(c.a, c.d)));
        }
        // Monotone towards the target, never past it.
        for (size_t i = 1; i < trace.size(); ++i) {
            ASSERT_LE(std::abs(trace[i - 1].cmd), std::abs(trace[i].cmd));
            ASSERT_LE(std::abs(trace[i].cmd), std::abs(c.pulses));
        }
    }
}

// k is the jerk of the speed-up and l that of the slow-down, both in PPS/s per second.
struct SCase {
    const char* name;
    uint32_t sv, v, k, l;
    int32_t pulses;
};

// S ramp from SV to V with jerk J: 2 sqrt((V-SV)/J) seconds over (SV+V) sqrt((V-SV)/J) pulses.
double SSeconds(const SCase& c) {
    // The subtraction is unsigned, so v must not be below sv.
    double dv = c.v - c.sv;
    double ta = 2 * std::sqrt(dv / c.k), tl = 2 * std::sqrt(dv / c.l);
    double da = (c.sv + c.v) * ta / 2, dl = (c.sv + c.v) * tl / 2;
    // Holds only when the pulses cover both ramps, otherwise the cruise term goes negative. For
    // the symmetric case each ramp takes 0.566 s over 16971 pulses, the cruise 3.321 s, together
    // about 4453 ms.
    return ta + tl + (std::abs(c.pulses) - da - dl) / c.v;
}

TEST_F(ProfileExactness, SCurveEndsOnItsCountWithItsJerkAndOnTime) {
    const SCase cases[] = {
        {"symmetric", 10000, 50000, 500000, 500000, 200000},
        {"asymmetric", 10000, 50000, 500000, 200000, -200000},
        {"low jerk", 1000, 20000, 954, 2000, 400000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
        ASSERT_EQ(0, drv().kv4mx_s_move(kSlot, X, c.sv, c.v, c.k, c.l, c.pulses, 0));
        auto trace = Trace(X);
        EXPECT_EQ(c.pulses, Cmd(X));
        EXPECT_EQ(0x0080, FinishStatus(X));
        EXPECT_NEAR(SSeconds(c) * 1000, static_cast<double>(trace.size()), 1.0);
        // Acceleration changes by at most the jerk (per ms, K/1000 PPS/s), plus rounding.
        const double slack = std::max(c.k, c.l) / 1000.0 + 2;
        for (size_t i = 1; i < trace.size(); ++i) {
            ASSERT_LE(trace[i].speed, static_cast<int32_t>(c.v));
            ASSERT_LE(std::abs(trace[i].acc - trace[i - 1].acc), slack) << "at " << i << " ms";
        }
    }
}

// Full ramps to 50000 PPS would need 33941 pulses, so with 5000 the drive has to turn round at a
// lower peak. The bound of 502 is the jerk over one millisecond, 500000/1000, plus 2 for rounding.
TEST_F(ProfileExactness, ShortSCurveStillEndsOnItsCountWithoutAJerkStep) {
    ASSERT_EQ(0, drv().kv4mx_s_move(kSlot, X, 10000, 50000, 500000, 500000, 5000, 0));
    auto trace = Trace(X);
    EXPECT_EQ(5000, Cmd(X));
    for (size_t i = 1; i < trace.size(); ++i) {
        ASSERT_LE(std::abs(trace[i].acc - trace[i - 1].acc), 502) << "at " << i << " ms";
    }
}

TEST_F(ProfileExactness, PositiveOffsetCreepsAtStartSpeedNegativeEndsAboveIt) {
    ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, 10000, 50000, 80000, 80000, 100000, 200));
    auto creep = Trace(X);
    EXPECT_EQ(100000, Cmd(X));
    // 200 pulses at 10000 PPS: the last 20 ms run at SV.
    ASSERT_GT(creep.size(), 20u);
    // Only the last 15 of the 20 ms are checked, which leaves room for the change from ramp to
    // creep. The size check above also keeps this unsigned subtraction from wrapping.
    for (size_t i = creep.size() - 15; i < creep.size(); ++i) {
        EXPECT_EQ(10000, creep[i].speed) << "at " << i << " ms";
    }

    ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
    ASSERT_EQ(0, drv().kv4mx_t_move(kSlot, X, 10000, 50000, 80000, 80000, 100000, -2000));
    auto early = Trace(X);
    EXPECT_EQ(100000, Cmd(X));
    // With a negative offset the slow-down comes later and the count is reached before the speed
    // has fallen to SV, which also makes the drive shorter than the creeping one.
    EXPECT_GT(early.back().speed, 10000);
    EXPECT_LT(early.size(), creep.size());
}

// 12345 pulses at 50000 PPS last 246.9 ms. With no ramps, even the first and last samples must
// show the full speed.
TEST_F(ProfileExactness, ConstantMoveRunsAtItsSpeedThroughout) {
    ASSERT_EQ(0, drv().kv4mx_const_move(kSlot, X, 50000, -12345));
    auto trace = Trace(X);
    EXPECT_EQ(-12345, Cmd(X));
    EXPECT_NEAR(247, static_cast<double>(trace.size()), 1.0);
    for (const auto& s : trace) {
        ASSERT_EQ(50000, s.speed);
    }
}

}  // namespace
}  // namespace simtest

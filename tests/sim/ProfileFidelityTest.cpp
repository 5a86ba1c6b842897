// Fixed-pulse drives against the time-optimal profile under the same limits, computed here in
// closed form: T from SV to a peak with A and down to SV with D; S with jerk K up and L down
// (acceleration unbounded). Every drive is sampled each millisecond.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "SimFixture.h"

namespace simtest {
namespace {

// Seconds of the fastest T drive over p pulses.
double TOptimal(double sv, double v, double a, double d, double p) {
    double ramps = (v * v - sv * sv) / (2 * a) + (v * v - sv * sv) / (2 * d);
    if (p >= ramps) {
        return (v - sv) / a + (v - sv) / d + (p - ramps) / v;
    }
    double peak = std::sqrt(sv * sv + 2 * p * a * d / (a + d));
    return (peak - sv) / a + (peak - sv) / d;
}

// S ramp between sv and v with jerk j, from and to zero acceleration.
double SRampSeconds(double sv, double v, double j) {
    return 2 * std::sqrt((v - sv) / j);
}
double SRampPulses(double sv, double v, double j) {
    return (sv + v) * std::sqrt((v - sv) / j);
}

double SOptimal(double sv, double v, double k, double l, double p) {
    auto pulses = [&](double peak) { return SRampPulses(sv, peak, k) + SRampPulses(sv, peak, l); };
    double peak = v;
    if (pulses(v) > p) {
        double lo = sv, hi = v;
        for (int i = 0; i < 200; ++i) {
            double mid = (lo + hi) / 2;
            (pulses(mid) <= p ? lo : hi) = mid;
        }
        peak = lo;
    }
    return SRampSeconds(sv, peak, k) + SRampSeconds(sv, peak, l) + (p - pulses(peak)) / v;
}

struct Case {
    const char* name;
    bool s;  // S-curve: rate and fall are K and L
    uint32_t sv, v, rate, fall;
    int32_t pulses;
};

const Case kCases[] = {
    // The windows' defaults: Basic Operation's, then the Interpolation window's speeds.
    {"T Basic Operation defaults", false, 10000, 50000, 80000, 80000, 1000000},
    {"S Basic Operation defaults", true, 10000, 50000, 500000, 500000, 1000000},
    {"T defaults", false, 5000, 50000, 80000, 80000, 100000},
    {"T defaults short", false, 5000, 50000, 80000, 80000, 10},
    {"T defaults reverse", false, 5000, 50000, 80000, 80000, -1000000},
    {"S defaults", true, 5000, 50000, 500000, 500000, 100000},
    {"S defaults short", true, 5000, 50000, 500000, 500000, 50},
    {"S defaults reverse", true, 5000, 50000, 500000, 500000, -250000},
    // The extreme limits.
    {"T fastest, 1 pulse", false, 1, 4000000, 500000000, 500000000, 1},
    {"T fastest, 100 pulses", false, 1, 4000000, 500000000, 500000000, 100},
    {"T fastest, INT32_MAX", false, 1, 4000000, 500000000, 500000000,
     std::numeric_limits<int32_t>::max()},
    {"T slowest", false, 1, 100, 125, 125, 200},
    {"T creep only", false, 1, 1, 125, 125, 30},
    {"S fastest, 1 pulse", true, 1, 4000000, 2000000000, 2000000000, 1},
    {"S fastest, INT32_MIN+1", true, 1, 4000000, 2000000000, 2000000000,
     -std::numeric_limits<int32_t>::max()},
    {"S softest", true, 1, 2000, 954, 954, 5000},
    // One rate far steeper than the other.
    {"T A >> D, tiny", false, 1, 4000000, 500000000, 500000000, 100},
    {"T A >> D", false, 1, 50000, 500000000, 80000, 10000},
    {"T A >> D, slow landing", false, 1, 100000, 500000000, 125, 1000000},
    {"T defaults with A 5e8", false, 5000, 50000, 500000000, 80000, 20000},
    {"T D >> A", false, 1, 50000, 80000, 500000000, 10000},
    {"T D >> A reverse", false, 100, 200000, 125, 500000000, -300000},
    {"S K >> L", true, 1, 50000, 2000000000, 954, 100000},
    {"S L >> K", true, 1, 50000, 954, 2000000000, -100000},
    {"S K != L", true, 5000, 50000, 500000, 200000, 200000},
    {"S K != L short", true, 1000, 400000, 3000000, 700000, 3000},
};

class ProfileFidelity : public SimTest {
protected:
    // A fixed-pulse drive of X from 0: S with K and L, or T with A and D.
    void StartMove(bool s, uint32_t sv, uint32_t v, uint32_t rate, uint32_t fall, int32_t pulses) {
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
        ASSERT_EQ(0, s ? drv().kv4mx_s_move(kSlot, X, sv, v, rate, fall, pulses, 0)
                       : drv().kv4mx_t_move(kSlot, X, sv, v, rate, fall, pulses, 0));
    }
};

TEST_F(ProfileFidelity, FixedDrivesTakeTheTimeOptimalDurationWithinTheirLimits) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartMove(c.s, c.sv, c.v, c.rate, c.fall, c.pulses));
        auto trace = Trace(X);
        EXPECT_EQ(c.pulses, Cmd(X));
        EXPECT_EQ(0x0080, FinishStatus(X));

        const double p = std::abs(static_cast<double>(c.pulses));
        const double optimal = 1000 * (c.s ? SOptimal(c.sv, c.v, c.rate, c.fall, p)
                                           : TOptimal(c.sv, c.v, c.rate, c.fall, p));
        const auto ms = static_cast<double>(trace.size());
        if (optimal >= 50) {
            EXPECT_NEAR(optimal, ms, optimal * 0.01) << "ms, closed form " << optimal;
        } else {
            EXPECT_NEAR(optimal, ms, 1.0) << "ms, closed form " << optimal;
        }

        // The reported acceleration is the mean over each millisecond, so consecutive values
        // differ by at most the jerk times 1 ms.
        const double jerkStep = std::max(c.rate, c.fall) / 1000.0 + 2;
        for (size_t i = 0; i < trace.size(); ++i) {
            const Sample& sm = trace[i];
            ASSERT_LE(sm.speed, static_cast<int32_t>(c.v)) << "at " << i << " ms";
            ASSERT_LE(std::abs(sm.cmd), std::abs(c.pulses)) << "at " << i << " ms";
            if (!c.s) {
                ASSERT_LE(sm.acc, static_cast<int32_t>(c.rate) + 1) << "at " << i << " ms";
                ASSERT_GE(sm.acc, -static_cast<int32_t>(c.fall) - 1) << "at " << i << " ms";
            } else if (i > 0) {
                ASSERT_LE(std::abs(double(sm.acc) - trace[i - 1].acc), jerkStep)
                    << "at " << i << " ms";
            }
            if (i > 0) {
                ASSERT_LE(std::abs(trace[i - 1].cmd), std::abs(sm.cmd)) << "at " << i << " ms";
            }
        }
    }
}

// A path runs the same profile along its length.
TEST_F(ProfileFidelity, ALineTakesTheOptimalDurationOfItsLength) {
    ASSERT_EQ(
        0, drv().kv4mx_t_line2_move(kSlot, X, Y, 1, 50000, 500000000, 80000, 10000, 10000, 0, 0));
    auto trace = Trace(X);
    EXPECT_EQ(10000, Cmd(X));
    EXPECT_EQ(10000, Cmd(Y));
    double optimal = 1000 * TOptimal(1, 50000, 500000000, 80000, std::hypot(10000.0, 10000.0));
    EXPECT_NEAR(optimal, static_cast<double>(trace.size()), optimal * 0.01);
}

// A decelerating stop in the middle of an S speed-up first brings the acceleration down at K,
// then slows down with L: the speed never passes V, and the stop takes that closed form.
TEST_F(ProfileFidelity, SCurveStopDuringTheSpeedUpNeverPassesTheDriveSpeed) {
    struct StopCase {
        const char* name;
        uint32_t sv, v, k, l;
        int64_t afterMs;
    } cases[] = {
        {"L far below K", 5000, 50000, 500000, 954, 100},
        {"at the limits", 1, 4000000, 2000000000, 954, 20},
        {"L above K", 5000, 50000, 500000, 2000000, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, drv().kv4mx_s_move(kSlot, X, c.sv, c.v, c.k, c.l, 2000000000, 0));
        Advance(c.afterMs);
        // Still speeding up: the acceleration and speed now, from the S rise's closed form.
        const double t = c.afterMs / 1000.0, rise = 2 * std::sqrt((c.v - c.sv) / double(c.k));
        ASSERT_LT(t, rise / 2);
        const double a = c.k * t, v = c.sv + c.k * t * t / 2;
        ASSERT_NEAR(v, Speed(X), v * 0.01 + 1);
        ASSERT_EQ(0, drv().kv4mx_stop_move(kSlot, X, 38));
        int64_t ms = 0;
        int32_t peak = 0;
        while (!Done(X) && ms < 10000000) {
            peak = std::max(peak, Speed(X));
            Advance(1);
            ++ms;
        }
        EXPECT_EQ(0x0004, FinishStatus(X));
        EXPECT_LE(peak, static_cast<int32_t>(c.v));
        const double top = v + a * a / (2 * c.k);
        const double expected = 1000 * (a / c.k + SRampSeconds(c.sv, top, c.l));
        EXPECT_NEAR(expected, static_cast<double>(ms), expected * 0.01 + 1);
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
    }
}

// Whatever the drive is told on the way, it never runs above its drive speed, and a fixed
// drive still ends on its count.
TEST_F(ProfileFidelity, ChangesAndStopsOnTheWayNeverPassTheDriveSpeed) {
    enum class Act { Stop, NearEnd, FarEnd, Faster, Slower };
    struct ActCase {
        const char* name;
        bool s;
        uint32_t sv, v, rate, fall;
        int64_t atMs;
        Act act;
    } cases[] = {
        {"T stop rising", false, 1000, 400000, 500000, 80000, 100, Act::Stop},
        {"T stop landing", false, 1000, 400000, 500000, 80000, 7000, Act::Stop},
        {"T near end rising", false, 1000, 400000, 500000, 80000, 300, Act::NearEnd},
        {"T far end rising", false, 1000, 400000, 500000, 80000, 300, Act::FarEnd},
        {"T far end landing", false, 1000, 400000, 500000, 80000, 7000, Act::FarEnd},
        {"T faster", false, 1000, 200000, 500000, 80000, 300, Act::Faster},
        {"T slower", false, 1000, 400000, 500000, 80000, 900, Act::Slower},
        {"S stop rising", true, 1000, 400000, 5000000, 954, 100, Act::Stop},
        {"S stop landing", true, 1000, 400000, 5000000, 800000, 7500, Act::Stop},
        {"S near end rising", true, 1000, 400000, 5000000, 800000, 200, Act::NearEnd},
        {"S far end rising", true, 1000, 400000, 5000000, 800000, 200, Act::FarEnd},
        {"S far end landing", true, 1000, 400000, 5000000, 800000, 7500, Act::FarEnd},
    };
    // Rising for the first few hundred ms, landing after about 7 s.
    const int32_t pulses = 3000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartMove(c.s, c.sv, c.v, c.rate, c.fall, pulses));
        Advance(c.atMs);
        ASSERT_FALSE(Done(X));
        int32_t end = pulses;
        uint32_t v = c.v;
        switch (c.act) {
            case Act::Stop:
                ASSERT_EQ(0, drv().kv4mx_stop_move(kSlot, X, 38));
                break;
            case Act::NearEnd:
                end = Cmd(X) + 2000;
                ASSERT_EQ(0, drv().kv4mx_change_p(kSlot, X, end));
                break;
            case Act::FarEnd:
                end = 2 * pulses;
                ASSERT_EQ(0, drv().kv4mx_change_p(kSlot, X, end));
                break;
            case Act::Faster:
            case Act::Slower:
                v = c.act == Act::Faster ? 2 * c.v : c.v / 4;
                ASSERT_EQ(0, drv().kv4mx_t_change_v(kSlot, X, v, 0, 0));
                break;
        }
        const int32_t top = static_cast<int32_t>(std::max(v, c.v));
        int32_t lastAcc = Acc(X);
        for (int64_t ms = 0; !Done(X) && ms < 3000000; ++ms) {
            ASSERT_LE(Speed(X), top) << ms << " ms after";
            if (c.s) {
                // Acceleration changes at most by the jerk, even when the end comes close.
                int32_t acc = Acc(X);
                ASSERT_LE(std::abs(double(acc) - lastAcc), std::max(c.rate, c.fall) / 1000.0 + 2)
                    << ms << " ms after";
                lastAcc = acc;
            }
            Advance(1);
        }
        ASSERT_TRUE(Done(X));
        if (c.act == Act::Stop && c.atMs < 1000) {
            EXPECT_EQ(0x0004, FinishStatus(X));
            EXPECT_LT(Cmd(X), pulses);
        } else if (c.act == Act::Stop) {
            // Stopping during the landing, as steep as the landing: on the count at the latest.
            EXPECT_LE(Cmd(X), pulses);
        } else {
            EXPECT_EQ(0x0080, FinishStatus(X));
            EXPECT_EQ(end, Cmd(X));
        }
    }
}

}  // namespace
}  // namespace simtest

// kv4mx_change_p on S-curve drives, at every millisecond of their way, in virtual time: a
// drive given its own count goes on as if nothing happened, and a larger count keeps it on
// the fastest profile that still lands on SV.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "SimFixture.h"

namespace simtest {
namespace {

struct SDrive {
    const char* name;
    uint32_t sv, v, k, l;
    int32_t pulses;
};

const SDrive kDrives[] = {
    {"K = L, cruising", 10, 200000, 20000000, 20000000, 100000},
    {"K = L, never reaching V", 10, 200000, 20000000, 20000000, 20000},
    {"K = L, Basic Operation defaults", 10000, 50000, 500000, 500000, 1000000},
    {"K > L, cruising", 10, 200000, 40000000, 5000000, 150000},
    {"K < L, cruising, reverse", 1000, 100000, 1000000, 20000000, -60000},
    {"K != L, never reaching V", 10, 400000, 3000000, 700000, 3000},
};

class PulseChange : public SimTest {
protected:
    void Start(const SDrive& d, int32_t pulses) {
        ASSERT_EQ(0, drv().kv4mx_set_cmdcounter(kSlot, X, 0));
        ASSERT_EQ(0, drv().kv4mx_s_move(kSlot, X, d.sv, d.v, d.k, d.l, pulses, 0));
    }
    // The drive started, changed to `pulses` after `atMs` and run until done: its duration
    // (ms), known to be `atLeast`, and its speed in the last millisecond.
    int64_t ChangedDuration(const SDrive& d, int64_t atMs, int32_t pulses, int64_t atLeast,
                            int32_t& lastSpeed) {
        Start(d, d.pulses);
        Advance(atMs);
        EXPECT_EQ(0, drv().kv4mx_change_p(kSlot, X, pulses));
        int64_t ms = std::max(atMs, atLeast - 1);
        Advance(ms - atMs);
        lastSpeed = 0;
        while (!Done(X) && ms < 600000) {
            lastSpeed = Speed(X);
            Advance(1);
            ++ms;
        }
        return ms;
    }
    // Within one millisecond of its end an S landing is at most L x (1 ms)^2 / 2 above SV.
    static int32_t LandingTop(const SDrive& d) {
        return static_cast<int32_t>(d.sv + d.l / 2000000.0 + 1);
    }
};

TEST_F(PulseChange, ItsOwnCountAtAnyMillisecondEndsTheDriveWhenAndHowTheUnchangedOneEnds) {
    for (const auto& d : kDrives) {
        SCOPED_TRACE(d.name);
        ASSERT_NO_FATAL_FAILURE(Start(d, d.pulses));
        const std::vector<Sample> plain = Trace(X);
        const auto n = static_cast<int64_t>(plain.size());
        ASSERT_GT(n, 10);
        const Sample last = plain.back();
        ASSERT_LE(last.speed, LandingTop(d));
        for (int64_t t = 0; t < n; ++t) {
            SCOPED_TRACE("changed after " + std::to_string(t) + " ms of " + std::to_string(n));
            ASSERT_NO_FATAL_FAILURE(Start(d, d.pulses));
            Advance(t);
            ASSERT_EQ(0, drv().kv4mx_change_p(kSlot, X, d.pulses));
            Advance(n - 1 - t);
            ASSERT_FALSE(Done(X));
            ASSERT_NEAR(last.speed, Speed(X), 1);
            ASSERT_NEAR(last.cmd, Cmd(X), 1);
            Advance(1);
            ASSERT_EQ(0x0080, Finish(X));
            ASSERT_EQ(d.pulses, Cmd(X));
        }
    }
}

// Before its landing a drive is where the drive to the larger count would be, so it ends as
// that one does.
TEST_F(PulseChange, ALargerCountBeforeTheLandingEndsAsTheLongerDriveDoes) {
    for (const auto& d : kDrives) {
        const double landingMs = 2000 * std::sqrt((d.v - d.sv) / double(d.l));
        const double riseMs = 2000 * std::sqrt((d.v - d.sv) / double(d.k));
        const int32_t sign = d.pulses > 0 ? 1 : -1;
        ASSERT_NO_FATAL_FAILURE(Start(d, d.pulses));
        const auto n = static_cast<int64_t>(Trace(X).size());
        if (n < riseMs + landingMs + 10) {
            continue;  // never at V: the longer drive heads for a higher top from the start
        }
        SCOPED_TRACE(d.name);
        for (int32_t extra : {1, 1000, 50000}) {
            const int32_t longer = d.pulses + sign * extra;
            ASSERT_NO_FATAL_FAILURE(Start(d, longer));
            const std::vector<Sample> plain = Trace(X);
            const auto m = static_cast<int64_t>(plain.size());
            for (int64_t t = 0; t < n - landingMs - 1; ++t) {
                SCOPED_TRACE("to " + std::to_string(longer) + " after " + std::to_string(t));
                int32_t lastSpeed = 0;
                ASSERT_EQ(m, ChangedDuration(d, t, longer, m, lastSpeed));
                ASSERT_NEAR(plain.back().speed, lastSpeed, 1);
                ASSERT_EQ(0x0080, Finish(X));
                ASSERT_EQ(longer, Cmd(X));
            }
        }
    }
}

// During the landing a larger count still lands on SV, on the count: the earlier the change, or
// the smaller the count, the sooner the end (a later change only has fewer ways to get there).
TEST_F(PulseChange, ALargerCountDuringTheLandingLandsOnStartSpeedAndNeverLater) {
    for (const auto& d : kDrives) {
        SCOPED_TRACE(d.name);
        const double landingMs = 2000 * std::sqrt((d.v - d.sv) / double(d.l));
        const int32_t sign = d.pulses > 0 ? 1 : -1;
        ASSERT_NO_FATAL_FAILURE(Start(d, d.pulses));
        const auto n = static_cast<int64_t>(Trace(X).size());
        const int64_t from = std::max<int64_t>(0, n - static_cast<int64_t>(landingMs) - 2);
        std::vector<int64_t> previous;
        for (int64_t t = from; t < n; ++t) {
            std::vector<int64_t> ends;
            for (int32_t extra : {1, 10, 100, 1000}) {
                SCOPED_TRACE("+" + std::to_string(extra) + " after " + std::to_string(t));
                int32_t lastSpeed = 0;
                const int64_t ms = ChangedDuration(d, t, d.pulses + sign * extra, n, lastSpeed);
                ASSERT_EQ(0x0080, Finish(X));
                ASSERT_EQ(d.pulses + sign * extra, Cmd(X));
                ASSERT_LE(lastSpeed, LandingTop(d));
                ASSERT_GE(ms, n);
                if (!ends.empty()) {
                    ASSERT_GE(ms, ends.back());
                }
                if (!previous.empty()) {
                    ASSERT_GE(ms + 1, previous[ends.size()]);  // within the step's rounding
                }
                ends.push_back(ms);
            }
            previous = ends;
        }
    }
}

}  // namespace
}  // namespace simtest

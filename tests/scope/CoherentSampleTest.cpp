// A sample's command and encoder counters belong to one instant, even when the modules move on
// between the driver's calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScopeFixture.h"
#include "driver/MotionDriver.h"

namespace pavo {
namespace {

// The simulated modules as a real bus sees them: every call takes `callNs`, and the modules
// move on meanwhile, so the simulator's 1 ms step may fall between any two reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class SlowBusDriver : public MotionDriver {
public:
    SlowBusDriver(SimHarness& sim, int64_t callNs) : sim_(sim), callNs_(callNs) {}
#define SLOW_BUS_ENTRY(name, params, args) \
    int16_t name params override {         \
        sim_.Clock().AdvanceNs(callNs_);   \
        return sim_.Driver().name args;    \
    }
    KV4MX_ENTRIES(SLOW_BUS_ENTRY)
#undef SLOW_BUS_ENTRY
private:
    SimHarness& sim_;
    int64_t callNs_;
};
#pragma GCC diagnostic pop

TEST(CoherentSample, TheFollowingErrorOfACruiseNeverDipsWhenAStepFallsBetweenReads) {
    struct Case {
        int64_t periodUs;
        int64_t callNs;
        std::array<uint16_t, kScopeAxes> axes;
    };
    // 50 000 PPS behind the built-in 2 ms servo lag: 100 pulses of following error.
    const Case cases[] = {
        {10000, 37000, {X, 0, 0}},
        {1000, 23000, {X, 0, 0}},
        {10000, 11000, {X, Y, Z}},
        {1000, 7000, {X, Y, Z}},
    };
    for (const Case& c : cases) {
        SimHarness sim;
        SlowBusDriver bus(sim, c.callNs);
        ScopeSampler sampler(bus);
        int16_t count = 0;
        ASSERT_EQ(0, sim.Driver().kv4mx_scan(&count, 0));
        ASSERT_EQ(0, sim.Driver().kv4mx_open_all());
        ScopeTargets t;
        t.slot = kSlot;
        t.axes = c.axes;
        sampler.SetTargets(t);
        for (uint16_t axis : c.axes) {
            if (axis != 0) {
                ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, axis, 1, 0));
                ASSERT_EQ(0, sim.Driver().kv4mx_velocity_move(kSlot, axis, 50000, 50000, 1000, 1));
            }
        }
        sim.AdvanceMs(100);  // well past the servo's settling
        int checked = 0, low = 0, high = 0;
        for (int64_t us = 0; us < 3000000; us += c.periodUs) {
            sim.Clock().AdvanceNs(c.periodUs * 1000);
            const ScopeSample s = sampler.Read(us);
            for (const AxisReading& r : s.axes) {
                if (!r.Has(scope_read::Command) || !r.servoOn) {
                    continue;
                }
                const int64_t error = int64_t{r.command} - r.encoder;
                low += error < 99 ? 1 : 0;
                high += error > 101 ? 1 : 0;
                ++checked;
            }
        }
        const int axes = static_cast<int>(
            std::count_if(c.axes.begin(), c.axes.end(), [](uint16_t a) { return a != 0; }));
        const std::string what = std::to_string(c.periodUs) + " us, " + std::to_string(c.callNs) +
                                 " ns a call, " + std::to_string(axes) + " axes";
        EXPECT_EQ(checked, 3000000 / c.periodUs * axes) << what;
        EXPECT_EQ(low, 0) << what;
        EXPECT_EQ(high, 0) << what;
        EXPECT_EQ(sampler.FailedReads(), 0u) << what;
        EXPECT_GT(sampler.Rereads(), 0u) << what << ": the bus was slow enough to need them";
        EXPECT_EQ(sampler.WorstSkew(), 0) << what;
    }
}

}  // namespace
}  // namespace pavo

/*
 * Checks that a simulator attached to the platform's virtual clock moves its axes when that clock
 * advances.
 */
#include "support/SimHarness.h"

#include <gtest/gtest.h>

#include "platform/testing/VirtualTime.h"

namespace pavo {
namespace {

TEST(SimHarness, AttachedSimulatorFollowsThePlatformsVirtualClock) {
    pf::VirtualTime::Enable(true);
    {
        // The block destroys the harness while virtual time is still enabled, so the last Advance
        // runs without it.
        SimHarness sim;
        sim.Attach();
        auto& d = sim.Driver();
        int16_t count = 0;
        ASSERT_EQ(0, d.kv4mx_scan(&count, 0));
        ASSERT_EQ(0, d.kv4mx_open_all());
        ASSERT_EQ(0, d.kv4mx_const_move(3, 2, 10000, 100000));
        pf::VirtualTime::Advance(250);
        int32_t pulses = 0;
        ASSERT_EQ(0, d.kv4mx_get_cmdcounter(3, 2, &pulses));
        // 10000 pulses per second for 250 ms make 2500.
        EXPECT_EQ(2500, pulses);
    }
    pf::VirtualTime::Advance(10);  // the observer is gone with the harness
    pf::VirtualTime::Enable(false);
}

}  // namespace
}  // namespace pavo

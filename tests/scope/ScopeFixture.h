#pragma once

#include <gtest/gtest.h>

#include "scope/CaptureTrigger.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeSampler.h"
#include "support/SimHarness.h"

namespace pavo {

constexpr uint8_t kSlot = 1;  // first module of the built-in controller
constexpr uint16_t X = 1, Y = 2, Z = 4;

// The scope's logic over the simulated modules on a manual clock, sampling every `periodMs`.
class ScopeSimTest : public ::testing::Test {
protected:
    ScopeSimTest() : sampler(sim.Driver()) {
        int16_t count = 0;
        EXPECT_EQ(0, sim.Driver().kv4mx_scan(&count, 0));
        EXPECT_EQ(0, sim.Driver().kv4mx_open_all());
        Follow({X, 0, 0});
    }

    void Follow(std::array<uint16_t, kScopeAxes> axes) {
        ScopeTargets t;
        t.slot = kSlot;
        t.axes = axes;
        sampler.SetTargets(t);
    }
    // One sample period on: the modules move, then one sample is taken and looked at.
    void Tick() {
        sim.AdvanceMs(periodMs);
        nowUs += periodMs * 1000;
        buffer.Push(sampler.Read(nowUs));
        trigger.Observe(buffer);
    }
    void RunFor(int64_t ms) {
        for (int64_t t = 0; t < ms; t += periodMs) {
            Tick();
        }
    }
    // Samples until the capture is complete; false after `limitMs`.
    bool RunUntilCaptured(int64_t limitMs = 60000) {
        for (int64_t t = 0; t < limitMs && !trigger.Captured(); t += periodMs) {
            Tick();
        }
        return trigger.Captured();
    }

    SimHarness sim;
    ScopeSampler sampler;
    ScopeBuffer buffer;
    CaptureTrigger trigger;
    int64_t periodMs = 10;
    int64_t nowUs = 0;
};

}  // namespace pavo

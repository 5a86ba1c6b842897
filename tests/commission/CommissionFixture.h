#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commission/Sequence.h"
#include "driver/MotionDriver.h"
#include "support/SimHarness.h"

namespace pavo {

constexpr uint8_t kSlot = 1;  // first module of the built-in controller
constexpr uint16_t kX = 1;

// Passes every call on to another driver and notes the name of each.
class TappedDriver : public MotionDriver {
public:
    explicit TappedDriver(MotionDriver& inner) : inner_(inner) {}

#define PAVO_TAPPED_ENTRY(name, params, args) \
    int16_t name params override {            \
        calls.push_back(#name);               \
        return inner_.name args;              \
    }
    KV4MX_ENTRIES(PAVO_TAPPED_ENTRY)
#undef PAVO_TAPPED_ENTRY

    SimulatedMachine* Machine() override {
        return inner_.Machine();
    }

    int Count(std::string_view name) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == name ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;

protected:
    MotionDriver& inner_;
};

// Polls `seq` whenever it asks to be, moving the simulated modules' clock with it, until it
// finishes or `limitS` of virtual time has passed; `each` runs after every poll.
template <typename Each>
void PollToEnd(Sequence& seq, SimHarness& sim, int64_t& nowUs, double limitS, Each each) {
    const int64_t end = nowUs + static_cast<int64_t>(limitS * 1e6);
    while (!seq.Finished() && nowUs < end) {
        nowUs = std::max(nowUs + 1, seq.NextPollUs());
        sim.Clock().SetNs(nowUs * 1000);
        seq.Poll(nowUs);
        each(seq);
    }
    ASSERT_TRUE(seq.Finished()) << "still " << seq.ProgressText();
}

// A sequence over the simulated modules on a manual clock, polled whenever it asks to be.
class SimSequenceTest : public ::testing::Test {
protected:
    SimSequenceTest() : tap(sim.Driver()) {
        int16_t count = 0;
        EXPECT_EQ(0, sim.Driver().kv4mx_scan(&count, 0));
        EXPECT_EQ(0, sim.Driver().kv4mx_open_all());
        EXPECT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, kX, 1, 1));
        bounds.profile.travelMin = -2000000;
        bounds.profile.travelMax = 2000000;
    }

    // The motor where the command is: the edges a home sequence finds are the switch's places.
    void WithoutServoLag() { ASSERT_EQ(0, sim.Driver().kv4mx_sim_set_servo(kSlot, kX, 0, 10)); }

    // Polls until the sequence finishes, or `limitS` of virtual time; `each` runs after every
    // poll.
    template <typename Each>
    void Run(Sequence& seq, double limitS, Each each) {
        PollToEnd(seq, sim, nowUs, limitS, each);
    }
    void Run(Sequence& seq, double limitS = 600) {
        Run(seq, limitS, [](Sequence&) {});
    }
    // Starts `spec` and runs it to its end.
    SequenceResult RunSpec(const SequenceSpec& spec, MotionDriver* driver = nullptr) {
        Sequence seq(driver != nullptr ? *driver : tap, spec, bounds);
        seq.Start(nowUs);
        Run(seq);
        return seq.Result();
    }

    static SequenceSpec Spec(SequenceKind kind) {
        SequenceSpec s = SequenceSpec::Template(kind);
        s.slot = kSlot;
        s.axis = kX;
        return s;
    }

    SimHarness sim;
    TappedDriver tap;
    AxisBounds bounds;
    int64_t nowUs = 0;
};

}  // namespace pavo

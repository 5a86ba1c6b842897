// The input checklist's step over the simulated machine: right wiring passes, and swapped,
// stuck or missing wiring is named.
#include "commission/InputCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "kv4mx/kv4mx_sim.h"
#include "support/FaultyDriver.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

constexpr uint8_t kSlot = 1;
constexpr uint16_t kX = 1;

// One module whose axis X stands well away from its switches and sensors.
constexpr std::string_view kAwayFromHome =
    R"({"modules": [{"slot": 1, "axes": [{"position": 500000}]}]})";

using Input = InputCheck::Input;
using Verdict = InputCheck::Verdict;

class InputCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        int16_t count = 0;
        ASSERT_EQ(0, sim.Driver().kv4mx_scan(&count, 0));
        ASSERT_EQ(0, sim.Driver().kv4mx_open_all());
    }
    // Actuates the sensor a healthy machine wires to `bit` of axis X, as a hand on it would.
    std::function<void(bool)> Trip(uint16_t bit) {
        return [this, bit](bool on) { sim.Driver().kv4mx_sim_actuate(kSlot, kX, bit, on ? 1 : 0); };
    }
    // Runs a step for up to `ms`, polling every 10 ms.
    Verdict RunStep(InputCheck& check, int64_t ms = 2000) {
        int64_t now = 0;
        if (check.Start(now) != Verdict::Waiting) {
            return check.GetVerdict();
        }
        for (; now <= ms; now += 10) {
            sim.AdvanceMs(10);
            if (check.Poll(now) != Verdict::Waiting) {
                break;
            }
        }
        return check.GetVerdict();
    }
    SimHarness sim{kAwayFromHome};
};

TEST_F(InputCheckTest, EachInputTrippedOnItsOwnWirePasses) {
    for (Input input : {Input::LimitMinus, Input::LimitPlus, Input::NearHome, Input::Home,
                        Input::Alarm, Input::Emergency, Input::InPosition}) {
        const auto& info = InputCheck::InfoOf(input);
        SCOPED_TRACE(std::string(info.name));
        InputCheck check(sim.Driver(), kSlot, kX, input, false, 1000, Trip(info.bit));
        EXPECT_EQ(RunStep(check), Verdict::Passed) << check.Diagnosis();
        EXPECT_TRUE(check.Active());
        EXPECT_FALSE(check.RawHigh()) << "active low: the wire reads low while active";
        // Let go: the next step starts from every input at rest.
        sim.AdvanceMs(10);
    }
}

TEST_F(InputCheckTest, WrongStuckOrMissingWiringIsNamed) {
    // The simulated machine's faults, with the technician's hand on the switch being checked.
    struct Case {
        const char* what;
        Input checked;
        uint16_t fault;
        int32_t value;
        bool trip;
        Verdict verdict;
        const char* says;
    };
    const Case cases[] = {
        {"limits swapped", Input::LimitPlus, KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1, true,
         Verdict::Failed, "LIMIT+ switch acts on the LIMIT- input"},
        {"stuck active", Input::LimitMinus, KV4MX_SIM_FAULT_STUCK_ACTIVE, KV4MX_DI_LIMIT_MINUS,
         true, Verdict::Failed, "LIMIT- reads active before it was tripped"},
        {"stuck inactive", Input::Home, KV4MX_SIM_FAULT_STUCK_INACTIVE, KV4MX_DI_HOME, true,
         Verdict::TimedOut, "no input changed within 500 ms: home is not wired, or stuck inactive"},
        {"nobody trips it", Input::Alarm, 0, 0, false, Verdict::TimedOut, "ALM is not wired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimHarness fresh(kAwayFromHome);
        int16_t count = 0;
        fresh.Driver().kv4mx_scan(&count, 0);
        fresh.Driver().kv4mx_open_all();
        if (c.fault != 0) {
            ASSERT_EQ(0, fresh.Driver().kv4mx_sim_set_fault(kSlot, kX, c.fault, c.value));
        }
        std::function<void(bool)> trip;
        if (c.trip) {
            trip = [&fresh, bit = InputCheck::InfoOf(c.checked).bit](bool on) {
                fresh.Driver().kv4mx_sim_actuate(kSlot, kX, bit, on ? 1 : 0);
            };
        }
        InputCheck check(fresh.Driver(), kSlot, kX, c.checked, false, 500, trip);
        int64_t now = 0;
        check.Start(now);
        while (check.GetVerdict() == Verdict::Waiting && now < 2000) {
            now += 10;
            fresh.AdvanceMs(10);
            check.Poll(now);
        }
        EXPECT_EQ(check.GetVerdict(), c.verdict);
        EXPECT_NE(check.Diagnosis().find(c.says), std::string::npos) << check.Diagnosis();
        // Whatever the verdict, the check's hand is off every sensor.
        uint16_t actuated = 0, released = 0;
        fresh.Driver().kv4mx_sim_get_actuated(kSlot, kX, &actuated, &released);
        EXPECT_EQ(actuated, 0);
    }
}

TEST_F(InputCheckTest, AFailedReadFailsTheStepAndASkippedStepStaysSkipped) {
    FaultyDriver faulty(sim.Driver());
    InputCheck broken(faulty, kSlot, kX, Input::Home, false, 500);
    faulty.FailAll(-201);
    EXPECT_EQ(broken.Start(0), Verdict::Failed);
    EXPECT_EQ(broken.Diagnosis(), "kv4mx_get_di_status() answered -201");

    faulty.Heal();
    InputCheck skipped(faulty, kSlot, kX, Input::Home, false, 500);
    ASSERT_EQ(skipped.Start(0), Verdict::Waiting);
    skipped.Skip();
    EXPECT_EQ(skipped.Poll(10), Verdict::Skipped);
}

}  // namespace
}  // namespace pavo

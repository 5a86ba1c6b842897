// The servo step: INP in time with no alarm passes; an alarm, no INP, a refused servo fail.
#include "commission/ServoCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "kv4mx/kv4mx_sim.h"
#include "support/FaultyDriver.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

constexpr uint8_t kSlot = 1;
constexpr uint16_t kX = 1;
using Verdict = ServoCheck::Verdict;

TEST(ServoCheck, PassesOnInpInTimeAndNamesAnAlarmAMissingInpAndARefusal) {
    struct Case {
        const char* what;
        // Masks of the simulated inputs to hold active or inactive for the whole case; 0 leaves
        // the inputs alone.
        uint16_t forcedActive, forcedInactive;
        bool failCalls;
        Verdict verdict;
        const char* says;
    };
    const Case cases[] = {
        {"healthy", 0, 0, false, Verdict::Passed, ""},
        {"alarm", KV4MX_SIM_ALARM, 0, false, Verdict::Failed, "alarm (ALM)"},
        {"no INP", 0, KV4MX_SIM_INP, false, Verdict::Failed, "no in-position (INP) within 200 ms"},
        {"refused", 0, 0, true, Verdict::Failed, "kv4mx_servo_on() answered -201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimHarness sim;
        int16_t count = 0;
        sim.Driver().kv4mx_scan(&count, 0);
        sim.Driver().kv4mx_open_all();
        if (c.forcedActive) {
            sim.Driver().kv4mx_sim_force_input(kSlot, kX, c.forcedActive, KV4MX_SIM_ACTIVE);
        }
        if (c.forcedInactive) {
            sim.Driver().kv4mx_sim_force_input(kSlot, kX, c.forcedInactive, KV4MX_SIM_INACTIVE);
        }
        // The wrapper goes on after the scan and open, which went straight to the simulator, so in
        // the "refused" case only the check's own calls get -201.
        FaultyDriver faulty(sim.Driver());
        if (c.failCalls) {
            faulty.FailAll(-201);
        }
        ServoCheck check(faulty, kSlot, kX, 200);
        int64_t now = 0;
        check.Start(now);
        // The check's time and the simulator's advance together in 10 ms steps, so no real waiting
        // is involved. The 1000 ms cap, well past the 200 ms limit given to the check, ends the
        // loop if no verdict comes; Waiting then fails the comparison below.
        while (check.GetVerdict() == Verdict::Waiting && now < 1000) {
            now += 10;
            sim.AdvanceMs(10);
            check.Poll(now);
        }
        EXPECT_EQ(check.GetVerdict(), c.verdict);
        // An empty `says` is found in any string, so the healthy row puts no demand on the
        // diagnosis.
        EXPECT_NE(check.Diagnosis().find(c.says), std::string::npos) << check.Diagnosis();
        if (c.verdict == Verdict::Passed) {
            EXPECT_GE(check.InpAfterMs(), 0);
            EXPECT_LE(check.InpAfterMs(), 20) << "the built-in servo settles in a few ms";
        }
    }
}

}  // namespace
}  // namespace pavo

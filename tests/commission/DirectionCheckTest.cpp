// Direction and encoder over the simulated machine: a healthy axis passes with one count a
// pulse both ways; a reversed or silent encoder, a limit on the way and a move that would
// leave the travel are named.
#include "commission/DirectionCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "kv4mx/kv4mx_sim.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

constexpr uint8_t kSlot = 1;
constexpr uint16_t kX = 1;
using Verdict = DirectionCheck::Verdict;

// Holds what is left to judge once RunCheck returns, since the simulated machine and the check
// itself are gone by then.
struct Outcome {
    Verdict verdict;
    std::string diagnosis;
    double forward, back;
    int32_t command;  // where the command counter ended
};

// Builds a new machine for each call, so no fault or counter carries over between cases. It polls
// until there is a verdict or a minute of simulated time has passed; a check that never decides
// comes back as Waiting, which no test here accepts.
Outcome RunCheck(std::string_view controller, bool servo, DirectionCheck::Settings settings,
                 uint16_t fault = 0, int32_t value = 0) {
    SimHarness sim(controller);
    int16_t count = 0;
    sim.Driver().kv4mx_scan(&count, 0);
    sim.Driver().kv4mx_open_all();
    if (servo) {
        sim.Driver().kv4mx_servo_on(kSlot, kX, 1, 0);
    }
    // A fault of 0 stands for none, so a case without one leaves the machine as its JSON describes
    // it.
    if (fault != 0) {
        sim.Driver().kv4mx_sim_set_fault(kSlot, kX, fault, value);
    }
    DirectionCheck check(sim.Driver(), kSlot, kX, settings);
    int64_t now = 0;
    check.Start(now);
    // The time given to the check and the machine's own clock move by the same 10 ms. The machine
    // goes first, so each poll sees the state at the time it is told.
    while (check.GetVerdict() == Verdict::Waiting && now < 60000) {
        now += 10;
        sim.AdvanceMs(10);
        check.Poll(now);
    }
    int32_t command = 0;
    sim.Driver().kv4mx_get_cmdcounter(kSlot, kX, &command);
    return {check.GetVerdict(), check.Diagnosis(), check.ForwardRatio(), check.BackRatio(),
            command};
}

constexpr std::string_view kFree = R"({"modules": [{"slot": 1, "axes": [{"position": 500000,
    "servo_lag_ms": 2}]}]})";
// The limit lies 400 pulses ahead of the start, at 500400 against 500000, so a forward move of
// 1000 runs into it.
constexpr std::string_view kLimitAhead = R"({"modules": [{"slot": 1, "axes": [{"position": 500000,
    "limit_plus": 500400, "servo_lag_ms": 2}]}]})";

TEST(DirectionCheck, AHealthyAxisCountsOnePerPulseBothWaysAndEndsWhereItBegan) {
    const Outcome run = RunCheck(kFree, true, {});
    EXPECT_EQ(run.verdict, Verdict::Passed) << run.diagnosis;
    EXPECT_DOUBLE_EQ(run.forward, 1.0);
    EXPECT_DOUBLE_EQ(run.back, 1.0);
    // The forward and back moves cancel out, which leaves the command counter at the 0 it began
    // from.
    EXPECT_EQ(run.command, 0);
}

TEST(DirectionCheck, FaultsAreNamedAndARefusedCheckMovesNothing) {
    struct Case {
        const char* what;
        std::string_view controller;
        bool servo;
        uint16_t fault;
        int32_t value;
        DirectionCheck::Settings settings;
        const char* says;
        int32_t command;  // where it ends
    };
    // The counter starts at 0 and the move is 1000 pulses, so a highest place of 500 puts its end
    // outside. The check must refuse, and the counter stays at 0.
    DirectionCheck::Settings fenced;
    fenced.highest = 500;
    DirectionCheck::Settings geared;
    geared.expectedRatio = 1.0;
    // The place where the counter ends tells how far the check went. A reversed or silent encoder
    // fails after the forward move, so the counter stays at 1000 with no move back. The gearing is
    // judged on both ratios, so that case has already returned to 0.
    const Case cases[] = {
        {"encoder reversed",
         kFree,
         true,
         KV4MX_SIM_FAULT_ENCODER_REVERSED,
         1,
         {},
         "the encoder counts the other way forward",
         1000},
        {"servo off", kFree, false, 0, 0, {}, "the encoder did not count", 1000},
        {"limit on the way", kLimitAhead, true, 0, 0, {}, "DRIVE_FINISH_WITH_LIMIT_POSITIVE", -1},
        {"beyond the travel", kFree, true, 0, 0, fenced, "refused", 0},
        {"wrong gearing", kFree, true, KV4MX_SIM_FAULT_ENCODER_RATIO, 500000, geared,
         "0.5000 counts a pulse both ways where 1.0000 were expected", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = RunCheck(c.controller, c.servo, c.settings, c.fault, c.value);
        EXPECT_EQ(run.verdict, Verdict::Failed);
        EXPECT_NE(run.diagnosis.find(c.says), std::string::npos) << run.diagnosis;
        // A negative `command` marks a case whose end is not fixed to the pulse; it only has to
        // fall short of the full 1000.
        if (c.command >= 0) {
            EXPECT_EQ(run.command, c.command);
        } else {
            EXPECT_LT(run.command, 1000) << "stopped by the limit short of its count";
        }
    }
}

}  // namespace
}  // namespace pavo

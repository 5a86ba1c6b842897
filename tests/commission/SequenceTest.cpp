/*
 * Runs whole sequences in simulated time and checks their verdict, their measured values and the
 * calls they make to the driver. A sequence is started at a time in microseconds and then polled
 * when it asks to be, with the simulated clock moved first, so that driver and sequence agree on
 * the time. Faults come from tightened criteria, from inputs forced in the simulation, or from
 * driver wrappers that alter single calls. The refusal tests use a recording driver instead,
 * because there the point is which calls were made.
 */
#include <gtest/gtest.h>

#include "commission/CommissionFixture.h"
#include "commission/Sequence.h"
#include "kv4mx/kv4mx.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

// The text must match exactly. The pointer leads into r and lives only as long as r does; a name
// that is not found gives null, which the tests that dereference at once do not check for.
const Criterion* Find(const SequenceResult& r, std::string_view what) {
    for (const Criterion& c : r.criteria) {
        if (c.what == what)
            return &c;
    }
    return nullptr;
}

// Puts verdict and diagnosis into the failure message, so a failing test shows why the sequence
// ended as it did.
std::string Shown(const SequenceResult& r) {
    return std::string(SequenceResult::VerdictName(r.verdict)) + ": " + r.diagnosis;
}

TEST_F(SimSequenceTest, HealthyReversingPassesWithProgressAndTimeLeft) {
    SequenceSpec spec = Spec(SequenceKind::Reversing);
    spec.cycles = 4;
    Sequence seq(tap, spec, bounds);
    ASSERT_TRUE(seq.Start(nowUs)) << Shown(seq.Result());
    // Progress may stand still between polls but must not go back, so each value is held against
    // the one before.
    double lastProgress = 0;
    std::optional<double> leftAtHalf;
    double halfAtS = 0;
    Run(seq, 60, [&](Sequence& s) {
        EXPECT_GE(s.Progress(), lastProgress);
        lastProgress = s.Progress();
        // Taken once, at the first poll at or beyond one half, together with the time of that
        // poll, so that the estimate can be held against what really followed.
        if (!leftAtHalf && s.Progress() >= 0.5) {
            leftAtHalf = s.SecondsLeft(nowUs);
            halfAtS = static_cast<double>(nowUs) / 1e6;
        }
    });
    const SequenceResult& r = seq.Result();
    ASSERT_EQ(Verdict::Pass, r.verdict) << Shown(r);
    EXPECT_EQ(4u, r.steps.size());
    for (const Criterion& c : r.criteria)
        EXPECT_TRUE(c.pass) << c.what;
    // The command counter follows the pulses sent and knows no servo lag, so the return to A is
    // exact; the encoder would need a tolerance.
    EXPECT_EQ(0, Find(r, "largest return error to A, command")->measured);
    // The 2 ms servo lag trails a 50 000 PPS cruise by about 100 pulses.
    EXPECT_NEAR(100, *Find(r, "largest following error while moving")->measured, 15);
    // A healthy run ends its moves by itself, so a stop command would mean that the sequence took
    // the error path.
    EXPECT_EQ(0, tap.Count("kv4mx_stop_move"));
    // The time left at half way is about the time the second half took.
    ASSERT_TRUE(leftAtHalf);
    // Run() has returned, so nowUs is the time at the end. The estimate may be off by a fifth of
    // the real second half.
    const double secondHalf = static_cast<double>(nowUs) / 1e6 - halfAtS;
    EXPECT_NEAR(secondHalf, *leftAtHalf, 0.2 * secondHalf);
    EXPECT_EQ(1.0, seq.Progress());
    // The worst cycle is kept for a passing run too, since the report draws its samples.
    ASSERT_TRUE(r.worst);
    EXPECT_GT(r.worst->samples.size(), 50u);
}

// A criterion made too strict for the healthy machine fails the sequence and is named.
TEST_F(SimSequenceTest, EachReversingCriterionFailsForItsOwnReason) {
    struct Case {
        // Used both to find the criterion and to search the diagnosis, so it must be the exact
        // wording that the sequence gives it.
        const char* criterion;
        // A plain function pointer, which the lambdas below can convert to only because they
        // capture nothing.
        void (*tighten)(SequenceSpec&, SimDriver&);
    };
    // The first case needs no change to the machine: the usual lag of about 100 pulses is already
    // above a limit of 20. The other two slow the servo down and raise the following-error limit
    // to 100000, so that the lag while moving does not become the reason for failing.
    const Case cases[] = {
        {"largest following error while moving",
         [](SequenceSpec& s, SimDriver&) { s.maxFollowingError = 20; }},
        {"longest time to INP",
         [](SequenceSpec& s, SimDriver& d) {
             // A slow servo settles into its band long after the pulses are out.
             d.kv4mx_sim_set_servo(kSlot, kX, 50000, 10);
             s.inpWithinMs = 20;
             // The long dwell gives the slow servo time to settle, so that it is late rather than
             // never in position.
             s.dwellMs = 400;
             s.maxFollowingError = 100000;
         }},
        {"largest following error at rest",
         [](SequenceSpec& s, SimDriver& d) {
             d.kv4mx_sim_set_servo(kSlot, kX, 50000, 10);
             // With no dwell and a single millisecond allowed for INP, the error at rest is read
             // while the slow servo is still catching up.
             s.dwellMs = 0;
             s.inpWithinMs = 1;
             s.inpBand = 5;
             s.maxFollowingError = 100000;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion);
        // A machine of its own for each case, because a servo slowed by one case would still be
        // slow in the next.
        SimHarness fresh;
        int16_t count = 0;
        fresh.Driver().kv4mx_scan(&count, 0);
        fresh.Driver().kv4mx_open_all();
        // Start() refuses an axis whose servo is off, so this must come before it.
        fresh.Driver().kv4mx_servo_on(kSlot, kX, 1, 1);
        SequenceSpec spec = Spec(SequenceKind::Reversing);
        spec.cycles = 2;
        c.tighten(spec, fresh.Driver());
        Sequence seq(fresh.Driver(), spec, bounds);
        ASSERT_TRUE(seq.Start(0));
        int64_t t = 0;
        while (!seq.Finished() && t < 120000000) {
            // Time moves on by at least 1 us even if the next poll is already due, so the loop is
            // sure to end at its 120 s limit.
            t = std::max(t + 1, seq.NextPollUs());
            // The clock is set before the poll so that the positions read belong to time t; it
            // counts in nanoseconds, hence the factor 1000.
            fresh.Clock().SetNs(t * 1000);
            seq.Poll(t);
        }
        const SequenceResult& r = seq.Result();
        EXPECT_EQ(Verdict::Fail, r.verdict) << Shown(r);
        const Criterion* failing = Find(r, c.criterion);
        ASSERT_NE(nullptr, failing);
        EXPECT_FALSE(failing->pass);
        EXPECT_NE(std::string::npos, r.diagnosis.find(c.criterion)) << r.diagnosis;
    }
}

// The healthy machine follows every step: each ladder ends at the top of the axis's range
// (4 000 000 PPS, 500 000 000 PPS/s), its last passing step.
TEST_F(SimSequenceTest, LaddersClimbToTheTopOfTheRangeOnAHealthyMachine) {
    struct Case {
        SequenceKind kind;
        int64_t from, step;
        double top;
    };
    // The speed ladder meets its top exactly, 8 steps of 500 000. The acceleration ladder does
    // not: 8 steps of 60 000 000 give 480 000 000 and a ninth would overshoot, so the last step is
    // cut to 500 000 000.
    for (const Case& c : {Case{SequenceKind::SpeedLadder, 500000, 500000, 4000000},
                          Case{SequenceKind::AccelLadder, 60000000, 60000000, 500000000}}) {
        SCOPED_TRACE(SequenceSpec::KindName(c.kind));
        SequenceSpec spec = Spec(c.kind);
        // The stroke must leave room for the ramps. Reaching 4 000 000 PPS at 200 000 000 PPS/s
        // takes v*v/2a = 40 000 pulses, and braking takes as many again.
        spec.b = 200000;
        spec.profile.accel = spec.profile.decel = 200000000;
        spec.profile.speed = 1000000;
        spec.from = c.from;
        spec.step = c.step;
        spec.settleMs = 50;
        const SequenceResult r = RunSpec(spec);
        ASSERT_EQ(Verdict::Pass, r.verdict) << Shown(r);
        EXPECT_EQ(c.top, r.measured["last_passing"].get<double>());
        EXPECT_EQ(c.top, r.steps.back()["value"].get<double>());
        // The suggestion keeps a tenth in hand: 3 600 000 PPS for the speed ladder, 450 000 000
        // PPS/s for the other.
        EXPECT_EQ(std::floor(c.top * 0.9), r.measured["suggested"].get<double>());
        EXPECT_EQ("the top of the axis's range", r.measured["top_reason"]);
        EXPECT_TRUE(r.measured["first_failure"].is_null());
    }
}

// Above a speed the encoder loses counts against the command, as a stalling motor would:
// the ladder's first failing step is the next one above it, and the ladder stops there.
class LosingDriver : public TappedDriver {
public:
    // The limit itself still runs clean; only a speed greater than it loses counts.
    LosingDriver(MotionDriver& inner, uint32_t above) : TappedDriver(inner), above_(above) {}
    int16_t kv4mx_t_move(uint8_t m, uint16_t a, uint32_t sv, uint32_t v, uint32_t acc, uint32_t dec,
                         int32_t p, int16_t ao) override {
        // The loss is booked when the move is sent and shows in each later encoder read. It adds
        // up by 40 for each move that is too fast and is not reset, as real lost steps would not
        // come back.
        if (v > above_)
            lost_ += 40;
        return TappedDriver::kv4mx_t_move(m, a, sv, v, acc, dec, p, ao);
    }
    int16_t kv4mx_get_enccounter(uint8_t m, uint16_t a, int32_t* value) override {
        const int16_t r = TappedDriver::kv4mx_get_enccounter(m, a, value);
        *value -= lost_;
        return r;
    }

private:
    uint32_t above_;
    int32_t lost_ = 0;
};

TEST_F(SimSequenceTest, LostPulsesEndTheSpeedLadderWithinOneStep) {
    // The limit lies between two steps: 250 000, 500 000, 750 000 and 1 000 000 pass and 1 250 000
    // is the first to fail, which makes five steps in all.
    LosingDriver losing(sim.Driver(), 1100000);
    SequenceSpec spec = Spec(SequenceKind::SpeedLadder);
    spec.b = 200000;
    spec.profile.accel = spec.profile.decel = 200000000;
    spec.from = 250000;
    spec.step = 250000;
    spec.settleMs = 50;
    SequenceResult r = RunSpec(spec, &losing);
    // Finding the limit is what a ladder is for, so a failing step still gives a pass as long as
    // no required value is set.
    ASSERT_EQ(Verdict::Pass, r.verdict) << Shown(r);
    EXPECT_EQ(1000000, r.measured["last_passing"].get<double>());
    EXPECT_EQ(900000, r.measured["suggested"].get<double>());
    EXPECT_EQ(5u, r.steps.size());  // nothing runs above the first failing step
    EXPECT_FALSE(r.steps.back()["pass"].get<bool>());
    EXPECT_NE(std::string::npos, r.diagnosis.find("at 1250000 PPS the encoder differs"))
        << r.diagnosis;
    ASSERT_TRUE(r.worst);
    EXPECT_EQ("step 1250000 PPS", r.worst->label);

    // A plan that needs more than the machine gives fails.
    spec.require = 2000000;
    nowUs += 1000000;
    // The same lossy machine still tops out at half the required 2 000 000 PPS, and now that
    // decides the verdict.
    r = RunSpec(spec, &losing);
    EXPECT_EQ(Verdict::Fail, r.verdict) << Shown(r);
}

// The amplifier trips at an acceleration: the alarm ends the ladder at the step below.
class TrippingDriver : public TappedDriver {
public:
    TrippingDriver(MotionDriver& inner, uint32_t above) : TappedDriver(inner), above_(above) {}
    int16_t kv4mx_t_move(uint8_t m, uint16_t a, uint32_t sv, uint32_t v, uint32_t acc, uint32_t dec,
                         int32_t p, int16_t ao) override {
        // The move goes out first and the alarm follows, so the alarm meets an axis under way. The
        // move's own return code is passed on unchanged, which leaves the input as the only sign
        // of the trip.
        const int16_t r = TappedDriver::kv4mx_t_move(m, a, sv, v, acc, dec, p, ao);
        if (acc > above_)
            Machine()->kv4mx_sim_force_input(m, a, KV4MX_DI_ALARM, 1);
        return r;
    }

private:
    uint32_t above_;
};

TEST_F(SimSequenceTest, AnAlarmEndsTheAccelerationLadderAtTheStepBelow) {
    // Between the second and third step: 200 000 000 passes, 300 000 000 trips.
    TrippingDriver tripping(sim.Driver(), 250000000);
    SequenceSpec spec = Spec(SequenceKind::AccelLadder);
    spec.from = 100000000;
    spec.step = 100000000;
    spec.settleMs = 50;
    const SequenceResult r = RunSpec(spec, &tripping);
    ASSERT_EQ(Verdict::Pass, r.verdict) << Shown(r);
    EXPECT_EQ(200000000, r.measured["last_passing"].get<double>());
    EXPECT_NE(std::string::npos, r.diagnosis.find("ALM")) << r.diagnosis;
    // The alarm comes during a move, so the axis has to be stopped and not just left to finish.
    EXPECT_GE(tripping.Count("kv4mx_stop_move"), 1);
}

TEST_F(SimSequenceTest, HomeRepeatabilityOfTheHealthySwitch) {
    // At 1000 PPS a lag of 2 ms would shift each edge by 2 pulses, more than the single pulse
    // allowed below.
    WithoutServoLag();
    SequenceSpec spec = Spec(SequenceKind::HomeRepeatability);
    spec.approach = 1300;  // the built-in home sensor spans -1000..1000
    // The homings are shared between the two sides, three from below and three from above.
    spec.count = 6;
    const SequenceResult r = RunSpec(spec);
    ASSERT_EQ(Verdict::Pass, r.verdict) << Shown(r);
    EXPECT_NEAR(-1000, r.measured["sides"]["below"]["mean"].get<double>(), 1);
    EXPECT_NEAR(1000, r.measured["sides"]["above"]["mean"].get<double>(), 1);
    EXPECT_LE(r.measured["sides"]["below"]["spread"].get<double>(), 1);
    EXPECT_EQ(3, r.measured["sides"]["above"]["homings"].get<int>());
    // 1000 PPS polled every millisecond: one pulse.
    EXPECT_EQ(1, r.measured["resolution_pulses"].get<double>());
}

TEST_F(SimSequenceTest, BacklashOfTheHealthyMachineIsTheSwitchEdgeAlone) {
    WithoutServoLag();
    SequenceSpec spec = Spec(SequenceKind::HomeBacklash);
    // Starts 300 pulses outside the sensor, so that each approach has an edge to meet.
    spec.approach = 1300;
    spec.into = 200;
    spec.count = 3;
    const SequenceResult r = RunSpec(spec);
    ASSERT_EQ(Verdict::Pass, r.verdict) << Shown(r);
    // The simulated switch has neither play nor hysteresis, so both directions find the same edge
    // to within the one pulse of resolution.
    EXPECT_NEAR(0, r.measured["backlash_plus_hysteresis"].get<double>(), 1);
    EXPECT_EQ(3u, r.steps.size());
}

TEST_F(SimSequenceTest, AHomeSwitchThatIsNeverMetFailsTheSequence) {
    SequenceSpec spec = Spec(SequenceKind::HomeRepeatability);
    spec.homeAt = 50000;  // nothing there
    spec.approach = 1000;
    const SequenceResult r = RunSpec(spec);
    // Failed and not refused: that the switch is missing only shows once the axis has gone looking
    // for it.
    EXPECT_EQ(Verdict::Fail, r.verdict);
    EXPECT_NE(std::string::npos, r.diagnosis.find("no home switch edge")) << r.diagnosis;
}

TEST_F(SimSequenceTest, ALimitDuringASequenceStopsTheAxisAndFailsIt) {
    SequenceSpec spec = Spec(SequenceKind::Reversing);
    spec.b = 200000;
    Sequence seq(tap, spec, bounds);
    ASSERT_TRUE(seq.Start(nowUs));
    bool forced = false;
    Run(seq, 60, [&](Sequence& s) {
        // Waits until the run is well into its first cycle and then acts once; the callback keeps
        // being called after that.
        if (!forced && s.ProgressText() == "cycle 1 of 10" && nowUs > 1500000) {
            forced = true;
            // The input is forced although the axis has not reached a switch. A fatal assertion
            // leaves only this lambda, not the test.
            ASSERT_EQ(0, sim.Driver().kv4mx_sim_force_input(kSlot, kX, KV4MX_DI_LIMIT_PLUS, 1));
        }
    });
    // Without this the test could go on to judge a run in which the limit never came.
    ASSERT_TRUE(forced);
    const SequenceResult& r = seq.Result();
    EXPECT_EQ(Verdict::Fail, r.verdict);
    EXPECT_NE(std::string::npos, r.diagnosis.find("LIMIT+ is active")) << r.diagnosis;
    // Exactly one: the input stays active, but the stop is not sent again at later polls.
    EXPECT_EQ(1, tap.Count("kv4mx_stop_move"));
    uint8_t done = 0;
    uint16_t finish = 0;
    // Asked of the machine itself, past the tap, to prove that the axis really stands still.
    sim.Driver().kv4mx_motion_done(kSlot, kX, &done, &finish);
    EXPECT_EQ(1, done);
    ASSERT_TRUE(r.worst);
    EXPECT_NE(std::string::npos, r.worst->why.find("LIMIT+")) << r.worst->why;
}

TEST_F(SimSequenceTest, AStopRequestStopsTheAxisAndEndsTheSequence) {
    SequenceSpec spec = Spec(SequenceKind::Reversing);
    spec.b = 200000;
    Sequence seq(tap, spec, bounds);
    ASSERT_TRUE(seq.Start(nowUs));
    Run(seq, 60, [&](Sequence& s) {
        // The request is repeated at each callback from here on, yet only one stop may reach the
        // driver.
        if (nowUs > 1500000)
            s.RequestStop();
    });
    const SequenceResult& r = seq.Result();
    EXPECT_EQ(Verdict::Stopped, r.verdict) << Shown(r);
    EXPECT_EQ(1, tap.Count("kv4mx_stop_move"));
    int32_t command = 0;
    sim.Driver().kv4mx_get_cmdcounter(kSlot, kX, &command);
    EXPECT_LT(command, 200000);  // it never reached B
    uint8_t done = 0;
    uint16_t finish = 0;
    sim.Driver().kv4mx_motion_done(kSlot, kX, &done, &finish);
    EXPECT_EQ(1, done);
    // The machine's own account of why the move ended: a stop command, not the full pulse count.
    EXPECT_EQ(KV4MX_FINISH_STOP_COMMAND, finish);
}

// Everything that can be known before a move is checked before one: a refused sequence has
// asked the driver questions and told it nothing.
TEST(SequenceRefusal, ARefusedSequenceSendsNothing) {
    struct Case {
        const char* name;
        // Spoils one thing in a setup that is otherwise ready to run, so that the refusal can have
        // only that cause.
        void (*prepare)(SequenceSpec&, AxisBounds&, RecordingDriver&);
        const char* says;
    };
    // The travel is -10000..10000 in each case that does not change it, so 20000 and -10001 lie
    // outside.
    const Case cases[] = {
        {"beyond the travel", [](SequenceSpec& s, AxisBounds&, RecordingDriver&) { s.b = 20000; },
         "beyond the machine's travel, which ends at 10000"},
        {"below the travel", [](SequenceSpec& s, AxisBounds&, RecordingDriver&) { s.a = -10001; },
         "which starts at -10000"},
        {"beyond SL+",
         [](SequenceSpec& s, AxisBounds& b, RecordingDriver&) {
             b.softMinus = -5000;
             b.softPlus = 5000;
             // Reaching the soft limit already counts as beyond it: B is exactly 5000.
             s.b = 5000;
         },
         "beyond the soft limit SL+ at 5000"},
        {"beyond SL- on the encoder",
         [](SequenceSpec& s, AxisBounds& b, RecordingDriver& d) {
             b.softMinus = -5000;
             b.softPlus = 5000;
             b.softOnEncoder = true;
             // The encoder stands 2000 below the command, so a target of -3000 would read -5000
             // there and touch SL-. Judged by the command alone it would have passed.
             d.SetOutputs("kv4mx_get_enccounter", {-2000});
             s.a = -3000;
             s.b = 1000;
         },
         "beyond the soft limit SL- at -5000"},
        {"no bound at all",
         [](SequenceSpec&, AxisBounds& b, RecordingDriver&) { b.profile = AxisProfile{}; },
         "nothing bounds where the sequence may take"},
        {"where the axis is now",
         [](SequenceSpec&, AxisBounds&, RecordingDriver& d) {
             // A and B are both in range here; it is the position the axis would start from that
             // lies outside the travel.
             d.SetOutputs("kv4mx_get_cmdcounter", {12000});
         },
         "beyond the machine's travel"},
        {"no encoder counts per pulse",
         [](SequenceSpec&, AxisBounds& b, RecordingDriver&) { b.countsPerPulse = 0; },
         "counts per pulse of slot 1 AXIS-X must be a number above 0"},
        {"a speed out of range",
         [](SequenceSpec& s, AxisBounds&, RecordingDriver&) { s.profile.speed = 90000000; },
         "the speed 90000000 PPS is outside the range"},
        {"the servo off",
         [](SequenceSpec&, AxisBounds&, RecordingDriver& d) {
             d.SetOutputs("kv4mx_get_out1_status", {0});
         },
         "is off"},
        {"on a limit switch",
         [](SequenceSpec&, AxisBounds&, RecordingDriver& d) {
             d.SetOutputs("kv4mx_get_di_status", {KV4MX_DI_LIMIT_MINUS});
         },
         "LIMIT- is active"},
        {"moving",
         [](SequenceSpec&, AxisBounds&, RecordingDriver& d) {
             d.SetOutputs("kv4mx_motion_done", {0, 0});
         },
         "is moving"},
        {"a ladder whose first step is never reached",
         [](SequenceSpec& s, AxisBounds&, RecordingDriver&) {
             // Reaching 1 000 000 PPS at 125 PPS/s would take 4 000 000 000 pulses, while the
             // stroke has 10 000.
             s.kind = SequenceKind::AccelLadder;
             s.profile.speed = 1000000;
             s.from = 125;
         },
         "does not reach 1000000 PPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDriver driver;
        // The answers of an axis that is ready: servo on and last move done. They are set before
        // prepare() runs, so that a case can overwrite them.
        driver.SetOutputs("kv4mx_get_out1_status", {1});
        driver.SetOutputs("kv4mx_motion_done", {1, KV4MX_FINISH_FIXED_PULSE});
        SequenceSpec spec = SequenceSpec::Template(SequenceKind::Reversing);
        spec.a = 0;
        spec.b = 10000;
        // Only the ladder case uses the step, and it replaces the start value; the reversing cases
        // ignore both.
        spec.from = 100000;
        spec.step = 100000;
        AxisBounds bounds;
        bounds.profile.travelMin = -10000;
        bounds.profile.travelMax = 10000;
        c.prepare(spec, bounds, driver);
        Sequence seq(driver, spec, bounds);
        EXPECT_FALSE(seq.Start(0));
        // A refusal is complete when Start() returns: the result can be read without a single
        // poll.
        EXPECT_TRUE(seq.Finished());
        EXPECT_EQ(Verdict::Refused, seq.Result().verdict);
        EXPECT_NE(std::string::npos, seq.Result().diagnosis.find(c.says)) << seq.Result().diagnosis;
        for (const RecordingDriver::Call& call : driver.Calls()) {
            // rfind() with position 0 tests for a prefix. The motion query only reads as well, but
            // its name lacks that prefix and so has to be allowed by name.
            const bool question =
                call.name.rfind("kv4mx_get_", 0) == 0 || call.name == "kv4mx_motion_done";
            EXPECT_TRUE(question) << call.name;
        }
    }
}

TEST_F(SimSequenceTest, AFailingReadFailsTheSequenceNamingIt) {
    class FailingReads : public TappedDriver {
    public:
        using TappedDriver::TappedDriver;
        int16_t kv4mx_get_enccounter(uint8_t m, uint16_t a, int32_t* v) override {
            const int16_t r = TappedDriver::kv4mx_get_enccounter(m, a, v);
            // The first 30 reads succeed, which carries the sequence past the checks in Start()
            // and into its moves; from the 31st on each one fails.
            return ++reads > 30 ? int16_t{-102} : r;
        }
        int reads = 0;
    } failing(sim.Driver());
    const SequenceResult r = RunSpec(Spec(SequenceKind::Reversing), &failing);
    EXPECT_EQ(Verdict::Fail, r.verdict);
    EXPECT_NE(std::string::npos, r.diagnosis.find("kv4mx_get_enccounter() failed with -102"))
        << r.diagnosis;
    // Losing sight of the position must not leave the axis running, so a stop is sent although
    // reads no longer work.
    EXPECT_GE(failing.Count("kv4mx_stop_move"), 1);
}

}  // namespace
}  // namespace pavo

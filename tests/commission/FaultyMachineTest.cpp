// The commissioning engine over the simulated machine as it ships, its servo lagging 2 ms:
// healthy, every check and sequence passes; with one fault, the check that should find it
// fails, and its diagnosis says what was found.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "commission/CommissionFacts.h"
#include "commission/CommissionFixture.h"
#include "commission/DirectionCheck.h"
#include "commission/InputCheck.h"
#include "commission/Sequence.h"
#include "commission/ServoCheck.h"
#include "kv4mx/kv4mx.h"
#include "kv4mx/kv4mx_sim.h"

namespace pavo {
namespace {

// Axis X of slot 1 powers on 20 500 pulses above the middle of its home switch (which spans
// -1000..1000 of the machine), so that no switch, sensor or index pulse is active at the
// start: the switch's middle is at command -20 500.
constexpr int32_t kHomeAt = -20500;

std::string Controller(std::string_view axisKeys, std::string_view faults) {
    return std::string(
               R"({"modules": [{"slot": 1, "axes": [{"position": 20500, "servo_lag_ms": 2)") +
           (axisKeys.empty() ? "" : ", ") + std::string(axisKeys) + R"(, "faults": )" +
           std::string(faults) + "}]}]}";
}

enum class Check { Input, Direction, Servo, Sequence };
using Input = InputCheck::Input;

// Each kind's values for this machine: strokes the axis's range allows, the home switch where
// it is, and short enough to run many rows.
SequenceSpec SpecFor(SequenceKind kind) {
    SequenceSpec s = SequenceSpec::Template(kind);
    s.slot = kSlot;
    s.axis = kX;
    switch (kind) {
        case SequenceKind::Reversing:
            s.cycles = 3;
            break;
        case SequenceKind::SpeedLadder:
            s.b = 200000;
            s.profile.accel = s.profile.decel = 200000000;
            s.from = s.step = 250000;
            s.settleMs = 50;
            break;
        case SequenceKind::AccelLadder:
            s.b = 200000;
            s.profile.speed = 1000000;
            s.from = s.step = 60000000;
            s.settleMs = 50;
            break;
        case SequenceKind::HomeRepeatability:
        case SequenceKind::HomeBacklash:
            s.homeAt = kHomeAt;
            s.approach = 1300;
            s.into = 200;
            s.count = kind == SequenceKind::HomeBacklash ? 3 : 6;
            break;
    }
    return s;
}

struct Outcome {
    std::string verdict;  // "pass", "fail", "timed out", "refused", "stopped"
    std::string diagnosis;
    SequenceResult result;  // a sequence's
};

// One axis of the simulated machine, with or without faults, and the engine's checks on it.
class Machine {
public:
    Machine(std::string_view axisKeys, std::string_view faults)
        : sim(Controller(axisKeys, faults)), tap(sim.Driver()) {
        int16_t count = 0;
        EXPECT_EQ(0, sim.Driver().kv4mx_scan(&count, 0));
        EXPECT_EQ(0, sim.Driver().kv4mx_open_all());
        bounds.profile.travelMin = -2000000;
        bounds.profile.travelMax = 2000000;
    }

    // The checklist's input step, the machine tripping the input as the unattended checklist
    // does: a hand on the sensor a healthy machine wires to it, through the machine's wiring.
    Outcome RunInput(Input input) {
        const uint16_t bit = InputCheck::InfoOf(input).bit;
        InputCheck check(tap, kSlot, kX, input, false, 1000, [this, bit](bool on) {
            EXPECT_EQ(0, sim.Driver().kv4mx_sim_actuate(kSlot, kX, bit, on ? 1 : 0));
        });
        int64_t ms = 0;
        check.Start(ms);
        while (check.GetVerdict() == InputCheck::Verdict::Waiting && ms < 3000) {
            ms += 10;
            sim.AdvanceMs(10);
            check.Poll(ms);
        }
        uint16_t actuated = 0, released = 0;
        sim.Driver().kv4mx_sim_get_actuated(kSlot, kX, &actuated, &released);
        EXPECT_EQ(0, actuated) << "the check's hand stays on a sensor";
        static constexpr const char* kNames[] = {"waiting", "pass", "fail", "skipped", "timed out"};
        return {kNames[static_cast<int>(check.GetVerdict())], check.Diagnosis(), {}};
    }

    Outcome RunDirection() {
        ServoOn();
        DirectionCheck::Settings settings;
        settings.expectedRatio = bounds.countsPerPulse;  // CW/CCW at power-on: a count a pulse
        settings.lowest = *bounds.profile.travelMin;
        settings.highest = *bounds.profile.travelMax;
        DirectionCheck check(tap, kSlot, kX, settings);
        int64_t ms = 0;
        check.Start(ms);
        while (check.GetVerdict() == DirectionCheck::Verdict::Waiting && ms < 60000) {
            ms += 10;
            sim.AdvanceMs(10);
            check.Poll(ms);
        }
        return {check.GetVerdict() == DirectionCheck::Verdict::Passed ? "pass" : "fail",
                check.Diagnosis(),
                {}};
    }

    Outcome RunServo() {
        ServoCheck check(tap, kSlot, kX, 200);
        int64_t ms = 0;
        check.Start(ms);
        while (check.GetVerdict() == ServoCheck::Verdict::Waiting && ms < 3000) {
            ms += 1;
            sim.AdvanceMs(1);
            check.Poll(ms);
        }
        return {check.GetVerdict() == ServoCheck::Verdict::Passed ? "pass" : "fail",
                check.Diagnosis(),
                {}};
    }

    Outcome RunSequence(const SequenceSpec& spec) {
        ServoOn();
        Sequence seq(tap, spec, bounds);
        seq.Start(nowUs);
        PollToEnd(seq, sim, nowUs, 3600, [](Sequence&) {});
        const SequenceResult& r = seq.Result();
        return {std::string(SequenceResult::VerdictName(r.verdict)), r.diagnosis, r};
    }

    void ServoOn() {
        ASSERT_EQ(0, sim.Driver().kv4mx_servo_on(kSlot, kX, 1, 0));
        sim.AdvanceMs(50);
        nowUs += 50000;
    }

    // Counts the calls that set, start or stop anything.
    int Commands() const {
        int n = 0;
        for (const std::string& c : tap.calls)
            n += c.rfind("kv4mx_get_", 0) == 0 || c == "kv4mx_motion_done" ? 0 : 1;
        return n;
    }

    SimHarness sim;
    TappedDriver tap;
    AxisBounds bounds;
    int64_t nowUs = 0;
};

struct Row {
    const char* what;
    const char* faults;  // the axis's "faults" in the controller file
    Check check;
    Input input = Input::LimitMinus;              // the input step checked
    SequenceKind kind = SequenceKind::Reversing;  // the sequence run
    void (*tune)(SequenceSpec&) = nullptr;        // its values for this row
    const char* verdict = "pass";
    const char* says = "";      // words of the diagnosis
    const char* axisKeys = "";  // more of the axis in the controller file
    bool alarmInput = false;    // the module's alarm input enabled
};

TEST(FaultyMachine, EachCheckAndSequenceFindsItsFaultAndPassesTheHealthyMachine) {
    using K = SequenceKind;
    const Row rows[] = {
        // The healthy machine passes everything.
        {.what = "healthy LIMIT-",
         .faults = "{}",
         .check = Check::Input,
         .input = Input::LimitMinus},
        {.what = "healthy LIMIT+",
         .faults = "{}",
         .check = Check::Input,
         .input = Input::LimitPlus},
        {.what = "healthy near home",
         .faults = "{}",
         .check = Check::Input,
         .input = Input::NearHome},
        {.what = "healthy home", .faults = "{}", .check = Check::Input, .input = Input::Home},
        {.what = "healthy index", .faults = "{}", .check = Check::Input, .input = Input::Index},
        {.what = "healthy ALM", .faults = "{}", .check = Check::Input, .input = Input::Alarm},
        {.what = "healthy EMG", .faults = "{}", .check = Check::Input, .input = Input::Emergency},
        {.what = "healthy INP", .faults = "{}", .check = Check::Input, .input = Input::InPosition},
        {.what = "healthy direction", .faults = "{}", .check = Check::Direction},
        {.what = "healthy servo", .faults = "{}", .check = Check::Servo},
        {.what = "healthy reversing",
         .faults = "{}",
         .check = Check::Sequence,
         .kind = K::Reversing},
        {.what = "healthy speed ladder",
         .faults = "{}",
         .check = Check::Sequence,
         .kind = K::SpeedLadder},
        {.what = "healthy acceleration ladder",
         .faults = "{}",
         .check = Check::Sequence,
         .kind = K::AccelLadder},
        {.what = "healthy home repeatability",
         .faults = "{}",
         .check = Check::Sequence,
         .kind = K::HomeRepeatability},
        {.what = "healthy backlash",
         .faults = "{}",
         .check = Check::Sequence,
         .kind = K::HomeBacklash},

        // Direction and encoder.
        {.what = "encoder reversed",
         .faults = R"({"encoder_reversed": true})",
         .check = Check::Direction,
         .verdict = "fail",
         .says = "the encoder counts the other way forward"},
        {.what = "wrong gearing",
         .faults = R"({"encoder_ratio": 0.5})",
         .check = Check::Direction,
         .verdict = "fail",
         .says = "0.5000 counts a pulse both ways where 1.0000 were expected"},
        {.what = "backlash unseen by the encoder",
         .faults = R"({"backlash": 40})",
         .check = Check::Direction},

        // Inputs.
        {.what = "limits swapped, LIMIT+",
         .faults = R"({"limits_swapped": true})",
         .check = Check::Input,
         .input = Input::LimitPlus,
         .verdict = "fail",
         .says = "LIMIT+ switch acts on the LIMIT- input"},
        {.what = "limits swapped, LIMIT-",
         .faults = R"({"limits_swapped": true})",
         .check = Check::Input,
         .input = Input::LimitMinus,
         .verdict = "fail",
         .says = "LIMIT- switch acts on the LIMIT+ input"},
        {.what = "LIMIT- stuck active",
         .faults = R"({"stuck": {"limit_minus": "active"}})",
         .check = Check::Input,
         .input = Input::LimitMinus,
         .verdict = "fail",
         .says = "LIMIT- reads active before it was tripped: stuck active"},
        {.what = "home stuck inactive",
         .faults = R"({"stuck": {"home": "inactive"}})",
         .check = Check::Input,
         .input = Input::Home,
         .verdict = "timed out",
         .says = "home is not wired, or stuck inactive"},
        {.what = "EMG stuck inactive",
         .faults = R"({"stuck": {"emergency": "inactive"}})",
         .check = Check::Input,
         .input = Input::Emergency,
         .verdict = "timed out",
         .says = "EMG is not wired, or stuck inactive"},

        // Servo.
        {.what = "INP stuck inactive",
         .faults = R"({"stuck": {"inp": "inactive"}})",
         .check = Check::Servo,
         .verdict = "fail",
         .says = "no in-position (INP) within 200 ms"},
        {.what = "ALM stuck active",
         .faults = R"({"stuck": {"alarm": "active"}})",
         .check = Check::Servo,
         .verdict = "fail",
         .says = "the amplifier reports an alarm (ALM)"},

        // Reversing: the amplifier trips on the 100 pulses a 50 000 PPS cruise trails by.
        {.what = "alarm on following error, input off",
         .faults = R"({"alarm_following_error": 50})",
         .check = Check::Sequence,
         .kind = K::Reversing,
         .verdict = "fail",
         .says = "ALM (the servo amplifier's alarm) is active"},
        {.what = "alarm on following error, input on",
         .faults = R"({"alarm_following_error": 50})",
         .check = Check::Sequence,
         .kind = K::Reversing,
         .verdict = "fail",
         .says = "ALM (the servo amplifier's alarm) is active",
         .alarmInput = true},
        {.what = "alarm on following error above what the moves reach",
         .faults = R"({"alarm_following_error": 500})",
         .check = Check::Sequence,
         .kind = K::Reversing,
         .alarmInput = true},
        {.what = "backlash unseen by the encoder's returns",
         .faults = R"({"backlash": 40})",
         .check = Check::Sequence,
         .kind = K::Reversing},
        {.what = "a LIMIT+ switch within the stroke",
         .faults = "{}",
         .check = Check::Sequence,
         .kind = K::Reversing,
         .verdict = "fail",
         .says = "LIMIT+ is active",
         .axisKeys = R"("limit_plus": 30500)"},
        {.what = "limits swapped, a stroke over the LIMIT+ switch",
         .faults = R"({"limits_swapped": true})",
         .check = Check::Sequence,
         .kind = K::Reversing,
         .verdict = "fail",
         .says = "LIMIT- is active",
         .axisKeys = R"("limit_plus": 30500)"},

        // Ladders: the climb ends at the first step the motor stalls at.
        {.what = "lost pulses above a speed",
         .faults = R"({"lost_pulses": {"above_speed": 1100000}})",
         .check = Check::Sequence,
         .kind = K::SpeedLadder,
         .tune = [](SequenceSpec& s) { s.require = 2000000; },
         .verdict = "fail",
         .says = "at 1250000 PPS the encoder differs from the command"},
        {.what = "lost pulses above an acceleration",
         .faults = R"({"lost_pulses": {"above_acc": 250000000}})",
         .check = Check::Sequence,
         .kind = K::AccelLadder,
         .tune = [](SequenceSpec& s) { s.require = 400000000; },
         .verdict = "fail",
         .says = "at 300000000 PPS/s the encoder differs from the command"},
        {.what = "alarm on following error ends the speed ladder",
         .faults = R"({"alarm_following_error": 3000})",
         .check = Check::Sequence,
         .kind = K::SpeedLadder,
         .tune = [](SequenceSpec& s) { s.require = 2000000; },
         .verdict = "fail",
         .says = "ALM"},

        // The home switch.
        {.what = "home stuck inactive, repeatability",
         .faults = R"({"stuck": {"home": "inactive"}})",
         .check = Check::Sequence,
         .kind = K::HomeRepeatability,
         .verdict = "fail",
         .says = "no home switch edge"},
        {.what = "home stuck active, repeatability",
         .faults = R"({"stuck": {"home": "active"}})",
         .check = Check::Sequence,
         .kind = K::HomeRepeatability,
         .verdict = "fail",
         .says = "it must be seen released before the next homing"},
        {.what = "home jitter over max_spread",
         .faults = R"({"home_jitter": 15})",
         .check = Check::Sequence,
         .kind = K::HomeRepeatability,
         .verdict = "fail",
         .says = "spread of the edges met from"},
        {.what = "backlash over max_backlash",
         .faults = R"({"backlash": 40})",
         .check = Check::Sequence,
         .kind = K::HomeBacklash,
         .verdict = "fail",
         .says = "backlash plus switch hysteresis: 40 pulses, at most 10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Machine m(row.axisKeys, row.faults);
        if (row.alarmInput) {
            ASSERT_EQ(0, m.sim.Driver().kv4mx_set_alarm(kSlot, kX, 0x2000, 0));
        }
        Outcome o;
        switch (row.check) {
            case Check::Input:
                o = m.RunInput(row.input);
                break;
            case Check::Direction:
                o = m.RunDirection();
                break;
            case Check::Servo:
                o = m.RunServo();
                break;
            case Check::Sequence: {
                SequenceSpec spec = SpecFor(row.kind);
                if (row.tune != nullptr)
                    row.tune(spec);
                o = m.RunSequence(spec);
                break;
            }
        }
        EXPECT_EQ(row.verdict, o.verdict) << o.diagnosis;
        EXPECT_NE(std::string::npos, o.diagnosis.find(row.says)) << o.diagnosis;
        // Whatever the end, the axis is left at rest.
        uint8_t done = 0;
        uint16_t finish = 0;
        EXPECT_EQ(0, m.sim.Driver().kv4mx_motion_done(kSlot, kX, &done, &finish));
        EXPECT_EQ(1, done);
    }
}

// The play is met once each way: the edge going up comes B late, the edge coming back on
// time. The simulated switch has no hysteresis, so what is measured is the play alone.
TEST(FaultyMachine, BacklashIsMeasuredWithinOnePulse) {
    struct Case {
        int backlash;
        uint32_t approachSpeed;
    };
    for (const Case c : {Case{0, 1000}, Case{1, 1000}, Case{40, 1000}, Case{333, 1000},
                         Case{0, 5000}, Case{40, 5000}}) {
        SCOPED_TRACE(std::to_string(c.backlash) + " pulses at " + std::to_string(c.approachSpeed) +
                     " PPS");
        Machine m("", R"({"backlash": )" + std::to_string(c.backlash) + "}");
        SequenceSpec spec = SpecFor(SequenceKind::HomeBacklash);
        spec.approachSpeed = c.approachSpeed;
        spec.maxBacklash = c.backlash + 2;
        const Outcome o = m.RunSequence(spec);
        ASSERT_EQ("pass", o.verdict) << o.diagnosis;
        const Json& measured = o.result.measured;
        const double resolution = measured["resolution_pulses"].get<double>();
        EXPECT_EQ(c.approachSpeed / 1000.0, resolution);
        EXPECT_NEAR(c.backlash, measured["backlash_plus_hysteresis"].get<double>(), 1);
        for (const Json& pair : o.result.steps)
            EXPECT_NEAR(c.backlash, pair["difference"].get<double>(), 1) << pair.dump();
    }
}

// Each homing finds the switch within +-J of its place, so the edges of one side spread over
// at most 2J and the reading's resolution; a plan that allows less fails, one that allows that
// much passes.
TEST(FaultyMachine, HomeRepeatabilityStaysWithinTwiceTheJitterAndTheResolution) {
    for (const int jitter : {0, 5, 15, 100}) {
        SCOPED_TRACE("J " + std::to_string(jitter));
        Machine m("", R"({"home_jitter": )" + std::to_string(jitter) + "}");
        SequenceSpec spec = SpecFor(SequenceKind::HomeRepeatability);
        spec.count = 12;
        const double bound = 2.0 * jitter + 1;  // 1000 PPS polled every millisecond
        spec.maxSpread = static_cast<int32_t>(bound);
        const Outcome o = m.RunSequence(spec);
        ASSERT_EQ("pass", o.verdict) << o.diagnosis;
        EXPECT_EQ(1, o.result.measured["resolution_pulses"].get<double>());
        const Json& sides = o.result.measured["sides"];
        // The switch spans -1000..1000 of the machine, 20 500 above the command's zero.
        const struct {
            const char* side;
            double edge;
        } expected[] = {{"below", kHomeAt - 1000.5}, {"above", kHomeAt + 1000.5}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.side);
            EXPECT_EQ(6, sides[e.side]["homings"].get<int>());
            const double spread = sides[e.side]["spread"].get<double>();
            EXPECT_LE(spread, bound);
            if (jitter > 0) {
                EXPECT_GE(spread, 1) << "the switch acted at one place every time";
            }
            EXPECT_NEAR(e.edge, sides[e.side]["mean"].get<double>(), jitter + 0.5);
        }
        if (jitter > 1) {
            Machine strict("", R"({"home_jitter": )" + std::to_string(jitter) + "}");
            spec.maxSpread = 1;
            const Outcome tight = strict.RunSequence(spec);
            EXPECT_EQ("fail", tight.verdict) << tight.diagnosis;
            EXPECT_NE(std::string::npos, tight.diagnosis.find("at most 1 pulse"))
                << tight.diagnosis;
        }
    }
}

// A motor that stalls above a speed or an acceleration is found by its ladder within one
// step: the last passing step is the highest at or below it, and 90 % of it is suggested.
TEST(FaultyMachine, TheLaddersFindWhereTheMotorStallsWithinOneStep) {
    struct Case {
        SequenceKind kind;
        const char* lostPulses;
        double stall, share;
    };
    const Case cases[] = {
        {SequenceKind::SpeedLadder, "above_speed", 600000, 0.5},
        {SequenceKind::SpeedLadder, "above_speed", 1100000, 0.5},
        {SequenceKind::SpeedLadder, "above_speed", 2345678, 0.01},
        {SequenceKind::SpeedLadder, "above_speed", 3900000, 0.5},
        {SequenceKind::AccelLadder, "above_acc", 100000000, 0.5},
        {SequenceKind::AccelLadder, "above_acc", 333000000, 0.05},
    };
    for (const Case& c : cases) {
        const std::string faults = std::string(R"({"lost_pulses": {")") + c.lostPulses + R"(": )" +
                                   std::to_string(static_cast<int64_t>(c.stall)) +
                                   R"(, "share": )" + std::to_string(c.share) + "}}";
        SCOPED_TRACE(faults);
        Machine m("", faults);
        const SequenceSpec spec = SpecFor(c.kind);
        const Outcome o = m.RunSequence(spec);
        ASSERT_EQ("pass", o.verdict) << o.diagnosis;
        const double last = o.result.measured["last_passing"].get<double>();
        EXPECT_LE(last, c.stall);
        EXPECT_GT(last, c.stall - static_cast<double>(spec.step));
        EXPECT_EQ(std::floor(last * 0.9), o.result.measured["suggested"].get<double>());
        // The climb ends at the first failing step, the one above.
        const Json& failing = o.result.steps.back();
        EXPECT_FALSE(failing["pass"].get<bool>());
        EXPECT_EQ(last + static_cast<double>(spec.step), failing["value"].get<double>());
        EXPECT_NE(std::string::npos, o.diagnosis.find("pulses lost")) << o.diagnosis;
    }
}

struct Counters {
    int32_t command = 0, encoder = 0;
    int64_t machine = 0;
    bool operator==(const Counters&) const = default;
};

Counters Read(SimDriver& d) {
    Counters c;
    int32_t error = 0;
    EXPECT_EQ(0, d.kv4mx_get_cmdcounter(kSlot, kX, &c.command));
    EXPECT_EQ(0, d.kv4mx_get_enccounter(kSlot, kX, &c.encoder));
    EXPECT_EQ(0, d.kv4mx_sim_get_machine(kSlot, kX, &c.machine, &error));
    return c;
}

// Where each kind would take the axis is known before it starts: one that would leave the
// soft limits or the machine's travel asks the driver questions and tells it nothing.
TEST(FaultyMachine, ASequenceThatWouldLeaveItsBoundsIsRefusedBeforeAnythingMoves) {
    using K = SequenceKind;
    struct Case {
        SequenceKind kind;
        void (*tune)(SequenceSpec&, AxisBounds&);
        const char* says;
    };
    const Case cases[] = {
        {K::Reversing, [](SequenceSpec& s, AxisBounds&) { s.b = 20000; },
         "beyond the soft limit SL+ at 15000 pulses"},
        {K::Reversing,
         [](SequenceSpec& s, AxisBounds&) {
             s.a = -16000;
             s.b = 0;
         },
         "beyond the soft limit SL- at -15000 pulses"},
        {K::SpeedLadder, [](SequenceSpec&, AxisBounds&) {}, "SL+ at 15000 pulses"},
        {K::AccelLadder,
         [](SequenceSpec& s, AxisBounds&) {
             s.a = -200000;
             s.b = 0;
         },
         "SL- at -15000 pulses"},
        {K::HomeRepeatability, [](SequenceSpec&, AxisBounds&) {}, "SL- at -15000 pulses"},
        {K::HomeBacklash, [](SequenceSpec& s, AxisBounds&) { s.homeAt = 14000; },
         "SL+ at 15000 pulses"},
        {K::Reversing,
         [](SequenceSpec& s, AxisBounds& b) {
             b.softMinus = b.softPlus = std::nullopt;
             b.profile.travelMax = 10000;
             s.b = 10001;
         },
         "beyond the machine's travel, which ends at 10000 pulses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Machine m("", "{}");
        m.bounds.softMinus = -15000;
        m.bounds.softPlus = 15000;
        SequenceSpec spec = SpecFor(c.kind);
        c.tune(spec, m.bounds);
        m.ServoOn();
        const Counters before = Read(m.sim.Driver());
        const Outcome o = m.RunSequence(spec);
        EXPECT_EQ("refused", o.verdict) << o.diagnosis;
        EXPECT_NE(std::string::npos, o.diagnosis.find(c.says)) << o.diagnosis;
        EXPECT_EQ(0, m.Commands());
        m.sim.AdvanceMs(1000);
        EXPECT_TRUE(before == Read(m.sim.Driver())) << "the axis moved";
    }
}

// A limit switch met on the way stops the sequence there: the axis is stopped and at rest
// near the switch, short of where the sequence was heading, and the verdict names the switch.
TEST(FaultyMachine, ALimitSwitchMetDuringASequenceStopsItThere) {
    struct Case {
        SequenceKind kind;
        const char* axisKeys;
        int64_t switchAt;  // machine position
        const char* says;
    };
    const Case cases[] = {
        {SequenceKind::Reversing, R"("limit_plus": 30500)", 30500, "LIMIT+ is active"},
        {SequenceKind::SpeedLadder, R"("limit_plus": 120500)", 120500, "LIMIT+ is active"},
        {SequenceKind::HomeRepeatability, R"("limit_minus": -1100)", -1100, "LIMIT- is active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Machine m(c.axisKeys, "{}");
        const Outcome o = m.RunSequence(SpecFor(c.kind));
        EXPECT_EQ("fail", o.verdict) << o.diagnosis;
        EXPECT_NE(std::string::npos, o.diagnosis.find(c.says)) << o.diagnosis;
        EXPECT_GE(m.tap.Count("kv4mx_stop_move"), 1);
        uint8_t done = 0;
        uint16_t finish = 0;
        m.sim.Driver().kv4mx_motion_done(kSlot, kX, &done, &finish);
        EXPECT_EQ(1, done);
        m.sim.AdvanceMs(1000);
        // At rest within what the lag lets the load run on past the switch.
        EXPECT_NEAR(static_cast<double>(c.switchAt),
                    static_cast<double>(Read(m.sim.Driver()).machine), 600);
        ASSERT_TRUE(o.result.worst);
        EXPECT_NE(std::string::npos, o.result.worst->why.find(c.says)) << o.result.worst->why;
        if (c.kind == SequenceKind::SpeedLadder) {
            // Failed, with how far the ladder climbed: not one step.
            const Json& m = o.result.measured;
            EXPECT_TRUE(m["last_passing"].is_null()) << m.dump();
            EXPECT_NE(std::string::npos,
                      m["first_failure"].get<std::string>().find("at 250000 PPS: LIMIT+ is active"))
                << m.dump();
        }
    }
}

// With the encoder in 1/1 AB mode it counts four a pulse; told so, every sequence reads it in
// pulses: the healthy machine passes and the faults are measured as with one count a pulse.
TEST(FaultyMachine, TheEncoderModeSetForAnAxisGivesTheCountsItsChecksExpect) {
    // The configuration's encoder mode (1/1, 1/2, 1/4 AB phase, CW/CCW) as the modules are told.
    constexpr uint16_t kModes[] = {0x000, 0x400, 0x800, 0x200};
    constexpr double kCounts[] = {4, 2, 1, 1};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE("encoder mode " + std::to_string(mode));
        AxisSettings settings;
        settings.encoderMode = mode;
        Machine m("", "{}");
        ASSERT_EQ(0, m.sim.Driver().kv4mx_set_encoder_mode(kSlot, kX, kModes[mode], 0));
        const AxisProfile travel = m.bounds.profile;
        m.bounds = CommissionFacts::Bounds(&settings, nullptr, kSlot, kX);
        m.bounds.profile = travel;
        EXPECT_EQ(kCounts[mode], m.bounds.countsPerPulse);
        const Outcome direction = m.RunDirection();
        EXPECT_EQ("pass", direction.verdict) << direction.diagnosis;
        const Outcome reversing = m.RunSequence(SpecFor(SequenceKind::Reversing));
        EXPECT_EQ("pass", reversing.verdict) << reversing.diagnosis;
    }
}

TEST(FaultyMachine, AnEncoderCountingFourAPulseIsReadInPulses) {
    const auto machine = [](std::string_view faults) {
        auto m = std::make_unique<Machine>("", faults);
        EXPECT_EQ(0, m->sim.Driver().kv4mx_set_encoder_mode(kSlot, kX, 0x000, 0));
        m->bounds.countsPerPulse = 4;
        return m;
    };
    {
        SCOPED_TRACE("reversing");
        auto m = machine("{}");
        const Outcome o = m->RunSequence(SpecFor(SequenceKind::Reversing));
        ASSERT_EQ("pass", o.verdict) << o.diagnosis;
        EXPECT_NE(std::string::npos, o.diagnosis.find("every return to A within 0 pulses"))
            << o.diagnosis;
        EXPECT_NE(std::string::npos, o.diagnosis.find("largest following error 100 pulses"))
            << o.diagnosis;
    }
    {
        SCOPED_TRACE("backlash");
        auto m = machine(R"({"backlash": 40})");
        SequenceSpec spec = SpecFor(SequenceKind::HomeBacklash);
        spec.maxBacklash = 50;
        const Outcome o = m->RunSequence(spec);
        ASSERT_EQ("pass", o.verdict) << o.diagnosis;
        EXPECT_NEAR(40, o.result.measured["backlash_plus_hysteresis"].get<double>(), 1);
    }
    {
        SCOPED_TRACE("speed ladder");
        auto m = machine(R"({"lost_pulses": {"above_speed": 1100000}})");
        const Outcome o = m->RunSequence(SpecFor(SequenceKind::SpeedLadder));
        ASSERT_EQ("pass", o.verdict) << o.diagnosis;
        EXPECT_EQ(1000000, o.result.measured["last_passing"].get<double>());
    }
    {
        // Soft limits on the encoder compare counts: 20 000 pulses are 80 000 of them.
        SCOPED_TRACE("soft limits on the encoder");
        auto m = machine("{}");
        m->bounds.softMinus = -50000;
        m->bounds.softPlus = 50000;
        m->bounds.softOnEncoder = true;
        const Outcome o = m->RunSequence(SpecFor(SequenceKind::Reversing));
        EXPECT_EQ("refused", o.verdict) << o.diagnosis;
        EXPECT_NE(std::string::npos, o.diagnosis.find("beyond the soft limit SL+ at 50000"))
            << o.diagnosis;
        EXPECT_EQ(0, m->Commands());
    }
}

// What a machine does to a sequence while it runs, half a second in: a hand on EMG or on the
// amplifier's alarm, the servo switched off. The axis is stopped and the sequence fails naming it.
TEST(FaultyMachine, EmgAnAlarmOrTheServoGoingOffDuringASequenceStopsIt) {
    struct Case {
        const char* what;
        void (*act)(SimDriver&);
        const char* says;
    };
    const Case cases[] = {
        {"EMG", [](SimDriver& d) { d.kv4mx_sim_actuate(kSlot, kX, KV4MX_DI_EMERGENCY, 1); },
         "EMG (the emergency stop) is active"},
        {"ALM", [](SimDriver& d) { d.kv4mx_sim_actuate(kSlot, kX, KV4MX_DI_ALARM, 1); },
         "ALM (the servo amplifier's alarm) is active"},
        {"servo off", [](SimDriver& d) { d.kv4mx_servo_on(kSlot, kX, 0, 0); },
         "the servo went off"},
    };
    for (const SequenceKind kind : {SequenceKind::Reversing, SequenceKind::HomeRepeatability}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::string(SequenceSpec::KindName(kind)));
            Machine m("", "{}");
            m.ServoOn();
            SequenceSpec spec = SpecFor(kind);
            spec.b = 200000;  // still on its way when it happens
            Sequence seq(m.tap, spec, m.bounds);
            ASSERT_TRUE(seq.Start(m.nowUs));
            const int64_t at = m.nowUs + 500000;
            bool acted = false;
            PollToEnd(seq, m.sim, m.nowUs, 600, [&](Sequence&) {
                if (!acted && m.nowUs >= at) {
                    acted = true;
                    c.act(m.sim.Driver());
                }
            });
            ASSERT_TRUE(acted);
            EXPECT_EQ(Verdict::Fail, seq.Result().verdict);
            EXPECT_NE(std::string::npos, seq.Result().diagnosis.find(c.says))
                << seq.Result().diagnosis;
            EXPECT_GE(m.tap.Count("kv4mx_stop_move"), 1);
            uint8_t done = 0;
            uint16_t finish = 0;
            m.sim.Driver().kv4mx_motion_done(kSlot, kX, &done, &finish);
            EXPECT_EQ(1, done);
        }
    }
}

}  // namespace
}  // namespace pavo

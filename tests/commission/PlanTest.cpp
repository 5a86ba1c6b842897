/*
 * Checks how sequence specifications and commissioning plans are read from JSON, with no machine
 * or driver involved. A specification starts from the template of its kind, and whatever the file
 * gives is laid over it; the tests read results back field by field or compare them in their
 * written form. Faulty plans go through a table that pairs a text with the message expected from
 * the parser, which is handed to the table's runner as a callback. The file name and place passed
 * to the parsers are there for those messages.
 */
#include <gtest/gtest.h>

#include "commission/CommissionFiles.h"

#include "commission/CommissionPlan.h"
#include "commission/MachineProfile.h"
#include "commission/SequenceSpec.h"

namespace pavo {
namespace {

// The template test walks this list, so a sequence kind that is not entered here goes untested
// there.
constexpr SequenceKind kKinds[] = {SequenceKind::Reversing, SequenceKind::SpeedLadder,
                                   SequenceKind::AccelLadder, SequenceKind::HomeRepeatability,
                                   SequenceKind::HomeBacklash};

// Equality is judged on the written JSON, so a field that ToJson() does not write could differ
// without being noticed.
bool SameSpec(const SequenceSpec& a, const SequenceSpec& b) {
    return a.ToJson() == b.ToJson();
}

// A template written out reads back as itself, and a sequence that gives only its kind,
// slot and axis takes the template's values.
TEST(SequenceTemplates, ReadBackAsThemselves) {
    for (const SequenceKind kind : kKinds) {
        SCOPED_TRACE(SequenceSpec::KindName(kind));
        const SequenceSpec t = SequenceSpec::Template(kind);
        EXPECT_TRUE(SameSpec(t, SequenceSpec::FromJson(t.ToJson(), "t.json", "s")));
        // Equality with the template also pins the template's own place: it must stand on slot 1,
        // axis X, or this comparison would fail.
        const Json bare = {{"kind", SequenceSpec::KindName(kind)}, {"slot", 1}, {"axis", "X"}};
        EXPECT_TRUE(SameSpec(t, SequenceSpec::FromJson(bare, "t.json", "s")));
    }
}

TEST(SequenceTemplates, EditedValuesAreKept) {
    const Json edited = {
        {"kind", "reversing"}, {"slot", 3},
        {"axis", "Z"},         {"a", -500},
        {"b", 1500},           {"cycles", 200},
        {"dwell_ms", 0},       {"profile", {{"shape", "s"}, {"speed", 90000}, {"jerk", 7000000}}}};
    const SequenceSpec s = SequenceSpec::FromJson(edited, "p.json", "sequences[0]");
    EXPECT_EQ(3, s.slot);
    // An axis is held as a bit, not as an index: X is 1, Y is 2 and Z is 4.
    EXPECT_EQ(4, s.axis);
    EXPECT_EQ(-500, s.a);
    EXPECT_EQ(200, s.cycles);
    EXPECT_EQ(MoveProfile::Shape::S, s.profile.shape);
    EXPECT_EQ(90000u, s.profile.speed);
    EXPECT_EQ(7000000u, s.profile.decelJerk);  // L defaults to K

    // A speed ladder given its acceleration alone decelerates as it accelerates.
    const Json accelOnly = {
        {"kind", "speed_ladder"}, {"slot", 1}, {"axis", "X"}, {"accel", 123456}};
    // A ladder takes its acceleration at the top level of the sequence, while the reversing test
    // above gives its speeds and jerk inside "profile"; both end up in the same profile fields.
    const SequenceSpec l = SequenceSpec::FromJson(accelOnly, "p.json", "sequences[1]");
    EXPECT_EQ(123456u, l.profile.accel);
    EXPECT_EQ(123456u, l.profile.decel);
    // The copy keeps accel at 123456, so a decel of 654321 can only come from the key added here
    // and not from the fallback.
    Json both = accelOnly;
    both["decel"] = 654321;
    EXPECT_EQ(654321u, SequenceSpec::FromJson(both, "p.json", "sequences[1]").profile.decel);
}

// Every fault of a plan is one line naming the file and the place.
TEST(CommissionPlanFile, FaultsNameThePlace) {
    // Two rows hold a second fault and so fix the order of checks: a repeated key is reported
    // before the empty list, and a servo_on that is not a boolean before the empty sequences. Keys
    // are checked per kind, so cycles, good for a reversing test, is unknown to home_backlash. A
    // misspelt key is refused instead of ignored, since it would otherwise silently drop what the
    // user wrote.
    ExpectFaults(
        {
            {"{", "plan.json: not valid JSON"},
            {"[]", "plan.json: the top: not a JSON object"},
            {"{}", "plan.json: sequences: missing"},
            {R"({"sequences": []})", "plan.json: sequences: empty"},
            {R"({"sequences": [], "sequences": []})", "the key \"sequences\" is given twice"},
            {R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "X"}], "technican": "x"})",
             "plan.json: technican: unknown key"},
            {R"({"sequences": [{"kind": "spin", "slot": 1, "axis": "X"}]})",
             "plan.json: sequences[0].kind: \"spin\" is not one of reversing, speed_ladder"},
            {R"({"sequences": [{"kind": "reversing", "slot": 8, "axis": "X"}]})",
             "plan.json: sequences[0].slot: 8 is outside 0..7"},
            {R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "W"}]})",
             "plan.json: sequences[0].axis: \"W\" is not one of X, Y, Z, U"},
            {R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "X", "cycles": 2.5}]})",
             "plan.json: sequences[0].cycles: 2.5 is not a whole number"},
            {R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "X", "a": 5, "b": 5}]})",
             "plan.json: sequences[0].b: the same position as a"},
            {R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "X",
             "profile": {"speed": 0}}]})",
             "plan.json: sequences[0].profile.speed: 0 is outside 1.."},
            {R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "X",
             "profile": {"start_speed": 9000, "speed": 100}}]})",
             "plan.json: sequences[0].profile.start_speed: above the speed"},
            {R"({"sequences": [{"kind": "speed_ladder", "slot": 1, "axis": "X", "from": 10, "to": 5}]})",
             "plan.json: sequences[0].to: below from"},
            {R"({"sequences": [{"kind": "home_backlash", "slot": 1, "axis": "X", "cycles": 3}]})",
             "plan.json: sequences[0].cycles: unknown key"},
            {R"({"servo_on": 1, "sequences": []})", "plan.json: servo_on: 1 is not true or false"},
        },
        [](const char* text) { CommissionPlan::FromJson(text, "plan.json"); });
}

TEST(CommissionPlanFile, TheAsDeliveredFileIsFoundBesideThePlan) {
    // A bare file name is taken relative to the plan's own directory, here /plans/line3, and not
    // to the working directory.
    const CommissionPlan plan = CommissionPlan::FromJson(
        R"({"as_delivered": "delivered.bin", "sequences": [{"kind": "reversing", "slot": 1,
            "axis": "X"}]})",
        "/plans/line3/plan.json");
    EXPECT_EQ("/plans/line3/delivered.bin", plan.asDelivered);
    // Neither switch is in the text, so these are the defaults: the configuration is applied, but
    // the servo is left off unless the plan asks for it.
    EXPECT_TRUE(plan.applyConfiguration);
    EXPECT_FALSE(plan.servoOn);
}

}  // namespace
}  // namespace pavo

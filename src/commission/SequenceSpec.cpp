/*
 * Turns a test plan into JSON and back, and supplies the starting values of each kind of sequence.
 * Writer and reader both walk one list of values, which picks the keys and ranges by the spec's
 * kind, so the kind must be set before the list is used. Reading starts from the kind's template,
 * overwrites what the JSON gives, and then checks the rules that tie several values together.
 * Those checks belong to reading alone: writing puts out the spec as it stands.
 */
#include "commission/SequenceSpec.h"

#include <limits>

#include "core/AxisNames.h"

namespace pavo {
namespace {

// One row ties a kind to its JSON name and to the title shown when a plan has no label.
struct KindNames {
    SequenceKind kind;
    std::string_view name, title;
};
// The names are part of the plan format: after a rename, plans written with the old name no longer
// match. A new kind needs a row here as well as a case in EachValue, or it is written with an
// empty name and cannot be read back.
constexpr KindNames kKinds[] = {
    {SequenceKind::Reversing, "reversing", "Reversing A <-> B"},
    {SequenceKind::SpeedLadder, "speed_ladder", "Speed ladder"},
    {SequenceKind::AccelLadder, "acceleration_ladder", "Acceleration ladder"},
    {SequenceKind::HomeRepeatability, "home_repeatability", "Home repeatability"},
    {SequenceKind::HomeBacklash, "home_backlash", "Backlash by the home switch"},
};

// Both limits are held as 64-bit values, so the negated reach and the full unsigned range fit one
// type. The reach is symmetric, which leaves out the lowest 32-bit value, -2147483648.
constexpr int64_t kPulseReach = std::numeric_limits<int32_t>::max();
constexpr int64_t kDriverValue = std::numeric_limits<uint32_t>::max();

std::string_view ShapeName(MoveProfile::Shape shape) {
    switch (shape) {
        case MoveProfile::Shape::Constant:
            return "constant";
        case MoveProfile::Shape::S:
            return "s";
        case MoveProfile::Shape::T:
            break;
    }
    return "t";
}

// Writes only the ramp values that the shape uses, the same ones ReadProfile asks for under that
// shape.
Json ProfileJson(const MoveProfile& p) {
    Json j = {{"shape", ShapeName(p.shape)}, {"start_speed", p.startSpeed}, {"speed", p.speed}};
    if (p.shape == MoveProfile::Shape::T) {
        j["accel"] = p.accel;
        j["decel"] = p.decel;
    }
    if (p.shape == MoveProfile::Shape::S) {
        j["jerk"] = p.jerk;
        j["decel_jerk"] = p.decelJerk;
    }
    return j;
}

// Builds a profile from MoveProfile's own defaults, not from the kind's template, so a key left
// out of a given profile object does not take the template's value. The shape is read first
// because it decides which ramp keys are asked for.
MoveProfile ReadProfile(const Json& object, const std::string& name, const std::string& place) {
    JsonFields f(object, name, place);
    MoveProfile p;
    const std::string shape = f.Choice("shape", {"constant", "t", "s"}, "t");
    p.shape = shape == "constant" ? MoveProfile::Shape::Constant
              : shape == "s"      ? MoveProfile::Shape::S
                                  : MoveProfile::Shape::T;
    const auto value = [&](std::string_view key, uint32_t fallback) {
        return static_cast<uint32_t>(f.Integer(key, 1, kDriverValue, fallback));
    };
    p.startSpeed = value("start_speed", p.startSpeed);
    p.speed = value("speed", p.speed);
    if (p.shape == MoveProfile::Shape::T) {
        p.accel = value("accel", p.accel);
        // The fallback is the acceleration just read, so accel must come before decel: an accel of
        // 300000 alone gives a decel of 300000. The jerk pair below works the same way.
        p.decel = value("decel", p.accel);
    }
    if (p.shape == MoveProfile::Shape::S) {
        p.jerk = value("jerk", p.jerk);
        p.decelJerk = value("decel_jerk", p.jerk);
    }
    // Equal speeds are accepted. The check has to wait until both are read, since either may come
    // from a default.
    if (p.startSpeed > p.speed)
        f.Fail("start_speed", "above the speed");
    f.Done();
    return p;
}

}  // namespace

// A kind without a row gives an empty view. The views point at string literals, so they outlive
// the call.
std::string_view SequenceSpec::KindName(SequenceKind kind) {
    for (const KindNames& k : kKinds) {
        if (k.kind == kind)
            return k.name;
    }
    return {};
}

std::string_view SequenceSpec::KindTitle(SequenceKind kind) {
    for (const KindNames& k : kKinds) {
        if (k.kind == kind)
            return k.title;
    }
    return {};
}

// The match is exact, including case. The caller has to deal with nullopt, as FromJson does by
// listing the known names.
std::optional<SequenceKind> SequenceSpec::KindFromName(std::string_view name) {
    for (const KindNames& k : kKinds) {
        if (k.name == name)
            return k.kind;
    }
    return std::nullopt;
}

std::string SequenceSpec::Title() const {
    return label.empty() ? std::string(KindTitle(kind)) : label;
}

// These values are also the fallbacks of FromJson, so changing one changes what a plan that omits
// the key means.
SequenceSpec SequenceSpec::Template(SequenceKind kind) {
    SequenceSpec s;
    s.kind = kind;
    switch (kind) {
        case SequenceKind::Reversing:
            break;
        case SequenceKind::SpeedLadder:
            s.b = 100000;
            s.profile.startSpeed = 1000;
            // Sets both ramps. FromJson must therefore override decel when a plan gives only
            // accel.
            s.profile.accel = s.profile.decel = 50000000;
            s.from = 50000;
            s.step = 50000;
            break;
        case SequenceKind::AccelLadder:
            s.b = 100000;
            s.profile.startSpeed = 1000;
            s.profile.speed = 200000;
            s.from = 500000;
            s.step = 500000;
            break;
        case SequenceKind::HomeRepeatability:
        case SequenceKind::HomeBacklash:
            s.settleMs = 100;
            break;
    }
    return s;
}

namespace {

// Every value of a kind's sequence, by the name its JSON object gives it and with the range a
// plan may give it: the one list both the writer and the reader go through. `value(key,
// member, min, max)` for a number, `profile(key, member)` for a move profile object.
template <typename Spec, typename Value, typename Profile>
void EachValue(Spec& s, const Value& value, const Profile& profile) {
    // Ten minutes, the longest dwell, settling or INP wait a plan may ask for. Spec is a template
    // parameter so that the const spec of the writer and the mutable one of the reader share this
    // list.
    constexpr int64_t kMs = 600000;
    const auto ladder = [&](bool speedStepped) {
        value("a", s.a, -kPulseReach, kPulseReach);
        value("b", s.b, -kPulseReach, kPulseReach);
        value("start_speed", s.profile.startSpeed, 1, kDriverValue);
        // The stepped quantity has no key of its own, because from, to and step describe it. A
        // speed ladder fixes the ramps and an acceleration ladder fixes the speed.
        if (speedStepped) {
            value("accel", s.profile.accel, 1, kDriverValue);
            value("decel", s.profile.decel, 1, kDriverValue);
        } else {
            value("speed", s.profile.speed, 1, kDriverValue);
        }
        value("from", s.from, 1, kDriverValue);
        // Zero is allowed here, unlike for from and step, and FromJson exempts it from the order
        // check.
        value("to", s.to, 0, kDriverValue);
        value("step", s.step, 1, kDriverValue);
        value("require", s.require, 0, kDriverValue);
        value("tolerance", s.tolerance, 0, kPulseReach);
        value("settle_ms", s.settleMs, 0, kMs);
    };
    const auto home = [&] {
        value("home_at", s.homeAt, -kPulseReach, kPulseReach);
        value("approach", s.approach, 1, kPulseReach);
        value("approach_speed", s.approachSpeed, 1, kDriverValue);
        value("travel_speed", s.travelSpeed, 1, kDriverValue);
        value("travel_accel", s.travelAccel, 1, kDriverValue);
        value("count", s.count, 1, 1000);
        value("settle_ms", s.settleMs, 0, kMs);
    };
    switch (s.kind) {
        case SequenceKind::Reversing:
            value("a", s.a, -kPulseReach, kPulseReach);
            value("b", s.b, -kPulseReach, kPulseReach);
            value("cycles", s.cycles, 1, 100000);
            // Only this kind takes a whole profile object. Ladders and homing use flat keys for
            // the few values they need.
            profile("profile", s.profile);
            value("dwell_ms", s.dwellMs, 0, kMs);
            value("tolerance", s.tolerance, 0, kPulseReach);
            value("inp_band", s.inpBand, 0, kPulseReach);
            value("inp_within_ms", s.inpWithinMs, 0, kMs);
            value("max_following_error", s.maxFollowingError, 0, kPulseReach);
            break;
        case SequenceKind::SpeedLadder:
            ladder(true);
            break;
        case SequenceKind::AccelLadder:
            ladder(false);
            break;
        case SequenceKind::HomeRepeatability:
            home();
            value("max_spread", s.maxSpread, 0, kPulseReach);
            break;
        case SequenceKind::HomeBacklash:
            home();
            value("into", s.into, 1, kPulseReach);
            value("max_backlash", s.maxBacklash, 0, kPulseReach);
            break;
    }
}

}  // namespace

Json SequenceSpec::ToJson() const {
    Json j = {{"kind", KindName(kind)}};
    if (!label.empty())
        j["label"] = label;
    j["slot"] = slot;
    j["axis"] = std::string(1, AxisNames::Letter(AxisNames::IndexOfMask(axis)));
    // The writer ignores the ranges, so an out-of-range member is written unchanged and is only
    // caught on reading.
    EachValue(
        *this, [&](const char* key, const auto& member, int64_t, int64_t) { j[key] = member; },
        [&](const char* key, const MoveProfile& p) { j[key] = ProfileJson(p); });
    return j;
}

// The kind is read first, since the template and the list of values both depend on it.
SequenceSpec SequenceSpec::FromJson(const Json& object, const std::string& name,
                                    const std::string& place) {
    JsonFields f(object, name, place);
    std::optional<SequenceKind> kind;
    {
        const std::string text = f.Text("kind");
        kind = KindFromName(text);
        // The dereference of kind further down relies on Fail not returning.
        if (!kind) {
            std::string listed;
            for (const KindNames& k : kKinds)
                listed += (listed.empty() ? "" : ", ") + std::string(k.name);
            f.Fail("kind", "\"" + text + "\" is not one of " + listed);
        }
    }
    SequenceSpec s = Template(*kind);
    s.label = f.Text("label", "");
    s.slot = static_cast<uint8_t>(f.Integer("slot", 0, 7));
    s.axis =
        static_cast<uint16_t>(AxisNames::MaskOfLetter(f.Choice("axis", {"X", "Y", "Z", "U"})[0]));
    // A ladder given its acceleration alone decelerates as it accelerates.
    const bool decelGiven = object.is_object() && object.contains("decel");
    EachValue(
        s,
        [&]<typename T>(const char* key, T& member, int64_t min, int64_t max) {
            // The member still holds the template's value here and serves as the fallback: a speed
            // ladder without "from" starts at 50000. The cast back to the member's type relies on
            // the range given in EachValue fitting that type.
            member = static_cast<T>(f.Integer(key, min, max, static_cast<int64_t>(member)));
        },
        [&](const char* key, MoveProfile& p) {
            // Without the key the template's profile stays; with it the whole profile is replaced,
            // not merged.
            if (const Json* given = f.Member(key))
                p = ReadProfile(*given, name, f.Place(key));
        });
    const bool ladder = s.kind == SequenceKind::SpeedLadder || s.kind == SequenceKind::AccelLadder;
    if (ladder) {
        s.profile.shape = MoveProfile::Shape::T;
        // Without this, an accel of 2000000 given alone would keep the template's decel of
        // 50000000.
        if (s.kind == SequenceKind::SpeedLadder && !decelGiven)
            s.profile.decel = s.profile.accel;
        // A speed ladder is left out because its plan has no fixed speed to compare with.
        if (s.kind == SequenceKind::AccelLadder && s.profile.startSpeed > s.profile.speed)
            f.Fail("start_speed", "above the speed");
        // With from at 50000, a to of 40000 is refused, while 50000 is accepted.
        if (s.to != 0 && s.to < s.from)
            f.Fail("to", "below from");
    }
    // Equal ends would leave the axis no distance to travel. The homing kinds do not read a and b,
    // so they are not checked.
    if ((ladder || s.kind == SequenceKind::Reversing) && s.a == s.b)
        f.Fail("b", "the same position as a");
    f.Done();
    return s;
}

}  // namespace pavo

#include "commission/SequenceSpec.h"

#include <limits>

#include "core/AxisNames.h"

namespace pavo {
namespace {

struct KindNames {
    SequenceKind kind;
    std::string_view name, title;
};
constexpr KindNames kKinds[] = {
    {SequenceKind::Reversing, "reversing", "Reversing A <-> B"},
    {SequenceKind::SpeedLadder, "speed_ladder", "Speed ladder"},
    {SequenceKind::AccelLadder, "acceleration_ladder", "Acceleration ladder"},
    {SequenceKind::HomeRepeatability, "home_repeatability", "Home repeatability"},
    {SequenceKind::HomeBacklash, "home_backlash", "Backlash by the home switch"},
};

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
        p.decel = value("decel", p.accel);
    }
    if (p.shape == MoveProfile::Shape::S) {
        p.jerk = value("jerk", p.jerk);
        p.decelJerk = value("decel_jerk", p.jerk);
    }
    if (p.startSpeed > p.speed)
        f.Fail("start_speed", "above the speed");
    f.Done();
    return p;
}

}  // namespace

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

SequenceSpec SequenceSpec::Template(SequenceKind kind) {
    SequenceSpec s;
    s.kind = kind;
    switch (kind) {
        case SequenceKind::Reversing:
            break;
        case SequenceKind::SpeedLadder:
            s.b = 100000;
            s.profile.startSpeed = 1000;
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

Json SequenceSpec::ToJson() const {
    Json j = {{"kind", KindName(kind)}};
    if (!label.empty())
        j["label"] = label;
    j["slot"] = slot;
    j["axis"] = std::string(1, AxisNames::Letter(AxisNames::IndexOfMask(axis)));
    const auto ladder = [&](bool speedStepped) {
        j["a"] = a;
        j["b"] = b;
        j["start_speed"] = profile.startSpeed;
        if (speedStepped) {
            j["accel"] = profile.accel;
            j["decel"] = profile.decel;
        } else {
            j["speed"] = profile.speed;
        }
        j["from"] = from;
        j["to"] = to;
        j["step"] = step;
        j["require"] = require;
        j["tolerance"] = tolerance;
        j["settle_ms"] = settleMs;
    };
    const auto home = [&] {
        j["home_at"] = homeAt;
        j["approach"] = approach;
        j["approach_speed"] = approachSpeed;
        j["travel_speed"] = travelSpeed;
        j["travel_accel"] = travelAccel;
        j["count"] = count;
        j["settle_ms"] = settleMs;
    };
    switch (kind) {
        case SequenceKind::Reversing:
            j["a"] = a;
            j["b"] = b;
            j["cycles"] = cycles;
            j["profile"] = ProfileJson(profile);
            j["dwell_ms"] = dwellMs;
            j["tolerance"] = tolerance;
            j["inp_band"] = inpBand;
            j["inp_within_ms"] = inpWithinMs;
            j["max_following_error"] = maxFollowingError;
            break;
        case SequenceKind::SpeedLadder:
            ladder(true);
            break;
        case SequenceKind::AccelLadder:
            ladder(false);
            break;
        case SequenceKind::HomeRepeatability:
            home();
            j["max_spread"] = maxSpread;
            break;
        case SequenceKind::HomeBacklash:
            home();
            j["into"] = into;
            j["max_backlash"] = maxBacklash;
            break;
    }
    return j;
}

SequenceSpec SequenceSpec::FromJson(const Json& object, const std::string& name,
                                    const std::string& place) {
    JsonFields f(object, name, place);
    std::optional<SequenceKind> kind;
    {
        const std::string text = f.Text("kind");
        kind = KindFromName(text);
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
    const auto position = [&](std::string_view key, int32_t fallback) {
        return static_cast<int32_t>(f.Integer(key, -kPulseReach, kPulseReach, fallback));
    };
    const auto pulses = [&](std::string_view key, int32_t fallback) {
        return static_cast<int32_t>(f.Integer(key, 0, kPulseReach, fallback));
    };
    const auto speed = [&](std::string_view key, uint32_t fallback) {
        return static_cast<uint32_t>(f.Integer(key, 1, kDriverValue, fallback));
    };
    const auto count = [&](std::string_view key, int fallback, int most) {
        return static_cast<int>(f.Integer(key, 1, most, fallback));
    };
    const auto ms = [&](std::string_view key, int fallback) {
        return static_cast<int>(f.Integer(key, 0, 600000, fallback));
    };
    const auto ladder = [&](bool speedStepped) {
        s.a = position("a", s.a);
        s.b = position("b", s.b);
        s.profile.shape = MoveProfile::Shape::T;
        s.profile.startSpeed = speed("start_speed", s.profile.startSpeed);
        if (speedStepped) {
            s.profile.accel = speed("accel", s.profile.accel);
            s.profile.decel = speed("decel", s.profile.accel);
        } else {
            s.profile.speed = speed("speed", s.profile.speed);
            if (s.profile.startSpeed > s.profile.speed)
                f.Fail("start_speed", "above the speed");
        }
        s.from = f.Integer("from", 1, kDriverValue, s.from);
        s.to = f.Integer("to", 0, kDriverValue, s.to);
        s.step = f.Integer("step", 1, kDriverValue, s.step);
        s.require = f.Integer("require", 0, kDriverValue, s.require);
        if (s.to != 0 && s.to < s.from)
            f.Fail("to", "below from");
        s.tolerance = pulses("tolerance", s.tolerance);
        s.settleMs = ms("settle_ms", s.settleMs);
        if (s.a == s.b)
            f.Fail("b", "the same position as a");
    };
    const auto home = [&] {
        s.homeAt = position("home_at", s.homeAt);
        s.approach = static_cast<int32_t>(f.Integer("approach", 1, kPulseReach, s.approach));
        s.approachSpeed = speed("approach_speed", s.approachSpeed);
        s.travelSpeed = speed("travel_speed", s.travelSpeed);
        s.travelAccel = speed("travel_accel", s.travelAccel);
        s.count = count("count", s.count, 1000);
        s.settleMs = ms("settle_ms", s.settleMs);
    };
    switch (s.kind) {
        case SequenceKind::Reversing:
            s.a = position("a", s.a);
            s.b = position("b", s.b);
            if (s.a == s.b)
                f.Fail("b", "the same position as a");
            s.cycles = count("cycles", s.cycles, 100000);
            if (const Json* p = f.Member("profile"))
                s.profile = ReadProfile(*p, name, f.Place("profile"));
            s.dwellMs = ms("dwell_ms", s.dwellMs);
            s.tolerance = pulses("tolerance", s.tolerance);
            s.inpBand = pulses("inp_band", s.inpBand);
            s.inpWithinMs = ms("inp_within_ms", s.inpWithinMs);
            s.maxFollowingError = pulses("max_following_error", s.maxFollowingError);
            break;
        case SequenceKind::SpeedLadder:
            ladder(true);
            break;
        case SequenceKind::AccelLadder:
            ladder(false);
            break;
        case SequenceKind::HomeRepeatability:
            home();
            s.maxSpread = pulses("max_spread", s.maxSpread);
            break;
        case SequenceKind::HomeBacklash:
            home();
            s.into = static_cast<int32_t>(f.Integer("into", 1, kPulseReach, s.into));
            s.maxBacklash = pulses("max_backlash", s.maxBacklash);
            break;
    }
    f.Done();
    return s;
}

}  // namespace pavo

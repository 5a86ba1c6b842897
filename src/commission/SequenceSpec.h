#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commission/JsonFields.h"

namespace pavo {

enum class SequenceKind { Reversing, SpeedLadder, AccelLadder, HomeRepeatability, HomeBacklash };

// How a move runs: the driver's constant, trapezoidal (T) or S-curve profile and its values.
struct MoveProfile {
    enum class Shape { Constant, T, S };
    Shape shape = Shape::T;
    uint32_t startSpeed = 1000;    // SV, PPS
    uint32_t speed = 50000;        // V, PPS
    uint32_t accel = 500000;       // A, PPS/s
    uint32_t decel = 500000;       // D, PPS/s
    uint32_t jerk = 5000000;       // K, PPS/s^2
    uint32_t decelJerk = 5000000;  // L, PPS/s^2
    bool operator==(const MoveProfile&) const = default;
};

// One test sequence on one axis, as a plan or a template gives it. Positions are command
// counts in pulses; only the values of its kind are read and written.
struct SequenceSpec {
    SequenceKind kind = SequenceKind::Reversing;
    std::string label;  // the technician's name for it; empty: the kind's
    uint8_t slot = 1;
    uint16_t axis = 1;  // one bit

    // Reversing A <-> B, and the stroke of the ladders.
    int32_t a = 0, b = 20000;
    MoveProfile profile;
    int cycles = 10;
    int dwellMs = 100;
    int32_t tolerance = 2;             // returns to A (command, encoder); ladders: encoder
                                       // against command at rest
    int32_t inpBand = 10;              // following error at rest
    int inpWithinMs = 200;             // INP after the pulses are out
    int32_t maxFollowingError = 1000;  // while moving

    // Ladders: the value stepped from `from` by `step` up to `to` (0: the axis's range).
    int64_t from = 0, to = 0, step = 0;
    int64_t require = 0;  // the last passing step must reach it (0: any passing step)
    int settleMs = 200;   // rest after each move before the counters are compared

    // Home switch.
    int32_t homeAt = 0;             // where the switch is expected
    int32_t approach = 5000;        // start this far from it on either side
    uint32_t approachSpeed = 1000;  // PPS of the slow approach
    uint32_t travelSpeed = 20000;   // PPS of the moves between approaches
    uint32_t travelAccel = 500000;  // PPS/s
    int count = 10;                 // homings, or edge pairs for the backlash
    int32_t maxSpread = 10;         // repeatability: spread of the edges of one side
    int32_t into = 500;             // backlash: how far past the edge before coming back
    int32_t maxBacklash = 10;

    static std::string_view KindName(SequenceKind kind);   // "reversing", "speed_ladder", ...
    static std::string_view KindTitle(SequenceKind kind);  // "Reversing A <-> B", ...
    static std::optional<SequenceKind> KindFromName(std::string_view name);

    // The kind's template: every value of the kind with its default, for a technician to edit.
    static SequenceSpec Template(SequenceKind kind);
    Json ToJson() const;
    // Reads one sequence object; faults name `name` and `place` ("sequences[2].speed").
    static SequenceSpec FromJson(const Json& object, const std::string& name,
                                 const std::string& place);

    std::string Title() const;  // the label, or the kind's title
};

}  // namespace pavo

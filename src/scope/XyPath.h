#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "scope/ScopeBuffer.h"

namespace pavo {

// One axis against another over a stretch of samples: the path the tool took in that plane.
struct XyPath {
    struct Point {
        double x = 0, y = 0;
    };
    std::vector<Point> command;  // samples where both command counters were read
    std::vector<Point> encoder;  // only samples where both servos were on
    std::optional<Point> start, finish;
    // The centre of the circle the command path follows, when it is an arc (every point within
    // two pulses of one circle through its start, middle and finish, and not within two pulses
    // of the line from start to finish).
    std::optional<Point> centre;
    double radius = 0;

    // Axis `ax` (0..2) across, `ay` up, over [firstSeq, endSeq).
    static XyPath Build(const ScopeBuffer& buffer, uint64_t firstSeq, uint64_t endSeq, int ax,
                        int ay);

    // The planes the XY view shows for the scope axes in use, (across, up) each: the one plane
    // of two axes, the three of three (first/second, first/third, second/third), none else.
    static std::vector<std::pair<int, int>> Planes(const std::array<bool, kScopeAxes>& used);
    // The first sample taken at or after `fromUs`; EndSeq when there is none.
    static uint64_t FirstSince(const ScopeBuffer& buffer, int64_t fromUs);
};

}  // namespace pavo

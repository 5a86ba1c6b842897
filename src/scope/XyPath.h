#pragma once

#include <cstdint>
#include <optional>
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
};

}  // namespace pavo

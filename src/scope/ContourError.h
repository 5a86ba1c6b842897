#pragma once

#include <vector>

#include "scope/XyPath.h"

namespace pavo {

// How far the tool strayed from the path it was commanded in a plane: for an arc the radial
// error (distance from the centre less the radius: outside positive) against the angle turned, for
// a line the distance from it (signed, left of the direction of travel positive) against the length
// travelled. Of the encoders' path while the servos were on, else of the command's own path
// (its quantisation). A 100-pulse error on a 50 000-pulse radius is invisible at true scale:
// this is what shows it.
struct ContourError {
    struct Point {
        double along = 0;  // degrees turned either way (arc) or pulses travelled (line)
        double error = 0;  // pulses
    };

    bool valid = false;
    bool arc = false;
    bool ofEncoders = false;
    std::vector<Point> profile;
    double peak = 0;  // largest |error|
    double rms = 0;

    static ContourError Of(const XyPath& path);
};

}  // namespace pavo

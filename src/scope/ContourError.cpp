/*
 * Measures how far a traced path strays from the ideal line or arc between its start and finish.
 * Each point gets a signed error and its progress along the contour, from which the peak and the
 * RMS follow; encoder points are preferred over command points.
 */
#include "scope/ContourError.h"

#include <cmath>

namespace pavo {

ContourError ContourError::Of(const XyPath& path) {
    ContourError c;
    if (!path.start || !path.finish) {
        return c;
    }
    c.ofEncoders = !path.encoder.empty();
    const std::vector<XyPath::Point>& pts = c.ofEncoders ? path.encoder : path.command;
    const XyPath::Point a = *path.start, b = *path.finish;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    c.arc = path.centre.has_value();
    // A line needs two distinct ends to have a direction; an arc may close on itself.
    if (pts.empty() || (!c.arc && length <= 0)) {
        return c;
    }
    double squares = 0;
    double unwrapped = 0, previous = 0;
    bool first = true;
    for (const XyPath::Point& p : pts) {
        Point e;
        if (c.arc) {
            const XyPath::Point o = *path.centre;
            e.error = std::hypot(p.x - o.x, p.y - o.y) - path.radius;
            // The angle turned from the start, unwrapped so a full circle reads 0..360.
            const double angle =
                std::atan2(p.y - o.y, p.x - o.x) - std::atan2(a.y - o.y, a.x - o.x);
            if (first) {
                unwrapped = std::remainder(angle, 2 * M_PI);
            } else {
                // Adds the shortest turn between neighbours: from 170 to -170 degrees the raw step
                // is -340, which becomes +20.
                unwrapped += std::remainder(angle - previous, 2 * M_PI);
            }
            previous = angle;
            e.along = unwrapped * 180 / M_PI;
        } else {
            const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
            e.along = (p.x - a.x) * ux + (p.y - a.y) * uy;
            // The cross product gives the distance from the line, positive to the left of travel:
            // from (0, 0) to (10, 0), the point (4, 1) has along 4 and error 1.
            e.error = ux * (p.y - a.y) - uy * (p.x - a.x);
        }
        first = false;
        c.peak = std::max(c.peak, std::abs(e.error));
        squares += e.error * e.error;
        c.profile.push_back(e);
    }
    // Degrees turned count up whichever way the arc runs.
    if (c.arc && c.profile.back().along < 0) {
        for (Point& e : c.profile) {
            e.along = -e.along;
        }
    }
    c.rms = std::sqrt(squares / double(c.profile.size()));
    c.valid = true;
    return c;
}

}  // namespace pavo

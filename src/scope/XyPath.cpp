#include "scope/XyPath.h"

#include <algorithm>
#include <cmath>

namespace pavo {

namespace {

// The centre of the circle through three points; nothing when they lie on one line.
std::optional<XyPath::Point> Circumcentre(XyPath::Point a, XyPath::Point b, XyPath::Point c) {
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double span = std::max(
        {std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(b.x - c.x), std::abs(b.y - c.y), 1.0});
    if (std::abs(d) < 1e-6 * span * span) {
        return std::nullopt;
    }
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    return XyPath::Point{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                         (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
}

// How far the command path of an interpolation may stray from its line or circle: the pulse it
// is on and the one it is about to take.
constexpr double kTolerance = 2.0;

// True when every point lies within the tolerance of the line from the first to the last.
bool IsLine(const std::vector<XyPath::Point>& pts) {
    const XyPath::Point a = pts.front(), b = pts.back();
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < kTolerance) {
        return false;  // it ends where it began
    }
    return std::all_of(pts.begin(), pts.end(), [&](const XyPath::Point& p) {
        return std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length <=
               kTolerance;
    });
}

}  // namespace

XyPath XyPath::Build(const ScopeBuffer& buffer, uint64_t firstSeq, uint64_t endSeq, int ax,
                     int ay) {
    XyPath path;
    firstSeq = std::max(firstSeq, buffer.FirstSeq());
    endSeq = std::min(endSeq, buffer.EndSeq());
    if (ax < 0 || ay < 0 || ax >= kScopeAxes || ay >= kScopeAxes) {
        return path;
    }
    constexpr uint8_t kBoth = scope_read::Command | scope_read::Encoder | scope_read::Servo;
    for (uint64_t seq = firstSeq; seq < endSeq; ++seq) {
        const ScopeSample& s = buffer.BySeq(seq);
        const AxisReading& x = s.axes[static_cast<size_t>(ax)];
        const AxisReading& y = s.axes[static_cast<size_t>(ay)];
        if (x.Has(scope_read::Command) && y.Has(scope_read::Command)) {
            path.command.push_back({double(x.command), double(y.command)});
        }
        if (x.Has(kBoth) && y.Has(kBoth) && x.servoOn == 1 && y.servoOn == 1) {
            path.encoder.push_back({double(x.encoder), double(y.encoder)});
        }
    }
    if (path.command.empty()) {
        return path;
    }
    const auto& pts = path.command;
    path.start = pts.front();
    path.finish = pts.back();
    if (pts.size() < 8 || IsLine(pts)) {
        return path;
    }
    // A full circle ends where it began: take the points a third and two thirds along instead.
    const bool closed = std::hypot(pts.back().x - pts.front().x, pts.back().y - pts.front().y) < 2;
    const auto centre =
        closed ? Circumcentre(pts.front(), pts[pts.size() / 3], pts[2 * pts.size() / 3])
               : Circumcentre(pts.front(), pts[pts.size() / 2], pts.back());
    if (!centre) {
        return path;
    }
    const double r = std::hypot(pts.front().x - centre->x, pts.front().y - centre->y);
    // Points that stand still (before and after the move) say nothing; one point off the circle
    // says it is no arc. The tolerance is in pulses whatever the radius: a line's points lie
    // within it of a circle large enough, and that circle is no arc.
    for (const Point& p : pts) {
        if (std::abs(std::hypot(p.x - centre->x, p.y - centre->y) - r) > kTolerance) {
            return path;
        }
    }
    path.centre = centre;
    path.radius = r;
    return path;
}

std::vector<std::pair<int, int>> XyPath::Planes(const std::array<bool, kScopeAxes>& used) {
    std::vector<int> axes;
    for (int i = 0; i < kScopeAxes; ++i) {
        if (used[static_cast<size_t>(i)]) {
            axes.push_back(i);
        }
    }
    if (axes.size() == 2) {
        return {{axes[0], axes[1]}};
    }
    if (axes.size() == 3) {
        return {{axes[0], axes[1]}, {axes[0], axes[2]}, {axes[1], axes[2]}};
    }
    return {};
}

uint64_t XyPath::FirstSince(const ScopeBuffer& buffer, int64_t fromUs) {
    // The samples are in time order: halve the stretch that may hold the first one.
    uint64_t lo = buffer.FirstSeq(), hi = buffer.EndSeq();
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (buffer.BySeq(mid).timeUs < fromUs) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace pavo

#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace pf {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Where a tool window goes on the screens, all in screen pixels and outer frames (caption and
// border included). Kept free of the toolkit so the rules can be checked case by case.
class ToolPlacement {
public:
    // Space left between a tool window and the window it sits beside.
    static constexpr int kGap = 8;

    // Beside `owner`: to its right, else below it, else on the side with the most room, at the
    // preferred size where it fits and shrunk no further than `minimum` where only that fits.
    // When no side has room, the place on the screens that covers the least of `owner`.
    // `screens` are the areas windows may take (panels left out); none: the owner's place.
    static Rect Beside(const Rect& owner, Size preferred, Size minimum,
                       const std::vector<Rect>& screens);

    // `frame` moved, and shrunk no further than `minimum`, onto the screen it lies most on
    // (the nearest when it lies on none), so that all of it can be seen and reached.
    static Rect Clamp(const Rect& frame, Size minimum, const std::vector<Rect>& screens);

    static bool Overlap(const Rect& a, const Rect& b);
    static long long OverlapArea(const Rect& a, const Rect& b);
};

}  // namespace pf

#include "platform/ToolPlacement.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace pf {

namespace {

enum class Side { Right, Below, Left, Above };

int Clip(int v, int lo, int hi) {
    return hi < lo ? lo : std::clamp(v, lo, hi);
}

long long Area(const Rect& r) {
    return r.Width() <= 0 || r.Height() <= 0 ? 0 : (long long)r.Width() * r.Height();
}

// The part of `screen` on `side` of the owner, kGap away from it.
Rect RoomOn(Side side, const Rect& owner, const Rect& screen) {
    const int g = ToolPlacement::kGap;
    switch (side) {
        case Side::Right:
            return {std::max(owner.right + g, screen.left), screen.top, screen.right,
                    screen.bottom};
        case Side::Below:
            return {screen.left, std::max(owner.bottom + g, screen.top), screen.right,
                    screen.bottom};
        case Side::Left:
            return {screen.left, screen.top, std::min(owner.left - g, screen.right), screen.bottom};
        case Side::Above:
            return {screen.left, screen.top, screen.right, std::min(owner.top - g, screen.bottom)};
    }
    return {};
}

// A frame of `size` in `room`, against the owner's edge and lined up with the owner.
Rect PutIn(Side side, const Rect& room, const Rect& owner, Size size) {
    int left = 0, top = 0;
    if (side == Side::Right || side == Side::Left) {
        left = side == Side::Right ? room.left : room.right - size.width;
        top = Clip(owner.top, room.top, room.bottom - size.height);
    } else {
        top = side == Side::Below ? room.top : room.bottom - size.height;
        left = Clip(owner.left, room.left, room.right - size.width);
    }
    return {left, top, left + size.width, top + size.height};
}

// The screen the rectangle lies most on; the nearest when it lies on none.
size_t ScreenOf(const Rect& r, const std::vector<Rect>& screens) {
    size_t best = 0;
    long long bestArea = -1;
    for (size_t i = 0; i < screens.size(); ++i) {
        const long long a = ToolPlacement::OverlapArea(r, screens[i]);
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    if (bestArea > 0) {
        return best;
    }
    long long bestDistance = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < screens.size(); ++i) {
        const Rect& s = screens[i];
        const long long dx = std::max({s.left - r.right, r.left - s.right, 0});
        const long long dy = std::max({s.top - r.bottom, r.top - s.bottom, 0});
        if (dx * dx + dy * dy < bestDistance) {
            best = i;
            bestDistance = dx * dx + dy * dy;
        }
    }
    return best;
}

// The owner's screen first, so a tool window stays with its owner where it can.
std::vector<Rect> OwnerScreenFirst(const Rect& owner, std::vector<Rect> screens) {
    const auto first = screens.begin() + long(ScreenOf(owner, screens));
    std::rotate(screens.begin(), first, first + 1);
    return screens;
}

// The first place that fits: right, below, then the other sides by their room, largest first.
// With `shrink`, a room smaller than `preferred` but not than `minimum` fits at the room's size.
std::optional<Rect> FirstFit(const Rect& owner, Size preferred, Size minimum,
                             const std::vector<Rect>& screens, bool shrink) {
    struct Candidate {
        Side side;
        Rect room;
    };
    std::vector<Candidate> sides;
    for (Side side : {Side::Right, Side::Below}) {
        for (const Rect& s : screens) {
            sides.push_back({side, RoomOn(side, owner, s)});
        }
    }
    std::vector<Candidate> others;
    for (Side side : {Side::Left, Side::Above}) {
        for (const Rect& s : screens) {
            others.push_back({side, RoomOn(side, owner, s)});
        }
    }
    std::stable_sort(others.begin(), others.end(), [](const Candidate& a, const Candidate& b) {
        return Area(a.room) > Area(b.room);
    });
    sides.insert(sides.end(), others.begin(), others.end());
    for (const Candidate& c : sides) {
        Size size = preferred;
        if (shrink) {
            size.width = std::min(size.width, c.room.Width());
            size.height = std::min(size.height, c.room.Height());
        }
        if (size.width >= minimum.width && size.height >= minimum.height &&
            size.width <= c.room.Width() && size.height <= c.room.Height()) {
            return PutIn(c.side, c.room, owner, size);
        }
    }
    return std::nullopt;
}

}  // namespace

bool ToolPlacement::Overlap(const Rect& a, const Rect& b) {
    return OverlapArea(a, b) > 0;
}

long long ToolPlacement::OverlapArea(const Rect& a, const Rect& b) {
    return Area({std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)});
}

Rect ToolPlacement::Beside(const Rect& owner, Size preferred, Size minimum,
                           const std::vector<Rect>& screens) {
    minimum.width = std::min(minimum.width, preferred.width);
    minimum.height = std::min(minimum.height, preferred.height);
    if (screens.empty()) {
        return {owner.left, owner.top, owner.left + preferred.width, owner.top + preferred.height};
    }
    const std::vector<Rect> ordered = OwnerScreenFirst(owner, screens);
    if (auto r = FirstFit(owner, preferred, minimum, ordered, false)) {
        return *r;
    }
    if (auto r = FirstFit(owner, preferred, minimum, ordered, true)) {
        return *r;
    }
    // No room anywhere: as small as it may be, pushed to the edge of the owner's screen where
    // it covers the least of the owner.
    const Rect& s = ordered.front();
    const int w = minimum.width, h = minimum.height;
    const int alongY = Clip(owner.top, s.top, s.bottom - h);
    const int alongX = Clip(owner.left, s.left, s.right - w);
    // In the order of the sides: right, below, left, above; the first of equals wins.
    const std::pair<int, int> corners[] = {
        {s.right - w, alongY},  {s.right - w, s.top},   {s.right - w, s.bottom - h},
        {alongX, s.bottom - h}, {s.left, s.bottom - h}, {s.left, alongY},
        {s.left, s.top},        {alongX, s.top},
    };
    Rect best{};
    long long least = std::numeric_limits<long long>::max();
    for (auto [x, y] : corners) {
        const Rect r{x, y, x + w, y + h};
        const long long covered = OverlapArea(r, owner);
        if (covered < least) {
            best = r;
            least = covered;
        }
    }
    return best;
}

Rect ToolPlacement::Clamp(const Rect& frame, Size minimum, const std::vector<Rect>& screens) {
    if (screens.empty()) {
        return frame;
    }
    const Rect& s = screens[ScreenOf(frame, screens)];
    const int w = std::max(std::min(frame.Width(), s.Width()), minimum.width);
    const int h = std::max(std::min(frame.Height(), s.Height()), minimum.height);
    const int left = Clip(frame.left, s.left, s.right - w);
    const int top = Clip(frame.top, s.top, s.bottom - h);
    return {left, top, left + w, top + h};
}

}  // namespace pf

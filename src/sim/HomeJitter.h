#pragma once

#include <cstdint>

namespace sim {

// A home switch that does not act at the same place twice: each actuation comes within
// +-J pulses of the switch's place. A new offset is drawn whenever the load has left the
// switch's reach (J beyond either edge), so it never changes under a switch in action.
class HomeJitter {
public:
    explicit HomeJitter(uint64_t seed) : state_(seed) {}

    void SetRange(int64_t pulses);
    int64_t Range() const { return range_; }
    // The switch's present offset from its place.
    int64_t Offset() const { return offset_; }
    // The load is at `load`; the switch is actuated within [low, high] at its place.
    void Seen(int64_t load, int64_t low, int64_t high);

private:
    void Draw();

    uint64_t state_;
    int64_t range_ = 0, offset_ = 0;
    bool inReach_ = true;
};

}  // namespace sim

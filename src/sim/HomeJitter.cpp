/*
 * Tracks whether the load is within a switch's reach and, with a nonzero range, redraws the offset
 * on each passage out of it.
 */
#include "sim/HomeJitter.h"

namespace sim {

void HomeJitter::SetRange(int64_t pulses) {
    range_ = pulses;
    offset_ = 0;
    // Counting as in reach makes the first sighting outside it draw an offset.
    inReach_ = true;
}

void HomeJitter::Seen(int64_t load, int64_t low, int64_t high) {
    if (range_ == 0) {
        return;
    }
    const bool inReach = load >= low - range_ && load <= high + range_;
    if (inReach_ && !inReach) {
        Draw();
    }
    inReach_ = inReach;
}

// splitmix64: a fixed sequence per seed, so a run can be repeated.
void HomeJitter::Draw() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // With range_ 5, span is 11, so the remainder 0..10 becomes -5..5.
    const auto span = static_cast<uint64_t>(2 * range_ + 1);
    offset_ = static_cast<int64_t>(z % span) - range_;
}

}  // namespace sim

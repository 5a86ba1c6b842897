#include "sim/ServoLag.h"

#include <cmath>

namespace sim {

void ServoLag::SetTimeConstantUs(int64_t us) {
    tauUs_ = us;
    if (us == 0) {
        error_ = 0;
    }
}

void ServoLag::Step(int64_t stepUs) {
    Advance(1, stepUs);
}

void ServoLag::Advance(int64_t steps, int64_t stepUs) {
    const int64_t delta = pending_;
    pending_ = 0;
    if (tauUs_ == 0) {
        error_ = 0;
        return;
    }
    // Exact over a step for a command moving at constant speed within it, so a cruise at V
    // trails by exactly V x tau however the step compares with tau; over several steps the
    // per-step terms sum to a geometric series.
    const double tau = static_cast<double>(tauUs_), dt = static_cast<double>(stepUs);
    const double keep = std::exp(-dt * static_cast<double>(steps) / tau);
    const double perStep = static_cast<double>(delta) / static_cast<double>(steps);
    error_ = error_ * keep + perStep * (tau / dt) * (1 - keep);
    stillUs_ = delta != 0 ? 0 : stillUs_ + stepUs * steps;
    // A real loop comes to rest on the count; the exponential alone would never get there.
    if (delta == 0 && (std::abs(error_) < 0.5 || stillUs_ >= 10 * tauUs_)) {
        error_ = 0;
    }
}

}  // namespace sim

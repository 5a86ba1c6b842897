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
    const int64_t delta = pending_;
    pending_ = 0;
    if (tauUs_ == 0) {
        error_ = 0;
        return;
    }
    // Exact over the step for a command moving at constant speed within it, so a cruise at V
    // trails by exactly V x tau however the step compares with tau.
    const double tau = static_cast<double>(tauUs_), dt = static_cast<double>(stepUs);
    const double keep = std::exp(-dt / tau);
    error_ = error_ * keep + static_cast<double>(delta) * (tau / dt) * (1 - keep);
    stillUs_ = delta != 0 ? 0 : stillUs_ + stepUs;
    // A real loop comes to rest on the count; the exponential alone would never get there.
    if (delta == 0 && (std::abs(error_) < 0.5 || stillUs_ >= 10 * tauUs_)) {
        error_ = 0;
    }
}

}  // namespace sim

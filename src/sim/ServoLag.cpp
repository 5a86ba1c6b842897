#include "sim/ServoLag.h"

#include <cmath>

namespace sim {

namespace {

// Time (us) after which a first-order lag with error e0 under a command moving at w (pulses
// per us) has no error left, the motor turning round there; -1 when it never does.
double TurnTime(double e0, double w, double tau) {
    if (tau <= 0 || e0 == 0 || w == 0 || (e0 > 0) == (w > 0)) {
        return -1;
    }
    const double q = w * tau / (w * tau - e0);  // in (0, 1): e0 and w have opposite signs
    return -tau * std::log(q);
}

}  // namespace

void ServoLag::SetTimeConstantUs(int64_t us) {
    tauUs_ = us;
    if (us == 0) {
        error_ = 0;
    }
}

void ServoLag::Step(int64_t stepUs, double spread) {
    Advance(1, stepUs, spread);
}

void ServoLag::Advance(int64_t steps, int64_t stepUs, double spread) {
    const int64_t delta = pending_;
    pending_ = 0;
    turned_ = false;
    if (tauUs_ == 0) {
        error_ = 0;
        return;
    }
    // Exact over a step for a command moving at constant speed within it, so a cruise at V
    // trails by exactly V x tau however the step compares with tau; over several steps the
    // per-step terms sum to a geometric series.
    const double tau = static_cast<double>(tauUs_);
    const double span = static_cast<double>(stepUs) * static_cast<double>(steps);
    const double busy = spread > 0 && spread < 1 ? span * spread : span;
    const double w = static_cast<double>(delta) / busy;
    turned_ = false;
    if (double t = TurnTime(error_, w, tau); t >= 0 && t <= busy) {
        turned_ = true;
        turnedBack_ = static_cast<double>(delta) - w * t;
    }
    if (busy < span) {
        error_ = error_ * std::exp(-busy / tau) + w * tau * (1 - std::exp(-busy / tau));
        error_ *= std::exp(-(span - busy) / tau);
    } else {
        const double dt = static_cast<double>(stepUs);
        const double keep = std::exp(-dt * static_cast<double>(steps) / tau);
        const double perStep = static_cast<double>(delta) / static_cast<double>(steps);
        error_ = error_ * keep + perStep * (tau / dt) * (1 - keep);
    }
    stillUs_ = delta != 0 ? 0 : stillUs_ + stepUs * steps;
    // A real loop comes to rest on the count; the exponential alone would never get there.
    if (delta == 0 && (std::abs(error_) < 0.5 || stillUs_ >= 10 * tauUs_)) {
        error_ = 0;
    }
}

double ServoLag::ErrorAt(double fraction, double perStep, int64_t stepUs) const {
    if (tauUs_ == 0) {
        return 0;
    }
    const double tau = static_cast<double>(tauUs_), dt = static_cast<double>(stepUs);
    const double keep = std::exp(-fraction * dt / tau);
    return error_ * keep + perStep / dt * tau * (1 - keep);
}

double ServoLag::TurnAt(double perStep, int64_t stepUs) const {
    const double dt = static_cast<double>(stepUs);
    double t = TurnTime(error_, perStep / dt, static_cast<double>(tauUs_));
    return t >= 0 && t <= dt ? t / dt : -1;
}

}  // namespace sim

#include "sim/Profile.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kDt = 1.0 / kStepsPerSecond;

// Speed a jerk-limited ramp still gains when its per-step change x falls to 0 by j each step.
int64_t RampGain(int64_t x, int64_t j) {
    if (x <= j) {
        return 0;
    }
    int64_t q = (x + j - 1) / j - 1;  // steps with a change still above 0
    return q * x - j * q * (q + 1) / 2;
}

// S distance from v0 to v1 with jerk j (continuous, from and to zero acceleration).
double SDistance(double v0, double v1, double j) {
    if (v1 <= v0 || j <= 0) {
        return 0;
    }
    return (v0 + v1) * std::sqrt((v1 - v0) / j);
}

double TDistance(double v0, double v1, double a) {
    if (v1 <= v0 || a <= 0) {
        return 0;
    }
    return (v1 * v1 - v0 * v0) / (2 * a);
}

}  // namespace

void Profile::Start(const ProfileSpec& spec) {
    spec_ = spec;
    s_ = 0;
    a_ = 0;
    lastDv_ = 0;
    reached_ = false;
    v_ = (spec.shape == Shape::Constant ? spec.v : spec.sv) * kSpeedUnit;
    vTarget_ = spec.v * kSpeedUnit;
    phase_ = Phase::Run;
    if (spec.fixed && spec.target <= 0) {
        phase_ = Phase::Idle;
        reached_ = true;
        v_ = 0;
        return;
    }
    PlanPeak();
}

// An S drive must be at zero acceleration when its landing starts, so a short one heads for
// a lower peak speed it can reach and leave within its distance.
void Profile::PlanPeak() {
    if (!spec_.fixed || spec_.shape != Shape::SCurve) {
        return;
    }
    double v0 = static_cast<double>(v_) / kSpeedUnit;
    double remaining = static_cast<double>(LandTarget() - s_) / kPulseUnit;
    auto fits = [&](double vp) {
        double margin = 2 * vp * kDt + 1;
        return SDistance(v0, vp, static_cast<double>(spec_.acc)) + LandDistance(vp) + margin <=
               remaining;
    };
    double hi = static_cast<double>(spec_.v);
    if (fits(hi) || hi <= v0) {
        return;
    }
    double lo = v0;
    for (int i = 0; i < 60; ++i) {
        double mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    vTarget_ = std::max(v_, static_cast<int64_t>(lo * kSpeedUnit));
}

double Profile::LandDistance(double v) const {
    double sv = static_cast<double>(spec_.sv);
    return spec_.shape == Shape::SCurve ? SDistance(sv, v, static_cast<double>(spec_.dec))
                                        : TDistance(sv, v, static_cast<double>(spec_.dec));
}

int64_t Profile::LandTarget() const {
    return spec_.target - spec_.offset;
}

void Profile::StepToward(int64_t target, int64_t jerk, int64_t& v, int64_t& a) const {
    // Mirror a slow-down into a speed-up, then take the largest change within the jerk that
    // still lets the ramp-out end on the target speed.
    int64_t sign = (target < v || (target == v && a < 0)) ? -1 : 1;
    int64_t gap = (target - v) * sign;
    int64_t x = a * sign;
    auto fits = [&](int64_t c) { return c + RampGain(c, jerk) <= gap; };
    int64_t lo = x - jerk, hi = x + jerk, best = lo;
    if (fits(hi)) {
        best = hi;
    } else if (fits(lo)) {
        while (hi - lo > 1) {
            int64_t mid = lo + (hi - lo) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        best = lo;
    }
    v += best * sign;
    a = best * sign;
    if ((v - target) * sign > 0) {
        v = target;  // overshoot from a state the jerk could not save
        a = 0;
    }
}

void Profile::StepRun(int64_t& v, int64_t& a) const {
    if (spec_.shape == Shape::Constant) {
        v = vTarget_;
    } else if (spec_.shape == Shape::Trapezoid) {
        if (v < vTarget_) {
            v = std::min(v + spec_.acc * 1000, vTarget_);
        } else if (v > vTarget_) {
            v = std::max(v - spec_.dec * 1000, vTarget_);
        }
    } else {
        StepToward(vTarget_, spec_.acc, v, a);
    }
}

int64_t Profile::Step() {
    int64_t v = v_, a = a_;
    switch (phase_) {
        case Phase::Idle:
            return 0;
        case Phase::Run: {
            StepRun(v, a);
            int64_t ds = (v_ + v) / 2;
            if (spec_.fixed && spec_.shape != Shape::Constant) {
                int64_t remaining = LandTarget() - s_;
                double after = static_cast<double>(remaining - ds) / kPulseUnit;
                bool steady = spec_.shape != Shape::SCurve || a_ == 0;
                if (steady && after < LandDistance(static_cast<double>(v) / kSpeedUnit)) {
                    BeginLand(remaining);
                    return StepLand();
                }
            }
            return Finish(v, a, ds);
        }
        case Phase::Land:
            return StepLand();
        case Phase::Creep:
            return Finish(v_, 0, v_);
        case Phase::Stopping: {
            int64_t sv = spec_.sv * kSpeedUnit;
            if (v_ <= sv && a_ >= 0) {
                phase_ = Phase::Idle;
                v_ = a_ = lastDv_ = 0;
                return 0;
            }
            if (spec_.shape == Shape::SCurve) {
                StepToward(sv, spec_.dec, v, a);
            } else {
                v = std::max(v - spec_.dec * 1000, sv);
            }
            return Finish(v, a, (v_ + v) / 2);
        }
    }
    return 0;
}

// Commits one step of speed v, acceleration a and distance ds; a fixed drive ends on its
// target exactly.
int64_t Profile::Finish(int64_t v, int64_t a, int64_t ds) {
    lastDv_ = v - v_;
    v_ = v;
    a_ = a;
    if (spec_.fixed && s_ + ds >= spec_.target) {
        ds = spec_.target - s_;
        s_ = spec_.target;
        phase_ = Phase::Idle;
        reached_ = true;
        v_ = a_ = lastDv_ = 0;
        return ds;
    }
    s_ += ds;
    return ds;
}

// The landing: from the current speed down to SV over exactly the remaining distance, with
// a rate no steeper than the drive's own (a closed form sampled once a step).
void Profile::BeginLand(int64_t remaining) {
    double v0 = static_cast<double>(v_) / kSpeedUnit;
    double sv = static_cast<double>(spec_.sv);
    double r = static_cast<double>(remaining) / kPulseUnit;
    land_ = Land{};
    land_.v0 = v0;
    land_.sv = sv;
    land_.s0 = s_;
    if (r <= 0 || v0 <= sv) {
        phase_ = Phase::Creep;
        v_ = std::min(v_, spec_.sv * kSpeedUnit);
        return;
    }
    double nominal = static_cast<double>(spec_.dec);
    double dv = v0 - sv;
    if (spec_.shape == Shape::SCurve) {
        double fitted = dv * std::pow((v0 + sv) / r, 2);
        land_.rate = std::min(fitted, nominal);
        land_.duration = 2 * std::sqrt(dv / land_.rate);
    } else {
        double fitted = (v0 * v0 - sv * sv) / (2 * r);
        land_.rate = std::min(fitted, nominal);
        land_.duration = dv / land_.rate;
    }
    land_.distance = std::min(r, (v0 + sv) / 2 * land_.duration);
    phase_ = Phase::Land;
}

int64_t Profile::StepLand() {
    land_.t += kDt;
    const double t = land_.t, v0 = land_.v0, k = land_.rate;
    double s = 0, v = 0;
    auto end = [&] {
        // From here the drive creeps at SV to its end (the AO pulses), or is at its end.
        phase_ = Phase::Creep;
        int64_t at = land_.s0 + static_cast<int64_t>(std::llround(land_.distance * kPulseUnit));
        return Finish(spec_.sv * kSpeedUnit, 0, std::max<int64_t>(0, at - s_));
    };
    if (t >= land_.duration) {
        return end();
    }
    if (spec_.shape == Shape::SCurve) {
        double h = land_.duration / 2;
        if (t <= h) {
            v = v0 - k * t * t / 2;
            s = v0 * t - k * t * t * t / 6;
        } else {
            double tau = t - h, vh = v0 - k * h * h / 2, sh = v0 * h - k * h * h * h / 6;
            v = vh - k * h * tau + k * tau * tau / 2;
            s = sh + vh * tau - k * h * tau * tau / 2 + k * tau * tau * tau / 6;
        }
    } else {
        v = v0 - k * t;
        s = v0 * t - k * t * t / 2;
    }
    if (s >= land_.distance) {
        return end();  // a landing steeper than the drive allows ends short of SV
    }
    int64_t pos = land_.s0 + static_cast<int64_t>(std::llround(s * kPulseUnit));
    int64_t vu = std::clamp<int64_t>(static_cast<int64_t>(std::llround(v * kSpeedUnit)), 0, v_);
    return Finish(vu, 0, std::max<int64_t>(0, pos - s_));
}

void Profile::Stop(bool decelerate) {
    if (phase_ == Phase::Idle) {
        return;
    }
    if (!decelerate || spec_.shape == Shape::Constant) {
        phase_ = Phase::Idle;
        v_ = a_ = lastDv_ = 0;
        return;
    }
    phase_ = Phase::Stopping;
}

Profile::ChangeResult Profile::ChangeSpeed(int64_t v) {
    if (phase_ == Phase::Idle) {
        return ChangeResult::NotRunning;
    }
    if (spec_.shape == Shape::SCurve) {
        return ChangeResult::InSCurve;
    }
    if (phase_ != Phase::Run) {
        return ChangeResult::InDeceleration;
    }
    spec_.v = v;
    vTarget_ = v * kSpeedUnit;
    return ChangeResult::Ok;
}

void Profile::ChangeTarget(int64_t target) {
    if (phase_ == Phase::Idle || !spec_.fixed) {
        return;
    }
    spec_.target = target;
    if (target <= s_) {
        phase_ = Phase::Idle;
        reached_ = true;
        v_ = a_ = lastDv_ = 0;
        return;
    }
    if (phase_ == Phase::Land || phase_ == Phase::Creep) {
        phase_ = Phase::Run;
    }
    if (phase_ == Phase::Run) {
        vTarget_ = spec_.v * kSpeedUnit;
        PlanPeak();
    }
}

}  // namespace sim

#include "sim/Profile.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kDt = 1.0 / kStepsPerSecond;

// Speed, acceleration and distance after tau seconds of constant jerk j.
struct Motion {
    double v, a, s;
};
Motion Evolve(double v0, double a0, double j, double tau) {
    return {v0 + a0 * tau + j * tau * tau / 2, a0 + j * tau,
            v0 * tau + a0 * tau * tau / 2 + j * tau * tau * tau / 6};
}

}  // namespace

// --- Plan ---------------------------------------------------------------------------------

void Profile::Plan::AddFrom(double v0, double a0, double dur, double j, Phase phase) {
    if (n_ == static_cast<int>(p_.size()) || !(dur > 0)) {
        return;
    }
    double s0 = 0;
    if (n_ > 0) {
        const Piece& last = p_[static_cast<size_t>(n_ - 1)];
        s0 = last.s0 + Evolve(last.v0, last.a0, last.j, last.dur).s;
    }
    p_[static_cast<size_t>(n_++)] = Piece{dur, v0, a0, j, s0, phase};
}

Profile::State Profile::Plan::At(double t) const {
    State st;
    double start = 0;
    for (int i = 0; i < n_; ++i) {
        const Piece& p = p_[static_cast<size_t>(i)];
        bool last = i == n_ - 1;
        if (t < start + p.dur || last) {
            double tau = std::clamp(t - start, 0.0, p.dur);
            Motion m = Evolve(p.v0, p.a0, p.j, tau);
            st = State{p.s0 + m.s, m.v, m.a, p.phase, t >= start + p.dur};
            return st;
        }
        start += p.dur;
    }
    st.over = true;
    return st;
}

// --- Planning -----------------------------------------------------------------------------

double Profile::LandTarget() const {
    return static_cast<double>(spec_.target - spec_.offset - origin_.Units()) / kPulseUnit;
}

// Plans from the present speed v0 and acceleration a0, at the present distance.
void Profile::Replan(double v0, double a0) {
    origin_ = s_;
    t_ = 0;
    plan_.Clear();
    landEndsDrive_ = spec_.fixed && spec_.offset == 0;
    // Only a fixed drive has a landing; one that runs until stopped may outgrow any distance.
    const double land = spec_.fixed ? LandTarget() : 0;
    switch (spec_.shape) {
        case Shape::Constant:
            plan_.AddFrom(static_cast<double>(spec_.v), 0, Plan::kForever, 0, Phase::Run);
            break;
        case Shape::Trapezoid:
            PlanT(v0, static_cast<double>(spec_.v), land);
            break;
        case Shape::SCurve:
            PlanS(v0, a0, land);
            break;
    }
    phase_ = plan_.At(0).phase;
}

// T: towards V with A (down to it with D); a fixed drive lands with D on SV exactly at its
// landing point, from the highest speed that still lets it (reached inside a step if need be).
void Profile::PlanT(double v0, double vmax, double r) {
    const double A = static_cast<double>(spec_.acc), D = static_cast<double>(spec_.dec);
    const double sv = static_cast<double>(spec_.sv);
    auto toward = [&](double from, double to) {
        if (to > from) {
            plan_.AddFrom(from, A, (to - from) / A, 0, Phase::Run);
        } else if (to < from) {
            plan_.AddFrom(from, -D, (from - to) / D, 0, Phase::Run);
        }
    };
    auto land = [&](double from) {
        if (from > sv) {
            plan_.AddFrom(from, -D, (from - sv) / D, 0, Phase::Land);
        }
        plan_.AddFrom(std::min(from, sv), 0, Plan::kForever, 0, Phase::Creep);
    };
    if (!spec_.fixed) {
        toward(v0, vmax);
        plan_.AddFrom(vmax, 0, Plan::kForever, 0, Phase::Run);
        return;
    }
    r = std::max(r, 0.0);
    const double landV = (vmax * vmax - sv * sv) / (2 * D);
    if (v0 <= vmax) {
        double vp = std::sqrt(std::max(0.0, (2 * r * A * D + v0 * v0 * D + sv * sv * A) / (A + D)));
        if (vp >= vmax) {
            double rise = (vmax * vmax - v0 * v0) / (2 * A);
            toward(v0, vmax);
            plan_.AddFrom(vmax, 0, (r - rise - landV) / vmax, 0, Phase::Run);
            land(vmax);
        } else if (vp >= v0) {
            toward(v0, vp);
            land(vp);
        } else {
            land(v0);  // too close to land on SV: ends above it, on the end
        }
        return;
    }
    double fall = (v0 * v0 - vmax * vmax) / (2 * D);
    if (r >= fall + landV) {
        toward(v0, vmax);
        plan_.AddFrom(vmax, 0, (r - fall - landV) / vmax, 0, Phase::Run);
        land(vmax);
    } else {
        land(v0);
    }
}

// Distance of an S rise from (v0, a0 >= 0) to vp at zero acceleration with jerk K, then of
// the S landing from vp to SV with jerk L.
double Profile::SRiseAndLandDistance(double v0, double a0, double vp) const {
    const double K = static_cast<double>(spec_.acc);
    double ap = std::sqrt(std::max(a0 * a0, (2 * K * (vp - v0) + a0 * a0) / 2));
    Motion up = Evolve(v0, a0, K, (ap - a0) / K);
    Motion down = Evolve(up.v, ap, -K, ap / K);
    return up.s + down.s + SLandingDistance(vp, 0);
}

void Profile::AddSRise(double v0, double a0, double vp) {
    const double K = static_cast<double>(spec_.acc);
    double ap = std::sqrt(std::max(a0 * a0, (2 * K * (vp - v0) + a0 * a0) / 2));
    Motion up = Evolve(v0, a0, K, (ap - a0) / K);
    plan_.AddFrom(v0, a0, (ap - a0) / K, K, Phase::Run);
    plan_.AddFrom(up.v, ap, ap / K, -K, Phase::Run);
}

// The quickest S landing from (v0, a0 <= 0) to SV at zero acceleration with jerk L: the
// slow-down steepens to `peak` for `steepen` seconds, then eases off. A speed too close to SV
// for that only eases off.
Profile::SLanding Profile::QuickestSLanding(double v0, double a0) const {
    const double L = static_cast<double>(spec_.dec), sv = static_cast<double>(spec_.sv);
    if (v0 - a0 * a0 / (2 * L) < sv) {
        return {0, -a0};
    }
    const double peak = std::sqrt((2 * L * (v0 - sv) + a0 * a0) / 2);
    return {(peak + a0) / L, peak};
}

double Profile::SLandingDistance(double v0, double a0) const {
    const double L = static_cast<double>(spec_.dec);
    const SLanding q = QuickestSLanding(v0, a0);
    Motion m = Evolve(v0, a0, -L, q.steepen);
    return m.s + Evolve(m.v, -q.peak, L, q.peak / L).s;
}

void Profile::AddSLanding(double v0, double a0, Phase phase) {
    const double L = static_cast<double>(spec_.dec);
    const SLanding q = QuickestSLanding(v0, a0);
    plan_.AddFrom(v0, a0, q.steepen, -L, phase);
    plan_.AddFrom(Evolve(v0, a0, -L, q.steepen).v, -q.peak, q.peak / L, L, phase);
}

// S: jerk K up to the highest speed (at most V) from which the landing with L still ends on
// the landing point, at zero acceleration; from a speed-up under way the acceleration is
// first brought down at K, so V is never passed.
void Profile::PlanS(double v0, double a0, double r) {
    const double K = static_cast<double>(spec_.acc), L = static_cast<double>(spec_.dec);
    const double sv = static_cast<double>(spec_.sv), vmax = static_cast<double>(spec_.v);
    r = std::max(r, 0.0);
    if (a0 < 0) {
        // Slowing down already (a new end during the landing). With room enough the slow-down
        // eases off at L completely first; with less, it eases off for as long as the end
        // allows (not at all for the landing's own end) and the landing follows from there.
        const double ease = -a0 / L;
        auto distanceAfter = [&](double tau) {
            Motion e = Evolve(v0, a0, L, tau);
            return e.s + SLandingDistance(e.v, e.a);
        };
        if (distanceAfter(ease) > r) {
            double lo = 0, hi = ease;
            for (int i = 0; i < 100 && hi - lo > 1e-12 * ease; ++i) {
                double mid = (lo + hi) / 2;
                (distanceAfter(mid) <= r ? lo : hi) = mid;
            }
            Motion e = Evolve(v0, a0, L, lo);
            plan_.AddFrom(v0, a0, lo, L, Phase::Land);
            AddSLanding(e.v, e.a, Phase::Land);
            const double landed = e.v - e.a * e.a / (2 * L);  // below SV when only easing off
            plan_.AddFrom(std::min(landed, sv), 0, Plan::kForever, 0, Phase::Creep);
            return;
        }
        Motion m = Evolve(v0, a0, L, ease);
        plan_.AddFrom(v0, a0, ease, L, Phase::Land);
        r -= m.s;
        v0 = m.v;
        a0 = 0;
    }
    // The least top a speed-up under way reaches; only rounding puts it above V, and then it
    // is V, with its cruise.
    const double vmin = v0 + a0 * a0 / (2 * K);
    const double top = std::max(vmin, vmax);
    double vp = vmin;
    double cruise = 0;
    if (SRiseAndLandDistance(v0, a0, top) <= r) {
        vp = top;
        cruise = (r - SRiseAndLandDistance(v0, a0, top)) / top;
    } else if (vmin < vmax && SRiseAndLandDistance(v0, a0, vmin) <= r) {
        double lo = vmin, hi = vmax;
        for (int i = 0; i < 100 && hi - lo > 1e-9 * hi; ++i) {
            double mid = (lo + hi) / 2;
            (SRiseAndLandDistance(v0, a0, mid) <= r ? lo : hi) = mid;
        }
        vp = lo;
    }
    AddSRise(v0, a0, vp);
    if (cruise > 0) {
        plan_.AddFrom(vp, 0, cruise, 0, Phase::Run);
    }
    AddSLanding(vp, 0, Phase::Land);
    plan_.AddFrom(std::min(vp, sv), 0, Plan::kForever, 0, Phase::Creep);
}

// A decelerating stop from (v0, a0) to SV: T with D; S brings a speed-up's acceleration down
// at K first (so the speed stays below V), then slows with L.
void Profile::PlanStop(double v0, double a0) {
    const double D = static_cast<double>(spec_.dec), sv = static_cast<double>(spec_.sv);
    if (spec_.shape == Shape::Trapezoid) {
        if (v0 > sv) {
            plan_.AddFrom(v0, -D, (v0 - sv) / D, 0, Phase::Stopping);
        }
        return;
    }
    const double K = static_cast<double>(spec_.acc);
    if (a0 > 0) {
        plan_.AddFrom(v0, a0, a0 / K, -K, Phase::Stopping);
        v0 += a0 * a0 / (2 * K);
        a0 = 0;
    }
    AddSLanding(v0, a0, Phase::Stopping);
}

// --- Running ------------------------------------------------------------------------------

void Profile::Start(const ProfileSpec& spec) {
    spec_ = spec;
    s_ = Pos{};
    lastDv_ = 0;
    reached_ = false;
    origin_ = Pos{};
    t_ = 0;
    if (spec.fixed && spec.target <= 0) {
        End(true);
        return;
    }
    double v0 = static_cast<double>(spec.shape == Shape::Constant ? spec.v : spec.sv);
    v_ = static_cast<int64_t>(v0) * kSpeedUnit;
    cv_ = v0;
    ca_ = 0;
    Replan(v0, 0);
}

Profile::State Profile::Sample(int64_t steps) const {
    return plan_.At(static_cast<double>(t_ + steps) * kDt);
}

// The place `rel` pulses past the plan's origin, never behind the present one.
Profile::Pos Profile::Locate(double rel) const {
    double whole = std::floor(std::max(0.0, rel));
    Pos at{origin_.p + static_cast<int64_t>(whole),
           origin_.f + std::llround((std::max(0.0, rel) - whole) * kPulseUnit)};
    if (at.f >= kPulseUnit) {
        at.p += at.f / kPulseUnit;
        at.f %= kPulseUnit;
    }
    return at < s_ ? s_ : at;
}

// A fixed drive is over on its end, or once landed (the plan's own rounding may leave a
// sliver of a pulse short of it).
bool Profile::Ends(const Pos& at, const State& st) const {
    if (!spec_.fixed) {
        return false;
    }
    const Pos end = Pos::Of(spec_.target);
    return !(at < end) || (landEndsDrive_ && st.phase == Phase::Creep &&
                           !(at < Pos::Of(spec_.target - kPulseUnit)));
}

void Profile::Step(int64_t steps) {
    if (phase_ == Phase::Idle || steps <= 0) {
        return;
    }
    State st = Sample(steps);
    int64_t vBefore = v_;
    if (steps > 1) {
        vBefore = std::llround(std::max(0.0, Sample(steps - 1).v) * kSpeedUnit);
    }
    t_ += steps;
    const Pos at = Locate(st.s);
    if (Ends(at, st)) {
        s_ = Pos::Of(spec_.target);
        End(true);
    } else if (st.phase == Phase::Stopping && st.over) {
        s_ = at;
        End(false);
    } else {
        s_ = at;
        v_ = std::llround(std::max(0.0, st.v) * kSpeedUnit);
        lastDv_ = v_ - vBefore;
        cv_ = st.v;
        ca_ = st.a;
        phase_ = st.phase;
    }
}

int64_t Profile::DistanceAfter(int64_t steps) const {
    if (phase_ == Phase::Idle) {
        return s_.Units();
    }
    int64_t s = Locate(Sample(steps).s).Units();
    return spec_.fixed ? std::min(s, spec_.target) : s;
}

int64_t Profile::PulsesAfter(int64_t steps) const {
    if (phase_ == Phase::Idle) {
        return s_.p;
    }
    State st = Sample(steps);
    Pos at = Locate(st.s);
    return Ends(at, st) ? spec_.target / kPulseUnit : at.p;
}

int64_t Profile::StepsToEnd() const {
    if (phase_ == Phase::Idle) {
        return 0;
    }
    auto ended = [&](int64_t k) {
        State st = Sample(k);
        return Ends(Locate(st.s), st) || (st.phase == Phase::Stopping && st.over);
    };
    if (!spec_.fixed && phase_ != Phase::Stopping) {
        return -1;
    }
    int64_t hi = 1;
    while (!ended(hi)) {
        if (hi > (int64_t{1} << 52)) {
            return -1;
        }
        hi *= 2;
    }
    int64_t lo = hi / 2;  // not ended at lo (or lo == 0)
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        (ended(mid) ? hi : lo) = mid;
    }
    return hi;
}

void Profile::End(bool reached) {
    phase_ = Phase::Idle;
    reached_ = reached;
    v_ = lastDv_ = 0;
    cv_ = ca_ = 0;
    plan_.Clear();
}

void Profile::Stop(bool decelerate) {
    if (phase_ == Phase::Idle) {
        return;
    }
    if (!decelerate || spec_.shape == Shape::Constant) {
        End(false);
        return;
    }
    origin_ = s_;
    t_ = 0;
    plan_.Clear();
    PlanStop(cv_, ca_);
    if (plan_.Size() == 0) {
        End(false);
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
    Replan(cv_, ca_);
    return ChangeResult::Ok;
}

void Profile::ChangeTarget(int64_t target) {
    if (phase_ == Phase::Idle || !spec_.fixed) {
        return;
    }
    spec_.target = target;
    if (!(s_ < Pos::Of(target))) {
        End(true);
        return;
    }
    if (phase_ != Phase::Stopping) {
        Replan(cv_, ca_);
    }
}

}  // namespace sim

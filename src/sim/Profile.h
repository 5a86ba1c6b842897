#pragma once

#include <array>
#include <cstdint>

namespace sim {

// The simulated modules advance in steps of one millisecond of their clock.
constexpr int64_t kStepNs = 1000000;
constexpr int64_t kStepsPerSecond = 1000;
// Fixed-point units: speeds in 1e-6 PPS, distances in 1e-9 pulses. One step at speed v moves
// v distance units.
constexpr int64_t kSpeedUnit = 1000000;
constexpr int64_t kPulseUnit = 1000000000;

enum class Shape { Constant, Trapezoid, SCurve };

// What a drive asks of the speed generator. T: acc and dec in PPS/s; S: acc is the jerk K and
// dec the decelerating rate L, in PPS/s^2. Constant: v from the first step to the last.
struct ProfileSpec {
    Shape shape = Shape::Constant;
    int64_t sv = 0, v = 0;  // PPS
    int64_t acc = 0, dec = 0;
    bool fixed = false;  // ends at `target`; otherwise runs until stopped
    int64_t target = 0;  // distance units
    int64_t offset = 0;  // AO in distance units: > 0 reaches SV that much early and creeps
};

// The speed profile along one path (a single axis, or the vector of an interpolation): a
// distance that only grows, with its speed and acceleration.
//
// Every start and every change (a new speed, a new end, a stop) plans the time-optimal
// continuous profile from the present state in closed form: pieces of constant jerk (T:
// constant acceleration). The steps sample that plan, so switching from one piece to the next
// happens at its exact instant, inside a step, and the step count of a drive is that of the
// continuous profile rounded up.
class Profile {
public:
    enum class Phase { Idle, Run, Land, Creep, Stopping };
    enum class ChangeResult { Ok, InSCurve, InDeceleration, NotRunning };

    void Start(const ProfileSpec& spec);
    // Moves `steps` steps on at once (the plan is closed form).
    void Step(int64_t steps = 1);
    // Steps from now until the drive ends by itself: its end of a fixed drive reached or a
    // decelerating stop over; -1 when it never does (a drive that runs until stopped).
    int64_t StepsToEnd() const;
    // Distance (units; fixed drives) the drive will have covered `steps` steps from now, not
    // past its end; and the whole pulses (any drive).
    int64_t DistanceAfter(int64_t steps) const;
    int64_t PulsesAfter(int64_t steps) const;
    // Decelerating stop (to SV, then off) or an immediate one.
    void Stop(bool decelerate);
    ChangeResult ChangeSpeed(int64_t v);
    // New end of a fixed drive; a target already passed ends the drive at once.
    void ChangeTarget(int64_t target);

    bool Running() const { return phase_ != Phase::Idle; }
    Phase CurrentPhase() const { return phase_; }
    // True when the drive ended because it covered its whole distance.
    bool ReachedTarget() const { return reached_; }
    // Distance covered, in units: for fixed drives, whose distance stays within range.
    int64_t Distance() const { return s_.Units(); }
    // Whole pulses covered: any drive, however long it runs.
    int64_t Pulses() const { return s_.p; }
    int64_t Target() const { return spec_.target; }
    const ProfileSpec& Spec() const { return spec_; }
    double SpeedPps() const { return static_cast<double>(v_) / kSpeedUnit; }
    // Signed: negative while slowing down (the mean over the last step).
    double AccPps2() const { return static_cast<double>(lastDv_) * kStepsPerSecond / kSpeedUnit; }

private:
    // A piece of the plan: constant jerk j for `dur` seconds from speed v0, acceleration a0.
    struct Piece {
        double dur = 0;
        double v0 = 0, a0 = 0, j = 0;
        double s0 = 0;  // distance at its start (pulses, from the plan's origin)
        Phase phase = Phase::Run;
    };
    struct State {
        double s = 0, v = 0, a = 0;
        Phase phase = Phase::Idle;
        bool over = false;  // past the last piece
    };
    class Plan {
    public:
        void Clear() { n_ = 0; }
        // Appends a piece (ignored when it lasts no time); its distance follows the last one.
        void AddFrom(double v0, double a0, double dur, double j, Phase phase);
        State At(double t) const;
        int Size() const { return n_; }

        static constexpr double kForever = 1e30;

    private:
        std::array<Piece, 10> p_{};
        int n_ = 0;
    };

    void Replan(double v0, double a0);
    void PlanT(double v0, double vmax, double remaining);
    void PlanS(double v0, double a0, double remaining);
    void PlanStop(double v0, double a0);
    // The S rise from (v0, a0 >= 0) to the speed vp at zero acceleration, then its S landing.
    void AddSRise(double v0, double a0, double vp);
    // The quickest S landing from (v0, a0 <= 0) to SV: its distance, and its pieces added.
    struct SLanding {
        double steepen, peak;
    };
    SLanding QuickestSLanding(double v0, double a0) const;
    double SLandingDistance(double v0, double a0) const;
    void AddSLanding(double v0, double a0, Phase phase);
    double SRiseAndLandDistance(double v0, double a0, double vp) const;
    double LandTarget() const;  // pulses from the plan's origin to the landing's end
    // A distance as whole pulses and units of the pulse begun, so that a drive that runs
    // until stopped never outgrows it.
    struct Pos {
        int64_t p = 0, f = 0;
        static Pos Of(int64_t units) { return {units / kPulseUnit, units % kPulseUnit}; }
        int64_t Units() const { return p * kPulseUnit + f; }
        bool operator<(const Pos& o) const { return p < o.p || (p == o.p && f < o.f); }
    };
    Pos Locate(double rel) const;
    bool Ends(const Pos& at, const State& st) const;
    State Sample(int64_t steps) const;
    void Commit(const State& st, const State& before);
    void End(bool reached);

    ProfileSpec spec_;
    Phase phase_ = Phase::Idle;
    bool reached_ = false;
    Pos s_;
    int64_t v_ = 0, lastDv_ = 0;
    // The plan runs from distance `origin_` and time 0; `t_` steps have been taken.
    Plan plan_;
    Pos origin_;
    int64_t t_ = 0;
    bool landEndsDrive_ = false;  // the landing's end is the drive's end (no creep after it)
    double cv_ = 0, ca_ = 0;      // the plan's exact speed and acceleration now
};

}  // namespace sim

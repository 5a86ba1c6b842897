#pragma once

#include <cstdint>

namespace sim {

// The simulated modules advance in steps of one millisecond of their clock.
constexpr int64_t kStepNs = 1000000;
constexpr int64_t kStepsPerSecond = 1000;
// Fixed-point units: speeds in 1e-6 PPS, distances in 1e-9 pulses. One step at speed v moves
// v distance units, a T acceleration of A PPS/s changes the speed by A * 1000 units per step
// and an S jerk of K PPS/s^2 changes that per-step change by K units per step.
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
// distance that only grows, step by step, with the speed and acceleration of each step.
class Profile {
public:
    enum class Phase { Idle, Run, Land, Creep, Stopping };
    enum class ChangeResult { Ok, InSCurve, InDeceleration, NotRunning };

    void Start(const ProfileSpec& spec);
    // Moves one step on; returns the distance gained in it.
    int64_t Step();
    // Decelerating stop (to SV, then off) or an immediate one.
    void Stop(bool decelerate);
    ChangeResult ChangeSpeed(int64_t v);
    // New end of a fixed drive; a target already passed ends the drive at once.
    void ChangeTarget(int64_t target);

    bool Running() const { return phase_ != Phase::Idle; }
    // True when the drive ended because it covered its whole distance.
    bool ReachedTarget() const { return reached_; }
    int64_t Distance() const { return s_; }
    int64_t Target() const { return spec_.target; }
    const ProfileSpec& Spec() const { return spec_; }
    double SpeedPps() const { return static_cast<double>(v_) / kSpeedUnit; }
    // Signed: negative while slowing down.
    double AccPps2() const { return static_cast<double>(lastDv_) * kStepsPerSecond / kSpeedUnit; }

private:
    struct Land {
        double v0 = 0, sv = 0, rate = 0, duration = 0, distance = 0, t = 0;
        int64_t s0 = 0;
    };

    void StepRun(int64_t& v, int64_t& a) const;
    void StepToward(int64_t target, int64_t jerk, int64_t& v, int64_t& a) const;
    int64_t Finish(int64_t v, int64_t a, int64_t ds);
    int64_t StepLand();
    void BeginLand(int64_t remaining);
    void PlanPeak();
    double LandDistance(double v) const;
    int64_t LandTarget() const;

    ProfileSpec spec_;
    Phase phase_ = Phase::Idle;
    bool reached_ = false;
    int64_t s_ = 0, v_ = 0, a_ = 0, lastDv_ = 0;
    int64_t vTarget_ = 0;  // speed the run phase heads for (units)
    Land land_;
};

}  // namespace sim

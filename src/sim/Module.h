#pragma once

#include <array>
#include <cstdint>

#include "sim/Axis.h"
#include "sim/SimConfig.h"

namespace sim {

// One simulated module: four axes and at most one interpolation, advanced in whole steps.
class Module {
public:
    explicit Module(const ModuleConfig& config);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const ModuleConfig& Config() const { return *config_; }
    Axis& At(int index) { return axes_[static_cast<size_t>(index)]; }
    const Axis& At(int index) const { return axes_[static_cast<size_t>(index)]; }

    // Runs every step up to `step` (a count of steps since the clock's origin).
    void AdvanceTo(int64_t step);
    void Reset();

    // Starts a single-axis drive of `direction` (+1/-1); ends at once, with the reason in
    // the finish status, when a limit, alarm or emergency forbids it.
    void StartSingle(int index, const ProfileSpec& spec, int direction);
    void StartHome(int index, const ProfileSpec& spec, int direction, int64_t homeSpeed,
                   bool withIndex);

    struct Path {
        int count = 2;
        std::array<int, 3> axes{};
        std::array<int64_t, 3> finish{};  // relative to the start
        bool arc = false;
        bool clockwise = false;
        std::array<int64_t, 2> center{};  // relative to the start
    };
    // Returns false when the path cannot be planned (an arc of no radius or too long).
    bool StartPath(const Path& path, ProfileSpec spec);
    bool InPath(int index) const;
    bool PathRunning() const { return group_.active; }

    void Stop(int index, bool decelerate);
    // New pulse count of a fixed drive; one already given out ends the drive at once.
    void ChangePulses(int index, int64_t pulses);
    // A hand-wheel turn in MPG mode: clicks x ratio pulses at the MPG speed.
    void TurnHandWheel(int index, int32_t clicks);
    void NextMpgTrain(int index);
    // Re-evaluates the inputs after a set-up change or a test hook.
    void InputsChanged();

private:
    struct Group {
        bool active = false;
        Path path;
        double length = 0;              // pulses
        std::array<int64_t, 3> done{};  // pulses given out per axis, relative to the start
        double theta0 = 0, sweep = 0, r0 = 0, r1 = 0;
    };

    void Step();
    void StepDrives();
    void StepSingle(int index);
    void StepGroup();
    void ReportShares();
    int64_t QuietSteps(int64_t limit, int64_t& plain) const;
    int64_t QuietSingleSteps(const Axis& a, int64_t limit) const;
    int64_t QuietGroupSteps(int64_t limit) const;
    void Leap(int64_t k);
    // Steps from now, at most `limit`, that a stalling motor or a following-error alarm lets
    // go in one leap.
    int64_t FaultSteps(const Axis& a, int64_t limit) const;
    // Where an axis's load and motor will be after k more of its pulses.
    struct Track {
        const Axis* a = nullptr;
        int rate = 0;        // machine pulses per pulse; 0: the servo is off
        bool linear = true;  // load and motor move with the pulses, one for one
        int64_t from = 0;    // linear: where they are now
        // Otherwise, of the present step: its pulses and those already out, the motor's
        // turn over it, and the moment (a fraction of it) the motor turns round, if it does.
        int64_t pulses = 0, out = 0;
        double perStep = 0, turnAt = -1, turnPlace = 0;
        int64_t turnPulse = 0;  // the pulse of this track at which it turns; 0: none
        double MotorAt(int64_t k) const;
        int64_t Motor(int64_t k) const;
        int64_t Load(int64_t k) const;
    };
    // Exactly, within the present step.
    Track TrackOf(const Axis& a, int direction) const;
    // Gives out up to n pulses in `direction`; returns the count given before the first
    // event (limit, software limit, homing sensor) and describes the event.
    struct Event {
        int64_t at = 0;  // 0: none
        uint16_t bits = 0;
        bool stage = false;  // a homing sensor: next stage rather than an end
        int64_t delay = 0;   // pulses an input filter holds the event back
    };
    Event FindEvent(const Axis& a, int direction, int64_t n, bool homing) const;
    // The first of the next n pulses at or after which an event may come, whatever the lag
    // and play make of the load's place: for the stretches crossed in one leap.
    Event EventAhead(const Axis& a, int direction, int64_t n, bool homing) const;
    Event SensorEvent(const Axis& a, int direction, int64_t n, bool homing, const Track& t) const;
    Event SoftLimitEvent(const Axis& a, int direction, int64_t n) const;
    static Event Earliest(const Event& x, const Event& y);
    void Output(Axis& a, int direction, int64_t n);
    bool StartBlocked(Axis& a, int direction);
    uint16_t ModuleStopBits() const;
    void StopAll(uint16_t bits);
    void NextHomeStage(Axis& a);
    void FinishHome(Axis& a);
    void Complete(Axis& a, uint16_t bits);
    void EndGroup(uint16_t bits);
    // The whole-pulse point of the path at distance s along it (units, relative to the start).
    std::array<int64_t, 3> PathPoint(int64_t s) const;
    int64_t PathReach(int j, int64_t at, int d, int64_t from, int64_t to) const;
    int64_t FilterPulses(const Axis& a, bool indexSignal) const;

    const ModuleConfig* config_;
    std::array<Axis, 4> axes_;
    Group group_;
    int64_t step_ = -1;  // last step run; -1 before the first call
};

}  // namespace sim

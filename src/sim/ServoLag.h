#pragma once

#include <cstdint>

namespace sim {

// The servo loop of one axis as the encoder sees it: the motor follows the commanded position
// through a first-order lag, so it trails a move at speed V by V x the time constant and
// settles once the pulses stop. A time constant of 0 follows at once.
class ServoLag {
public:
    int64_t TimeConstantUs() const { return tauUs_; }
    void SetTimeConstantUs(int64_t us);

    // Pulses the command moved the machine by in the current step.
    void Command(int64_t pulses) { pending_ += pulses; }
    // Ends a step of `stepUs`: the motor moves toward the command. The pulses of the step
    // came evenly over its first `spread` (a drive that ended inside the step), then none.
    void Step(int64_t stepUs, double spread = 1);
    // Ends `steps` steps at once, as if the pulses commanded since the last step came evenly
    // spread over them; exact for a motor at rest, and the lag forgets all but its last ten
    // time constants.
    void Advance(int64_t steps, int64_t stepUs, double spread = 1);

    // Within the present step, whose `perStep` pulses go out evenly over it: the error at
    // `fraction` of the step, and the fraction at which the motor turns round (the error
    // changes sign, after a reversal), or -1 when it does not.
    double ErrorAt(double fraction, double perStep, int64_t stepUs) const;
    double TurnAt(double perStep, int64_t stepUs) const;
    // After the last step: whether the motor turned round within it, and how far the command
    // moved on after that moment (signed, machine pulses).
    bool Turned() const { return turned_; }
    double TurnedBack() const { return turnedBack_; }
    // Steps after which what came before is forgotten to within e^-10.
    int64_t MemorySteps(int64_t stepUs) const { return 10 * tauUs_ / stepUs + 1; }

    // Command minus motor, in machine pulses.
    double Error() const { return error_; }
    bool Settled() const { return error_ == 0 && pending_ == 0; }

private:
    int64_t tauUs_ = 0;
    double error_ = 0;
    int64_t pending_ = 0;
    int64_t stillUs_ = 0;  // time since the command last moved
    bool turned_ = false;
    double turnedBack_ = 0;
};

}  // namespace sim

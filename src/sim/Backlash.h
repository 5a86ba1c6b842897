#pragma once

#include <cstdint>

namespace sim {

// The play between a motor and its load: the load moves only when the motor pushes it from
// one side or the other, so a motor turning round travels the play before the load follows.
class Backlash {
public:
    // The load at `position`, as if last pushed downwards: a first move up travels the play.
    void Place(double position) { load_ = position; }
    void SetPlay(int64_t pulses) { play_ = pulses; }
    int64_t Play() const { return play_; }

    // The motor came to `motor`, running one way since the last call.
    void Follow(double motor) { load_ = Pushed(load_, motor); }
    // Where the load would be, from `load`, after the motor came to `motor` one way.
    double Pushed(double load, double motor) const {
        if (motor > load + static_cast<double>(play_)) {
            return motor - static_cast<double>(play_);
        }
        return motor < load ? motor : load;
    }
    double Load() const { return load_; }

private:
    int64_t play_ = 0;
    double load_ = 0;
};

}  // namespace sim

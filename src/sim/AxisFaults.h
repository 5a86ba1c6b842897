#pragma once

#include <cstdint>

namespace sim {

// What is wrong with the machine around one axis. Every field at its default is a healthy
// machine; the faults belong to the machine, so a reset of the module keeps them.
struct AxisFaults {
    // The encoder counts against the motor's direction.
    bool encoderReversed = false;
    // Counts per pulse against what the encoder mode gives, in millionths (a wrong gearing).
    int64_t encoderRatioPpm = 1000000;
    // The LIMIT+ switch is wired to the LIMIT- input and the other way round.
    bool limitsSwapped = false;
    // Inputs (bits of kv4mx_get_di_status) that read active, or inactive, whatever happens.
    uint16_t stuckActive = 0, stuckInactive = 0;
    // Play between the motor and the load, in pulses.
    int64_t backlash = 0;
    // Above this speed (PPS) or this acceleration (PPS/s) the motor stalls and loses
    // `stallSharePpm` millionths of the pulses; 0: never.
    int64_t stallSpeed = 0, stallAcc = 0;
    int64_t stallSharePpm = 500000;
    // The home switch acts within +-homeJitter pulses of its place, differently each time.
    int64_t homeJitter = 0;
    // The amplifier raises its alarm when the following error exceeds this many pulses; 0: never.
    int64_t alarmFollowingError = 0;

    bool Stalls() const { return stallSpeed > 0 || stallAcc > 0; }
};

// The largest value of each fault, in the controller's file and at run time alike.
namespace fault_max {
constexpr int64_t EncoderRatioPpm = 100000000, Backlash = 1000000, StallSpeed = 4000000,
                  StallAcc = 2147483647, StallSharePpm = 1000000, HomeJitter = 1000000,
                  FollowingError = 1000000000;
}

}  // namespace sim

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pavo {

class MotionDriver;

// Direction and encoder: a short move forward and the same back checks that the encoder
// counts the way the command does, and as many counts per pulse both ways. Refused before
// anything moves when a move of that length either way would leave the travel allowed (the
// software limits, the machine's travel); any end of a move but its last pulse fails it, and
// the axis is stopped.
class DirectionCheck {
public:
    enum class Verdict { Waiting, Passed, Failed };

    struct Settings {
        int32_t distance = 1000;  // pulses each way
        uint32_t speed = 2000;    // PPS, a constant-speed move
        int64_t settleMs = 300;   // after each move, for the encoder to come to rest
        int64_t timeoutMs = 30000;
        double tolerance = 0.02;  // counts per pulse may differ by this share either way
        // The counts per pulse the encoder's mode and the mechanics promise, when known.
        std::optional<double> expectedRatio;
        // Where the command counter may go; none: no bound on that side.
        std::optional<int64_t> lowest, highest;
    };

    DirectionCheck(MotionDriver& driver, uint8_t slot, uint16_t axis, const Settings& settings)
        : driver_(driver), slot_(slot), axis_(axis), settings_(settings) {}

    Verdict Start(int64_t nowMs);
    Verdict Poll(int64_t nowMs);
    // Stops the axis and fails the check (the stop-all key, a closed window).
    void Abort(const std::string& why);

    Verdict GetVerdict() const { return verdict_; }
    const std::string& Diagnosis() const { return diagnosis_; }
    // Encoder counts per command pulse, forward and back (valid once both moves are done).
    double ForwardRatio() const { return forward_; }
    double BackRatio() const { return back_; }

private:
    enum class Phase { Idle, Forward, SettleForward, Back, SettleBack, Done };

    Verdict Fail(std::string why);
    bool Counters(int32_t& command, int32_t& encoder);
    bool StartMove(int32_t pulses, int64_t nowMs);
    // True once the move is done; fails the check when it ended any other way.
    bool MoveDone();

    MotionDriver& driver_;
    uint8_t slot_;
    uint16_t axis_;
    Settings settings_;
    Phase phase_ = Phase::Idle;
    int64_t phaseMs_ = 0;
    int32_t command0_ = 0, encoder0_ = 0;
    double forward_ = 0, back_ = 0;
    Verdict verdict_ = Verdict::Waiting;
    std::string diagnosis_;
};

}  // namespace pavo

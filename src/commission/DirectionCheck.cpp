/*
 * Checks that an axis's encoder follows its pulse output by moving a set distance forward and back
 * and comparing the counts per pulse. Start refuses a move beyond the allowed travel and begins
 * the forward one; the caller then repeats Poll until the verdict is no longer Waiting. For each
 * direction Poll waits for the move to end, lets the axis settle and measures against the counters
 * StartMove recorded. Failures end in Fail, with Abort sending a stop first where the axis may
 * still be moving.
 */
#include "commission/DirectionCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ErrorText.h"
#include "core/StopAll.h"
#include "driver/MotionDriver.h"
#include "kv4mx/kv4mx.h"

namespace pavo {

DirectionCheck::Verdict DirectionCheck::Start(int64_t nowMs) {
    verdict_ = Verdict::Waiting;
    diagnosis_.clear();
    if (settings_.distance <= 0) {
        return Fail("the distance must be at least one pulse");
    }
    int32_t command = 0, encoder = 0;
    if (!Counters(command, encoder)) {
        return verdict_;
    }
    // The sum is taken in 64 bits, so a counter near the int32_t limit cannot wrap past the test.
    // Only the far end is tested against the highest position and only the start against the
    // lowest, because the second move goes back towards the start.
    const int64_t reach = int64_t{command} + settings_.distance;
    if ((settings_.highest && reach > *settings_.highest) ||
        (settings_.lowest && command < *settings_.lowest)) {
        return Fail("refused: " + std::to_string(settings_.distance) + " pulses forward from " +
                    std::to_string(command) + " would leave the travel allowed");
    }
    StartMove(settings_.distance, nowMs);
    // If StartMove failed, the phase is already Done and must not be set back to Forward.
    if (verdict_ == Verdict::Waiting) {
        phase_ = Phase::Forward;
    }
    return verdict_;
}

DirectionCheck::Verdict DirectionCheck::Poll(int64_t nowMs) {
    if (verdict_ != Verdict::Waiting) {
        return verdict_;
    }
    // phaseMs_ restarts with each move and each settling period, so the limit applies to one phase
    // and not to the whole check.
    if (nowMs - phaseMs_ > settings_.timeoutMs) {
        Abort("the move did not end within " + std::to_string(settings_.timeoutMs / 1000) + " s");
        return verdict_;
    }
    switch (phase_) {
        case Phase::Forward:
        case Phase::Back:
            if (MoveDone()) {
                phase_ = phase_ == Phase::Forward ? Phase::SettleForward : Phase::SettleBack;
                phaseMs_ = nowMs;
            }
            break;
        case Phase::SettleForward:
        case Phase::SettleBack: {
            // The counters are read only after this pause, so that motion still dying out after
            // the last pulse does not distort the ratio.
            if (nowMs - phaseMs_ < settings_.settleMs) {
                break;
            }
            int32_t command = 0, encoder = 0;
            if (!Counters(command, encoder)) {
                break;
            }
            // Both differences keep their sign, so the ratio is positive either way when the
            // directions agree: 4000 counts over 1000 pulses gives 4, and so does -4000 over
            // -1000. The zero test below also guards the division.
            const double pulses = double(int64_t{command} - command0_);
            const double counts = double(int64_t{encoder} - encoder0_);
            const bool forward = phase_ == Phase::SettleForward;
            if (pulses == 0) {
                return Fail("the command counter did not move");
            }
            (forward ? forward_ : back_) = counts / pulses;
            if (counts == 0) {
                return Fail("the encoder did not count: not wired, or the servo is off");
            }
            // The product is negative only when the signs differ, as with 1000 pulses and -4000
            // counts. Past this point the ratio is positive, which keeps the later division by the
            // larger ratio valid.
            if (counts * pulses < 0) {
                return Fail(std::string("the encoder counts the other way ") +
                            (forward ? "forward" : "back") +
                            ": its direction (A/B) is reversed against the pulse output");
            }
            if (forward) {
                // StartMove records new starting counters, so the return is measured on its own.
                // If it fails, it has already set the verdict, and the phase must stay Done.
                if (!StartMove(-settings_.distance, nowMs)) {
                    break;
                }
                phase_ = Phase::Back;
                break;
            }
            // The difference is relative to the larger ratio: 1.00 forward and 0.95 back give
            // 0.05.
            const double spread = std::abs(forward_ - back_) / std::max(forward_, back_);
            if (spread > settings_.tolerance) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "%.4f counts a pulse forward, %.4f back: the load slips or "
                              "pulses are lost one way",
                              forward_, back_);
                return Fail(text);
            }
            // Only the forward ratio is compared, since the back one has just been found within
            // tolerance of it. With 4 expected and a tolerance of 0.01, a deviation of up to 0.04
            // passes.
            if (settings_.expectedRatio &&
                std::abs(forward_ - *settings_.expectedRatio) >
                    settings_.tolerance * std::abs(*settings_.expectedRatio)) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "%.4f counts a pulse both ways where %.4f were expected: a wrong "
                              "gearing or encoder mode",
                              forward_, *settings_.expectedRatio);
                return Fail(text);
            }
            phase_ = Phase::Done;
            verdict_ = Verdict::Passed;
            break;
        }
        case Phase::Idle:
        case Phase::Done:
            break;
    }
    return verdict_;
}

// For failures where the axis may still be moving: the stop goes out before the verdict is set,
// because Poll does nothing more after that.
void DirectionCheck::Abort(const std::string& why) {
    driver_.kv4mx_stop_move(slot_, axis_, StopAll::kStopCode);
    Fail(why);
}

DirectionCheck::Verdict DirectionCheck::Fail(std::string why) {
    verdict_ = Verdict::Failed;
    diagnosis_ = std::move(why);
    phase_ = Phase::Done;
    return verdict_;
}

// Both counters must be read successfully; otherwise the check is aborted and the verdict already
// set, so callers only need to return.
bool DirectionCheck::Counters(int32_t& command, int32_t& encoder) {
    int16_t result = driver_.kv4mx_get_cmdcounter(slot_, axis_, &command);
    if (result == 0) {
        result = driver_.kv4mx_get_enccounter(slot_, axis_, &encoder);
    }
    if (result != 0) {
        Abort("reading the counters answered " + std::to_string(result) + " (" +
              std::string(ErrorText::Name(result)) + ")");
        return false;
    }
    return true;
}

bool DirectionCheck::StartMove(int32_t pulses, int64_t nowMs) {
    if (!Counters(command0_, encoder0_)) {
        return false;
    }
    const int16_t result = driver_.kv4mx_const_move(slot_, axis_, settings_.speed, pulses);
    if (result != 0) {
        Fail("kv4mx_const_move() answered " + std::to_string(result) + " (" +
             std::string(ErrorText::Name(result)) + ")");
        return false;
    }
    phaseMs_ = nowMs;
    return true;
}

// False means either still moving or failed, and in the second case the verdict and phase are
// already set. Poll changes the phase only on true.
bool DirectionCheck::MoveDone() {
    uint8_t done = 0;
    uint16_t finish = 0;
    const int16_t result = driver_.kv4mx_motion_done(slot_, axis_, &done, &finish);
    if (result != 0) {
        Abort("kv4mx_motion_done() answered " + std::to_string(result));
        return false;
    }
    if (done != 1) {
        return false;
    }
    // The finish status must contain KV4MX_FINISH_FIXED_PULSE and no bit outside it, so a limit or
    // stop reported alongside it also fails the check. The motion is over by now, so Fail is used
    // without a stop command.
    if ((finish & ~KV4MX_FINISH_FIXED_PULSE) != 0 || (finish & KV4MX_FINISH_FIXED_PULSE) == 0) {
        const std::string_view why = ErrorText::DriveFinishText(finish);
        Fail("the move ended by " +
             (why.empty() ? "status " + std::to_string(finish) : std::string(why)) +
             " before its last pulse");
        return false;
    }
    return true;
}

}  // namespace pavo

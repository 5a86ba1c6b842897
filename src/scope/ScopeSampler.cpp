/*
 * Builds one time-stamped sample of the target axes from driver reads, where each read that
 * succeeds sets its bit in the axis's valid mask. The counters come first and are read again while
 * a command is seen moving; speed, acceleration, done, inputs and servo state then follow once per
 * axis, so they belong to a slightly later moment than the counters. Results pass through Report,
 * whose atomic counters another thread may look at meanwhile.
 */
#include "scope/ScopeSampler.h"

#include <algorithm>
#include <cstdlib>

#include "driver/MotionDriver.h"

namespace pavo {

ScopeSample ScopeSampler::Read(int64_t timeUs) {
    ScopeSample sample;
    sample.timeUs = timeUs;
    // Without a module the sample keeps its time but has no valid bits, so its channels have no
    // value.
    if (targets_.slot == 255) {
        return sample;
    }
    int64_t skew = ReadCounters(sample);
    for (int tries = 1; skew != 0 && tries < kCoherentTries; ++tries) {
        ++rereads_;
        // ReadCounters sets bits but clears none: without this, a counter read the first time and
        // failing now would pass its old value off as part of the new set.
        for (AxisReading& r : sample.axes) {
            r.valid = 0;
        }
        skew = ReadCounters(sample);
    }
    if (skew > worstSkew_.load()) {
        worstSkew_.store(skew);  // only the sampling side writes it
    }

    const uint8_t module = targets_.slot;
    for (int i = 0; i < kScopeAxes; ++i) {
        const uint16_t axis = targets_.axes[static_cast<size_t>(i)];
        if (axis == 0) {
            continue;
        }
        AxisReading& r = sample.axes[static_cast<size_t>(i)];
        if (Report(driver_.kv4mx_get_speed(module, axis, &r.speed), "kv4mx_get_speed()") == 0)
            r.valid |= scope_read::Speed;
        if (Report(driver_.kv4mx_get_acc(module, axis, &r.acceleration), "kv4mx_get_acc()") == 0)
            r.valid |= scope_read::Acceleration;
        if (Report(driver_.kv4mx_motion_done(module, axis, &r.done, &r.finishStatus),
                   "kv4mx_motion_done()") == 0)
            r.valid |= scope_read::Done;
        if (Report(driver_.kv4mx_get_di_status(module, axis, &r.inputs), "kv4mx_get_di_status()") ==
            0)
            r.valid |= scope_read::Inputs;
        if (Report(driver_.kv4mx_get_out1_status(module, axis, &r.servoOn),
                   "kv4mx_get_out1_status()") == 0)
            r.valid |= scope_read::Servo;
    }
    return sample;
}

int64_t ScopeSampler::ReadCounters(ScopeSample& sample) {
    const uint8_t module = targets_.slot;
    const auto each = [&](const auto& read) {
        for (int i = 0; i < kScopeAxes; ++i) {
            const uint16_t axis = targets_.axes[static_cast<size_t>(i)];
            if (axis != 0) {
                read(axis, sample.axes[static_cast<size_t>(i)]);
            }
        }
    };
    each([&](uint16_t axis, AxisReading& r) {
        if (Report(driver_.kv4mx_get_cmdcounter(module, axis, &r.command),
                   "kv4mx_get_cmdcounter()") == 0)
            r.valid |= scope_read::Command;
    });
    each([&](uint16_t axis, AxisReading& r) {
        if (Report(driver_.kv4mx_get_enccounter(module, axis, &r.encoder),
                   "kv4mx_get_enccounter()") == 0)
            r.valid |= scope_read::Encoder;
    });
    int64_t skew = 0;
    each([&](uint16_t axis, AxisReading& r) {
        int32_t again = 0;
        if (r.Has(scope_read::Command) && Report(driver_.kv4mx_get_cmdcounter(module, axis, &again),
                                                 "kv4mx_get_cmdcounter()") == 0) {
            // Widened before subtracting, since two 32-bit counters can differ by more than an
            // int32_t holds. An axis whose command could not be read both times adds nothing, so
            // failed reads alone cause no retry.
            skew = std::max(skew, std::abs(int64_t{again} - r.command));
        }
    });
    return skew;
}

void ScopeSampler::ResetFailures() {
    failedReads_ = 0;
    lastFailedRead_ = nullptr;
    lastFailure_ = 0;
}

std::string_view ScopeSampler::LastFailedRead() const {
    // Loaded once, so the test and the string use the same pointer even when a read fails in
    // between.
    const char* read = lastFailedRead_.load();
    return read != nullptr ? std::string_view(read) : std::string_view();
}

int16_t ScopeSampler::Report(int16_t result, const char* read) {
    if (result != 0) {
        ++failedReads_;
        lastFailedRead_ = read;
        lastFailure_ = result;
    }
    return result;
}

}  // namespace pavo

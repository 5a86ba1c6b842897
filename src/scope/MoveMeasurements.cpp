/*
 * Reduces one axis of a capture to a few figures. Measure first clamps the range to what the
 * buffer still holds, then takes duration and finish status from the trigger and finish samples,
 * the peaks from a forward pass and the final positions from a backward one. Each figure depends
 * on its own reads, so a failed read costs only the figures built on it.
 */
#include "scope/MoveMeasurements.h"

#include <algorithm>
#include <cstdlib>

#include "core/ErrorText.h"

namespace pavo {

MoveMeasurements MoveMeasurements::Measure(const ScopeBuffer& buffer, int axis, uint64_t startSeq,
                                           uint64_t triggerSeq, uint64_t finishSeq,
                                           uint64_t endSeq) {
    MoveMeasurements m;
    startSeq = std::max(startSeq, buffer.FirstSeq());
    endSeq = std::min(endSeq, buffer.EndSeq());
    // Checked after the clamping, so a capture that has been wholly overwritten also returns the
    // defaults, with valid false.
    if (axis < 0 || axis >= kScopeAxes || startSeq >= endSeq) {
        return m;
    }
    const auto at = [&](uint64_t seq) -> const AxisReading& {
        return buffer.BySeq(seq).axes[static_cast<size_t>(axis)];
    };
    // Either sample may have been overwritten; the duration then stays 0 and the finish reason
    // empty. A trigger at 1500000 and a finish at 2750000 give 1.25 s.
    if (buffer.Holds(triggerSeq) && buffer.Holds(finishSeq) && finishSeq >= triggerSeq) {
        m.durationS =
            double(buffer.BySeq(finishSeq).timeUs - buffer.BySeq(triggerSeq).timeUs) / 1e6;
        const AxisReading& done = at(finishSeq);
        if (done.Has(scope_read::Done)) {
            m.finishStatus = done.finishStatus;
            m.finishReason = std::string(ErrorText::DriveFinishText(done.finishStatus));
        }
    }
    for (uint64_t seq = startSeq; seq < endSeq; ++seq) {
        const AxisReading& r = at(seq);
        if (r.valid == 0) {
            continue;
        }
        m.valid = true;
        // Widened to 64 bits because the magnitude of INT32_MIN does not fit in 32. On equal
        // magnitudes the earlier sample wins: 500 then -500 keeps 500.
        if (r.Has(scope_read::Speed) && std::abs(int64_t(r.speed)) > std::abs(int64_t(m.peakSpeed)))
            m.peakSpeed = r.speed;
        if (r.Has(scope_read::Acceleration)) {
            m.peakAcceleration = std::max(m.peakAcceleration, r.acceleration);
            // Negating INT32_MIN gives 2147483648, one more than int32_t holds, hence the 64-bit
            // negation and the cap at INT32_MAX.
            if (r.acceleration < 0 && -int64_t(r.acceleration) > m.peakDeceleration)
                m.peakDeceleration =
                    static_cast<int32_t>(std::min<int64_t>(-int64_t(r.acceleration), INT32_MAX));
        }
        if (const auto e = ChannelValue(r, ScopeChannel::FollowingError)) {
            const auto error = static_cast<int64_t>(*e);
            if (!m.hasFollowingError ||
                std::abs(error) > std::abs(int64_t(m.largestFollowingError))) {
                // The difference of two 32-bit counters can need 33 bits, so it is clamped before
                // it is narrowed.
                m.largestFollowingError =
                    static_cast<int32_t>(std::clamp<int64_t>(error, INT32_MIN, INT32_MAX));
            }
            m.hasFollowingError = true;
        }
    }
    // The final positions: the last sample that has both.
    for (uint64_t seq = endSeq; seq-- > startSeq;) {
        // The loop tests before it decrements, so this body sees endSeq - 1 down to startSeq and
        // never a wrapped number, even when startSeq is 0.
        const AxisReading& r = at(seq);
        if (r.Has(scope_read::Command | scope_read::Encoder)) {
            m.hasFinal = true;
            m.finalCommand = r.command;
            m.finalEncoder = r.encoder;
            break;
        }
    }
    return m;
}

}  // namespace pavo

/*
 * Reduces the samples of one axis over a captured move to peaks, final positions, a duration and a
 * finish status. Measure cuts the range to what the buffer still holds, hands the trigger and
 * finish samples to Finish, then feeds the whole range to Take in order. Take keeps running
 * extremes, so the result stays invalid until it meets a valid reading.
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
    if (axis < 0 || axis >= kScopeAxes || startSeq >= endSeq) {
        return m;
    }
    const auto at = [&](uint64_t seq) -> const AxisReading& {
        return buffer.BySeq(seq).axes[static_cast<size_t>(axis)];
    };
    // Both ends must still be in the ring. Once the trigger sample has been overwritten the
    // duration stays 0 and the finish reason empty, but the peaks are still taken from what is
    // left.
    if (buffer.Holds(triggerSeq) && buffer.Holds(finishSeq) && finishSeq >= triggerSeq) {
        m.Finish(buffer.BySeq(triggerSeq).timeUs, buffer.BySeq(finishSeq).timeUs, at(finishSeq));
    }
    for (uint64_t seq = startSeq; seq < endSeq; ++seq) {
        m.Take(at(seq));
    }
    return m;
}

void MoveMeasurements::Finish(int64_t triggerUs, int64_t doneUs, const AxisReading& done) {
    durationS = double(doneUs - triggerUs) / 1e6;
    if (done.Has(scope_read::Done)) {
        finishStatus = done.finishStatus;
        finishReason = std::string(ErrorText::DriveFinishText(done.finishStatus));
    }
}

void MoveMeasurements::Take(const AxisReading& r) {
    if (r.valid == 0) {
        return;
    }
    valid = true;
    // Compared in 64 bits because the magnitude of INT32_MIN does not fit in 32. The strict
    // comparison keeps the first of two equal peaks.
    if (r.Has(scope_read::Speed) && std::abs(int64_t(r.speed)) > std::abs(int64_t(peakSpeed)))
        peakSpeed = r.speed;
    if (r.Has(scope_read::Acceleration)) {
        peakAcceleration = std::max(peakAcceleration, r.acceleration);
        if (r.acceleration < 0 && -int64_t(r.acceleration) > peakDeceleration)
            peakDeceleration =
                static_cast<int32_t>(std::min<int64_t>(-int64_t(r.acceleration), INT32_MAX));
    }
    if (const auto e = ChannelValue(r, ScopeChannel::FollowingError)) {
        const auto error = static_cast<int64_t>(*e);
        if (!hasFollowingError || std::abs(error) > std::abs(int64_t(largestFollowingError))) {
            largestFollowingError =
                static_cast<int32_t>(std::clamp<int64_t>(error, INT32_MIN, INT32_MAX));
        }
        hasFollowingError = true;
    }
    // The final positions: the last sample that has both.
    if (r.Has(scope_read::Command | scope_read::Encoder)) {
        hasFinal = true;
        finalCommand = r.command;
        finalEncoder = r.encoder;
    }
}

}  // namespace pavo

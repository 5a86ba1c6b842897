#include "scope/Settling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pavo {

namespace {

std::optional<int64_t> Error(const AxisReading& r) {
    const auto e = ChannelValue(r, ScopeChannel::FollowingError);
    return e ? std::optional<int64_t>(static_cast<int64_t>(*e)) : std::nullopt;
}

}  // namespace

Settling Settling::Measure(const ScopeBuffer& buffer, int axis, uint64_t startSeq, uint64_t endSeq,
                           int32_t band) {
    Settling s;
    startSeq = std::max(startSeq, buffer.FirstSeq());
    endSeq = std::min(endSeq, buffer.EndSeq());
    if (axis < 0 || axis >= kScopeAxes || startSeq >= endSeq) {
        return s;
    }
    const auto at = [&](uint64_t seq) -> const AxisReading& {
        return buffer.BySeq(seq).axes[static_cast<size_t>(axis)];
    };
    const auto timeOf = [&](uint64_t seq) { return buffer.BySeq(seq).timeUs; };

    // The command's end: the first sample of the unchanging run of commands the capture ends
    // with; a command still changing in the last sample has not ended.
    uint64_t last = endSeq;
    while (last > startSeq && !at(last - 1).Has(scope_read::Command)) {
        --last;
    }
    if (last == startSeq) {
        return s;
    }
    const int32_t finalCommand = at(last - 1).command;
    uint64_t end = last - 1;
    while (end > startSeq &&
           (!at(end - 1).Has(scope_read::Command) || at(end - 1).command == finalCommand)) {
        --end;
    }
    if (end == startSeq || end + 1 >= last) {
        return s;  // it never moved, or it was still moving at the end
    }
    uint64_t first = startSeq;
    while (first < end && !at(first).Has(scope_read::Command)) {
        ++first;
    }
    const int direction = finalCommand > at(first).command ? 1 : -1;
    s.valid = true;
    s.commandEndUs = timeOf(end);
    const auto since = [&](uint64_t seq) { return double(timeOf(seq) - s.commandEndUs) / 1e6; };

    for (uint64_t seq = end; seq < endSeq; ++seq) {
        const AxisReading& r = at(seq);
        if (r.Has(scope_read::Inputs) && (r.inputs & KV4MX_DI_INP) != 0) {
            s.inpS = since(seq);
            break;
        }
    }
    // Settled from the sample after the last one outside the band, when the error is known
    // to the end.
    bool known = true;
    uint64_t settled = end;
    for (uint64_t seq = end; seq < endSeq; ++seq) {
        const auto e = Error(at(seq));
        if (!e) {
            known = false;
            break;
        }
        if (std::abs(*e) > band) {
            settled = seq + 1;
        }
        // The motor past the command in the direction of travel: the encoder ahead of it.
        const int64_t past = -direction * *e;
        s.overshoot = static_cast<int32_t>(
            std::clamp<int64_t>(std::max<int64_t>(s.overshoot.value_or(0), past), 0, INT32_MAX));
    }
    if (!known) {
        s.overshoot.reset();
    } else if (settled < endSeq) {
        s.bandS = since(settled);
    }

    // The cruise: samples before the command's end at the peak speed, not accelerating.
    int64_t peak = 0;
    for (uint64_t seq = first; seq < end; ++seq) {
        if (at(seq).Has(scope_read::Speed)) {
            peak = std::max<int64_t>(peak, std::abs(int64_t(at(seq).speed)));
        }
    }
    double squares = 0;
    for (uint64_t seq = first; seq < end && peak > 0; ++seq) {
        const AxisReading& r = at(seq);
        const auto e = Error(r);
        if (!e || !r.Has(scope_read::Speed) || std::abs(int64_t(r.speed)) * 100 < peak * 99 ||
            (r.Has(scope_read::Acceleration) && r.acceleration != 0)) {
            continue;
        }
        const int64_t magnitude = std::abs(*e);
        s.cruisePeakError = static_cast<int32_t>(std::min<int64_t>(
            std::max<int64_t>(s.cruisePeakError.value_or(0), magnitude), INT32_MAX));
        squares += double(*e) * double(*e);
        ++s.cruiseSamples;
    }
    if (s.cruiseSamples > 0) {
        s.cruiseRmsError = std::sqrt(squares / s.cruiseSamples);
    }
    return s;
}

}  // namespace pavo

#include "scope/StillCapture.h"

#include <algorithm>

#include "scope/CaptureTrigger.h"

namespace pavo {

namespace {

// As the live capture takes a move: from this long before DRV rose to this long after the move.
constexpr int64_t kPreUs = 200000, kTailUs = 200000;

}  // namespace

void StillCapture::Load(const std::vector<ScopeSample>& samples, int32_t band,
                        std::optional<int64_t> triggerUs) {
    buffer_ = ScopeBuffer(std::max<size_t>(samples.size(), 1));
    traces_.SetRange(0, UINT64_MAX);
    // Replayed sample by sample, so the move is found and measured as when it was live.
    CaptureTrigger move;
    move.Arm(buffer_, kPreUs, kTailUs);
    for (const ScopeSample& s : samples) {
        buffer_.Push(s);
        move.Observe(buffer_);
    }
    const bool whole = move.GetState() == CaptureTrigger::State::Tail ||
                       move.GetState() == CaptureTrigger::State::Captured;
    for (int i = 0; i < kScopeAxes; ++i) {
        // The peaks of all of it when no whole move is in it; no duration then.
        MoveMeasurements m = whole ? move.Measured(i)
                                   : MoveMeasurements::Measure(buffer_, i, buffer_.FirstSeq(), 1, 0,
                                                               buffer_.EndSeq());
        measured_[size_t(i)] = m;
    }
    if (triggerUs) {
        triggerUs_ = *triggerUs;
    } else if (move.GetState() != CaptureTrigger::State::Armed &&
               buffer_.Holds(move.TriggerSeq())) {
        triggerUs_ = buffer_.BySeq(move.TriggerSeq()).timeUs;
    } else {
        triggerUs_ = buffer_.Empty() ? 0 : buffer_.At(0).timeUs;
    }
    Remeasure(band);
}

void StillCapture::Remeasure(int32_t band) {
    settled_ = {};
    for (int i = 0; i < kScopeAxes; ++i) {
        if (measured_[size_t(i)].valid) {
            settled_[size_t(i)] =
                Settling::Measure(buffer_, i, buffer_.FirstSeq(), buffer_.EndSeq(), band);
        }
    }
}

void StillCapture::Clear() {
    buffer_ = ScopeBuffer(1);
    measured_ = {};
    settled_ = {};
    triggerUs_ = 0;
    what.clear();
    letters = {};
    about.clear();
}

std::vector<ScopeSample> StillCapture::Samples() const {
    std::vector<ScopeSample> out;
    out.reserve(buffer_.Size());
    for (size_t i = 0; i < buffer_.Size(); ++i) {
        out.push_back(buffer_.At(i));
    }
    return out;
}

}  // namespace pavo

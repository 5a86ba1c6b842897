#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scope/MoveMeasurements.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeTraces.h"
#include "scope/Settling.h"

namespace pavo {

// A capture held apart from the ring, to be shown and measured as it was taken: one the
// trigger kept, one read back from a file, or the reference drawn under the live traces.
// Measured as "Capture next move" measures: from the first DRV rise in it to the move's end;
// a capture without a whole move gets its peaks and finals over all its samples.
class StillCapture {
public:
    StillCapture() : traces_(buffer_) {}
    StillCapture(const StillCapture&) = delete;
    StillCapture& operator=(const StillCapture&) = delete;

    // Takes `samples` (times never decreasing) in. `triggerUs`, when known, is where the capture
    // was triggered; else the first DRV rise, else the first sample.
    void Load(const std::vector<ScopeSample>& samples, int32_t band,
              std::optional<int64_t> triggerUs = std::nullopt);
    // The same samples measured into another band.
    void Remeasure(int32_t band);
    void Clear();
    bool Loaded() const { return !buffer_.Empty(); }

    const ScopeBuffer& Buffer() const { return buffer_; }
    ScopeTraces& Traces() { return traces_; }
    const ScopeTraces& Traces() const { return traces_; }
    int64_t TriggerUs() const { return triggerUs_; }
    // The samples taken in, oldest first.
    std::vector<ScopeSample> Samples() const;
    const std::array<MoveMeasurements, kScopeAxes>& Measured() const { return measured_; }
    const std::array<std::optional<Settling>, kScopeAxes>& Settled() const { return settled_; }

    // What it is, for the caption and the readout: "capture 2 of 3, 12:01:07" or a file's path.
    std::string what;
    // The axes' letters; empty for an axis it has no samples of.
    std::array<std::string, kScopeAxes> letters;
    // The lines read with it from a file (period, trigger, axes ...), shown in the readout.
    std::vector<std::pair<std::string, std::string>> about;

private:
    ScopeBuffer buffer_{1};
    ScopeTraces traces_;
    int64_t triggerUs_ = 0;
    std::array<MoveMeasurements, kScopeAxes> measured_{};
    std::array<std::optional<Settling>, kScopeAxes> settled_{};
};

}  // namespace pavo

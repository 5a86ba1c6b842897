#pragma once

#include <cstdint>
#include <vector>

#include "platform/Plot.h"
#include "scope/ScopeBuffer.h"

namespace pavo {

// The buffer's samples over a stretch of sequence numbers as the plot reads them: one trace
// per (axis, channel) pair, each drawn as value x scale + offset, so an axis at a million
// pulses and one at a hundred can share a row. TrueValue reads a sample as it was taken.
class ScopeTraces : public pf::PlotData {
public:
    struct Trace {
        int axis;
        ScopeChannel channel;
        double scale = 1, offset = 0;  // as drawn; a digital channel is always drawn as read
    };

    explicit ScopeTraces(const ScopeBuffer& buffer) : buffer_(buffer) {}

    void SetTraces(std::vector<Trace> traces);
    const std::vector<Trace>& Traces() const { return traces_; }
    // [firstSeq, endSeq), kept within what the buffer holds.
    void SetRange(uint64_t firstSeq, uint64_t endSeq);
    uint64_t FirstSeq() const;
    uint64_t EndSeq() const;

    // Each analogue trace drawn into 0..1 from its extremes over samples [begin, end) in place
    // of its own scale and offset (a flat one at 0.5), until Unfit.
    void FitEach(size_t begin, size_t end);
    void Unfit();
    bool Fitted() const { return !fitted_.empty(); }

    size_t Count() const override;
    double Time(size_t i) const override;
    // As drawn.
    double Value(int trace, size_t i) const override;
    // From the buffer's summary, as drawn.
    pf::PlotSpan Span(int trace, size_t begin, size_t end) const override;
    // As the driver reported it.
    double TrueValue(int trace, size_t i) const;

    // The last sample at or before `t` seconds, counted from FirstSeq; nothing before the first.
    std::optional<size_t> IndexAt(double t) const;

private:
    struct Linear {
        double scale = 1, offset = 0;
    };
    Linear Drawn(size_t trace) const;
    pf::PlotSpan TrueSpan(int trace, size_t begin, size_t end) const;

    const ScopeBuffer& buffer_;
    std::vector<Trace> traces_;
    std::vector<Linear> fitted_;  // per trace while FitEach holds
    uint64_t first_ = 0;
    uint64_t end_ = UINT64_MAX;  // everything
};

}  // namespace pavo

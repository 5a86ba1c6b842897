#pragma once

#include <cstdint>
#include <vector>

#include "platform/Plot.h"
#include "scope/ScopeBuffer.h"

namespace pavo {

// The buffer's samples over a stretch of sequence numbers as the plot reads them: one trace
// per (axis, channel) pair.
class ScopeTraces : public pf::PlotData {
public:
    struct Trace {
        int axis;
        ScopeChannel channel;
    };

    explicit ScopeTraces(const ScopeBuffer& buffer) : buffer_(buffer) {}

    void SetTraces(std::vector<Trace> traces) { traces_ = std::move(traces); }
    const std::vector<Trace>& Traces() const { return traces_; }
    // [firstSeq, endSeq), kept within what the buffer holds.
    void SetRange(uint64_t firstSeq, uint64_t endSeq);
    uint64_t FirstSeq() const;
    uint64_t EndSeq() const;

    size_t Count() const override;
    double Time(size_t i) const override;
    double Value(int trace, size_t i) const override;
    // From the buffer's summary.
    pf::PlotSpan Span(int trace, size_t begin, size_t end) const override;

    // The last sample at or before `t` seconds, counted from FirstSeq; nothing before the first.
    std::optional<size_t> IndexAt(double t) const;

private:
    const ScopeBuffer& buffer_;
    std::vector<Trace> traces_;
    uint64_t first_ = 0;
    uint64_t end_ = UINT64_MAX;  // everything
};

}  // namespace pavo

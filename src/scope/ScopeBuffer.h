#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Plot.h"
#include "scope/ScopeSample.h"
#include "scope/ScopeSummary.h"

namespace pavo {

// The samples of the last stretch of time, oldest first, in memory of a fixed size taken once:
// when it is full, each new sample takes the place of the oldest. Every sample ever pushed has
// a sequence number, so a place in the record can be named across overwrites. A summary of
// every channel's extremes is kept as the samples arrive, so a stretch of any length is summed
// up in a few steps.
class ScopeBuffer {
public:
    // Ten minutes at 10 ms.
    static constexpr size_t kDefaultCapacity = 60000;

    explicit ScopeBuffer(size_t capacity = kDefaultCapacity);

    void Push(const ScopeSample& sample);
    void Clear();

    size_t Capacity() const { return samples_.size(); }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // i = 0 is the oldest sample held.
    const ScopeSample& At(size_t i) const;
    const ScopeSample& Newest() const { return At(size_ - 1); }

    // Sequence numbers: the oldest held and one past the newest.
    uint64_t FirstSeq() const { return pushed_ - size_; }
    uint64_t EndSeq() const { return pushed_; }
    bool Holds(uint64_t seq) const { return seq >= FirstSeq() && seq < EndSeq(); }
    const ScopeSample& BySeq(uint64_t seq) const {
        return At(static_cast<size_t>(seq - FirstSeq()));
    }

    // Samples [begin, end) of one channel in brief; the stretch is cut to what is held.
    pf::PlotSpan Span(int axis, ScopeChannel channel, uint64_t begin, uint64_t end) const;

    // The memory taken for the samples and their summary, whether held or not yet.
    size_t MemoryBytes() const {
        return samples_.capacity() * sizeof(ScopeSample) + summary_.MemoryBytes();
    }

private:
    std::vector<ScopeSample> samples_;
    ScopeSummary summary_;
    size_t head_ = 0;  // where the oldest sample is
    size_t size_ = 0;
    uint64_t pushed_ = 0;
};

}  // namespace pavo

/*
 * Keeps the samples in a ring whose oldest entry is at head_: a push fills the next free place or,
 * when full, overwrites the oldest and moves head_ on. The summary receives each sample under its
 * sequence number, and Span answers from it after cutting the range to what is held.
 */
#include "scope/ScopeBuffer.h"

#include <algorithm>

namespace pavo {

ScopeBuffer::ScopeBuffer(size_t capacity)
    : samples_(std::max<size_t>(capacity, 1)), summary_(samples_.size()) {}

void ScopeBuffer::Push(const ScopeSample& sample) {
    const size_t capacity = samples_.size();
    if (size_ < capacity) {
        samples_[(head_ + size_) % capacity] = sample;
        ++size_;
    } else {
        samples_[head_] = sample;
        head_ = (head_ + 1) % capacity;
    }
    summary_.Add(pushed_, sample);
    ++pushed_;
}

// pushed_ is left alone, so numbering goes on and Holds refuses every number given out before.
void ScopeBuffer::Clear() {
    head_ = 0;
    size_ = 0;
}

const ScopeSample& ScopeBuffer::At(size_t i) const {
    const size_t n = samples_.size();
    if (i >= n) {
        return samples_[(head_ + i) % n];  // no sample of the record, but never past the memory
    }
    const size_t at = head_ + i;  // past the end by less than one turn: no division
    // With 4 places, head_ 3 and i 2, at is 5 and the sample lies in place 1.
    return samples_[at < n ? at : at - n];
}

pf::PlotSpan ScopeBuffer::Span(int axis, ScopeChannel channel, uint64_t begin, uint64_t end) const {
    begin = std::max(begin, FirstSeq());
    end = std::min(end, EndSeq());
    const int c = static_cast<int>(channel);
    if (axis < 0 || axis >= kScopeAxes || c < 0 || c >= kScopeChannels || begin >= end) {
        return {};
    }
    return summary_.Span(*this, axis, channel, begin, end);
}

}  // namespace pavo

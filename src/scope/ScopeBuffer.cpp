/*
 * Keeps the samples in a ring: Push fills free slots first, then overwrites at head_ and moves it
 * on, and At counts from head_.
 */
#include "scope/ScopeBuffer.h"

#include <algorithm>

namespace pavo {

// At least one slot, since Push and At take indexes modulo the size.
ScopeBuffer::ScopeBuffer(size_t capacity) : samples_(std::max<size_t>(capacity, 1)) {}

void ScopeBuffer::Push(const ScopeSample& sample) {
    const size_t capacity = samples_.size();
    if (size_ < capacity) {
        samples_[(head_ + size_) % capacity] = sample;
        ++size_;
    } else {
        samples_[head_] = sample;
        head_ = (head_ + 1) % capacity;
    }
    ++pushed_;
}

// pushed_ is kept, so numbering goes on: cleared after 500 pushes, FirstSeq and EndSeq are both
// 500.
void ScopeBuffer::Clear() {
    head_ = 0;
    size_ = 0;
}

const ScopeSample& ScopeBuffer::At(size_t i) const {
    return samples_[(head_ + i) % samples_.size()];
}

}  // namespace pavo

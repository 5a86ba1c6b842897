/*
 * Fills the slot first and only then publishes the new tail with a release store, so the reader
 * never meets a half-written sample.
 */
#include "scope/SampleQueue.h"

#include <algorithm>

namespace pavo {

// At least one place, or the modulo by the size would divide by zero.
SampleQueue::SampleQueue(size_t capacity) : slots_(std::max<size_t>(capacity, 1)) {}

bool SampleQueue::Push(const ScopeSample& sample) {
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= slots_.size()) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    slots_[tail % slots_.size()] = sample;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

}  // namespace pavo

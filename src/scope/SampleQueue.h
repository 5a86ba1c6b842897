#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scope/ScopeSample.h"

namespace pavo {

// Samples handed from the sampling thread to the window's: one writer, one reader, a fixed
// number of places taken once, no lock, so the writer never waits for the reader. When the
// reader falls behind by a whole queue, new samples are dropped and counted; the reader marks
// the hole as a gap.
class SampleQueue {
public:
    explicit SampleQueue(size_t capacity);

    // The writer's side: false (and counted) when the queue is full.
    bool Push(const ScopeSample& sample);
    // The reader's side: every sample waiting, oldest first.
    template <typename Take>
    size_t Drain(Take&& take) {
        size_t taken = 0;
        uint64_t head = head_.load(std::memory_order_relaxed);
        const uint64_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head, ++taken) {
            take(slots_[head % slots_.size()]);
        }
        head_.store(head, std::memory_order_release);
        return taken;
    }
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::vector<ScopeSample> slots_;
    std::atomic<uint64_t> head_{0};  // next to read
    std::atomic<uint64_t> tail_{0};  // next to write
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace pavo

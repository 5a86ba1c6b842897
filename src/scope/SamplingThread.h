#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "scope/SampleQueue.h"

namespace pavo {

// Takes a sample every period on a thread of its own, on absolute deadlines (slot k is due at
// start + k periods, however late slot k-1 was), so nothing the window does delays a sample. A
// slot that was missed altogether (the thread woke past the next one) is queued as a gap: a
// sample at its slot's time with no reading. The sampler is called on this thread: the driver
// behind it must take calls from two threads at once.
class SamplingThread {
public:
    // Microseconds since the sampling started, and a wait until such a time; the real ones
    // by default, others in tests.
    struct Time {
        std::function<int64_t()> now;
        std::function<void(int64_t)> sleepUntil;
    };
    using Sampler = std::function<ScopeSample(int64_t timeUs)>;

    explicit SamplingThread(SampleQueue& queue) : queue_(queue) {}
    ~SamplingThread() { Stop(); }
    SamplingThread(const SamplingThread&) = delete;
    SamplingThread& operator=(const SamplingThread&) = delete;

    // Starts sampling every `periodUs` from now; a running thread is stopped first.
    void Start(int64_t periodUs, Sampler sampler, Time time = {});
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // Runs slots until `keepGoing` says no: what the thread does, callable without a thread.
    void RunSlots(int64_t periodUs, const Sampler& sampler, const Time& time,
                  const std::function<bool()>& keepGoing);

    uint64_t Taken() const { return taken_.load(); }
    uint64_t Missed() const { return missed_.load(); }
    // How late the sample of a slot was read, at most, in microseconds.
    int64_t WorstLatenessUs() const { return worstLateUs_.load(); }

private:
    SampleQueue& queue_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> taken_{0}, missed_{0};
    std::atomic<int64_t> worstLateUs_{0};
};

}  // namespace pavo

/*
 * Calls the sampler once per period and queues what it returns, on a thread that Start launches
 * and Stop joins. RunSlots reckons every deadline from one origin, sleeps until it, queues gaps
 * for the slots slept through and then reads the newest one. The stop flag is looked at between
 * slots, so Stop may wait for a sleep and a sampler call to end.
 */
#include "scope/SamplingThread.h"

#include <algorithm>
#include <chrono>

namespace pavo {

namespace {

SamplingThread::Time RealTime() {
    const auto start = std::chrono::steady_clock::now();
    return {[start] {
                return std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                    .count();
            },
            [start](int64_t us) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(us));
            }};
}

}  // namespace

void SamplingThread::Start(int64_t periodUs, Sampler sampler, Time time) {
    // The old thread has to be joined before the flag is cleared, or it would run on; assigning
    // over a joinable std::thread also ends the program.
    Stop();
    stop_ = false;
    if (!time.now || !time.sleepUntil) {
        time = RealTime();
    }
    thread_ = std::thread([this, periodUs, sampler = std::move(sampler), time = std::move(time)] {
        RunSlots(periodUs, sampler, time, [this] { return !stop_.load(); });
    });
}

void SamplingThread::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SamplingThread::RunSlots(int64_t periodUs, const Sampler& sampler, const Time& time,
                              const std::function<bool()>& keepGoing) {
    periodUs = std::max<int64_t>(periodUs, 1);
    const int64_t origin = time.now();
    for (int64_t slot = 1; keepGoing(); ++slot) {
        const int64_t due = origin + slot * periodUs;
        time.sleepUntil(due);
        const int64_t woke = time.now();
        // Slots passed while asleep are gaps; the newest one is read now.
        const int64_t current = std::max(slot, (woke - origin) / periodUs);
        // With a period of 10000, slot 3 and a wake 52000 after the origin, current is 5: slots 3
        // and 4 become gaps and 5 is read.
        for (; slot < current; ++slot) {
            ScopeSample gap;
            gap.timeUs = origin + slot * periodUs;
            queue_.Push(gap);
            ++missed_;
        }
        const int64_t slotUs = origin + slot * periodUs;
        ScopeSample sample = sampler(woke);
        queue_.Push(sample);
        ++taken_;
        worstLateUs_ = std::max<int64_t>(worstLateUs_.load(), woke - slotUs);
    }
}

}  // namespace pavo

// Sampling on absolute deadlines, with every missed slot a gap, and the queue to the window.
#include "scope/SamplingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace pavo {
namespace {

// Checks the bounded queue and the thread that fills it. The thread reads one sample per time slot
// and queues a gap for a slot it slept through, and the reader drains both in order. The slot
// arithmetic is tested on an invented clock, start and stop on a real thread.
TEST(SampleQueue, HandsOverInOrderAndCountsWhatAFullQueueDrops) {
    SampleQueue queue(4);
    for (int i = 0; i < 6; ++i) {
        ScopeSample s;
        s.timeUs = i;
        // A full queue refuses the new sample and keeps the old ones, so 4 and 5 are lost and 0 to
        // 3 remain.
        EXPECT_EQ(queue.Push(s), i < 4) << i;
    }
    EXPECT_EQ(queue.Dropped(), 2u);
    std::vector<int64_t> times;
    EXPECT_EQ(queue.Drain([&](const ScopeSample& s) { times.push_back(s.timeUs); }), 4u);
    EXPECT_EQ(times, (std::vector<int64_t>{0, 1, 2, 3}));
    ScopeSample s;
    s.timeUs = 9;
    EXPECT_TRUE(queue.Push(s)) << "room again once read";
    EXPECT_EQ(queue.Drain([&](const ScopeSample& got) { EXPECT_EQ(got.timeUs, 9); }), 1u);
}

TEST(SamplingThread, KeepsItsSlotsHoweverLateItWakesAndMarksEachMissedOneAsAGap) {
    // 1 ms slots; the thread wakes on time, 150 us late, then 2.4 ms late (slots 3 and 4
    // missed: it reads slot 5), then on time again.
    const std::vector<int64_t> lateness = {0, 150, 2400, 0, 0, 30};
    size_t wake = 0;
    int64_t now = 0;
    SamplingThread::Time time{[&] { return now; },
                              [&](int64_t until) {
                                  // The clock jumps to the deadline plus this wake's lateness. The
                                  // max keeps it from running backwards when the deadline has
                                  // already passed.
                                  now = std::max(now, until) + lateness[wake % lateness.size()];
                                  ++wake;
                              }};
    SampleQueue queue(64);
    SamplingThread thread(queue);
    std::vector<int64_t> readAt;
    thread.RunSlots(
        1000,
        [&](int64_t us) {
            readAt.push_back(us);
            ScopeSample s;
            s.timeUs = us;
            s.axes[0].valid = 0x7F;
            return s;
        },
        time, [&] { return wake < lateness.size(); });
    std::vector<std::pair<int64_t, bool>> queued;  // time, read (not a gap)
    queue.Drain([&](const ScopeSample& s) { queued.emplace_back(s.timeUs, s.axes[0].valid != 0); });
    const std::vector<std::pair<int64_t, bool>> expected = {
        {1000, true}, {2150, true}, {3000, false}, {4000, false},
        {5400, true}, {6000, true}, {7000, true},  {8030, true},
    };
    // The third wake is due at 3000 and comes at 5400, so slots 3000 and 4000 become gaps at their
    // due times, while slot 5000 is read and stamped 5400. The next deadline is 6000, not 6400:
    // lateness does not add up.
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(thread.Taken(), 6u);
    EXPECT_EQ(thread.Missed(), 2u);
    EXPECT_EQ(thread.WorstLatenessUs(), 400) << "slot 5 read 0.4 ms after it was due";
    EXPECT_EQ(readAt.size(), 6u);
}

TEST(SamplingThread, ARealThreadSamplesUntilStoppedAndStopsAtOnce) {
    SampleQueue queue(100000);
    SamplingThread thread(queue);
    std::atomic<int> reads{0};
    thread.Start(1000, [&](int64_t us) {
        ++reads;
        ScopeSample s;
        s.timeUs = us;
        return s;
    });
    EXPECT_TRUE(thread.Running());
    for (int i = 0; i < 2000 && reads.load() < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.Stop();
    EXPECT_FALSE(thread.Running());
    EXPECT_GE(reads.load(), 5);
    // Taken after Stop returns, since a read may still finish before that.
    const int after = reads.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(reads.load(), after) << "nothing read once stopped";
    size_t queued = queue.Drain([](const ScopeSample&) {});
    // The queue is far larger than this run can fill, so nothing is dropped and every sample or
    // gap must be in it.
    EXPECT_EQ(queued, thread.Taken() + thread.Missed());
}

}  // namespace
}  // namespace pavo

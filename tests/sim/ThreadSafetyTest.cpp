/*
 * Drives the simulated controller from many threads at once. One thread steps the clock while
 * eight callers, one per axis of two modules, start moves and poll them to the end. Failures are
 * counted in an atomic, which the main thread checks after joining all of them.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "SimFixture.h"

namespace simtest {
namespace {

class ThreadSafety : public SimTest {};

// Several threads drive and poll axes of both modules while another moves the clock; every
// drive still ends exactly on its count.
TEST_F(ThreadSafety, ConcurrentCallersSeeConsistentDrives) {
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        while (!stop) {
            Advance(1);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (uint8_t slot : {1, 3}) {
        for (uint16_t axis : {X, Y, Z, U}) {
            // The slot and axis are captured by value because the loop variables change while the
            // threads run.
            callers.emplace_back([&, slot, axis] {
                auto& d = drv();
                for (int round = 0; round < 3; ++round) {
                    // The counter is zeroed first, so every round is checked against the same
                    // 2000.
                    if (d.kv4mx_set_cmdcounter(slot, axis, 0) != 0 ||
                        d.kv4mx_t_move(slot, axis, 1000, 100000, 5000000, 5000000, 2000, 0) != 0) {
                        ++failures;
                        return;
                    }
                    uint8_t done = 0;
                    uint16_t status = 0;
                    int32_t v = 0;
                    while (done == 0) {
                        d.kv4mx_get_speed(slot, axis, &v);
                        d.kv4mx_motion_done(slot, axis, &done, &status);
                    }
                    d.kv4mx_get_cmdcounter(slot, axis, &v);
                    if (v != 2000 || status != 0x0080) {
                        ++failures;
                    }
                }
            });
        }
    }
    // The callers are joined while the clock still runs; stopping it first would leave them
    // polling moves that no longer progress.
    for (auto& t : callers) {
        t.join();
    }
    stop = true;
    clock.join();
    EXPECT_EQ(0, failures.load());
}

}  // namespace
}  // namespace simtest

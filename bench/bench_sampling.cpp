// The Motion Scope's sampling thread at 1 ms over the simulated modules in real time, three
// axes moving, with the GUI thread busy beside it (Basic Operation's polling of the same driver
// every 10 ms): how many samples are read within 0.2 ms of their slot, and how many slots are
// missed. Budgets: at most 0.5 % late, no missed slot.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "scope/SamplingThread.h"
#include "scope/ScopeSampler.h"
#include "sim/Controller.h"
#include "sim/SimConfig.h"
#include "sim/SteadyClock.h"
#include "sim/inprocess/SimDriver.h"

namespace {

void BM_SamplingThreadAt1msBesideTheGui(benchmark::State& state) {
    sim::SteadyClock clock;
    sim::Controller controller(clock, sim::SimConfig::BuiltIn());
    pavo::SimDriver driver(controller);
    int16_t count = 0;
    driver.kv4mx_scan(&count, 0);
    driver.kv4mx_open_all();
    for (uint16_t axis : {1, 2, 4}) {
        driver.kv4mx_servo_on(1, axis, 1, 0);
        driver.kv4mx_velocity_move(1, axis, 1000, 50000, 500000, 1);
    }
    pavo::ScopeSampler sampler(driver);
    pavo::ScopeTargets targets;
    targets.slot = 1;
    targets.axes = {1, 2, 4};
    sampler.SetTargets(targets);

    constexpr int64_t kPeriodUs = 1000;
    constexpr int64_t kLateUs = 200;
    int64_t samples = 0, late = 0, missed = 0;
    for (auto _ : state) {
        pavo::SampleQueue queue(8192);
        pavo::SamplingThread thread(queue);
        thread.Start(kPeriodUs, [&](int64_t us) { return sampler.Read(us); });
        // The GUI's own polling of the driver meanwhile, for two seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            int32_t value = 0;
            for (uint16_t axis : {1, 2, 4}) {
                driver.kv4mx_get_cmdcounter(1, axis, &value);
                driver.kv4mx_get_speed(1, axis, &value);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        thread.Stop();
        // Each read's lateness against its slot: slots are whole periods from the thread's
        // start, which is time 0 of the times it gives (to within the microseconds it took to
        // begin).
        queue.Drain([&](const pavo::ScopeSample& s) {
            if (s.axes[0].valid == 0) {
                return;  // a gap: counted as missed below
            }
            const int64_t offset = s.timeUs % kPeriodUs;
            ++samples;
            late += offset > kLateUs ? 1 : 0;
        });
        missed += static_cast<int64_t>(thread.Missed());
    }
    state.counters["late_share"] = samples > 0 ? double(late) / double(samples) : 1.0;
    state.counters["missed_slots"] = double(missed);
    state.counters["samples"] = double(samples);
}
BENCHMARK(BM_SamplingThreadAt1msBesideTheGui)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

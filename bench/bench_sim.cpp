// The simulated modules under the windows' polling load: 32 moving axes (eight modules of
// four), seven driver calls per axis every 100 ms of virtual time, as the Basic Operation
// window polls a moving axis. Budget: below 0.5 % of one core.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "support/SimHarness.h"

namespace {

std::string EightModules() {
    std::string json = R"({"modules": [)";
    for (int slot = 0; slot < 8; ++slot) {
        json += (slot ? ", " : "") + std::string(R"({"slot": )") + std::to_string(slot) + "}";
    }
    return json + "]}";
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void StartAll(pavo::SimDriver& d) {
    for (uint8_t slot = 0; slot < 8; ++slot) {
        for (uint16_t axis : {1, 2, 4, 8}) {
            d.kv4mx_servo_on(slot, axis, 1, 1);
            d.kv4mx_velocity_move(slot, axis, 10000, 50000, 80000, axis & 5 ? 1 : 0);
        }
    }
}

void BM_Poll32MovingAxesEvery100ms(benchmark::State& state) {
    pavo::SimHarness sim(EightModules());
    auto& d = sim.Driver();
    int16_t count = 0;
    d.kv4mx_scan(&count, 0);
    d.kv4mx_open_all();
    StartAll(d);
    int32_t value = 0;
    uint8_t done = 0;
    uint16_t status = 0, finish = 0;
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        sim.AdvanceMs(100);
        for (uint8_t slot = 0; slot < 8; ++slot) {
            for (uint16_t axis : {1, 2, 4, 8}) {
                d.kv4mx_get_speed(slot, axis, &value);
                d.kv4mx_get_acc(slot, axis, &value);
                d.kv4mx_motion_done(slot, axis, &done, &finish);
                d.kv4mx_get_enccounter(slot, axis, &value);
                d.kv4mx_get_cmdcounter(slot, axis, &value);
                d.kv4mx_get_di_status(slot, axis, &status);
                d.kv4mx_get_error_status(slot, axis, &status);
                if (done == 1) {  // met a limit switch: turn round
                    d.kv4mx_velocity_move(slot, axis, 10000, 50000, 80000,
                                          (finish & 0x1000) ? 0 : 1);
                }
            }
        }
        benchmark::DoNotOptimize(value);
    }
    // CPU time per 100 ms of virtual time, as a share of one core, in percent.
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double virtualSeconds = 0.1 * static_cast<double>(state.iterations());
    state.counters["cpu_share_percent"] = 100.0 * cpu / virtualSeconds;
}
BENCHMARK(BM_Poll32MovingAxesEvery100ms)->Unit(benchmark::kMicrosecond);

// The first call after a day without calls, with eight axes of the built-in controller moving
// (slow velocity moves, and their servos lag): the modules catch up on the whole day in it.
// Budget: a few milliseconds.
void BM_FirstCallAfterADayWithEightAxesMoving(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        pavo::SimHarness sim;
        auto& d = sim.Driver();
        int16_t count = 0;
        d.kv4mx_scan(&count, 0);
        d.kv4mx_open_all();
        for (uint8_t slot : {1, 3}) {
            for (uint16_t axis : {1, 2, 4, 8}) {
                d.kv4mx_servo_on(slot, axis, 1, 1);
                d.kv4mx_velocity_move(slot, axis, 1, 10, 125, axis & 5 ? 1 : 0);
            }
        }
        sim.AdvanceMs(86400000);
        int32_t value = 0;
        state.ResumeTiming();
        d.kv4mx_get_cmdcounter(1, 1, &value);
        d.kv4mx_get_cmdcounter(3, 1, &value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FirstCallAfterADayWithEightAxesMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

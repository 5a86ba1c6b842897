// The commissioning sequence engine: one poll while a reversing sequence runs (its sample
// through the scope's sampler, the safety checks and the state machine), beside the scope's
// own sample of the same axis.
#include <benchmark/benchmark.h>

#include <memory>

#include "commission/Sequence.h"
#include "scope/ScopeSampler.h"
#include "support/SimHarness.h"

namespace {

constexpr uint8_t kSlot = 1;
constexpr uint16_t kX = 1;

struct Machine {
    Machine() {
        int16_t count = 0;
        sim.Driver().kv4mx_scan(&count, 0);
        sim.Driver().kv4mx_open_all();
        sim.Driver().kv4mx_servo_on(kSlot, kX, 1, 1);
        bounds.profile.travelMin = -1000000;
        bounds.profile.travelMax = 1000000;
    }
    std::unique_ptr<pavo::Sequence> Reversing(int64_t nowUs) {
        pavo::SequenceSpec spec = pavo::SequenceSpec::Template(pavo::SequenceKind::Reversing);
        spec.slot = kSlot;
        spec.axis = kX;
        spec.b = 200000;
        spec.cycles = 1000;
        auto seq = std::make_unique<pavo::Sequence>(sim.Driver(), spec, bounds);
        seq->Start(nowUs);
        return seq;
    }
    pavo::SimHarness sim;
    pavo::AxisBounds bounds;
};

void BM_SequencePollWhileReversing(benchmark::State& state) {
    Machine m;
    int64_t now = 0;
    auto seq = m.Reversing(now);
    for (auto _ : state) {
        now = std::max(now + 1, seq->NextPollUs());
        m.sim.Clock().SetNs(now * 1000);
        seq->Poll(now);
        if (seq->Finished()) {
            state.PauseTiming();
            seq = m.Reversing(now);
            state.ResumeTiming();
        }
    }
    if (seq->Result().verdict == pavo::Verdict::Fail)
        state.SkipWithError(seq->Result().diagnosis.c_str());
}
BENCHMARK(BM_SequencePollWhileReversing);

void BM_ScopeSampleOneMovingAxis(benchmark::State& state) {
    Machine m;
    m.sim.Driver().kv4mx_velocity_move(kSlot, kX, 10, 1000, 1000, 0);
    pavo::ScopeSampler sampler(m.sim.Driver());
    pavo::ScopeTargets targets;
    targets.slot = kSlot;
    targets.axes = {kX, 0, 0};
    sampler.SetTargets(targets);
    int64_t now = 0;
    for (auto _ : state) {
        now += 10000;
        m.sim.Clock().SetNs(now * 1000);
        benchmark::DoNotOptimize(sampler.Read(now));
    }
}
BENCHMARK(BM_ScopeSampleOneMovingAxis);

}  // namespace

BENCHMARK_MAIN();

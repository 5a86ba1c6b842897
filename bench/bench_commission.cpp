// The commissioning sequence engine's cost while a sequence runs: one poll (its sample through
// the scope's sampler, the safety checks and the state machine) of a reversing sequence, of a
// home sequence approaching its switch at the fine poll and of a speed ladder, each on the
// simulated machine with its servo lag; beside them the scope's own sample of the same moving
// axis, which every poll contains, so the engine's share is the difference.
#include <benchmark/benchmark.h>

#include <algorithm>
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
    std::unique_ptr<pavo::Sequence> Start(pavo::SequenceKind kind, int64_t nowUs) {
        pavo::SequenceSpec spec = pavo::SequenceSpec::Template(kind);
        spec.slot = kSlot;
        spec.axis = kX;
        switch (kind) {
            case pavo::SequenceKind::Reversing:
                spec.b = 200000;
                spec.cycles = 1000;
                break;
            case pavo::SequenceKind::SpeedLadder:
                spec.b = 200000;
                spec.profile.accel = spec.profile.decel = 200000000;
                spec.from = spec.step = 250000;
                spec.settleMs = 50;
                break;
            default:
                // The built-in home switch spans -1000..1000: most of each homing is the slow
                // approach, polled every millisecond.
                spec.approach = 1300;
                spec.count = 1000;
                break;
        }
        auto seq = std::make_unique<pavo::Sequence>(sim.Driver(), spec, bounds);
        seq->Start(nowUs);
        return seq;
    }
    pavo::SimHarness sim;
    pavo::AxisBounds bounds;
};

// Polls a running sequence whenever it asks; a finished one is started again, untimed.
void SequencePoll(benchmark::State& state, pavo::SequenceKind kind) {
    Machine m;
    int64_t now = 0;
    auto seq = m.Start(kind, now);
    for (auto _ : state) {
        now = std::max(now + 1, seq->NextPollUs());
        m.sim.Clock().SetNs(now * 1000);
        seq->Poll(now);
        if (seq->Finished()) {
            if (seq->Result().verdict != pavo::Verdict::Pass) {
                state.SkipWithError(seq->Result().diagnosis.c_str());
                break;
            }
            state.PauseTiming();
            seq = m.Start(kind, now);
            state.ResumeTiming();
        }
    }
}

void BM_SequencePollWhileReversing(benchmark::State& state) {
    SequencePoll(state, pavo::SequenceKind::Reversing);
}
BENCHMARK(BM_SequencePollWhileReversing);

void BM_SequencePollWhileHoming(benchmark::State& state) {
    SequencePoll(state, pavo::SequenceKind::HomeRepeatability);
}
BENCHMARK(BM_SequencePollWhileHoming);

void BM_SequencePollWhileClimbingSpeedLadder(benchmark::State& state) {
    SequencePoll(state, pavo::SequenceKind::SpeedLadder);
}
BENCHMARK(BM_SequencePollWhileClimbingSpeedLadder);

// The scope's sample of the same axis while it moves, as each poll above takes one.
void BM_ScopeSampleOneMovingAxisBesideSequence(benchmark::State& state) {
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
BENCHMARK(BM_ScopeSampleOneMovingAxisBesideSequence);

}  // namespace

BENCHMARK_MAIN();

// One status tick of the Basic Operation window, open over the in-process simulator, while a
// continuous move runs: the seven driver calls of the tick, the four numeric displays, the
// ten lamps and the question whether the move is done.
#include "WindowBench.h"
#include "basic/BasicOpDialog.h"

namespace {

using pavo::BasicOpDialog;

void StatusTick(benchmark::State& state, pavo::bench::Tick tick) {
    pavo::bench::SimulatedController controller;
    controller.Driver().kv4mx_servo_on(1, 1, 1, 1);

    // Slow, so the move outlasts every iteration the library asks for.
    pavo::MotionParams& p = controller.Main().Table().Record(1).motion[0];
    p.driveMode = 1;
    p.startSpeed = 10;
    p.driveSpeed = 100;
    p.accel = 125;

    BasicOpDialog dlg(1, 1);
    pavo::bench::TimeStatusTicks(
        state, dlg, BasicOpDialog::kStatusTimerMs,
        [&] { dlg.SendClick(BasicOpDialog::kButtonForward); },
        [&] { return dlg.m_Params.moving == 1; }, [&] { return dlg.m_LastResult; }, tick);
}

void BM_BasicOpStatusTick(benchmark::State& state) {
    StatusTick(state, pavo::bench::Tick::Logic);
}

void BM_BasicOpStatusTickRepainted(benchmark::State& state) {
    StatusTick(state, pavo::bench::Tick::Repainted);
}

}  // namespace

BENCHMARK(BM_BasicOpStatusTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BasicOpStatusTickRepainted)->Unit(benchmark::kMicrosecond);

PAVO_WINDOW_BENCHMARK_MAIN()

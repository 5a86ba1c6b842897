// One status tick of the Interpolation Move window, open over the in-process simulator, with
// three axes chosen and a linear interpolation running: the driver calls of the tick, the
// position columns it writes and the question whether the move is done.
#include "WindowBench.h"
#include "interp/InterpDialog.h"

namespace {

using pavo::InterpDialog;

void StatusTick(benchmark::State& state, pavo::bench::Tick tick) {
    pavo::bench::SimulatedController controller;
    for (uint16_t axis : pavo::kAxisMaskTable)
        controller.Driver().kv4mx_servo_on(1, axis, 1, 1);

    // Slow and long, so the move outlasts every iteration the library asks for.
    pavo::InterpParams& p = controller.Main().Table().Record(1).interp;
    p.interpMode = 1;
    p.accMode = 0;
    p.mainAxis = 1;
    p.secondAxis = 2;
    p.thirdAxis = 4;
    p.driveSpeed = 100;
    p.finishPoint1 = 2000000;
    p.finishPoint2 = -1500000;
    p.finishPoint3 = 1000000;

    InterpDialog dlg(1);
    pavo::bench::TimeStatusTicks(
        state, dlg, InterpDialog::kStatusTimerMs,
        [&] { dlg.SendClick(InterpDialog::IDC_INTERP_MOVE); },
        [&] { return dlg.m_Interp.moving == 1; }, [&] { return dlg.m_LastResult; }, tick);
}

void BM_InterpStatusTick(benchmark::State& state) {
    StatusTick(state, pavo::bench::Tick::Logic);
}

void BM_InterpStatusTickRepainted(benchmark::State& state) {
    StatusTick(state, pavo::bench::Tick::Repainted);
}

}  // namespace

BENCHMARK(BM_InterpStatusTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpStatusTickRepainted)->Unit(benchmark::kMicrosecond);

PAVO_WINDOW_BENCHMARK_MAIN()

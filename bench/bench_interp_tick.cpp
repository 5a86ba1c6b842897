// One status tick of the Interpolation Move window, open over the in-process simulator, with
// three axes chosen and a linear interpolation running: the driver calls of the tick, the
// position columns it writes and the question whether the move is done.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "interp/InterpDialog.h"
#include "platform/App.h"
#include "platform/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/SimHarness.h"

namespace {

using pavo::InterpDialog;

void BM_InterpStatusTick(benchmark::State& state) {
    pf::VirtualTime::Enable(true);
    pavo::PromptsRecorder prompts;
    pavo::SimHarness sim;
    sim.Attach();
    sim.Driver().kv4mx_open_all();
    {
        pavo::PavoApp app(sim.Driver(), nullptr);
        pavo::MainDialog main(2, sim.Driver(), nullptr);
        app.SetMainWnd(&main);
        for (uint16_t axis : pavo::kAxisMaskTable)
            sim.Driver().kv4mx_servo_on(1, axis, 1, 1);

        // Slow and long, so the move outlasts every iteration the library asks for.
        pavo::InterpParams& p = main.Table().Record(1).interp;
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
        int64_t restarts = 0;
        pf::RunInNextModal([&](pf::Dialog&) {
            dlg.SendClick(InterpDialog::IDC_INTERP_MOVE);
            for (auto _ : state) {
                if (dlg.m_Interp.moving != 1) {
                    state.PauseTiming();
                    ++restarts;
                    dlg.SendClick(InterpDialog::IDC_INTERP_MOVE);
                    state.ResumeTiming();
                }
                pf::VirtualTime::Advance(InterpDialog::kStatusTimerMs);
            }
            dlg.EndDialog(pf::IDCANCEL);
        });
        dlg.DoModal();
        state.counters["restarts"] = static_cast<double>(restarts);
        if (dlg.m_LastResult != 0)
            state.SkipWithError("a driver call of the tick failed");
    }
    sim.Driver().kv4mx_close_all();
    pf::VirtualTime::Enable(false);
}

}  // namespace

BENCHMARK(BM_InterpStatusTick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    pf::Platform platform(argc, argv, /*offscreen=*/true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

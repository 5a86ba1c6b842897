// One status tick of the Basic Operation window, open over the in-process simulator, while a
// continuous move runs: the seven driver calls of the tick, the four numeric displays, the
// ten lamps and the question whether the move is done.
#include <benchmark/benchmark.h>

#include "basic/BasicOpDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/App.h"
#include "platform/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/SimHarness.h"

namespace {

using pavo::BasicOpDialog;

void BM_BasicOpStatusTick(benchmark::State& state) {
    pf::VirtualTime::Enable(true);
    pavo::PromptsRecorder prompts;
    pavo::SimHarness sim;
    sim.Attach();
    sim.Driver().kv4mx_open_all();
    {
        pavo::PavoApp app(sim.Driver(), nullptr);
        pavo::MainDialog main(2, sim.Driver(), nullptr);
        app.SetMainWnd(&main);
        sim.Driver().kv4mx_servo_on(1, 1, 1, 1);

        // Slow, so the move outlasts every iteration the library asks for.
        pavo::MotionParams& p = main.Table().Record(1).motion[0];
        p.driveMode = 1;
        p.startSpeed = 10;
        p.driveSpeed = 100;
        p.accel = 125;

        BasicOpDialog dlg(1, 1);
        int64_t restarts = 0;
        pf::RunInNextModal([&](pf::Dialog&) {
            dlg.SendClick(BasicOpDialog::kButtonForward);
            for (auto _ : state) {
                if (dlg.m_Params.moving != 1) {
                    state.PauseTiming();
                    ++restarts;
                    dlg.SendClick(BasicOpDialog::kButtonForward);
                    state.ResumeTiming();
                }
                pf::VirtualTime::Advance(BasicOpDialog::kStatusTimerMs);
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

BENCHMARK(BM_BasicOpStatusTick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    pf::Platform platform(argc, argv, /*offscreen=*/true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

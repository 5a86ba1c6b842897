// What the window benchmarks share: a controller simulated in process, in virtual time, with
// the start window's card table behind the windows; the timing of status ticks inside a
// window's modal run; and the benchmark program's main.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/ScratchDisk.h"
#include "support/SimHarness.h"

namespace pavo::bench {

// The built-in simulated controller, opened, in virtual time, on an empty controller disk
// (no configuration file to load), with the start window's card table built over it (the
// start window itself is not shown), as the mode windows find it when the start window
// opens them.
class SimulatedController {
public:
    static constexpr int kModules = 2;  // the built-in controller's

    SimulatedController()
        : opened_(Open(sim_)),
          app_(sim_.Driver(), nullptr),
          main_(kModules, sim_.Driver(), nullptr) {
        app_.SetMainWnd(&main_);
    }
    ~SimulatedController() {
        app_.SetMainWnd(nullptr);
        sim_.Driver().kv4mx_close_all();
    }
    MotionDriver& Driver() { return sim_.Driver(); }
    MainDialog& Main() { return main_; }

private:
    static bool Open(SimHarness& sim) {
        sim.Attach();
        return sim.Driver().kv4mx_open_all() == 0;
    }

    ManualClock clock_;
    ScratchDisk disk_;
    PromptsRecorder prompts_;
    SimHarness sim_;
    bool opened_;
    PavoApp app_;
    MainDialog main_;
};

// Whether a timed status tick includes painting what it changed.
enum class Tick { Logic, Repainted };

// Times one status tick per iteration inside `dlg`'s modal run: `start` starts the move first
// and again (untimed) whenever `moving` says it has ended; each iteration advances virtual
// time by one timer period and, for Tick::Repainted, lets the toolkit paint the window
// off-screen as it would after a real tick (every control the tick marked changed). Reports
// the restarts, and an error when the window's last driver call failed.
inline void TimeStatusTicks(benchmark::State& state, pf::Dialog& dlg, uint32_t periodMs,
                            const std::function<void()>& start, const std::function<bool()>& moving,
                            const std::function<int16_t()>& lastResult, Tick tick) {
    int64_t restarts = 0;
    pf::RunInNextModal([&](pf::Dialog&) {
        pf::ProcessEvents();  // the first paint of the window, untimed
        start();
        pf::ProcessEvents();
        for (auto _ : state) {
            if (!moving()) {
                state.PauseTiming();
                ++restarts;
                start();
                state.ResumeTiming();
            }
            pf::VirtualTime::Advance(periodMs);
            if (tick == Tick::Repainted)
                pf::ProcessEvents();
        }
        dlg.EndDialog(pf::IDCANCEL);
    });
    dlg.DoModal();
    state.counters["restarts"] = static_cast<double>(restarts);
    if (lastResult() != 0)
        state.SkipWithError("a driver call of the tick failed");
}

}  // namespace pavo::bench

// The main of a window benchmark program: the toolkit off screen, then the benchmarks.
// `registerAll` registers the benchmarks made at run time (a no-op when there are none).
#define PAVO_WINDOW_BENCHMARK_MAIN_WITH(registerAll)           \
    int main(int argc, char** argv) {                          \
        pf::Platform platform(argc, argv, /*offscreen=*/true); \
        benchmark::Initialize(&argc, argv);                    \
        registerAll();                                         \
        benchmark::RunSpecifiedBenchmarks();                   \
        benchmark::Shutdown();                                 \
        return 0;                                              \
    }
#define PAVO_WINDOW_BENCHMARK_MAIN() PAVO_WINDOW_BENCHMARK_MAIN_WITH([] {})

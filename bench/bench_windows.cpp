// Opening and closing each window over the in-process simulated modules: construction,
// DoModal through OnInitDialog (every button shaded and given its icon), the window shown
// and its first paint done, then ended and destroyed (the mode windows storing their working
// copies back on the way).
#include <functional>
#include <memory>
#include <string>

#include "WindowBench.h"
#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "interp/InterpDialog.h"

namespace {

using pavo::bench::SimulatedController;

constexpr uint32_t kSlot = 1;
constexpr uint32_t kAxis = 1;

// Each iteration makes a window with `make` and runs it until it has been shown.
void OpenClose(benchmark::State& state,
               const std::function<std::unique_ptr<pf::Dialog>(SimulatedController&)>& make) {
    SimulatedController program;
    int64_t shown = 0;
    for (auto _ : state) {
        std::unique_ptr<pf::Dialog> window = make(program);
        pf::RunInNextModal([&shown](pf::Dialog& d) {
            pf::ProcessEvents();  // the first paint
            ++shown;
            d.EndDialog(pf::IDCANCEL);
        });
        window->DoModal();
        window.reset();
    }
    if (shown != state.iterations()) {
        state.SkipWithError("a window did not open");
    }
}

void RegisterAll() {
    struct Window {
        const char* name;
        std::function<std::unique_ptr<pf::Dialog>(SimulatedController&)> make;
    };
    const Window windows[] = {
        {"StartWindow",
         [](SimulatedController& p) {
             return std::make_unique<pavo::MainDialog>(SimulatedController::kModules, p.Driver(),
                                                       nullptr);
         }},
        {"AxisConfiguration",
         [](SimulatedController&) { return std::make_unique<pavo::ConfigDialog>(kSlot, kAxis); }},
        {"BasicOperation",
         [](SimulatedController&) { return std::make_unique<pavo::BasicOpDialog>(kSlot, kAxis); }},
        {"Interpolation",
         [](SimulatedController&) { return std::make_unique<pavo::InterpDialog>(kSlot); }},
    };
    for (const Window& w : windows) {
        benchmark::RegisterBenchmark(
            (std::string("BM_OpenCloseWindow/") + w.name).c_str(),
            [make = w.make](benchmark::State& state) { OpenClose(state, make); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

PAVO_WINDOW_BENCHMARK_MAIN_WITH(RegisterAll)

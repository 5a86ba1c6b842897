// Opening and closing each window over the in-process simulated modules: construction,
// DoModal through OnInitDialog (every button shaded and given its icon), the window shown
// and its first paint done, then ended and destroyed (the mode windows storing their working
// copies back on the way).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "interp/InterpDialog.h"
#include "platform/App.h"
#include "platform/Disk.h"
#include "platform/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/SimHarness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kModules = 2;  // the simulated controller's
constexpr uint32_t kSlot = 1;
constexpr uint32_t kAxis = 1;

// The simulated modules opened, an application object and a start window holding the card
// table (not shown), as the mode windows find them when the start window opens them.
struct Program {
    Program() : app(sim.Driver(), nullptr) {
        disk = fs::temp_directory_path() / ("pavo_bench_windows_" + std::to_string(getpid()));
        previousRoot = pf::Disk::Root();
        pf::Disk::SetRoot(disk);  // empty: no configuration file to load
        sim.Attach();
        sim.Driver().kv4mx_open_all();
        main = std::make_unique<pavo::MainDialog>(kModules, sim.Driver(), nullptr);
        app.SetMainWnd(main.get());
    }
    ~Program() {
        app.SetMainWnd(nullptr);
        main.reset();
        sim.Driver().kv4mx_close_all();
        pf::Disk::SetRoot(previousRoot);
        fs::remove_all(disk);
    }

    pavo::ManualClock clock;
    pavo::SimHarness sim;
    pavo::PromptsRecorder prompts;
    pavo::PavoApp app;
    std::unique_ptr<pavo::MainDialog> main;
    fs::path disk;
    fs::path previousRoot;
};

// Each iteration makes a window with `make` and runs it until it has been shown.
void OpenClose(benchmark::State& state,
               const std::function<std::unique_ptr<pf::Dialog>(Program&)>& make) {
    Program program;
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
        std::function<std::unique_ptr<pf::Dialog>(Program&)> make;
    };
    const Window windows[] = {
        {"StartWindow",
         [](Program& p) {
             return std::make_unique<pavo::MainDialog>(kModules, p.sim.Driver(), nullptr);
         }},
        {"AxisConfiguration",
         [](Program&) { return std::make_unique<pavo::ConfigDialog>(kSlot, kAxis); }},
        {"BasicOperation",
         [](Program&) { return std::make_unique<pavo::BasicOpDialog>(kSlot, kAxis); }},
        {"Interpolation", [](Program&) { return std::make_unique<pavo::InterpDialog>(kSlot); }},
    };
    for (const Window& w : windows) {
        benchmark::RegisterBenchmark(
            (std::string("BM_OpenCloseWindow/") + w.name).c_str(),
            [make = w.make](benchmark::State& state) { OpenClose(state, make); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    pf::Platform platform(argc, argv, /*offscreen=*/true);
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

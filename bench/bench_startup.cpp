// From process start to the first window on screen: kv4mx-pavo over the simulated modules'
// library (--exit-when-shown), against two yardsticks built the same way: a plain Qt dialog
// with the start window's controls (pavo-bare-dialog --same-widgets: same captions, font and
// button sizes, no picture, no icons), the floor for any program that shows that window, and
// an empty dialog (pavo-bare-dialog). All run off-screen and print the steady clock's reading
// once their window is shown; the time counts from just before the process is spawned. They
// run in turn, so all see the same machine. Counters: the median of each, in ms, the ratio to
// the same-widgets dialog, and the ratio to the empty one.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BinFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path().parent_path() / "bin";
}

// Environment variable `name`, or the program beside the benchmarks.
fs::path Program(const char* name, const char* file) {
    const char* chosen = std::getenv(name);
    return chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : BinFolder() / file;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs `args` to its end and returns the time from spawning it to the moment it printed
// "shown <ns>", in ms; nothing when it failed or never said so.
std::optional<double> StartToShown(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int64_t start = NowNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    const size_t at = text.find("shown ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const int64_t shown = std::strtoll(text.c_str() + at + 6, nullptr, 10);
    return static_cast<double>(shown - start) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartToFirstWindow(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path pavo = Program("PAVO_PROGRAM", "kv4mx-pavo");
    const fs::path bare = Program("PAVO_BARE_DIALOG", "pavo-bare-dialog");
    // An empty disk of its own, so no configuration file is loaded at start.
    const fs::path disk = fs::temp_directory_path() / ("pavo_startup_" + std::to_string(getpid()));
    fs::remove_all(disk);
    fs::create_directories(disk);
    const std::vector<std::string> pavoArgs{pavo.string(), "--exit-when-shown", "--disk",
                                            disk.string()};
    const std::vector<std::string> emptyArgs{bare.string()};
    const std::vector<std::string> widgetsArgs{bare.string(), "--same-widgets"};

    // One run of each first, unmeasured, so all start with warm file caches.
    if (!StartToShown(emptyArgs) || !StartToShown(widgetsArgs) || !StartToShown(pavoArgs)) {
        state.SkipWithError(("cannot run " + pavo.string() + " or " + bare.string()).c_str());
        fs::remove_all(disk);
        return;
    }
    std::vector<double> pavoMs, widgetsMs, emptyMs;
    for (auto _ : state) {
        const auto e = StartToShown(emptyArgs);
        const auto w = StartToShown(widgetsArgs);
        const auto p = StartToShown(pavoArgs);
        if (!e || !w || !p) {
            state.SkipWithError("a run failed");
            break;
        }
        emptyMs.push_back(*e);
        widgetsMs.push_back(*w);
        pavoMs.push_back(*p);
        state.SetIterationTime(*p / 1e3);
    }
    fs::remove_all(disk);
    if (pavoMs.empty()) {
        return;
    }
    const double pavoMedian = Median(pavoMs);
    const double widgetsMedian = Median(widgetsMs);
    const double emptyMedian = Median(emptyMs);
    state.counters["pavo_ms"] = pavoMedian;
    state.counters["same_widgets_ms"] = widgetsMedian;
    state.counters["empty_ms"] = emptyMedian;
    state.counters["ratio"] = pavoMedian / widgetsMedian;
    state.counters["ratio_to_empty"] = pavoMedian / emptyMedian;
}

}  // namespace

BENCHMARK(BM_StartToFirstWindow)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

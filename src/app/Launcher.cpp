#include "app/Launcher.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/AppModeWindows.h"
#include "app/AppScope.h"
#include "app/ConsolePrompts.h"
#include "app/MachineAccess.h"
#include "app/StopAllKey.h"
#include "app/ToolkitOptions.h"
#include "cli/ConfigCommand.h"
#include "cli/DriverCheck.h"
#include "core/PavoApp.h"
#include "driver/LibraryDriver.h"
#include "driver/ReadOnlyDriver.h"
#include "machine/MachinePanel.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/Disk.h"
#include "platform/EventLoop.h"
#include "platform/WindowPlaces.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "kv4mx-pavo";
constexpr const char* kSimLibrary = "libkv4mx_sim.so";

// The start window's buttons and the picture each mode window is saved to.
struct ModeShot {
    int button;
    const char* file;
};
constexpr ModeShot kModeShots[] = {
    {1000, "configuration.png"},
    {1001, "basic-operation.png"},
    {1002, "interpolation.png"},
};
constexpr const char* kStartShot = "start.png";
// The scope is shown beside Basic Operation with a captured S-curve move of its axis.
constexpr int kScopeShotButton = 1001;
constexpr const char* kScopeShot = "scope.png";
// The Machine panel is shown beside the Basic Operation window.
constexpr int kMachineShotButton = 1001;
constexpr const char* kMachineShot = "machine.png";

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

std::unique_ptr<LibraryDriver> OpenDriver(const std::string& path, std::ostream& err) {
    std::string error;
    auto driver = LibraryDriver::Open(path, error);
    if (!driver)
        err << kProgram << ": cannot use the driver library " << path << ": " << error << "\n";
    return driver;
}

// Opens the scope beside `mode`, captures an S-curve move of the axis it follows and lets the
// picture settle; false when there was nothing to follow or the move never came to an end.
bool SaveScopeShot(AppScope& scope, pf::Dialog& mode, MotionDriver& driver) {
    const auto follow = AppScope::Follow(&mode);
    if (!follow || !follow->targets.Any() || !scope.Window().Open()) {
        return false;
    }
    ScopeWindow& window = scope.Window();
    window.SetCapture(true);
    pf::ProcessEventsFor(300);
    const ScopeTargets& t = follow->targets;
    if (driver.kv4mx_s_move(t.slot, t.axes[0], 1000, 40000, 400000, 400000, 40000, 0) != 0) {
        return false;
    }
    for (int waited = 0; waited < 8000 && !window.Frozen(); waited += 100) {
        pf::ProcessEventsFor(100);
    }
    pf::ProcessEventsFor(150);  // a display tick, so the picture shows the capture
    return window.Frozen();
}

// Opens the scope beside `mode` without moving anything: it samples what the axes do (over a
// driver that may have motors behind it, a picture must not start a move).
bool SaveScopeShotStill(AppScope& scope, pf::Dialog& mode) {
    const auto follow = AppScope::Follow(&mode);
    if (!follow || !follow->targets.Any() || !scope.Window().Open()) {
        return false;
    }
    pf::ProcessEventsFor(450);
    return true;
}

// Opens the Machine panel with axis X of its module cruising under the lagging servo, so the
// picture shows a machine position and a following error; the axis is stopped before saving.
bool ShowMachineAtWork(MachinePanel& panel, MotionDriver& driver) {
    if (!panel.Open()) {
        return false;
    }
    const uint8_t slot = panel.Slot();
    constexpr uint16_t kX = 1;
    const bool moving = driver.kv4mx_servo_on(slot, kX, 1, 0) == 0 &&
                        driver.kv4mx_velocity_move(slot, kX, 1000, 50000, 5000000, 1) == 0;
    pf::ProcessEventsFor(350);
    if (moving) {
        driver.kv4mx_stop_move(slot, kX, 39);
        driver.kv4mx_servo_on(slot, kX, 0, 0);
    }
    return true;
}

// The tool windows' places, kept from run to run for as long as it lives.
class KeptPlaces {
public:
    explicit KeptPlaces(std::ostream& err) {
        std::string why;
        const auto file = pf::WindowPlaces::DefaultFile(&why);
        if (!file) {
            err << kProgram << ": the tool windows' places are not kept: " << why << "\n";
            return;
        }
        places_.emplace(*file);
        places_->onProblem = [&err](const std::string& problem) {
            err << kProgram << ": " << problem << "\n";
        };
        pf::WindowPlaces::Install(&*places_);
    }
    ~KeptPlaces() {
        if (places_) {
            pf::WindowPlaces::Install(nullptr);
        }
    }
    KeptPlaces(const KeptPlaces&) = delete;
    KeptPlaces& operator=(const KeptPlaces&) = delete;

private:
    std::optional<pf::WindowPlaces> places_;
};

// --exit-when-shown: the start window is on screen (its first paint done); say when, and close.
void ReportShownAndClose(pf::Dialog& start) {
    pf::ProcessEvents();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::cout << "shown " << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()
              << std::endl;
    start.EndDialog(pf::IDCANCEL);
}

}  // namespace

std::optional<Launcher::Options> Launcher::Parse(const std::vector<std::string>& args,
                                                 std::string& error) {
    error.clear();
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* value = nullptr;
        if (ToolkitOptions::Take(args, i, options.toolkitArgs, error)) {
            if (!error.empty())
                return std::nullopt;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--machine") {
            options.machine = true;
            continue;
        }
        if (arg == "--exit-when-shown") {
            options.exitWhenShown = true;
            continue;
        }
        if (arg == "--scope") {
            options.scope = true;
            continue;
        }
        if (arg == "--driver")
            value = &options.driverPath;
        if (arg == "--disk")
            value = &options.diskFolder;
        if (arg == "--screenshot")
            value = &options.screenshotFolder;
        if (arg == "--check-driver")
            value = &options.checkDriverPath;
        if (value == nullptr) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        *value = args[++i];
    }
    return options;
}

void Launcher::PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " [options]\n"
        << "       " << kProgram << " config show|export|import|diff ...\n"
        << "Set-up and test utility for kv4mx motion modules.\n\n"
        << "  --driver PATH      driver library exporting the kv4mx entries\n"
        << "                     (default: the simulated modules, " << kSimLibrary << ")\n"
        << "  --disk DIR         host folder holding the controller's disk\n"
        << "                     (default: " << pf::Disk::DefaultRoot().string() << ")\n"
        << "  --screenshot DIR   render every window to a PNG file in DIR and exit\n"
        << "                     (needs no display)\n"
        << "  --scope            open the Motion Scope with the first mode window\n"
        << "                     (F9 opens it from any mode window too)\n"
        << "  --exit-when-shown  quit as soon as the start window is shown, printing\n"
        << "                     \"shown <ns>\" (the steady clock's reading at that moment);\n"
        << "                     for measuring start-up\n"
        << "  --check-driver PATH  load a driver library, resolve every entry, ask it (scan,\n"
        << "                     card information, ranges, counters, status; never a move\n"
        << "                     or a setting) and print what it answers; exit 0 or 1\n"
        << "  --machine          open the Machine panel with the start window (also F10\n"
        << "                     in any window): switches, alarms, emergency stop,\n"
        << "                     handwheel and servo lag of the simulated modules\n"
        << "  --version          print the program's version\n"
        << "  --help             show this text\n"
        << "  Qt's own options (-platform linuxfb|eglfs|vnc:port=5900, -display, -style, ...\n"
        << "                     as QApplication documents them) are taken too\n\n"
        << "Keys in every window: F12 stops every axis of every module (also the Motion\n"
        << "Scope's and the Machine panel's \"Stop all (F12)\"); F9 the Motion Scope,\n"
        << "F10 the Machine panel.\n\n"
        << "Sub-commands (no display, no driver):\n"
        << "  config show FILE, config export FILE [-o OUT.json], config import IN.json -o OUT,\n"
        << "  config diff A B    the configuration file as text; see " << kProgram
        << " config --help\n";
}

std::string Launcher::DefaultDriverPath() {
    // The installed layout relative to the program first (an installed copy may have been
    // moved with its prefix), then the build tree, then the configured install folder.
    std::vector<fs::path> candidates;
    const fs::path here = ExecutableFolder();
    if (!here.empty()) {
#ifdef PAVO_INSTALL_RELATIVE_LIBDIR
        candidates.push_back(here.parent_path() / PAVO_INSTALL_RELATIVE_LIBDIR / kSimLibrary);
#endif
        candidates.push_back(here / kSimLibrary);
        candidates.push_back(here.parent_path() / "lib" / kSimLibrary);
    }
#ifdef PAVO_BUILD_LIBDIR
    candidates.push_back(fs::path(PAVO_BUILD_LIBDIR) / kSimLibrary);
#endif
#ifdef PAVO_INSTALL_LIBDIR
    candidates.push_back(fs::path(PAVO_INSTALL_LIBDIR) / kSimLibrary);
#endif
    std::error_code ec;
    for (const fs::path& p : candidates) {
        if (fs::is_regular_file(p, ec))
            return p.string();
    }
    // Not found anywhere: let the loader look it up by name and say why it failed.
    return kSimLibrary;
}

bool Launcher::SaveScreenshots(const std::string& driverPath, const std::string& folder,
                               std::ostream& err) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        err << kProgram << ": cannot create the folder " << folder << ": " << ec.message() << "\n";
        return false;
    }
    auto library = OpenDriver(driverPath, err);
    if (!library)
        return false;
    // Only the simulated modules may be moved and set up for the pictures: behind any other
    // library there may be a machine, so it is asked questions and told nothing.
    const bool simulated = library->Machine() != nullptr;
    ReadOnlyDriver readOnly(*library);
    MotionDriver* const driver = simulated ? static_cast<MotionDriver*>(library.get()) : &readOnly;

    int saved = 0;
    const auto save = [&](const pf::Dialog& dialog, const char* file) {
        const fs::path png = fs::path(folder) / file;
        if (dialog.SaveScreenshot(png)) {
            ++saved;
        } else {
            err << kProgram << ": cannot write " << png.string() << "\n";
        }
    };
    ConsolePrompts prompts(err);  // nobody is there to close a message box
    AppModeWindows windows;
    PavoApp app(*driver, &windows);
    AppScope scope(*driver, false);
    MachineAccess machine(*driver);
    pf::RunInNextModal([&](pf::Dialog& start) {
        pf::ProcessEvents();
        save(start, kStartShot);
        for (const ModeShot& shot : kModeShots) {
            pf::RunInNextModal([&](pf::Dialog& mode) {
                // A few status ticks first, so the picture shows live positions and lamps.
                pf::ProcessEventsFor(450);
                save(mode, shot.file);
                if (shot.button == kScopeShotButton &&
                    (simulated ? SaveScopeShot(scope, mode, *driver)
                               : SaveScopeShotStill(scope, mode))) {
                    save(scope.Window(), kScopeShot);
                    scope.Window().Close();
                }
                if (machine.Panel() != nullptr && shot.button == kMachineShotButton &&
                    ShowMachineAtWork(*machine.Panel(), *driver)) {
                    save(*machine.Panel(), kMachineShot);
                    machine.Panel()->Close();
                }
                mode.EndDialog(pf::IDCANCEL);
            });
            start.SendClick(shot.button);
        }
        start.EndDialog(pf::IDCANCEL);
    });
    app.InitInstance();
    const int expected =
        2 + static_cast<int>(std::size(kModeShots)) + (machine.Panel() != nullptr ? 1 : 0);
    if (saved != expected) {
        err << kProgram << ": " << saved << " of " << expected << " windows were saved\n";
    }
    if (!simulated) {
        err << kProgram << ": " << driverPath
            << " is not the simulated modules: the windows were pictured without a move or a "
               "setting reaching it ("
            << readOnly.HeldBack() << " calls held back); the scope shows no captured move\n";
    }
    return saved == expected;
}

int Launcher::Main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Sub-commands work on files only: they run before anything of the windows is prepared.
    if (!args.empty() && args[0] == "config")
        return ConfigCommand::Run({args.begin() + 1, args.end()}, std::cout, std::cerr);
    std::string error;
    const auto options = Parse(args, error);
    if (!options) {
        std::cerr << kProgram << ": " << error << "\n";
        PrintUsage(std::cerr);
        return 2;
    }
    if (options->help) {
        PrintUsage(std::cout);
        return 0;
    }
    if (options->version) {
        std::cout << kProgram << " " << PAVO_VERSION << "\n";
        return 0;
    }
    if (!options->checkDriverPath.empty())
        return DriverCheck::Run(options->checkDriverPath, std::cout);

    const bool screenshots = !options->screenshotFolder.empty();
    ToolkitOptions toolkit(argc > 0 ? argv[0] : kProgram, options->toolkitArgs, screenshots);
    // Timing start-up needs no display: the window is shown off-screen when there is none.
    const bool offscreen = screenshots || (options->exitWhenShown && !pf::Platform::HasDisplay());
    pf::Platform platform(toolkit.Argc(), toolkit.Argv(), offscreen);
    if (!platform.IsUsable()) {
        std::cerr << kProgram
                  << ": no display can be reached; use --screenshot DIR to render the windows "
                     "to PNG files instead\n";
        return 1;
    }
    if (!options->diskFolder.empty())
        pf::Disk::SetRoot(options->diskFolder);
    const std::string driverPath =
        options->driverPath.empty() ? DefaultDriverPath() : options->driverPath;

    if (screenshots)
        return SaveScreenshots(driverPath, options->screenshotFolder, std::cerr) ? 0 : 1;

    auto driver = OpenDriver(driverPath, std::cerr);
    if (!driver)
        return 1;
    // Not for screenshots: they picture the windows where they open by themselves, and leave
    // the user's settings alone.
    KeptPlaces places(std::cerr);
    AppModeWindows windows;
    PavoApp app(*driver, &windows);
    AppScope scope(*driver, options->scope);
    MachineAccess machine(*driver);
    StopAllKey stopAll(std::cerr);
    if (options->machine) {
        if (machine.Panel() == nullptr) {
            std::cerr << kProgram << ": the driver library " << driverPath
                      << " has no simulated machine; --machine is ignored\n";
        } else {
            machine.OpenWithFirstWindow();
        }
    }
    if (options->exitWhenShown)
        pf::RunInNextModal(ReportShownAndClose);
    app.InitInstance();
    return 0;
}

}  // namespace pavo

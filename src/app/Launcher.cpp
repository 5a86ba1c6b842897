#include "app/Launcher.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/ActiveTarget.h"
#include "app/AppCommission.h"
#include "app/AppModeWindows.h"
#include "app/AppScope.h"
#include "app/ConsolePrompts.h"
#include "app/MachineAccess.h"
#include "app/StopAllKey.h"
#include "app/ToolkitOptions.h"
#include "cli/ConfigCommand.h"
#include "cli/DriverCheck.h"
#include "commission/CommissionCommand.h"
#include "core/ErrorText.h"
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
    // The control id that is clicked on the start window to open this mode window.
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
// The Commissioning window is shown beside Basic Operation, with the checklist run on the
// simulated machine.
constexpr int kCommissionShotButton = 1001;
constexpr const char* kCommissionShot = "commission.png";

// Asks Linux for the running program's own path, which holds whatever the working directory or
// argv[0] is. An empty path means it could not be read.
fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

// Reports a failure itself, so callers that get null only have to give up.
std::unique_ptr<LibraryDriver> OpenDriver(const std::string& path, std::ostream& err) {
    std::string error;
    auto driver = LibraryDriver::Open(path, error);
    if (!driver)
        err << kProgram << ": cannot use the driver library " << path << ": " << error << "\n";
    return driver;
}

// Opens the scope beside `mode`, captures an S-curve move of its target axis and lets the
// picture settle; false when there was no axis to move or the move never came to an end.
bool SaveScopeShot(AppScope& scope, pf::Dialog& mode, MotionDriver& driver) {
    const WorkTarget target = ActiveTarget::Of(&mode);
    if (!target.AnyAxis() || !scope.Window().Open()) {
        return false;
    }
    ScopeWindow& window = scope.Window();
    window.SetCapture(true);
    pf::ProcessEventsFor(300);
    if (driver.kv4mx_s_move(static_cast<uint8_t>(target.slot),
                            static_cast<uint16_t>(target.axes[0]), 1000, 40000, 400000, 400000,
                            40000, 0) != 0) {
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
    if (!ActiveTarget::Of(&mode).AnyAxis() || !scope.Window().Open()) {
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
    // The && keeps the axis from being told to move when the servo could not be switched on.
    const bool moving = driver.kv4mx_servo_on(slot, kX, 1, 0) == 0 &&
                        driver.kv4mx_velocity_move(slot, kX, 1000, 50000, 5000000, 1) == 0;
    // Waits whether or not the axis moves: a refused move still gives a picture of the panel, only
    // without motion.
    pf::ProcessEventsFor(350);
    if (moving) {
        driver.kv4mx_stop_move(slot, kX, 39);
        driver.kv4mx_servo_on(slot, kX, 0, 0);
    }
    return true;
}

// Opens the Commissioning window beside the mode window in front; over the simulated machine
// it runs the axis's checklist with the machine tripping the inputs, so the picture shows
// every step's verdict. Over any other driver nothing is started.
bool ShowCommissioning(AppCommission& commission, bool simulated) {
    CommissionWindow& window = commission.Window();
    if (!window.Open()) {
        return false;
    }
    if (simulated && window.StartChecklist()) {
        for (int waited = 0; waited < 30000 && window.ChecklistRunning(); waited += 100) {
            pf::ProcessEventsFor(100);
        }
        window.StopEverything();  // a step that never ends leaves nothing moving
    }
    pf::ProcessEventsFor(150);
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
    // endl flushes the line at once, so a program reading the pipe sees it before this one has
    // finished closing.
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
        if (arg == "--commission") {
            options.commission = true;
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
        if (arg == "--check-driver-timeout")
            value = &options.checkDriverTimeout;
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

namespace {

// The default disk folder for the usage text, or why there is none.
std::string DefaultDiskText() {
    std::string why;
    const auto root = pf::Disk::DefaultRoot(&why);
    return root ? root->string() : "none: " + why;
}

}  // namespace

void Launcher::PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " [options]\n"
        << "       " << kProgram << " --check-driver PATH [--check-driver-timeout SECONDS]\n"
        << "       " << kProgram << " config show|export|import|diff ...\n"
        << "       " << kProgram << " commission PLAN.json [--driver PATH] [--disk DIR]\n"
        << "                  [--json OUT] [--report OUT.html]\n"
        << "       " << kProgram << " report RESULTS.json -o report.html\n"
        << "Set-up and test utility for kv4mx motion modules.\n\n"
        << "  --driver PATH      driver library exporting the kv4mx entries\n"
        << "                     (default: the simulated modules, " << kSimLibrary << ")\n"
        << "  --disk DIR         host folder holding the controller's disk\n"
        << "                     (default: " << DefaultDiskText() << ")\n"
        << "  --screenshot DIR   render every window to a PNG file in DIR and exit\n"
        << "                     (needs no display)\n"
        << "  --scope            open the Motion Scope with the first mode window\n"
        << "                     (F9 opens it from any mode window too)\n"
        << "  --commission       open the Commissioning window with the first mode window\n"
        << "                     (F11 opens it from any window too): the checklist of an\n"
        << "                     axis, test sequences from template files, the report\n"
        << "  --exit-when-shown  quit as soon as the start window is shown, printing\n"
        << "                     \"shown <ns>\" (the steady clock's reading at that moment);\n"
        << "                     for measuring start-up\n"
        << "  --check-driver PATH\n"
        << "                     load a driver library, resolve every entry, ask it (scan,\n"
        << "                     card information, ranges, counters, status; never a move\n"
        << "                     or a setting) and print what it answers; exit 0 or 1. The\n"
        << "                     library runs in a child process: a crash or a call that\n"
        << "                     gives no answer is named and fails the check\n"
        << "  --check-driver-timeout SECONDS\n"
        << "                     how long each call of --check-driver may take (default 5)\n"
        << "  --machine          open the Machine panel with the start window (also F10\n"
        << "                     in any window): switches, alarms, emergency stop,\n"
        << "                     handwheel and servo lag of the simulated modules\n"
        << "  --version          print the program's version\n"
        << "  --help             show this text\n"
        << "  Qt's own options (-platform linuxfb|eglfs|vnc:port=5900, -display, -style, ...\n"
        << "                     as QApplication documents them) are taken too\n\n"
        << "Keys in every window: F12 stops every axis of every module (also the Motion\n"
        << "Scope's, the Machine panel's and the Commissioning window's \"Stop all (F12)\")\n"
        << "and ends a running checklist or test sequence; F9 the Motion Scope, F10 the\n"
        << "Machine panel, F11 the Commissioning window.\n\n"
        << "Sub-commands (no display; config and report need no driver):\n"
        << "  config show FILE, config export FILE [-o OUT.json], config import IN.json -o OUT,\n"
        << "  config diff A B\n"
        << "                     the configuration file as text; see " << kProgram
        << " config --help\n"
        << "  commission PLAN.json [--driver PATH] [--disk DIR] [--json OUT]\n"
        << "             [--report OUT.html]\n"
        << "                     run a plan's test sequences (reversing, speed and\n"
        << "                     acceleration ladders, home repeatability, backlash) with no\n"
        << "                     window; exit 0 all passed, 1 one failed, 2 a bad plan\n"
        << "  report RESULTS.json -o report.html\n"
        << "                     the commissioning report of a results file, again; see\n"
        << "                     " << kProgram << " commission --help\n";
}

std::string Launcher::DefaultDriverPath() {
    return DefaultDriverPath(ExecutableFolder());
}

std::string Launcher::DefaultDriverPath(const std::string& executableFolder) {
    // Only the program's own library folder, found from where the program is, so a moved
    // installation still finds its simulator and nothing elsewhere is ever loaded in its
    // place. The build tree has the installed layout (bin/ beside lib/...), so the same
    // lookup serves it, and the test programs one folder below the build's top.
    if (executableFolder.empty())
        return {};
    const fs::path library =
        fs::path(executableFolder).parent_path() / PAVO_RELATIVE_SIM_DIR / kSimLibrary;
    // Missing, this is still the path to load: the loader then names it in its refusal.
    return library.lexically_normal().string();
}

int Launcher::StartStatus(const std::optional<PavoApp::StartFailure>& failure, std::ostream& err) {
    if (!failure)
        return 0;
    err << kProgram << ": " << failure->call << "() ";
    if (failure->result == 0) {
        err << "found no module (count " << failure->count << ")\n";
    } else {
        const std::string_view name = ErrorText::Name(failure->result);
        err << "failed with " << failure->result;
        if (!name.empty())
            err << " (" << name << ")";
        err << "\n";
    }
    return 1;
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
    ActiveTarget target;
    AppScope scope(*driver, target, false);
    MachineAccess machine(*driver, target);
    AppCommission commission(*driver, target, driverPath, false);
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
                if (shot.button == kCommissionShotButton &&
                    ShowCommissioning(commission, simulated)) {
                    save(commission.Window(), kCommissionShot);
                    commission.Window().Close();
                }
                mode.EndDialog(pf::IDCANCEL);
            });
            start.SendClick(shot.button);
        }
        start.EndDialog(pf::IDCANCEL);
    });
    if (StartStatus(app.Run(), err) != 0)
        return false;
    const int expected =
        3 + static_cast<int>(std::size(kModeShots)) + (machine.Panel() != nullptr ? 1 : 0);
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
    if (!args.empty() && args[0] == "commission")
        return CommissionCommand::Run({args.begin() + 1, args.end()},
                                      {DefaultDriverPath(), PAVO_VERSION}, std::cout, std::cerr);
    if (!args.empty() && args[0] == "report")
        return CommissionCommand::Report({args.begin() + 1, args.end()}, std::cout, std::cerr);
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
    if (!options->checkDriverPath.empty() || !options->checkDriverTimeout.empty()) {
        return DriverCheck::Main(options->checkDriverPath, options->checkDriverTimeout, std::cout,
                                 std::cerr);
    }
    // The disk is settled before anything else: with no folder of the user's own, the
    // program starts only on one named.
    std::string noDisk;
    if (!options->diskFolder.empty()) {
        pf::Disk::SetRoot(options->diskFolder);
    } else if (!pf::Disk::DefaultRoot(&noDisk)) {
        std::cerr << kProgram << ": " << noDisk << "; name the disk's folder with --disk DIR\n";
        return 2;
    }

    const bool screenshots = !options->screenshotFolder.empty();
    ToolkitOptions toolkit(argc > 0 ? argv[0] : kProgram, options->toolkitArgs, screenshots);
    // Timing start-up needs no display: the window is shown off-screen when there is none.
    const bool offscreen = screenshots || (options->exitWhenShown && !pf::Platform::HasDisplay());
    // Pictures are taken on a desktop of a common size, so the tool windows open beside the
    // mode windows at their own size.
    constexpr int kShotScreenWidth = 1920, kShotScreenHeight = 1080;
    pf::Platform platform(toolkit.Argc(), toolkit.Argv(), offscreen,
                          screenshots ? kShotScreenWidth : 0, screenshots ? kShotScreenHeight : 0);
    if (!platform.IsUsable()) {
        std::cerr << kProgram << ": " << platform.Problem();
        if (platform.ChoseNoPlatform())
            std::cerr << "; use --screenshot DIR to render the windows to PNG files instead";
        std::cerr << "\n";
        return 1;
    }
    const std::string driverPath =
        options->driverPath.empty() ? DefaultDriverPath() : options->driverPath;
    if (driverPath.empty()) {
        std::cerr << kProgram
                  << ": cannot find the simulated modules: where the program is installed is "
                     "unknown (/proc/self/exe cannot be read); name a driver with --driver PATH\n";
        return 1;
    }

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
    ActiveTarget target;
    AppScope scope(*driver, target, options->scope);
    MachineAccess machine(*driver, target);
    StopAllKey stopAll(std::cerr);
    AppCommission commission(*driver, target, driverPath, options->commission, &stopAll);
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
    return StartStatus(app.Run(), std::cerr);
}

}  // namespace pavo

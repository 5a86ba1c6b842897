#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/PavoApp.h"

namespace pavo {

// The program's top level: reads its options, prepares the toolkit, the controller's disk
// and the driver library, then runs the application. Only the launcher reads options; the
// windows read none.
class Launcher {
public:
    struct Options {
        bool help = false;
        std::string driverPath;        // empty: the simulated modules
        std::string diskFolder;        // empty: the default folder
        std::string screenshotFolder;  // empty: show the windows instead
        bool exitWhenShown = false;    // quit once the start window is shown (start-up timing)
        bool scope = false;            // open the Motion Scope with the first mode window
        bool commission = false;       // open the Commissioning window with the first mode window
        bool version = false;
        std::string checkDriverPath{};           // set: check this driver library and exit
        std::string checkDriverTimeout{};        // seconds per call of the check (text)
        std::vector<std::string> toolkitArgs{};  // Qt's own options, in the order given
        bool machine = false;                    // open the Machine panel with the start window
    };

    // The options of `args` (without the program name); nothing, and `error` set, when they
    // cannot be used.
    static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
    static void PrintUsage(std::ostream& out);

    // The driver library used when none is named: the simulated modules' library in the
    // program's own library folder, relative to the folder the executable is in.
    static std::string DefaultDriverPath();
    static std::string DefaultDriverPath(const std::string& executableFolder);

    // The exit status of a run of the windows: 0 when the start window opened; else 1, with
    // one line on `err` naming the driver call that failed and its result.
    static int StartStatus(const std::optional<PavoApp::StartFailure>& failure, std::ostream& err);

    // The whole program; returns its exit status.
    static int Main(int argc, char** argv);

    // Runs the application over the driver at `driverPath`, rendering each window to a PNG
    // in `folder` (start window, then the three mode windows, then the Motion Scope with a
    // captured S-curve move). True when every one was saved.
    static bool SaveScreenshots(const std::string& driverPath, const std::string& folder,
                                std::ostream& err);
};

}  // namespace pavo

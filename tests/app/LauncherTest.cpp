/*
 * Checks the launcher from the command line to the exit status. Parsing gives either a set of
 * options or one error text; words meant for the toolkit are kept apart and go to a separate
 * holder that builds the toolkit's own argument list and environment variable. The result of
 * running the program is then turned into a status and, on failure, one line on standard error.
 * The start-up cases use a scripted driver, so each driver failure can be produced at will, while
 * the screenshot test needs the real simulated library and is built only where its path is
 * defined.
 */
#include "app/Launcher.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ToolkitOptions.h"
#include "platform/Dialog.h"
#include "platform/Disk.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

TEST(Launcher, ParsesItsOptions) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        Launcher::Options options;
        std::string error;
    };
    // The options are filled in by position: help, driver path, disk folder, screenshot folder. An
    // empty value counts as a missing one, so --disk followed by an empty word gives the same kind
    // of error as --driver at the end of the line.
    const Case cases[] = {
        {{}, true, {}, ""},
        {{"--help"}, true, {true, "", "", ""}, ""},
        {{"--driver", "/x/lib.so", "--disk", "/d"}, true, {false, "/x/lib.so", "/d", ""}, ""},
        {{"--screenshot", "shots"}, true, {false, "", "", "shots"}, ""},
        {{"--driver"}, false, {}, "--driver needs a value"},
        {{"--disk", ""}, false, {}, "--disk needs a value"},
        {{"--colour", "red"}, false, {}, "unknown option --colour"},
        {{"shots"}, false, {}, "unknown option shots"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = Launcher::Parse(c.args, error);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        // This has to stop the test on a mismatch, since the checks further down read through the
        // optional and it must hold a value there.
        ASSERT_EQ(options.has_value(), c.ok) << what;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << what;
            continue;
        }
        EXPECT_EQ(options->help, c.options.help) << what;
        EXPECT_EQ(options->driverPath, c.options.driverPath) << what;
        EXPECT_EQ(options->diskFolder, c.options.diskFolder) << what;
        EXPECT_EQ(options->screenshotFolder, c.options.screenshotFolder) << what;
        EXPECT_FALSE(options->machine) << what;
    }
    std::string error;
    // The flag takes no value: if it swallowed the next word, --disk would be lost and /d would be
    // refused as an unknown option.
    const auto machine = Launcher::Parse({"--machine", "--disk", "/d"}, error);
    ASSERT_TRUE(machine.has_value()) << error;
    EXPECT_TRUE(machine->machine);
    EXPECT_EQ(machine->diskFolder, "/d");
}

TEST(Launcher, UsageNamesEveryOption) {
    std::ostringstream out;
    Launcher::PrintUsage(out);
    // Only the presence of each text is checked, so the usage can be reworded or reordered freely
    // as long as these spellings stay.
    for (const char* option :
         {"--driver PATH", "--disk DIR", "--screenshot DIR", "--machine", "F10", "F12", "--help"}) {
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    }
}

TEST(Launcher, DefaultDriverIsLookedForOnlyInTheProgramsOwnLibraryFolder) {
    const std::string path = Launcher::DefaultDriverPath("/opt/pavo/bin");
    EXPECT_EQ(fs::path(path).filename(), "libkv4mx_sim.so");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The prefix has no closing slash, which lets a folder such as /opt/pavo/lib64 pass too.
    EXPECT_EQ(path.rfind("/opt/pavo/lib", 0), 0u) << path;
    // The way from bin to its sibling folder must already be resolved, not left as bin/../lib.
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
    // Where the program is cannot be told: nothing is looked up by name instead.
    EXPECT_EQ(Launcher::DefaultDriverPath(""), "");
}

#ifdef PAVO_SIM_LIBRARY
TEST(Launcher, DefaultDriverIsTheSimulatedModulesOfTheBuildTree) {
    // Compares the files themselves and not their spelling, so a link or a differently written
    // path to the same library passes.
    EXPECT_TRUE(fs::equivalent(Launcher::DefaultDriverPath(), PAVO_SIM_LIBRARY));
}

TEST(Launcher, ScreenshotsEveryWindowOverTheSimulatedModules) {
    ScratchDisk disk;
    // A default configuration that fits no module: its message must not hold the run up.
    const fs::path config = disk.DefaultConfigFile();
    // An output stream does not create folders, so the parent has to exist before the file is
    // written. The stream is a temporary and closes at the end of its statement, which puts the
    // bytes on disk before the run reads them.
    fs::create_directories(config.parent_path());
    std::ofstream(config, std::ios::binary) << std::string(928, '\0');
    const fs::path folder = disk.Root() / "shots";
    std::ostringstream err;
    // The test never makes the folder "new", so the run has to create it. It must also succeed
    // although the configuration is refused, with the refusal going to the error stream.
    EXPECT_TRUE(Launcher::SaveScreenshots(PAVO_SIM_LIBRARY, (folder / "new").string(), err))
        << err.str();
    EXPECT_NE(err.str().find("kv4mx_Pavo: The Hardware configuration is not compatible with the "
                             "Configuration file /  Please check the CARD ID in KV4MX Modules "),
              std::string::npos)
        << err.str();
    for (const char* file : {"start.png", "configuration.png", "basic-operation.png",
                             "interpolation.png", "scope.png", "machine.png", "commission.png"}) {
        const fs::path png = folder / "new" / file;
        // Stops here if the picture is missing, because asking for the size of a missing file
        // throws.
        ASSERT_TRUE(fs::exists(png)) << file;
        // A rough lower bound that catches an empty or cut-off picture without fixing its content.
        EXPECT_GT(fs::file_size(png), 1000u) << file;
    }
}
#endif

TEST(Launcher, UnusableDriverLibraryIsNamedAndNothingIsSaved) {
    ScratchDisk disk;
    const fs::path folder = disk.Root() / "shots";
    std::ostringstream err;
    EXPECT_FALSE(Launcher::SaveScreenshots("/nonexistent/libnothing.so", folder.string(), err));
    EXPECT_NE(err.str().find("/nonexistent/libnothing.so"), std::string::npos) << err.str();
    // Asking whether a missing folder is empty throws, so this also requires the folder to exist
    // after the failed run.
    EXPECT_TRUE(fs::is_empty(folder));
}

// Launcher::Main over `args` (the program name first).
int RunMain(std::vector<std::string> args) {
    // The pointers lead into the strings of the by-value parameter, which gives writable text that
    // lives until the call returns. The closing null is not part of the count, as for a real main.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return Launcher::Main(static_cast<int>(args.size()), argv.data());
}

TEST(Launcher, ConfigSubCommandsRunWithoutTheWindows) {
    ScratchDisk disk;
    const fs::path file = disk.Root() / "a.bin";
    std::ofstream(file, std::ios::binary) << std::string(928, '\0');
    // No driver is opened and no display is needed: the sub-command's status is the result.
    EXPECT_EQ(RunMain({"kv4mx-pavo", "config", "diff", file.string(), file.string()}), 0);
    EXPECT_EQ(RunMain({"kv4mx-pavo", "config", "show", (disk.Root() / "none").string()}), 2);
    EXPECT_EQ(RunMain({"kv4mx-pavo", "config", "--help"}), 0);
    EXPECT_EQ(RunMain({"kv4mx-pavo", "--version"}), 0);
}

TEST(Launcher, TakesTheToolkitsOwnOptionsBesideItsOwn) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> toolkit;  // empty with `error`
        std::string error;
    };
    // Toolkit words are kept in order and exactly as spelled, with one dash or two and with the
    // value joined by "=" or separate, while the launcher's own options are left out. In the first
    // case --driver and /x.so are gone from the toolkit's list. A flag such as -reverse takes no
    // value, so -reverse=yes is an unknown option and not a flag with something extra.
    const Case cases[] = {
        {{"-platform", "vnc:port=5901", "--driver", "/x.so"}, {"-platform", "vnc:port=5901"}, ""},
        {{"-display", ":1", "-style", "fusion", "-reverse"},
         {"-display", ":1", "-style", "fusion", "-reverse"},
         ""},
        {{"-style=fusion", "--platform", "linuxfb"},
         {"-style=fusion", "--platform", "linuxfb"},
         ""},
        {{"-platform"}, {}, "-platform needs a value"},
        {{"-stylesheet="}, {}, "-stylesheet= needs a value"},
        {{"-colour", "red"}, {}, "unknown option -colour"},
        {{"-reverse=yes"}, {}, "unknown option -reverse=yes"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = Launcher::Parse(c.args, error);
        // Checked for the good cases too: a successful parse must leave the error text empty.
        EXPECT_EQ(error, c.error) << c.args[0];
        if (!c.error.empty()) {
            EXPECT_FALSE(options.has_value()) << c.args[0];
            continue;
        }
        ASSERT_TRUE(options.has_value()) << c.args[0];
        EXPECT_EQ(options->toolkitArgs, c.toolkit) << c.args[0];
    }
    std::string error;
    const auto mixed = Launcher::Parse({"-platform", "vnc", "--driver", "/x.so"}, error);
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(mixed->driverPath, "/x.so");
    const auto check = Launcher::Parse({"--check-driver", "/lib.so"}, error);
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->checkDriverPath, "/lib.so");
}

TEST(Launcher, TheToolkitGetsItsOptionsAndThePlatformAsItsVariable) {
    const char* before = std::getenv("QT_QPA_PLATFORM");
    // Copied now because the pointer from getenv may no longer be valid once the variable is
    // changed. Afterwards the pointer is used only to tell unset from set, so that an unset
    // variable is removed again and not left empty.
    const std::string saved = before != nullptr ? before : "";
    {
        ToolkitOptions toolkit("kv4mx-pavo", {"-platform", "vnc:port=5901", "-style=fusion"},
                               false);
        // The platform and its value leave the argument list and reach the toolkit through the
        // environment, so of four words only the program name and the style remain.
        EXPECT_EQ(toolkit.Words(), (std::vector<std::string>{"kv4mx-pavo", "-style=fusion"}));
        EXPECT_EQ(toolkit.Argc(), 2);
        EXPECT_STREQ(toolkit.Argv()[1], "-style=fusion");
        EXPECT_EQ(toolkit.Argv()[2], nullptr);
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "vnc:port=5901");
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    {
        // Screenshots render off-screen whatever platform was named.
        ToolkitOptions toolkit("kv4mx-pavo", {"-platform=eglfs"}, true);
        EXPECT_EQ(toolkit.Argc(), 1);
        // The variable was set to offscreen just above, so eglfs here would mean that the named
        // platform had won over the screenshot setting.
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
    }
    if (before != nullptr)
        ::setenv("QT_QPA_PLATFORM", saved.c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
}

TEST(Launcher, AStartUpFailureOfTheDriverIsNamedAndEndsWithAFailingStatus) {
    struct Case {
        const char* what;
        int16_t scan;
        int64_t count;
        int16_t openAll;
        std::vector<std::string> messages;  // the windows' own, as ever
        std::string line;                   // on standard error
    };
    // A failing scan is reported whatever the count is; a count of 0 matters only when the scan
    // returned 0, and opening is judged only with modules found. The symbolic name follows in
    // brackets where the code has one, so -316 gets it and -9999 does not. The second and third
    // cases show no message window, which makes the line on standard error the only sign of the
    // failure.
    const Case cases[] = {
        {"no card found",
         -316,
         0,
         0,
         {"No kv4mx is available on your system, please check the system"},
         "kv4mx-pavo: kv4mx_scan() failed with -316 (ERROR_NO_CARD_FOUND)\n"},
        {"scan fails quietly",
         -324,
         0,
         0,
         {},
         "kv4mx-pavo: kv4mx_scan() failed with -324 (ERROR_CONFIG_IS_NEEDED)\n"},
        {"a code without a name", -9999, 0, 0, {}, "kv4mx-pavo: kv4mx_scan() failed with -9999\n"},
        {"no module",
         0,
         0,
         0,
         {"No KV4MX is available on your system, please check the system"},
         "kv4mx-pavo: kv4mx_scan() found no module (count 0)\n"},
        {"open fails",
         0,
         2,
         -102,
         {"kv4mx_open_all() failed, please check all cards are free"},
         "kv4mx-pavo: kv4mx_open_all() failed with -102 (ERROR_DEVICE_OPEN)\n"},
    };
    ScratchDisk disk;
    for (const Case& c : cases) {
        // A new driver and a new recorder for each case, so calls and messages from an earlier
        // case cannot be counted in a later one.
        RecordingDriver driver;
        driver.SetResult("kv4mx_scan", c.scan);
        driver.SetOutputs("kv4mx_scan", {c.count});
        driver.SetResult("kv4mx_open_all", c.openAll);
        PromptsRecorder prompts;
        PavoApp app(driver, nullptr);
        std::ostringstream err;
        EXPECT_EQ(Launcher::StartStatus(app.Run(), err), 1) << c.what;
        EXPECT_EQ(err.str(), c.line) << c.what;
        EXPECT_EQ(prompts.Texts(), c.messages) << c.what;
        // None of these cases gets as far as open modules, so there is nothing to close.
        EXPECT_TRUE(driver.CallsTo("kv4mx_close_all").empty()) << c.what;
    }
    // A start window that opened and closed: success, and nothing said.
    RecordingDriver driver;
    PavoApp app(driver, nullptr);
    // Has to be in place before the program runs, as the start window would otherwise wait for a
    // user to close it.
    pf::RunInNextModal([](pf::Dialog& start) { start.EndDialog(pf::IDCANCEL); });
    std::ostringstream err;
    EXPECT_EQ(Launcher::StartStatus(app.Run(), err), 0);
    EXPECT_EQ(err.str(), "");
    // Modules that were opened are released exactly once on the way out.
    EXPECT_EQ(driver.CallsTo("kv4mx_close_all").size(), 1u);
}

TEST(Launcher, UsageNamesTheNewOptionsAndTheSubCommands) {
    std::ostringstream out;
    Launcher::PrintUsage(out);
    for (const char* text :
         {"--check-driver PATH", "--version", "config show", "-platform", "QApplication"}) {
        EXPECT_NE(out.str().find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace pavo

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

#if defined(PAVO_LOGGING_LIBRARY) && defined(PAVO_SIM_LIBRARY)
// Pictures over a library that is not the simulated modules (here a logging shim in front of
// them, as a shim in front of a maker's driver would be) ask questions and change nothing.
TEST(ScreenshotSafety, AnotherDriverIsOnlyAskedQuestions) {
    ScratchDisk disk;
    const fs::path log = disk.Root() / "calls.log";
    setenv("KV4MX_LOGGING_TARGET", PAVO_SIM_LIBRARY, 1);
    setenv("KV4MX_LOGGING_FILE", log.c_str(), 1);
    const fs::path folder = disk.Root() / "shots";
    std::ostringstream err;
    const bool ok = Launcher::SaveScreenshots(PAVO_LOGGING_LIBRARY, folder.string(), err);
    unsetenv("KV4MX_LOGGING_TARGET");
    unsetenv("KV4MX_LOGGING_FILE");
    EXPECT_TRUE(ok) << err.str();

    std::ifstream in(log);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        calls.push_back(line);
    }
    ASSERT_FALSE(calls.empty());
    // Anything that sets up, moves, stops, resets or writes a counter.
    const std::regex changes("set_|_move|move$|servo_on|home_start|change|reset|stop");
    for (const std::string& call : calls) {
        EXPECT_FALSE(std::regex_search(call, changes)) << call;
    }
    // The windows were live: they found the modules and read the axes.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "kv4mx_scan"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "kv4mx_get_cmdcounter"), calls.end());
    for (const char* file : {"start.png", "configuration.png", "basic-operation.png",
                             "interpolation.png", "scope.png", "commission.png"}) {
        EXPECT_TRUE(fs::exists(folder / file)) << file;
    }
    EXPECT_FALSE(fs::exists(folder / "machine.png"));  // such a library has no machine
    EXPECT_NE(err.str().find("not the simulated modules"), std::string::npos) << err.str();
}
#endif

}  // namespace
}  // namespace pavo

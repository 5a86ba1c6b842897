/*
 * Runs one disabled test of this same executable in a child process whose off-screen platform is
 * described by a one-screen JSON file. Passes is the parent's half: it writes the file, runs the
 * command and judges the log. Expect is the child's half, reading back the scale factor the parent
 * put in the environment.
 */
#include "support/ScreenChild.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Screens.h"

namespace pavo {

namespace fs = std::filesystem;

bool ScreenChild::Passes(const std::string& test, const Screen& screen, std::string& output) {
    // Apart for each process and test, so that tests run side by side never share one.
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "pavo_screen_" + std::to_string(::getpid()) + "_" +
                       (running != nullptr ? running->name() : "child");
    std::replace(name.begin(), name.end(), '/', '_');  // a parameterised test's name
    const fs::path here = fs::path(::testing::TempDir()) / name;
    fs::create_directories(here);
    const fs::path config = here / "screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": )"
                          << screen.width << R"(, "height": )" << screen.height
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const fs::path log = here / "child.txt";
    std::ostringstream command;
    // The link is resolved here because in the shell that runs the command /proc/self/exe would
    // name the shell.
    command << "QT_SCALE_FACTOR=" << screen.scale << " '"
            << fs::read_symlink("/proc/self/exe").string() << "' --gtest_also_run_disabled_tests"
            << " '--gtest_filter=" << test
            << "' -platform 'offscreen:configfile=" << config.string() << "' > '" << log.string()
            << "' 2>&1";
    const int status = std::system(command.str().c_str());
    std::stringstream out;
    out << std::ifstream(log).rdbuf();
    output = out.str();
    fs::remove_all(here);
    // Exit status 0 is not enough: GoogleTest also returns it when the filter matches no test, so
    // the summary must count one passed test.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           output.find("[  PASSED  ] 1 test") != std::string::npos;
}

pf::Rect ScreenChild::Expect(int width, int height) {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const double scale = factor != nullptr ? std::atof(factor) : 1;
    const std::vector<pf::Rect> screens = pf::Screens::Available();
    EXPECT_GT(scale, 0);
    EXPECT_EQ(screens.size(), 1u);
    // EXPECT records a failure and carries on, so this return keeps the code below from dividing
    // by zero or indexing an empty list.
    if (scale <= 0 || screens.size() != 1) {
        return {};
    }
    // One pixel of slack covers rounding: 800 at scale 1.5 is 533.33, so 533 and 534 both pass.
    EXPECT_NEAR(screens[0].Width(), width / scale, 1);
    EXPECT_NEAR(screens[0].Height(), height / scale, 1);
    return screens[0];
}

std::string ScreenChild::ScaleName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    // GoogleTest takes only letters, digits and underscores in a parameter's name.
    std::replace(name.begin(), name.end(), '.', '_');
    return "x" + name;
}

}  // namespace pavo

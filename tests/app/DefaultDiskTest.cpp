// Starting with no --disk where the user has no folder of their own for the disk: the program
// says why in one line and does not start, rather than load files anyone could have planted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "support/ScratchDisk.h"
#include "support/UnknownUser.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

struct MainRun {
    int status;
    std::string err;
};

// Launcher::Main over `args` (the program name first), its standard error kept.
MainRun RunMain(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::ostringstream err;
    std::streambuf* previous = std::cerr.rdbuf(err.rdbuf());
    const int status = Launcher::Main(static_cast<int>(args.size()), argv.data());
    std::cerr.rdbuf(previous);
    return {status, err.str()};
}

// HOME and XDG_DATA_HOME as they were before the test.
class DefaultDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(
                name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

    ScratchDisk disk;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DefaultDiskTest, AHomeEveryoneMayWriteToNeedsDisk) {
    const fs::path home = disk.Root() / "home";
    fs::create_directories(home);
    ::chmod(home.c_str(), 01777);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");

    const MainRun run = RunMain({"kv4mx-pavo"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kv4mx-pavo: the folder " + home.string() +
                           " is writable by every user; name the disk's folder with --disk DIR\n");
    EXPECT_TRUE(fs::is_empty(home)) << "nothing was made there";

    std::ostringstream usage;
    Launcher::PrintUsage(usage);
    EXPECT_NE(usage.str().find("(default: none: the folder " + home.string()), std::string::npos)
        << usage.str();
}

// A system service: no HOME, no XDG_DATA_HOME, and a user the password database does not
// know. Never /tmp: the program refuses to start without --disk.
TEST_F(DefaultDiskTest, NoHomeFolderAtAllNeedsDisk) {
    if (!test::UnknownUser::CanRun())
        GTEST_SKIP() << "taking on a user without a password entry needs root";
    const auto run = test::UnknownUser::Run([](std::string& out) {
        const MainRun main = RunMain({"kv4mx-pavo"});
        out = main.err;
        return main.status;
    });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out,
              "kv4mx-pavo: no home folder: HOME is not set and the password database has none for "
              "this user; name the disk's folder with --disk DIR\n");
}

}  // namespace
}  // namespace pavo

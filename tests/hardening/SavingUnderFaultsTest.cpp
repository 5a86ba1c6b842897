// Saving the configuration file when the disk misbehaves: whatever goes wrong, the file the
// controller had stays whole, the technician is told, and a later save works again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/AppModeWindows.h"
#include "cli/ConfigDocument.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "hardening/StartWindowRun.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateFailed = "Create the Configuration file failed";
constexpr const char* kAccessFailed = "Access the Configuration file failed";
constexpr std::size_t kRecord = 116;
// Byte of the pulse mode of slot 1, axis X: record 1, first axis block.
constexpr std::size_t kSlot1PulseMode = 1 * kRecord + 4;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The default file under the disk root, and whatever else a save left beside it.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

class SavingUnderFaultsTest : public ::testing::Test {
protected:
    void TearDown() override { pf::FileFaults::Reset(); }

    void RunApp(const std::function<void(MainDialog&)>& body) {
        EXPECT_TRUE(RunStartWindow(app, body)) << "the start window did not open";
    }

    // Opens the Axis Configuration window from the start window, on slot 1 axis X, and runs
    // `body` in it; the window is then left with "Return".
    void InConfigWindow(MainDialog& main, const std::function<void(pf::Dialog&)>& body) {
        pf::RunInNextModal([&](pf::Dialog& d) {
            body(d);
            d.SendClick(pf::IDCANCEL);
        });
        main.SendClick(1000);
    }

    RecordingDriver driver;  // modules in slots 1 and 3
    PromptsRecorder prompts;
    ManualClock clock;
    AppModeWindows windows;
    PavoApp app{driver, &windows};
    ScratchDisk disk;
    const fs::path file = disk.DefaultConfigFile();
};

// Each fault strikes a save of a changed setting; the previous file must survive it whole.
TEST_F(SavingUnderFaultsTest, EveryFaultKeepsThePreviousFileAndIsReported) {
    struct Case {
        const char* what;
        std::function<void()> inject;
        const char* message;
    };
    const Case cases[] = {
        {"read-only folder", [] { pf::FileFaults::FailCreate(); }, kCreateFailed},
        {"disk full from the first byte", [] { pf::FileFaults::FailWriteAfter(0); }, kAccessFailed},
        {"disk full in the middle of a record",
         [] { pf::FileFaults::FailWriteAfter(4 * kRecord + 10); }, kAccessFailed},
        {"disk full at the last byte", [] { pf::FileFaults::FailWriteAfter(8 * kRecord - 1); },
         kAccessFailed},
        {"failure between write and rename", [] { pf::FileFaults::FailRename(); }, kAccessFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disk.Wipe();
        std::vector<uint8_t> previous;
        RunApp([&](MainDialog& main) {
            main.SaveConfigFile(kDefaultConfigPath);
            previous = ReadBytes(file);
            ASSERT_EQ(previous.size(), 928u);
            ASSERT_EQ(previous[kSlot1PulseMode], 0);

            InConfigWindow(main, [&](pf::Dialog& d) {
                pf::Robot::PickComboItem(d, ConfigDialog::kPulseMode, 4);
                prompts.Clear();
                c.inject();
                pf::Robot::Click(d, ConfigDialog::kSaveConfig);
                pf::FileFaults::Reset();
                EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
                EXPECT_EQ(ReadBytes(file), previous);
                EXPECT_EQ(FilesIn(file.parent_path()),
                          std::vector<std::string>{file.filename().string()});

                // The fault gone, the same button saves the change.
                prompts.Clear();
                pf::Robot::Click(d, ConfigDialog::kSaveConfig);
                EXPECT_TRUE(prompts.Texts().empty());
                const auto saved = ReadBytes(file);
                ASSERT_EQ(saved.size(), 928u);
                EXPECT_EQ(saved[kSlot1PulseMode], 4);
            });
        });
    }
}

// The next start reads the file the failed save left alone, without a message.
TEST_F(SavingUnderFaultsTest, NextStartLoadsTheFileAFailedSaveKept) {
    RunApp([&](MainDialog& main) {
        main.Table().Record(3).axes[2].pulseMode = 3;
        main.SaveConfigFile(kDefaultConfigPath);
        main.Table().Record(3).axes[2].pulseMode = 5;
        pf::FileFaults::FailWriteAfter(kRecord * 2);
        main.SaveConfigFile(kDefaultConfigPath);
        pf::FileFaults::Reset();
    });
    ASSERT_EQ(prompts.Texts(), std::vector<std::string>{kAccessFailed});
    prompts.Clear();
    RunApp([&](MainDialog& main) { EXPECT_EQ(main.Table().Record(3).axes[2].pulseMode, 3); });
    EXPECT_TRUE(prompts.Texts().empty());
}

// A real limit of the kernel rather than an injected one: the process may not make a file
// longer than 500 bytes, so the fifth record cannot be written.
TEST_F(SavingUnderFaultsTest, FileSizeLimitOfTheSystemKeepsThePreviousFile) {
    RunApp([&](MainDialog& main) {
        main.SaveConfigFile(kDefaultConfigPath);
        const auto previous = ReadBytes(file);
        main.Table().Record(1).axes[0].pulseMode = 2;

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 500;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before {};
        sigaction(SIGXFSZ, &ignore, &before);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        main.SaveConfigFile(kDefaultConfigPath);
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &before, nullptr);

        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kAccessFailed});
        EXPECT_EQ(ReadBytes(file), previous);
        EXPECT_EQ(FilesIn(file.parent_path()), std::vector<std::string>{file.filename().string()});
    });
}

// A link at the configuration file's own name (to a device that is always full, here) is
// neither written through nor replaced: the save says it cannot create the file.
TEST_F(SavingUnderFaultsTest, LinkAtTheFilesNameIsNotFollowedNorReplaced) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    RunApp([&](MainDialog& main) {
        fs::create_directories(file.parent_path());
        fs::create_symlink("/dev/full", file);
        main.SaveConfigFile(kDefaultConfigPath);

        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kCreateFailed});
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
        EXPECT_EQ(fs::read_symlink(file), "/dev/full");
        EXPECT_EQ(FilesIn(file.parent_path()), std::vector<std::string>{file.filename().string()});
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    });
}

#ifdef PAVO_PROGRAM
// The program itself under a file-size limit (ulimit -f): the import's write fails with the
// system's reason in one line and exit status 2; the program is not killed by SIGXFSZ and
// leaves neither the output nor a part of it.
TEST_F(SavingUnderFaultsTest, ProgramUnderAFileSizeLimitReportsTheFailedWrite) {
    ConfigDocument doc;
    doc.slots[1].present = true;
    const fs::path in = disk.Root() / "in.json";
    std::ofstream(in) << doc.ToJson();
    const fs::path out = disk.Root() / "out.bin";
    const fs::path err = disk.Root() / "err.txt";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, 2) < 0)
            ::_exit(100);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 500;  // the 928 bytes do not fit; the message does
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
        ::execl(PAVO_PROGRAM, PAVO_PROGRAM, "config", "import", in.c_str(), "-o", out.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(101);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream text(err);
    const std::string said{std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>()};
    EXPECT_EQ(said, "kv4mx-pavo: cannot write " + out.string() + ": File too large\n");
    EXPECT_EQ(FilesIn(disk.Root()).size(), 2u) << "in.json and err.txt only";
    EXPECT_FALSE(fs::exists(out));
}
#endif

}  // namespace
}  // namespace pavo

// Whole files written beside their target and renamed over it: what is refused, what a failure
// leaves, and what an interrupted write left behind.
#include "platform/WholeFileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;
using pf::WholeFileWriter;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class WholeFileWriterTest : public ::testing::Test {
protected:
    // The folder's entries, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(disk.Root()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDisk disk;
    const fs::path target = disk.Root() / "out.bin";
};

TEST_F(WholeFileWriterTest, ReplacesTheTargetWithTheWholeNewFileAndLeavesNothingElse) {
    WriteText(target, "the old contents, longer than the new");
    WholeFileWriter writer(target.string());
    ASSERT_TRUE(writer.Begin()) << writer.LastError();
    ASSERT_TRUE(writer.Write("new ", 4));
    EXPECT_EQ(ReadText(target), "the old contents, longer than the new") << "not before Commit";
    ASSERT_EQ(Entries().size(), 2u) << "the temporary sits beside the target";
    EXPECT_TRUE(WholeFileWriter::IsTemporaryName(Entries()[0])) << Entries()[0];
    ASSERT_TRUE(writer.Write("file", 4));
    ASSERT_TRUE(writer.Commit()) << writer.LastError();
    EXPECT_EQ(ReadText(target), "new file");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.bin"});
}

TEST_F(WholeFileWriterTest, AnAbandonedWriteRemovesItsTemporaryAndKeepsTheTarget) {
    WriteText(target, "old");
    {
        WholeFileWriter writer(target.string());
        ASSERT_TRUE(writer.Begin());
        ASSERT_TRUE(writer.Write("half", 4));
    }  // never committed
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.bin"});
}

// Whatever sits at the target's name that is not a regular file stays as it is, and nothing
// is written anywhere.
TEST_F(WholeFileWriterTest, RefusesATargetThatIsNotARegularFile) {
    const fs::path victim = disk.Root() / "victim";
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: this system cannot make it here
        const char* says;
    };
    const Case cases[] = {
        {"folder", [&] { return fs::create_directory(target); }, "it is a folder"},
        {"link to a file",
         [&] {
             WriteText(victim, "keep");
             fs::create_symlink(victim, target);
             return true;
         },
         "it is a symbolic link"},
        {"dangling link",
         [&] {
             fs::create_symlink(disk.Root() / "nowhere", target);
             return true;
         },
         "it is a symbolic link"},
        {"named pipe", [&] { return ::mkfifo(target.c_str(), 0600) == 0; }, "it is a named pipe"},
        // A device node of our own, never the system's: a fault here must not harm /dev.
        {"character device",
         [&] { return ::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "it is a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disk.Wipe();
        if (!c.make()) {
            std::cout << "skipped: cannot make a " << c.what << " here\n";
            continue;
        }
        const auto before = Entries();
        const fs::file_status status = fs::symlink_status(target);
        std::string error;
        EXPECT_FALSE(WholeFileWriter::WriteWhole(target.string(), "data", error));
        EXPECT_EQ(error, "cannot write " + target.string() + ": " + c.says);
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(fs::symlink_status(target).type(), status.type());
        if (fs::exists(victim)) {
            EXPECT_EQ(ReadText(victim), "keep");
        }
    }
}

// The kernel's own limit rather than an injected fault: the write fails with EFBIG and says
// so, the old file stays and the part written goes.
TEST_F(WholeFileWriterTest, AFileSizeLimitFailsTheWriteAndLeavesNoPart) {
    WriteText(target, "old");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WholeFileWriter::WriteWhole(target.string(), std::string(500, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &before, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + target.string() + ": File too large");
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.bin"});
}

// An interrupted write (a crash, a kill) leaves its temporary; the next write beside it
// removes ours once an hour old, and leaves a younger one (another writer may be at work) and
// whatever is not ours.
TEST_F(WholeFileWriterTest, TheNextWriteRemovesStaleTemporariesOfOursOnly) {
    const auto plant = [&](const std::string& name, std::chrono::minutes age) {
        const fs::path path = disk.Root() / name;
        WriteText(path, "left behind");
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    };
    using std::chrono::minutes;
    plant(".out.bin.kv4mx-pavo-Ab3dEf", minutes(61));       // ours, stale
    plant(".scope-1.csv.kv4mx-pavo-x9Y8z7", minutes(600));  // ours for another target, stale
    plant(".out.bin.kv4mx-pavo-Qr5tUv", minutes(30));       // ours, perhaps still being written
    plant(".out.bin.Ab3dEf", minutes(600));                 // another program's
    plant("out.bin.kv4mx-pavo-Ab3dEf", minutes(600));       // not hidden: a file of the user's
    fs::create_directory(disk.Root() / ".dir.kv4mx-pavo-Zz1234");
    fs::last_write_time(disk.Root() / ".dir.kv4mx-pavo-Zz1234",
                        fs::file_time_type::clock::now() - minutes(600));

    std::string error;
    ASSERT_TRUE(WholeFileWriter::WriteWhole(target.string(), "new", error)) << error;
    EXPECT_EQ(Entries(), (std::vector<std::string>{".dir.kv4mx-pavo-Zz1234", ".out.bin.Ab3dEf",
                                                   ".out.bin.kv4mx-pavo-Qr5tUv", "out.bin",
                                                   "out.bin.kv4mx-pavo-Ab3dEf"}));
}

TEST_F(WholeFileWriterTest, KeepsTheTargetsPermissionsAndGivesANewFileTheUsualOnes) {
    WriteText(target, "old");
    fs::permissions(target, fs::perms(0640));
    std::string error;
    ASSERT_TRUE(WholeFileWriter::WriteWhole(target.string(), "new", error)) << error;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

    const mode_t mask = ::umask(027);
    const fs::path fresh = disk.Root() / "fresh.bin";
    const bool written = WholeFileWriter::WriteWhole(fresh.string(), "new", error);
    ::umask(mask);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0640));
}

TEST_F(WholeFileWriterTest, NamesAndFoldersItCannotWriteAreReportedInOneLine) {
    const std::string longName(250, 'n');
    std::string error;
    EXPECT_TRUE(WholeFileWriter::WriteWhole((disk.Root() / longName).string(), "x", error))
        << error;
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {(disk.Root() / "no such folder" / "x.csv").string(), "No such file or directory"},
        {"", "empty file name"},
        {"\\System_Disk\\..\\x.bin", "refused path"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WholeFileWriter::WriteWhole(c.path, "x", error)) << c.path;
        EXPECT_EQ(error.rfind("cannot write " + c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // Read as a host path, a leading backslash is part of a file name in the current folder.
    const fs::path here = fs::current_path();
    fs::current_path(disk.Root());
    const bool written =
        WholeFileWriter::WriteWhole("\\odd.bin", "x", error, WholeFileWriter::Paths::HostOnly);
    fs::current_path(here);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(ReadText(disk.Root() / "\\odd.bin"), "x");
}

}  // namespace
}  // namespace pavo

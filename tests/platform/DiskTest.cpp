// The controller's disk below one host folder, and files on it.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Disk.h"
#include "platform/WholeFileWriter.h"
#include "support/NamedPipe.h"
#include "support/UnknownUser.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// Checks how controller paths, which start with a backslash, map to files below one host folder,
// and how those files are written, opened, replaced and deleted. The root is shared by the whole
// process, so the fixture saves it, points it at a temporary folder named after the process and
// the test, and puts it back afterwards. It does not create that folder, so a test can tell
// whether the code under test did. WholeFileWriter puts files in place and File reads them, both
// by controller path. The fixtures built on this one feed in malformed paths, or change the
// environment from which the default root is worked out.
class DiskTest : public ::testing::Test {
protected:
    // The old root is read before the new one is set, or it would be lost. Leftovers of an earlier
    // run with the same process id and test name are removed first.
    void SetUp() override {
        previous_ = pf::Disk::Root();
        root_ = fs::temp_directory_path() /
                ("pavo-disk-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        pf::Disk::SetRoot(root_);
    }
    void TearDown() override {
        pf::Disk::SetRoot(previous_);
        fs::remove_all(root_);
    }
    fs::path previous_;
    fs::path root_;
};

TEST_F(DiskTest, ControllerPathsMapBelowTheRootAndHostPathsStandAsTheyAre) {
    // In the source each backslash is doubled. The leading one marks a controller path and the
    // others separate folders, which become nested host folders. Map gives the host path without
    // needing the file to exist.
    EXPECT_EQ(pf::Disk::Map("\\System_Disk\\TARSIL\\System\\KV4MX_Config.bin"),
              root_ / "System_Disk" / "TARSIL" / "System" / "KV4MX_Config.bin");
    EXPECT_EQ(pf::Disk::Map("/tmp/picked.bin"), fs::path("/tmp/picked.bin"));
    EXPECT_EQ(pf::Disk::Map("relative.bin"), fs::path("relative.bin"));
    EXPECT_TRUE(pf::Disk::IsControllerPath("\\a"));
    EXPECT_FALSE(pf::Disk::IsControllerPath("/a"));
}

// Combines the temporary root with a path parameter, so each malformed form runs as its own test
// with a fresh folder.
class RefusedPath : public DiskTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedPath, IsNeverFollowed) {
    std::string error;
    EXPECT_EQ(pf::Disk::Map(GetParam(), &error), std::nullopt);
    EXPECT_TRUE(error.starts_with("refused path")) << error;
    // The writer can be constructed with a bad path; the refusal comes from Begin, with the reason
    // in LastError.
    pf::WholeFileWriter file(GetParam());
    EXPECT_FALSE(file.Begin());
    EXPECT_NE(file.LastError().find("refused path"), std::string::npos) << file.LastError();
    EXPECT_FALSE(pf::Disk::Exists(GetParam()));
    // Holds because the fixture leaves the root uncreated. A writer that made folders before
    // checking the path would be caught here.
    EXPECT_FALSE(fs::exists(root_)) << "nothing was created on the way";
}

// The forms cover a path with no name, empty parts in the middle or at the end, "." and "..", a
// colon, and forward slashes. The slash matters because the host separates folders by it: the
// single part "a/../../b" would otherwise climb out of the root.
INSTANTIATE_TEST_SUITE_P(Forms, RefusedPath,
                         ::testing::Values("\\", "\\System_Disk\\\\x.bin", "\\System_Disk\\",
                                           "\\..\\etc\\passwd", "\\a\\..\\..\\b", "\\.\\x",
                                           "\\C:\\x.bin", "\\a\\b:c", "\\a/../../b", "\\a\\b/c"));

TEST_F(DiskTest, AFileRoundTripsBelowTheFolderCreatingItsFolders) {
    const char* path = "\\System_Disk\\TARSIL\\System\\KV4MX_Config.bin";
    EXPECT_FALSE(pf::Disk::Exists(path));
    const std::string data(928, '\x5a');
    std::string error;
    ASSERT_TRUE(pf::WholeFileWriter::WriteWhole(path, data, error)) << error;
    EXPECT_TRUE(pf::Disk::Exists(path));
    EXPECT_TRUE(fs::is_regular_file(root_ / "System_Disk/TARSIL/System/KV4MX_Config.bin"));

    pf::File in;
    ASSERT_TRUE(in.OpenExisting(path)) << in.LastError();
    // Larger than the file on purpose: a read that meets the end early succeeds and reports 928 in
    // got, so callers must go by the count and not by the buffer size.
    std::string back(1000, '\0');
    size_t got = 0;
    EXPECT_TRUE(in.Read(back.data(), back.size(), &got));
    EXPECT_EQ(got, 928u);
    back.resize(got);
    EXPECT_EQ(back, data);
    in.Close();

    // Writing anew replaces the content.
    ASSERT_TRUE(pf::WholeFileWriter::WriteWhole(path, "", error)) << error;
    EXPECT_EQ(fs::file_size(root_ / "System_Disk/TARSIL/System/KV4MX_Config.bin"), 0u);

    EXPECT_TRUE(pf::Disk::Delete(path));
    EXPECT_FALSE(pf::Disk::Exists(path));
    // Deleting a file that is already gone reports false, so the result tells whether something
    // was removed.
    EXPECT_FALSE(pf::Disk::Delete(path));
    EXPECT_FALSE(pf::Disk::Exists("\\System_Disk\\TARSIL")) << "a folder is not a file";
}

TEST_F(DiskTest, AnOpenFileIsNotSharedButAWholeNewOneMayReplaceIt) {
    const char* path = "\\data.bin";
    std::string error;
    ASSERT_TRUE(pf::WholeFileWriter::WriteWhole(path, "abc", error)) << error;
    pf::File first;
    ASSERT_TRUE(first.OpenExisting(path));
    pf::File second;
    // A second open is refused while the first is held, even within one process and for reading.
    // The message names the controller path, not the host path.
    EXPECT_FALSE(second.OpenExisting(path));
    EXPECT_EQ(second.LastError(), "\"\\data.bin\" is in use");

    // The reader keeps the file it opened; the next opener gets the new one.
    ASSERT_TRUE(pf::WholeFileWriter::WriteWhole(path, "defgh", error)) << error;
    char back[8] = {};
    std::size_t got = 0;
    EXPECT_TRUE(first.Read(back, sizeof back, &got));
    EXPECT_EQ(std::string(back, got), "abc");
    // Succeeds although the first reader still holds its file. The claim belongs to the file that
    // was opened and not to its name, and the name now leads to the new file.
    EXPECT_TRUE(second.OpenExisting(path));
    EXPECT_TRUE(second.Read(back, sizeof back, &got));
    EXPECT_EQ(std::string(back, got), "defgh");
}

TEST_F(DiskTest, MissingFilesAndClosedFilesFailWithAReason) {
    pf::File file;
    EXPECT_FALSE(file.OpenExisting("\\none.bin"));
    EXPECT_NE(file.LastError().find("none.bin"), std::string::npos);
    // Starts at 7 so that the 0 below proves Read sets the count even when it fails, and a caller
    // cannot take an old count for data.
    size_t got = 7;
    char buffer[4];
    EXPECT_FALSE(file.Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(file.Write(buffer, sizeof buffer));
    EXPECT_FALSE(file.Sync());
}

TEST_F(DiskTest, OnlyRegularFilesOpenAndTheRestIsRefusedAtOnce) {
    // Also creates the root, which the pipe below needs as its folder.
    fs::create_directories(root_ / "folder.bin");
    test::NamedPipe pipe(root_ / "pipe.bin");
    ASSERT_TRUE(pipe.Created());
    for (const char* path : {"\\folder.bin", "\\pipe.bin"}) {
        pf::File file;
        EXPECT_FALSE(file.OpenExisting(path)) << path;
        EXPECT_NE(file.LastError().find("not a regular file"), std::string::npos) << path;
    }
    // On POSIX systems a plain open of a pipe for reading blocks until a writer comes, so the kind
    // of file has to be found out without waiting.
    EXPECT_FALSE(pipe.ReleasedAReader()) << "the open waited for a writer";
}

// Sets or unsets an environment variable for one test; the old value comes back after it.
class EnvVar {
public:
    // The value is copied because a later setenv may invalidate the pointer getenv returned. The
    // name is kept as a pointer, so it must outlive the object, as a string literal does.
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            saved_ = value;
    }
    // A variable that was unset is unset again and not left as an empty text, which is why the old
    // value is optional.
    ~EnvVar() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void Set(const std::string& value) const { ::setenv(name_, value.c_str(), 1); }
    void Unset() const { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The members save both variables before SetUp runs and restore them after TearDown, so a test may
// change them freely, even when it stops early.
class DiskRoot : public DiskTest {
protected:
    EnvVar data_{"XDG_DATA_HOME"};
    EnvVar home_{"HOME"};
};

TEST_F(DiskRoot, DefaultsBelowTheUsersDataFolderOrHome) {
    // XDG_DATA_HOME is used directly, while a home folder first gets ".local/share" added. Both
    // then end in the same two folders.
    data_.Set("/srv/data");
    EXPECT_EQ(pf::Disk::DefaultRoot(), fs::path("/srv/data/kv4mx-pavo/disk"));
    data_.Unset();
    fs::create_directories(root_);
    home_.Set(root_.string());
    EXPECT_EQ(pf::Disk::DefaultRoot(), root_ / ".local/share/kv4mx-pavo/disk");
    data_.Set("relative/data");  // not an absolute folder: not used
    EXPECT_EQ(pf::Disk::DefaultRoot(), root_ / ".local/share/kv4mx-pavo/disk");
}

TEST_F(DiskRoot, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
    data_.Unset();
    home_.Unset();
    const passwd* entry = ::getpwuid(::geteuid());
    // The fallback can be tested only for a user whose entry names an absolute home folder.
    // Otherwise there is nothing to compare with, so the test is skipped.
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/')
        GTEST_SKIP() << "the user we run as has no home folder in the password database";
    std::string why;
    const auto root = pf::Disk::DefaultRoot(&why);
    ASSERT_TRUE(root) << why;
    EXPECT_EQ(*root, fs::path(entry->pw_dir) / ".local/share/kv4mx-pavo/disk");
    // rfind with position 0 matches only at the very start, so this says that the root does not
    // begin with "/tmp".
    EXPECT_NE(root->string().rfind("/tmp", 0), 0u);
}

// A system service: no HOME, no XDG_DATA_HOME, and a user the password database does not
// know. There is no default, and controller paths are refused rather than mapped anywhere.
TEST_F(DiskRoot, AUserWithNoHomeFolderHasNoDefault) {
    if (!test::UnknownUser::CanRun())
        GTEST_SKIP() << "taking on a user without a password entry needs root";
    // The callback tells its outcome by its return value and the text in out, which come back as
    // run.status and run.out.
    const auto run = test::UnknownUser::Run([](std::string& out) {
        if (pf::Disk::DefaultRoot(&out))
            return 1;
        out += " | ";
        // An empty root stands for having none, so Map must refuse with a reason instead of
        // building a path from the controller's part alone.
        pf::Disk::SetRoot(fs::path());
        std::string error;
        if (pf::Disk::Map("\\System_Disk\\x.bin", &error))
            return 2;
        out += error;
        return 0;
    });
    EXPECT_EQ(run.status, 0) << "1: a default, 2: a controller path mapped";
    EXPECT_EQ(run.out,
              "no home folder: HOME is not set and the password database has none for this user | "
              "no folder holds the controller's disk");
}

// /tmp as a home folder (or any folder every user may write to) is no place for a disk
// whose files are loaded and sent to the modules.
TEST_F(DiskRoot, AFolderEveryoneMayWriteToIsNoDefault) {
    // The folder has to exist before its mode can be changed. 01777 lets every user write and sets
    // the sticky bit, as is usual for /tmp.
    fs::create_directories(root_);
    ::chmod(root_.c_str(), 01777);
    for (const EnvVar* var : {&home_, &data_}) {
        // Clears the data folder so that HOME decides in the first round. In the second round it
        // is set again at once, and the same folder must be refused as the data folder.
        data_.Unset();
        var->Set(root_.string());
        std::string why;
        EXPECT_FALSE(pf::Disk::DefaultRoot(&why));
        EXPECT_NE(why.find("writable by every user"), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace pavo

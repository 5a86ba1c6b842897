// The controller's disk below one host folder, and files on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Disk.h"
#include "support/NamedPipe.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// The root is state of pf::Disk that outlives a test, so the fixture saves it and puts it back.
// The folder name carries the process id and the test name, which keeps test processes running
// side by side out of each other's files.
class DiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = pf::Disk::Root();
        root_ = fs::temp_directory_path() /
                ("pavo-disk-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left. The root is deliberately not created here: the
        // tests below see whether pf::Disk creates folders, and when.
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
    // A leading backslash marks a controller path, and each further backslash becomes a folder
    // step below the root. Paths without one, absolute or relative, come back unchanged.
    EXPECT_EQ(pf::Disk::Map("\\System_Disk\\TARSIL\\System\\KV4MX_Config.bin"),
              root_ / "System_Disk" / "TARSIL" / "System" / "KV4MX_Config.bin");
    EXPECT_EQ(pf::Disk::Map("/tmp/picked.bin"), fs::path("/tmp/picked.bin"));
    EXPECT_EQ(pf::Disk::Map("relative.bin"), fs::path("relative.bin"));
    EXPECT_TRUE(pf::Disk::IsControllerPath("\\a"));
    EXPECT_FALSE(pf::Disk::IsControllerPath("/a"));
}

class RefusedPath : public DiskTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedPath, IsNeverFollowed) {
    std::string error;
    // The same form has to be refused at three entries: the mapping itself, creating a file and
    // asking whether it exists.
    EXPECT_EQ(pf::Disk::Map(GetParam(), &error), std::nullopt);
    EXPECT_TRUE(error.starts_with("refused path")) << error;
    pf::File file;
    EXPECT_FALSE(file.CreateNew(GetParam()));
    EXPECT_FALSE(file.LastError().empty());
    EXPECT_FALSE(pf::Disk::Exists(GetParam()));
    // SetUp left no root folder, so finding one here would mean CreateNew made folders before it
    // judged the path.
    EXPECT_FALSE(fs::exists(root_)) << "nothing was created on the way";
}

// The forms are the bare root, an empty step in the middle or at the end, dot and dot-dot steps, a
// colon, and a forward slash inside a step. The literals double each backslash, so four in a row
// are two in the path, with an empty step between them.
INSTANTIATE_TEST_SUITE_P(Forms, RefusedPath,
                         ::testing::Values("\\", "\\System_Disk\\\\x.bin", "\\System_Disk\\",
                                           "\\..\\etc\\passwd", "\\a\\..\\..\\b", "\\.\\x",
                                           "\\C:\\x.bin", "\\a\\b:c", "\\a/../../b", "\\a\\b/c"));

TEST_F(DiskTest, AFileRoundTripsBelowTheFolderCreatingItsFolders) {
    const char* path = "\\System_Disk\\TARSIL\\System\\KV4MX_Config.bin";
    EXPECT_FALSE(pf::Disk::Exists(path));
    pf::File out;
    // Neither the root nor the three folders in the path exist yet, so success here means all of
    // them were created.
    ASSERT_TRUE(out.CreateNew(path)) << out.LastError();
    const std::string data(928, '\x5a');
    EXPECT_TRUE(out.Write(data.data(), data.size()));
    EXPECT_TRUE(out.Sync());
    // An open file is not shared, so it must be closed before the second object can open it.
    out.Close();
    EXPECT_TRUE(pf::Disk::Exists(path));
    EXPECT_TRUE(fs::is_regular_file(root_ / "System_Disk/TARSIL/System/KV4MX_Config.bin"));

    pf::File in;
    ASSERT_TRUE(in.OpenExisting(path)) << in.LastError();
    // The buffer is larger than the file: 1000 bytes are asked for and 928 arrive, which still
    // counts as success. The resize then cuts the unused tail so the two strings can be compared.
    std::string back(1000, '\0');
    size_t got = 0;
    EXPECT_TRUE(in.Read(back.data(), back.size(), &got));
    EXPECT_EQ(got, 928u);
    back.resize(got);
    EXPECT_EQ(back, data);
    in.Close();

    // Creating anew replaces the content.
    ASSERT_TRUE(out.CreateNew(path));
    out.Close();
    EXPECT_EQ(fs::file_size(root_ / "System_Disk/TARSIL/System/KV4MX_Config.bin"), 0u);

    EXPECT_TRUE(pf::Disk::Delete(path));
    EXPECT_FALSE(pf::Disk::Exists(path));
    EXPECT_FALSE(pf::Disk::Delete(path));
    EXPECT_FALSE(pf::Disk::Exists("\\System_Disk\\TARSIL")) << "a folder is not a file";
}

TEST_F(DiskTest, AnOpenFileIsNotShared) {
    const char* path = "\\data.bin";
    pf::File first;
    ASSERT_TRUE(first.CreateNew(path));
    // Three bytes on the disk give the refused create below something to lose.
    ASSERT_TRUE(first.Write("abc", 3));
    pf::File second;
    EXPECT_FALSE(second.OpenExisting(path));
    EXPECT_EQ(second.LastError(), "\"\\data.bin\" is in use");
    // Creating empties an existing file, so the refusal has to come before the emptying.
    EXPECT_FALSE(second.CreateNew(path));
    first.Close();
    EXPECT_EQ(fs::file_size(root_ / "data.bin"), 3u) << "the refused create emptied nothing";
    EXPECT_TRUE(second.OpenExisting(path));
}

TEST_F(DiskTest, MissingFilesAndClosedFilesFailWithAReason) {
    pf::File file;
    EXPECT_FALSE(file.OpenExisting("\\none.bin"));
    EXPECT_NE(file.LastError().find("none.bin"), std::string::npos);
    // Starts at a value other than zero, so the check below proves that a failed read sets the
    // count itself.
    size_t got = 7;
    char buffer[4];
    EXPECT_FALSE(file.Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(file.Write(buffer, sizeof buffer));
    EXPECT_FALSE(file.Sync());
}

TEST_F(DiskTest, OnlyRegularFilesOpenAndTheRestIsRefusedAtOnce) {
    fs::create_directories(root_ / "folder.bin");
    test::NamedPipe pipe(root_ / "pipe.bin");
    ASSERT_TRUE(pipe.Created());
    // Opening a named pipe for reading normally blocks until a writer opens the other end, so a
    // plain open would hang here instead of failing.
    for (const char* path : {"\\folder.bin", "\\pipe.bin"}) {
        pf::File file;
        EXPECT_FALSE(file.OpenExisting(path)) << path;
        EXPECT_NE(file.LastError().find("not a regular file"), std::string::npos) << path;
    }
    EXPECT_FALSE(pipe.ReleasedAReader()) << "the open waited for a writer";
}

TEST_F(DiskTest, RenameReplacesTheTargetInOneStep) {
    pf::File f;
    ASSERT_TRUE(f.CreateNew("\\new.tmp"));
    // The two contents differ in length, 3 against 4 bytes, so the size after the rename tells
    // which one survived.
    f.Write("new", 3);
    f.Close();
    ASSERT_TRUE(f.CreateNew("\\cfg.bin"));
    f.Write("old!", 4);
    f.Close();
    EXPECT_TRUE(pf::Disk::Rename("\\new.tmp", "\\cfg.bin"));
    EXPECT_FALSE(pf::Disk::Exists("\\new.tmp"));
    EXPECT_EQ(fs::file_size(root_ / "cfg.bin"), 3u);
    EXPECT_FALSE(pf::Disk::Rename("\\cfg.bin", "\\..\\out.bin"));
    EXPECT_TRUE(pf::Disk::Exists("\\cfg.bin")) << "a refused rename leaves the file";
}

TEST(DiskRoot, DefaultsBelowTheUsersDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The pointer from getenv may go stale once the variable is changed, so the text is copied
    // first. Afterwards the pointer only tells whether the variable was set at all.
    const std::string keep = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(pf::Disk::DefaultRoot(), fs::path("/srv/data/kv4mx-pavo/disk"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(pf::Disk::DefaultRoot().filename(), "disk");
    EXPECT_NE(pf::Disk::DefaultRoot().string().find(".local/share/kv4mx-pavo"), std::string::npos);
    if (saved != nullptr) {
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    }
}

}  // namespace
}  // namespace pavo

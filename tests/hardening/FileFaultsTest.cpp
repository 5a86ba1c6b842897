// The injected disk faults behave as the real ones they stand for.
#include "platform/testing/FileFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Disk.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPath = "\\System_Disk\\faults.bin";
constexpr const char* kOther = "\\System_Disk\\other.bin";

class FileFaultsTest : public ::testing::Test {
protected:
    // Injected faults stay in force from one file to the next, so they are lifted here even when a
    // test stops at a failed assertion.
    void TearDown() override { pf::FileFaults::Reset(); }

    // The mapping is dereferenced unchecked, so `path` must be one that the disk can map.
    static fs::path Host(const char* path) { return *pf::Disk::Map(path); }

    // Creates `path` holding `size` bytes; true when every step succeeded.
    static bool WriteFile(const char* path, std::size_t size, std::string* error = nullptr) {
        pf::File file;
        const std::vector<char> data(size, 'x');
        // A refused create skips the write, so the error read below is then the create's own.
        const bool ok = file.CreateNew(path) && file.Write(data.data(), data.size());
        if (error != nullptr)
            *error = file.LastError();
        return ok;
    }

    ScratchDisk disk;
};

TEST_F(FileFaultsTest, FullDiskTakesWhatFitsThenRefuses) {
    pf::FileFaults::FailWriteAfter(30);
    std::string error;
    EXPECT_FALSE(WriteFile(kPath, 100, &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // Of the 100 bytes the first 30 stay in the file, although the write as a whole reports
    // failure.
    EXPECT_EQ(fs::file_size(Host(kPath)), 30u);
    // Still full for the next file.
    EXPECT_FALSE(WriteFile(kOther, 1));
    // Creating needs no space: the file exists, and only its single byte is refused.
    EXPECT_EQ(fs::file_size(Host(kOther)), 0u);

    pf::FileFaults::Reset();
    EXPECT_TRUE(WriteFile(kOther, 100));
    EXPECT_EQ(fs::file_size(Host(kOther)), 100u);
}

TEST_F(FileFaultsTest, SpaceIsSharedByEveryWrite) {
    pf::FileFaults::FailWriteAfter(250);
    EXPECT_TRUE(WriteFile(kPath, 200));
    EXPECT_FALSE(WriteFile(kOther, 100));
    // The first file used 200 of the 250 bytes, which leaves 50 for the second.
    EXPECT_EQ(fs::file_size(Host(kOther)), 50u);
}

TEST_F(FileFaultsTest, ReadOnlyFolderCreatesNothing) {
    pf::FileFaults::FailCreate();
    std::string error;
    EXPECT_FALSE(WriteFile(kPath, 10, &error));
    EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(Host(kPath)));
}

TEST_F(FileFaultsTest, FailedRenameLeavesBothFiles) {
    // The sizes differ so that they tell which contents each name holds after the rename.
    ASSERT_TRUE(WriteFile(kPath, 10));
    ASSERT_TRUE(WriteFile(kOther, 20));
    pf::FileFaults::FailRename();
    EXPECT_FALSE(pf::Disk::Rename(kOther, kPath));
    EXPECT_EQ(fs::file_size(Host(kPath)), 10u);
    EXPECT_EQ(fs::file_size(Host(kOther)), 20u);

    pf::FileFaults::Reset();
    EXPECT_TRUE(pf::Disk::Rename(kOther, kPath));
    // The target already existed: a rename that succeeds replaces its 10 bytes with the 20 of the
    // source.
    EXPECT_EQ(fs::file_size(Host(kPath)), 20u);
}

}  // namespace
}  // namespace pavo

// The injected disk faults behave as the real ones they stand for, and a whole-file write
// that meets one leaves the target as it was and nothing of its own.
#include "platform/testing/FileFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Disk.h"
#include "platform/WholeFileWriter.h"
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

    // Writes `size` bytes to `path` whole; true when it worked.
    static bool WriteFile(const char* path, std::size_t size, std::string* error = nullptr) {
        std::string why;
        const bool ok = pf::WholeFileWriter::WriteWhole(path, std::string(size, 'x'), why);
        if (error != nullptr)
            *error = why;
        return ok;
    }

    // The files in the disk's folder: the targets, and any temporary a write left.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Host(kPath).parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    ScratchDisk disk;
};

TEST_F(FileFaultsTest, FullDiskRefusesEveryWriteUntilItHasRoomAgain) {
    ASSERT_TRUE(WriteFile(kPath, 10));
    pf::FileFaults::FailWriteAfter(30);
    std::string error;
    EXPECT_FALSE(WriteFile(kPath, 100, &error));
    EXPECT_EQ(error, std::string("cannot write ") + kPath + ": No space left on device");
    EXPECT_EQ(fs::file_size(Host(kPath)), 10u);
    // Still full for the next file.
    EXPECT_FALSE(WriteFile(kOther, 1));
    EXPECT_EQ(Entries(), std::vector<std::string>{"faults.bin"});

    pf::FileFaults::Reset();
    EXPECT_TRUE(WriteFile(kOther, 100));
    EXPECT_EQ(fs::file_size(Host(kOther)), 100u);
}

TEST_F(FileFaultsTest, SpaceIsSharedByEveryWrite) {
    pf::FileFaults::FailWriteAfter(250);
    EXPECT_TRUE(WriteFile(kPath, 200));
    EXPECT_FALSE(WriteFile(kOther, 100));
    EXPECT_FALSE(fs::exists(Host(kOther)));
}

TEST_F(FileFaultsTest, ReadOnlyFolderCreatesNothing) {
    pf::FileFaults::FailCreate();
    std::string error;
    EXPECT_FALSE(WriteFile(kPath, 10, &error));
    EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(Host(kPath)));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileFaultsTest, FailedRenameKeepsTheTargetAndRemovesTheNewFile) {
    ASSERT_TRUE(WriteFile(kPath, 10));
    pf::FileFaults::FailRename();
    std::string error;
    EXPECT_FALSE(WriteFile(kPath, 20, &error));
    EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
    EXPECT_EQ(fs::file_size(Host(kPath)), 10u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"faults.bin"});

    pf::FileFaults::Reset();
    EXPECT_TRUE(WriteFile(kPath, 20));
    EXPECT_EQ(fs::file_size(Host(kPath)), 20u);
}

}  // namespace
}  // namespace pavo

/*
 * Gives a test its own temporary folder as the platform's disk root and puts the previous root
 * back afterwards.
 */
#include "support/ScratchDisk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "core/MainDialog.h"
#include "platform/Disk.h"

namespace pavo {

namespace fs = std::filesystem;

ScratchDisk::ScratchDisk() : previousRoot_(pf::Disk::Root()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? info->name() : "bench";
    // A slash left in the name would be read as a path separator and nest the folder.
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests: "Name/3"
    root_ =
        fs::path(::testing::TempDir()) / ("pavo_disk_" + std::to_string(::getpid()) + "_" + name);
    Wipe();
    pf::Disk::SetRoot(root_);
}

ScratchDisk::~ScratchDisk() {
    // The root is switched back before the folder it pointed to is deleted.
    pf::Disk::SetRoot(previousRoot_);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void ScratchDisk::Wipe() {
    fs::remove_all(root_);
    fs::create_directories(root_);
}

fs::path ScratchDisk::DefaultConfigFile() const {
    return *pf::Disk::Map(kDefaultConfigPath);
}

}  // namespace pavo

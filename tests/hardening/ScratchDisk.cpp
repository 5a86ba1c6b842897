/*
 * Redirects the disk root shared through pf::Disk to a folder named after the running test, and
 * puts the earlier root back on destruction.
 */
#include "hardening/ScratchDisk.h"

#include <gtest/gtest.h>

#include "core/MainDialog.h"
#include "platform/Disk.h"

namespace pavo {

namespace fs = std::filesystem;

ScratchDisk::ScratchDisk() : previousRoot_(pf::Disk::Root()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(::testing::TempDir()) /
            ("pavo_hardening_" + std::string(info != nullptr ? info->name() : "disk"));
    fs::remove_all(root_);
    pf::Disk::SetRoot(root_);
}

ScratchDisk::~ScratchDisk() {
    pf::Disk::SetRoot(previousRoot_);
    // With an error code the removal reports failure without throwing a filesystem error out of
    // the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void ScratchDisk::Wipe() {
    fs::remove_all(root_);
}

fs::path ScratchDisk::DefaultConfigFile() const {
    return *pf::Disk::Map(kDefaultConfigPath);
}

}  // namespace pavo

/*
 * Forwards each fault query to the one installed object; with none installed, creates and renames
 * go ahead and a write gets its full size.
 */
#include "platform/DiskFaults.h"

namespace pf {

namespace {
DiskFaults* installed = nullptr;
}

void DiskFaults::Install(DiskFaults* faults) {
    installed = faults;
}

bool DiskFaults::CreateFails() {
    return installed != nullptr && installed->FailCreateNow();
}

bool DiskFaults::RenameFails() {
    return installed != nullptr && installed->FailRenameNow();
}

std::size_t DiskFaults::WriteAllowance(std::size_t size) {
    return installed != nullptr ? installed->AllowWrite(size) : size;
}

}  // namespace pf

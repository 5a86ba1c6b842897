/*
 * Keeps one process-wide set of pretended disk faults and answers queries from it, setting errno
 * as a real failure would. A fault stays on until Reset, while the space left shrinks with each
 * write.
 */
#include "platform/FileFaults.h"

#include <cerrno>
#include <optional>

namespace pf {

namespace {

struct Faults {
    bool create = false;
    bool rename = false;
    std::optional<std::size_t> spaceLeft;  // nothing: the disk never fills
};

Faults& Current() {
    static Faults faults;
    return faults;
}

}  // namespace

void FileFaults::FailCreate() {
    Current().create = true;
}

void FileFaults::FailWriteAfter(std::size_t bytes) {
    Current().spaceLeft = bytes;
}

void FileFaults::FailRename() {
    Current().rename = true;
}

void FileFaults::Reset() {
    Current() = Faults{};
}

bool FileFaults::CreateFails() {
    if (!Current().create)
        return false;
    errno = EROFS;
    return true;
}

bool FileFaults::RenameFails() {
    if (!Current().rename)
        return false;
    errno = EIO;
    return true;
}

std::size_t FileFaults::WriteAllowance(std::size_t size) {
    std::optional<std::size_t>& left = Current().spaceLeft;
    if (!left)
        return size;
    if (size <= *left) {
        *left -= size;
        return size;
    }
    // With 10 bytes left, a write of 6 leaves 4; the next write of 6 gets 4 and ENOSPC.
    const std::size_t fits = *left;
    *left = 0;
    errno = ENOSPC;
    return fits;
}

}  // namespace pf

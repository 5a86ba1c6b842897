/*
 * Keeps one static set of disk faults and installs it as the DiskFaults hook when a test sets any
 * of them. The setters go through Current, so faults add up; Reset clears them and then removes
 * the hook.
 */
#include "platform/testing/FileFaults.h"

#include <cerrno>
#include <optional>

#include "platform/DiskFaults.h"

namespace pf {

namespace {

class InjectedFaults : public DiskFaults {
public:
    bool create = false;
    bool rename = false;
    std::optional<std::size_t> spaceLeft;  // nothing: the disk never fills

protected:
    bool FailCreateNow() override {
        if (!create)
            return false;
        errno = EROFS;
        return true;
    }

    bool FailRenameNow() override {
        if (!rename)
            return false;
        errno = EIO;
        return true;
    }

    std::size_t AllowWrite(std::size_t size) override {
        if (!spaceLeft)
            return size;
        // With 10 bytes left, a write of 4 passes whole and leaves 6; a following write of 8 gets
        // 6 and ENOSPC, and later non-empty writes get 0.
        if (size <= *spaceLeft) {
            *spaceLeft -= size;
            return size;
        }
        const std::size_t fits = *spaceLeft;
        *spaceLeft = 0;
        errno = ENOSPC;
        return fits;
    }
};

// Installed while any fault is set, so nothing sees a fault between tests.
InjectedFaults& Current() {
    static InjectedFaults faults;
    DiskFaults::Install(&faults);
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
    InjectedFaults& faults = Current();
    faults.create = faults.rename = false;
    faults.spaceLeft.reset();
    // Must come last, since Current above has just installed the hook again.
    DiskFaults::Install(nullptr);
}

}  // namespace pf

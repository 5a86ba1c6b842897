#pragma once

// Private to the platform: faults File and WholeFileWriter consult before touching the host's
// files.
// None is installed in the program as shipped; the test support installs one to make a
// folder read-only, a disk full or a rename fail.
#include <cstddef>

namespace pf {

class DiskFaults {
public:
    virtual ~DiskFaults() = default;

    static void Install(DiskFaults* faults);  // nullptr: no faults

    // Whether the operation fails, with errno set when it does.
    static bool CreateFails();
    static bool RenameFails();
    // How many of `size` bytes a write may still put on the disk; less than `size` (and errno
    // set) once the disk is full.
    static std::size_t WriteAllowance(std::size_t size);

protected:
    virtual bool FailCreateNow() = 0;
    virtual bool FailRenameNow() = 0;
    virtual std::size_t AllowWrite(std::size_t size) = 0;
};

}  // namespace pf

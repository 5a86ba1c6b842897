#pragma once

#include <cstddef>

namespace pf {

// Faults of the controller's disk, injected by tests: a folder where nothing can be created,
// a disk that fills up, a rename that does not happen. File and WholeFileWriter consult them;
// with none set they change nothing. Each fault stays until Reset.
class FileFaults {
public:
    // Creating a new file fails as in a read-only folder (EROFS).
    static void FailCreate();
    // The disk takes `bytes` more bytes in all, then File::Write fails as on a full disk
    // (ENOSPC); the bytes that still fitted are written.
    static void FailWriteAfter(std::size_t bytes);
    // Renaming a new file over its target fails and leaves both as they were (EIO).
    static void FailRename();
    static void Reset();
};

}  // namespace pf

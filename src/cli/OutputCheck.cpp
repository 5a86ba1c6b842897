#include "cli/OutputCheck.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

namespace pavo {
namespace {

// The errors a failed write leaves behind; any other value of errno is not the write's.
bool WriteError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO:
        case EPIPE:
        case EBADF:
        case EROFS:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool OutputCheck::Flushed(std::ostream& out, std::ostream& err) {
    // A write that failed before now may have left its reason behind.
    const bool written = out.good();
    int reason = written ? 0 : errno;
    errno = 0;
    out.flush();
    if (written && out.good())
        return true;
    if (written)
        reason = errno;
    err << "kv4mx-pavo: cannot write the standard output"
        << (WriteError(reason) ? std::string(": ") + std::strerror(reason) : std::string()) << "\n";
    return false;
}

}  // namespace pavo

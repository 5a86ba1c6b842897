/*
 * Replaces a file in one step, so that the path holds either the old content or the new. Write
 * picks the permission bits, fills a temporary file beside the target, flushes it to disk and
 * renames it over the target; a failure after the temporary file exists removes it again.
 */
#include "cli/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pavo {
namespace {

std::string Reason() {
    return std::strerror(errno);
}

// The permissions a file created now would get.
mode_t NewFileMode() {
    // umask can only be read by setting it, so it is cleared and put back at once; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool OutputFile::Write(const std::string& path, std::string_view bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(target, ec))) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    mode_t mode = NewFileMode();
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The same folder keeps the rename within one file system; "a/b.bin" gives "a/.b.bin.XXXXXX".
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + Reason();
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // The reason is taken before close, which may change errno.
    const std::string why = ok ? "" : Reason();
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + Reason();
        ::unlink(temp.c_str());
        return false;
    }
    if (!ok) {
        error = "cannot write " + path + ": " + (why.empty() ? Reason() : why);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace pavo

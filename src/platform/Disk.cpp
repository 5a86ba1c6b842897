/*
 * Turns controller paths, which begin with a backslash, into host paths under one root folder, and
 * reads and writes regular files through POSIX descriptors. Path mapping hangs on the root kept in
 * RootStorage; OpenExisting, Exists and Delete all go through Map, so a refused path never reaches
 * the file system, while CreateUnique takes a host path as it is. A File holds at most one
 * descriptor, with -1 for closed, and its failing calls leave their reason in error_. Data written
 * must be flushed with Sync before Close, since closing does not flush to the device.
 */
#include "platform/Disk.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/DiskFaults.h"

namespace pf {

namespace fs = std::filesystem;

namespace {

// The default is worked out on the first call, even when that call comes from SetRoot. An empty
// path stands for no usable folder, and Map then refuses controller paths.
fs::path& RootStorage() {
    static fs::path root = Disk::DefaultRoot().value_or(fs::path());
    return root;
}

// $HOME, or the password database's home folder of the user we run as when it is unset (a
// system service); nothing when neither names an absolute folder.
std::optional<fs::path> HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return fs::path(home);
    }
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the 4096 fallback.
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int rc = 0;
    // ERANGE means the entry did not fit: the buffer doubles, from 4096 in eight steps to 1 MiB.
    // If that is still too small the loop ends with rc set, and the lookup counts as failed.
    while ((rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return fs::path(found->pw_dir);
}

// Reads errno, so call it straight after the call that failed.
std::string ErrnoText(std::string_view what, std::string_view path) {
    return std::string(what) + " \"" + std::string(path) + "\": " + std::strerror(errno);
}

// Built by appending: GCC 12 warns falsely about `"\"" + std::string(...)` at -O2.
std::string InUseText(std::string_view path) {
    std::string text = "\"";
    text.append(path);
    text.append("\" is in use");
    return text;
}

std::string NotRegularText(std::string_view path) {
    std::string text = "\"";
    text.append(path);
    text.append("\" is not a regular file");
    return text;
}

// Why a segment of a controller path may not be followed, or nullptr when it may.
const char* RefusedSegment(std::string_view segment) {
    if (segment.empty()) {
        return "an empty folder name";
    }
    if (segment == "." || segment == "..") {
        return "a relative folder name";
    }
    for (char c : segment) {
        if (c == ':') {
            return "a drive name";
        }
        if (c == '/') {
            return "a host path separator";
        }
        if (c == '\0') {
            return "a null character";
        }
    }
    return nullptr;
}

}  // namespace

void Disk::SetRoot(fs::path root) {
    RootStorage() = std::move(root);
}

const fs::path& Disk::Root() {
    return RootStorage();
}

// An absolute XDG_DATA_HOME wins; a relative or unset one falls back to the home folder. The
// result is only a path: nothing is created here.
std::optional<fs::path> Disk::DefaultRoot(std::string* why) {
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path owner;  // the folder that must be the user's own
    fs::path base;
    if (data != nullptr && data[0] == '/') {
        owner = base = data;
    } else if (const auto home = HomeFolder()) {
        owner = *home;
        base = *home / ".local" / "share";
    } else {
        if (why != nullptr) {
            *why =
                "no home folder: HOME is not set and the password database has none for this "
                "user";
        }
        return std::nullopt;
    }
    struct stat info {};
    // Mode 0777 is refused and 0755 passes. A folder that stat cannot reach, such as one not made
    // yet, passes too.
    if (::stat(owner.c_str(), &info) == 0 && (info.st_mode & S_IWOTH) != 0) {
        if (why != nullptr) {
            *why = "the folder " + owner.string() + " is writable by every user";
        }
        return std::nullopt;
    }
    return base / "kv4mx-pavo" / "disk";
}

bool Disk::IsControllerPath(std::string_view path) {
    return !path.empty() && path[0] == '\\';
}

// A path without the leading backslash is a host path and comes back unchanged. For a controller
// path each segment is checked before it is appended: with root /r, "\a\b.txt" becomes /r/a/b.txt,
// while "\", "\a\" and "\a\\b" are refused for an empty segment.
std::optional<fs::path> Disk::Map(std::string_view path, std::string* error) {
    if (!IsControllerPath(path)) {
        if (path.empty()) {
            if (error != nullptr) {
                *error = "empty file name";
            }
            return std::nullopt;
        }
        return fs::path(std::string(path));
    }
    if (Root().empty()) {
        if (error != nullptr) {
            *error = "no folder holds the controller's disk";
        }
        return std::nullopt;
    }
    fs::path mapped = Root();
    std::string_view rest = path.substr(1);
    while (true) {
        const size_t cut = rest.find('\\');
        const std::string_view segment = rest.substr(0, cut);
        // The check must come before the append: ".." would climb out of the root, and a segment
        // starting with '/' would make operator/= discard the root altogether.
        if (const char* why = RefusedSegment(segment)) {
            if (error != nullptr) {
                *error = "refused path \"" + std::string(path) + "\": it contains " + why;
            }
            return std::nullopt;
        }
        mapped /= std::string(segment);
        if (cut == std::string_view::npos) {
            break;
        }
        rest = rest.substr(cut + 1);
    }
    return mapped;
}

// Links are followed, so a link to a regular file counts as existing. The error code keeps a
// failed lookup from throwing; it yields false.
bool Disk::Exists(std::string_view path) {
    const auto mapped = Map(path);
    std::error_code ec;
    return mapped && fs::is_regular_file(*mapped, ec);
}

bool Disk::Delete(std::string_view path) {
    const auto mapped = Map(path);
    if (!mapped) {
        return false;
    }
    // A file or a link (the link itself, never what it points to); folders are left alone.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(*mapped, ec);
    if (ec || !(fs::is_regular_file(status) || fs::is_symlink(status))) {
        return false;
    }
    return fs::remove(*mapped, ec);
}

File::~File() {
    Close();
}

// hostPath must end in the six X characters mkostemp demands; they are overwritten in place, so on
// success the caller reads the chosen name from it.
bool File::CreateUnique(std::string& hostPath, unsigned mode) {
    Close();
    const int fd = DiskFaults::CreateFails() ? -1 : ::mkostemp(hostPath.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = ErrnoText("cannot create", hostPath);
        return false;
    }
    // mkostemp creates the file with mode 0600; fchmod then sets the wanted bits exactly, without
    // the umask taking any away.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        error_ = ErrnoText("cannot set the permissions of", hostPath);
        const int failed = errno;
        ::close(fd);
        ::unlink(hostPath.c_str());
        errno = failed;  // for the caller's message
        return false;
    }
    fd_ = fd;
    error_.clear();
    return true;
}

bool File::OpenExisting(std::string_view path) {
    Close();
    const auto mapped = Disk::Map(path, &error_);
    if (!mapped) {
        return false;
    }
    // Opened without waiting, so a named pipe or a device cannot hold the window; only a
    // regular file is kept.
    const int fd = ::open(mapped->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = ErrnoText("cannot open", path);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = NotRegularText(path);
        ::close(fd);
        return false;
    }
    // Non-blocking mode was wanted only for the open itself, so it is taken off again before
    // reading.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // The lock belongs to this open of the file, so a second File on the same path fails at once,
    // even within one process. It binds only those who also call flock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = InUseText(path);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    error_.clear();
    return true;
}

// Reaching the end early is still success: asking for 100 bytes of a 60-byte file returns true
// with *got at 60. Callers that need the full size must compare it. After a read error *got holds
// what had arrived by then.
bool File::Read(void* buffer, std::size_t size, std::size_t* got) {
    if (got != nullptr) {
        *got = 0;
    }
    if (fd_ < 0) {
        error_ = "the file is not open";
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t total = 0;
    while (total < size) {
        const ssize_t n = ::read(fd_, out + total, size - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = std::string("read error: ") + std::strerror(errno);
            if (got != nullptr) {
                *got = total;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    if (got != nullptr) {
        *got = total;
    }
    return true;
}

// With a size of 100 and an allowance of 40, 40 bytes are written and the call then fails with the
// disk-full text. A failed write may thus leave part of the data in the file.
bool File::Write(const void* buffer, std::size_t size) {
    if (fd_ < 0) {
        error_ = "the file is not open";
        return false;
    }
    const auto* in = static_cast<const char*>(buffer);
    std::size_t total = 0;
    // A disk that fills up takes only the part that still fits.
    const std::size_t allowed = DiskFaults::WriteAllowance(size);
    while (total < allowed) {
        const ssize_t n = ::write(fd_, in + total, allowed - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = std::strerror(errno);
            return false;
        }
        total += static_cast<std::size_t>(n);
    }
    if (allowed < size) {
        error_ = std::strerror(ENOSPC);
        return false;
    }
    return true;
}

bool File::Sync() {
    if (fd_ < 0) {
        error_ = "the file is not open";
        return false;
    }
    if (::fsync(fd_) != 0) {
        error_ = std::string("cannot flush: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Resetting fd_ makes a second call harmless, which the destructor and both opening methods rely
// on. error_ is kept, so the last reason can still be read.
void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // also releases the lock
        fd_ = -1;
    }
}

}  // namespace pf

#include "platform/WholeFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/DiskFaults.h"

namespace pf {

namespace fs = std::filesystem;

namespace {

// Room left in a file name for the mark and the unique part, so a long target name still
// gives a temporary name the file system takes.
constexpr std::size_t kLongestStem = 200;
constexpr std::string_view kUnique = "XXXXXX";

// Why a file of this type may not be replaced by a regular file.
const char* NotRegular(mode_t type) {
    if (S_ISDIR(type))
        return "it is a folder";
    if (S_ISLNK(type))
        return "it is a symbolic link";
    if (S_ISCHR(type) || S_ISBLK(type))
        return "it is a device";
    if (S_ISFIFO(type))
        return "it is a named pipe";
    if (S_ISSOCK(type))
        return "it is a socket";
    return "it is not a regular file";
}

// The file-creation mask, read without changing it (umask() would change it for every
// thread while it is read back).
mode_t CreationMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    }
    return 022;
}

// Removes what an interrupted write of ours left in `folder`: our temporaries' names, regular
// files of the user we run as, untouched for kStaleAge. Best effort: the write goes on
// whatever this finds.
void RemoveStaleTemporaries(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int fd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!WholeFileWriter::IsTemporaryName(entry->d_name))
            continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (now - info.st_mtime >= WholeFileWriter::kStaleAge.count())
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The rename reaches the disk only with its folder. 0, or why the folder was not flushed; a
// file system that cannot flush a folder (EINVAL) keeps the rename all the same.
int FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int failed = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return failed == EINVAL ? 0 : failed;
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::string_view path, Paths paths) : path_(path), paths_(paths) {}

WholeFileWriter::~WholeFileWriter() {
    Abandon();
}

bool WholeFileWriter::IsTemporaryName(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kUnique.size();
    if (name.size() <= tail + 1 || name[0] != '.')
        return false;
    const std::string_view mark = name.substr(name.size() - tail, kTemporaryMark.size());
    if (mark != kTemporaryMark)
        return false;
    for (char c : name.substr(name.size() - kUnique.size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            return false;
    }
    return true;
}

bool WholeFileWriter::Fail(std::string_view reason) {
    error_ = "cannot write " + path_ + ": ";
    error_.append(reason);
    return false;
}

bool WholeFileWriter::FailWithErrno() {
    return Fail(std::strerror(errno));
}

std::string WholeFileWriter::Refusal() const {
    struct stat info {};
    if (::lstat(target_.c_str(), &info) != 0)
        return errno == ENOENT ? "" : std::strerror(errno);
    return S_ISREG(info.st_mode) ? "" : NotRegular(info.st_mode);
}

bool WholeFileWriter::Begin() {
    Abandon();
    error_.clear();
    if (path_.empty())
        return Fail("empty file name");
    const bool controller = paths_ == Paths::ControllerOrHost && Disk::IsControllerPath(path_);
    std::string why;
    const auto mapped = controller ? Disk::Map(path_, &why) : fs::path(path_);
    if (!mapped)
        return Fail(why);
    target_ = mapped->string();
    const fs::path folder = mapped->has_parent_path() ? mapped->parent_path() : fs::path(".");
    if (controller) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            return Fail("cannot create the folder " + folder.string() + ": " + ec.message());
    }
    struct stat info {};
    if (::lstat(target_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return Fail(NotRegular(info.st_mode));
        mode_ = info.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode_ = 0666 & ~CreationMask();
    } else {
        return FailWithErrno();
    }

    RemoveStaleTemporaries(folder);
    const std::string stem = mapped->filename().string().substr(0, kLongestStem);
    std::string temp =
        (folder / ("." + stem + std::string(kTemporaryMark) + std::string(kUnique))).string();
    if (!file_.CreateUnique(temp, mode_))
        return FailWithErrno();
    temp_ = std::move(temp);
    return true;
}

bool WholeFileWriter::Write(const void* data, std::size_t size) {
    if (temp_.empty())
        return Fail("the file is not open");
    if (!file_.Write(data, size)) {
        Abandon();
        return Fail(file_.LastError());
    }
    return true;
}

bool WholeFileWriter::Commit() {
    if (temp_.empty())
        return Fail("the file is not open");
    if (!file_.Sync()) {
        Abandon();
        return Fail(file_.LastError());
    }
    file_.Close();
    // The target may have become something else while we wrote.
    if (const std::string refusal = Refusal(); !refusal.empty()) {
        Abandon();
        return Fail(refusal);
    }
    if (DiskFaults::RenameFails() || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int saved = errno;
        Abandon();
        errno = saved;
        return FailWithErrno();
    }
    temp_.clear();
    const fs::path target(target_);
    if (const int failed = FlushFolder(target.has_parent_path() ? target.parent_path() : ".")) {
        return Fail(std::string("the new file is in place, but its folder cannot be flushed: ") +
                    std::strerror(failed));
    }
    return true;
}

void WholeFileWriter::Abandon() {
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool WholeFileWriter::WriteWhole(std::string_view path, std::string_view bytes, std::string& error,
                                 Paths paths) {
    WholeFileWriter writer(path, paths);
    if (writer.Begin() && writer.Write(bytes.data(), bytes.size()) && writer.Commit())
        return true;
    error = writer.LastError();
    return false;
}

}  // namespace pf

#include "cli/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/ConfigError.h"

namespace pavo {
namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& why) {
    throw ConfigError("cannot read " + path + ": " + why);
}

[[noreturn]] void TooLarge(const std::string& path) {
    throw ConfigError(path + ": too large to be a configuration file");
}

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// One read, retried when a signal interrupts it: the count, 0 at the end, -1 with errno.
ssize_t ReadSome(int fd, char* into, std::size_t size) {
    ssize_t got;
    do {
        got = ::read(fd, into, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace

std::string InputFile::Read(const std::string& path) {
    // Opening a FIFO for reading blocks until a writer opens it; without blocking it does not.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
        CannotRead(path, std::strerror(errno));
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        CannotRead(path, std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        CannotRead(path, "it is a folder");
    if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > kLargest)
        TooLarge(path);

    std::string bytes;
    char chunk[8192];
    if (S_ISFIFO(status.st_mode)) {
        // A pipe without a writer reads as its end at once; one with a writer, even a writer
        // that has written nothing yet, answers "try again". Only the first is refused: the
        // second is a producer still at work, as `<(cat a)` is.
        const ssize_t got = ReadSome(fd.Get(), chunk, sizeof chunk);
        if (got == 0)
            CannotRead(path, "a pipe with no writer (nothing to read)");
        if (got < 0 && errno != EAGAIN)
            CannotRead(path, std::strerror(errno));
        if (got > 0)
            bytes.append(chunk, static_cast<std::size_t>(got));
    }
    // From here on wait for the data like any reader.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        CannotRead(path, std::strerror(errno));
    for (;;) {
        const ssize_t got = ReadSome(fd.Get(), chunk, sizeof chunk);
        if (got < 0)
            CannotRead(path, std::strerror(errno));
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > kLargest)
            TooLarge(path);
    }
    return bytes;
}

}  // namespace pavo

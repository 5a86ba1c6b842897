/*
 * Creates a FIFO and runs a watchdog thread that frees a reader stuck waiting for a writer. The
 * thread starts only if the FIFO was created, and the destructor joins it before removing the
 * path. One mutex guards both the stop flag and the released flag.
 */
#include "support/NamedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace pavo::test {

NamedPipe::NamedPipe(std::filesystem::path path) : path_(std::move(path)) {
    created_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (!created_)
        return;
    watchdog_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            // The five seconds count from the start of this wait, not from the moment a reader
            // opened the pipe.
            if (done_.wait_for(lock, std::chrono::seconds(5)) == std::cv_status::timeout &&
                !stopping_) {
                // Succeeds only while a reader has the pipe open (and so is waiting).
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    released_ = true;
                }
            }
        }
    });
}

NamedPipe::~NamedPipe() {
    if (watchdog_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex, so the notification can't fall between the watchdog's check of
            // the flag and its wait.
            stopping_ = true;
        }
        done_.notify_all();
        watchdog_.join();
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

bool NamedPipe::ReleasedAReader() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
}

}  // namespace pavo::test

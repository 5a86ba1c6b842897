#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace pavo::test {

// A named pipe at `path` for as long as the object lives. Nothing ever writes to it, so a
// reader that waits for a writer would wait for ever: after a few seconds a watchdog opens and
// closes the writing end, which lets such a reader go on (it then reads an empty pipe) and the
// test fail instead of hanging.
class NamedPipe {
public:
    explicit NamedPipe(std::filesystem::path path);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool Created() const { return created_; }
    // True once the watchdog had to let a waiting reader go.
    bool ReleasedAReader() const;

private:
    std::filesystem::path path_;
    bool created_ = false;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool stopping_ = false;
    bool released_ = false;
    std::thread watchdog_;
};

}  // namespace pavo::test

#include "cli/ChildCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

namespace pavo {
namespace {

// One line per record on the pipe, its first byte saying what it is.
constexpr char kText = 'T';      // a line of the report
constexpr char kCalling = 'C';   // a call is being made: its name, a tab, where
constexpr char kReturned = 'R';  // the call returned
constexpr char kEnded = 'E';     // the check is over: its result
constexpr char kFailed = 'F';    // the check itself failed: why

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(3);  // the parent is gone: nobody hears the rest
        done += static_cast<std::size_t>(n);
    }
}

// The child's side: the report goes over the pipe line by line, ahead of each call, so the
// parent has printed everything before the call that may never return.
class PipeReport : public CallWatch {
public:
    PipeReport(int fd, std::ostringstream& text) : fd_(fd), text_(text) {}

    void Calling(const std::string& call, const std::string& where) override {
        Send(kCalling, call + "\t" + where);
    }
    void Returned() override { Send(kReturned, ""); }

    void Send(char kind, const std::string& payload) {
        std::string records;
        std::istringstream lines(text_.str());
        text_.str("");
        for (std::string line; std::getline(lines, line);)
            records += kText + line + "\n";
        records += kind + payload + "\n";
        WriteAll(fd_, records);
    }

private:
    int fd_;
    std::ostringstream& text_;
};

[[noreturn]] void RunChild(const ChildCheck::Body& body, int fd) {
    // The library's own chatter goes to the error stream: the standard output is the report.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // A crash ends the child with the signal itself, so the parent can name it; no core file.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    std::ostringstream text;
    PipeReport report(fd, text);
    try {
        const int result = body(text, report);
        report.Send(kEnded, std::to_string(result));
    } catch (const std::exception& e) {
        report.Send(kFailed, e.what());
    }
    // Nothing of the parent's (buffers, exit handlers, leak checks) runs twice.
    ::_exit(0);
}

std::string SignalName(int signal) {
    if (const char* abbreviation = ::sigabbrev_np(signal))
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

std::string ChildCheck::Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

ChildCheck::Outcome ChildCheck::Run(const Body& body, double deadline, std::ostream& out) {
    Outcome outcome;
    // What is buffered now would otherwise be in the child's copy of the buffers as well.
    out.flush();
    std::fflush(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        outcome.failure = std::string("the check cannot start: ") + std::strerror(errno);
        return outcome;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        outcome.failure = std::string("the check cannot start: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(body, fds[1]);
    }
    ::close(fds[1]);
    const int fd = fds[0];

    using Clock = std::chrono::steady_clock;
    const auto allowed =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(deadline));
    std::string call = "the check", where, failedWith, pending;
    bool ended = false, timedOut = false;
    auto last = Clock::now();
    while (!ended) {
        const auto left = allowed - (Clock::now() - last);
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        if (ms <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(ms));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        char chunk[4096];
        const ssize_t got = ready < 0 ? -1 : ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // the child is gone (or the pipe failed): its status tells how
        last = Clock::now();
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; !ended && (end = pending.find('\n')) != std::string::npos;) {
            const std::string record = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (record.empty())
                continue;
            const std::string payload = record.substr(1);
            switch (record[0]) {
                case kText:
                    out << payload << "\n" << std::flush;
                    break;
                case kCalling: {
                    const auto tab = payload.find('\t');
                    call = payload.substr(0, tab);
                    where = tab == std::string::npos ? "" : payload.substr(tab + 1);
                    break;
                }
                case kReturned:
                    call = "the check";
                    where.clear();
                    break;
                case kEnded:
                    outcome.result = std::atoi(payload.c_str());
                    ended = true;
                    break;
                case kFailed:
                    failedWith = payload;
                    ended = true;
                    break;
            }
        }
    }
    ::close(fd);
    if (timedOut)
        ::kill(pid, SIGKILL);
    const int status = Reap(pid);

    const std::string on = where.empty() ? "" : " on " + where;
    if (timedOut) {
        outcome.failure = call + " gave no answer within " + Seconds(deadline) + " s" + on;
    } else if (!failedWith.empty()) {
        outcome.failure = "the check failed: " + failedWith;
    } else if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.finished = true;
    } else if (WIFSIGNALED(status)) {
        outcome.failure = call + " crashed (" + SignalName(WTERMSIG(status)) + ")" + on;
    } else {
        outcome.failure = call + " ended the process (exit status " +
                          std::to_string(WEXITSTATUS(status)) + ")" + on;
    }
    return outcome;
}

}  // namespace pavo

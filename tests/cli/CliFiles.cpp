/*
 * Keeps a test's files in one scratch folder and runs config commands for it. Config calls
 * ConfigCommand::Run in the test's own process and collects both streams as strings. WithStdoutTo
 * forks instead, so that its body writes to a real descriptor opened on stdoutPath, and brings the
 * child's error text back through a pipe.
 */
#include "cli/CliFiles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/ConfigCommand.h"

namespace pavo {

std::string CliFiles::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name).string();
}

std::string CliFiles::WriteImage(const std::string& name, const ConfigFile::Image& image) const {
    return Write(name, std::string(image.begin(), image.end()));
}

std::string CliFiles::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> CliFiles::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk_.Root()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

CliFiles::Result CliFiles::Config(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = ConfigCommand::Run(args, out, err);
    return {status, out.str(), err.str()};
}

CliFiles::Result CliFiles::WithStdoutTo(const std::string& stdoutPath,
                                        const std::function<int()>& body) {
    // Text still buffered in stdio would be copied into the child and could come out twice.
    std::fflush(nullptr);
    int err[2];
    if (::pipe(err) != 0)
        return {-1, "", "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(stdoutPath.c_str(), O_WRONLY);
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err[1], STDERR_FILENO) < 0)
            ::_exit(99);
        ::close(err[0]);
        const int status = body();
        std::cerr.flush();
        ::_exit(status);
    }
    ::close(err[1]);
    std::string text;
    char chunk[512];
    // Reads to the end before waiting; a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = ::read(err[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 128 + 9 = 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "", text};
}

}  // namespace pavo

/*
 * Forks a child that gives up root for an unlisted user id, runs the body and sends its text back
 * through a pipe.
 */
#include "support/UnknownUser.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace pavo::test {

bool UnknownUser::CanRun() {
    return ::geteuid() == 0;
}

UnknownUser::Result UnknownUser::Run(const std::function<int(std::string& out)>& body) {
    uid_t stranger = 54321;
    while (::getpwuid(stranger) != nullptr)
        ++stranger;
    int fds[2];
    if (::pipe(fds) != 0)
        return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0)
        return {-1, "no child"};
    if (child == 0) {
        ::close(fds[0]);
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        // The group goes first, since setgid would be refused once setuid has given up root.
        if (::setgid(stranger) != 0 || ::setuid(stranger) != 0)
            ::_exit(127);
        std::string out;
        const int status = body(out);
        const bool told = ::write(fds[1], out.data(), out.size()) == ssize_t(out.size());
        ::_exit(told ? status : 126);
    }
    ::close(fds[1]);
    Result result{-1, ""};
    char chunk[256];
    // Reads to the end before waitpid, as a child blocked on a full pipe would never exit. The end
    // comes only once the parent's own write end is closed too.
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        result.out.append(chunk, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

}  // namespace pavo::test

#pragma once

#include <functional>
#include <string>

namespace pavo::test {

// A system service's lot: a user the password database does not know, with neither HOME nor
// XDG_DATA_HOME set. Taking it on needs root, and a process of its own.
class UnknownUser {
public:
    struct Result {
        int status;       // the child's exit status; -1 when it did not exit normally
        std::string out;  // what `body` put in its argument
    };

    static bool CanRun();
    // Runs `body` in a child process as that user; `body`'s result is the child's exit status.
    static Result Run(const std::function<int(std::string& out)>& body);
};

}  // namespace pavo::test

#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "cli/CallWatch.h"

namespace pavo {

// Runs a check of a driver library in a child process, so that a library that crashes or
// blocks ends the child, never the checker. The child reports its text and each call it
// makes over a pipe; the parent prints the text as it comes and gives each call at most
// `deadline` seconds.
class ChildCheck {
public:
    // The check itself, run in the child: writes its report to `out`, tells `watch` of each
    // call, and returns its result (a small count).
    using Body = std::function<int(std::ostream& out, CallWatch& watch)>;

    struct Outcome {
        bool finished = false;  // the body returned; `result` holds what it returned
        int result = 0;
        std::string failure;  // otherwise: "kv4mx_scan crashed (SIGSEGV)", ...
    };

    static Outcome Run(const Body& body, double deadline, std::ostream& out);

    // "5", "0.5": seconds as the messages give them.
    static std::string Seconds(double seconds);
};

}  // namespace pavo

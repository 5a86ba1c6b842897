#pragma once

#include <iosfwd>
#include <string>

namespace pavo {

class CallWatch;
class MotionDriver;

// `kv4mx-pavo --check-driver PATH`: loads a driver library, resolves every entry and holds a
// short conversation that changes nothing (scan, open, card information, and for every axis
// its ranges, counters, speed, acceleration and status; then close). Never a move, never a
// setting. Prints what it found and every call that answered an error or an impossible
// value. The conversation runs in a child process with a deadline per call, so a library
// that crashes or blocks is named, not fatal.
class DriverCheck {
public:
    static constexpr double kDefaultDeadline = 5;  // seconds per call
    static constexpr double kLongestDeadline = 3600;

    // The whole of `--check-driver PATH [--check-driver-timeout SECONDS]`: `deadline` is the
    // option's text (empty: the default). 0 the library passed, 1 it did not, 2 bad options
    // or a report that could not be written (one line on `err`).
    static int Main(const std::string& path, const std::string& deadline, std::ostream& out,
                    std::ostream& err);
    // 0 when the library loads, every entry resolves and every call answers 0 with possible
    // values within `deadline` seconds; 1 otherwise.
    static int Run(const std::string& path, std::ostream& out, double deadline = kDefaultDeadline);
    // The conversation over an opened driver, `watch` (when given) told of every call; the
    // number of problems found.
    static int Converse(MotionDriver& driver, std::ostream& out, CallWatch* watch = nullptr);
};

}  // namespace pavo

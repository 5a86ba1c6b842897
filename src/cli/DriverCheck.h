#pragma once

#include <iosfwd>
#include <string>

namespace pavo {

class MotionDriver;

// `kv4mx-pavo --check-driver PATH`: loads a driver library, resolves every entry and holds a
// short conversation that changes nothing (scan, open, card information, and for every axis
// its ranges, counters, speed, acceleration and status; then close). Never a move, never a
// setting. Prints what it found and every call that answered an error.
class DriverCheck {
public:
    // 0 when the library loads, every entry resolves and every call answers 0; 1 otherwise.
    static int Run(const std::string& path, std::ostream& out);
    // The conversation over an opened driver; the number of calls that answered an error.
    static int Converse(MotionDriver& driver, std::ostream& out);
};

}  // namespace pavo

#pragma once

#include <iosfwd>

namespace pavo {

// The last step of a command that prints its result: everything written must have reached
// the standard output (a full disk, /dev/full, a closed descriptor all fail here, often only
// at the final flush).
class OutputCheck {
public:
    // Flushes `out`; true when every write to it succeeded. Otherwise one line on `err` says
    // so, and the command must exit with status 2.
    static bool Flushed(std::ostream& out, std::ostream& err);
};

}  // namespace pavo

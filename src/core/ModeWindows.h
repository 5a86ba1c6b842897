#pragma once

#include <cstdint>

namespace pavo {

// Runs the three mode windows for the start window. Each call constructs the window with the
// selection given, runs it modally, copies its selection back into the arguments, destroys it
// and returns its result code. Supplied by the program's top level, so the start window need
// not know the windows' classes.
class ModeWindows {
public:
    virtual ~ModeWindows() = default;
    virtual int RunConfig(uint32_t& slot, uint32_t& axis) = 0;
    virtual int RunBasicOp(uint32_t& slot, uint32_t& axis) = 0;
    virtual int RunInterp(uint32_t& slot) = 0;
};

}  // namespace pavo

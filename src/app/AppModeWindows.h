#pragma once

#include "core/ModeWindows.h"

namespace pavo {

// The start window's mode windows: Axis Configuration, Basic Operation, Interpolation Move.
class AppModeWindows : public ModeWindows {
public:
    int RunConfig(uint32_t& slot, uint32_t& axis) override;
    int RunBasicOp(uint32_t& slot, uint32_t& axis) override;
    int RunInterp(uint32_t& slot) override;
};

}  // namespace pavo

#pragma once

#include <cstdint>

#include "core/CardRecord.h"

namespace pavo {

class MotionDriver;

// Sends one axis's hardware-signal settings to its module, in the fixed order pulse mode,
// encoder, limit sensor, home inputs, software limits, INP, ALM, filter, interrupt factor.
// A value the driver has no setting for skips that one call; results are not examined.
// Marks `settings` applied. The servo output is left alone.
void ApplyAxisSettings(MotionDriver& driver, uint32_t slot, uint32_t axisMask,
                       AxisSettings& settings);

}  // namespace pavo

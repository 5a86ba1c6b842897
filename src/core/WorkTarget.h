#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/CardRecord.h"

namespace pavo {

// What the window the user works in works on, as the windows beside it need it: a module and
// up to three of its axes with their letters, and which window that is.
struct WorkTarget {
    static constexpr size_t kAxes = 3;

    std::string window;  // its caption: "Basic Operation"
    // A window that chooses axes (a mode window): `axes` are its choice, none while it has none.
    // Any other window works on no axis; `slot` is the module it goes on with, if any.
    bool choosesAxes = false;
    uint32_t slot = kNoSlot;
    std::array<uint32_t, kAxes> axes{};      // AxisMask; 0 for none
    std::array<std::string, kAxes> letters;  // "X"; empty for no axis
    bool interpolation = false;              // the axes move together, in one plane or line

    // A mode window's choice: the axes of `slot` that name one (none on no module).
    static WorkTarget OfAxes(std::string window, uint32_t slot, std::array<uint32_t, kAxes> axes,
                             bool interpolation = false);
    // A window that works on no axis, going on with `slot` (kNoSlot: none).
    static WorkTarget OfModule(std::string window, uint32_t slot);

    bool AnyAxis() const { return (axes[0] | axes[1] | axes[2]) != 0; }
    bool operator==(const WorkTarget&) const = default;
};

}  // namespace pavo

/*
 * Builds the description of what a window works on; OfAxes starts from OfModule and adds the axes
 * that are usable.
 */
#include "core/WorkTarget.h"

#include "core/AxisNames.h"

namespace pavo {

WorkTarget WorkTarget::OfAxes(std::string window, uint32_t slot, std::array<uint32_t, kAxes> axes,
                              bool interpolation) {
    WorkTarget t = OfModule(std::move(window), slot);
    t.choosesAxes = true;
    t.interpolation = interpolation;
    if (slot >= kNoSlot) {
        return t;
    }
    for (size_t i = 0; i < kAxes; ++i) {
        // A skipped entry keeps its position, with mask 0 and no letter; later axes do not move
        // up.
        if (axes[i] == 0 || axes[i] > 0xFFFF) {
            continue;
        }
        t.axes[i] = axes[i];
        // A mask without an index is named by its number, such as "axis 3".
        const int index = AxisNames::IndexOfMask(axes[i]);
        t.letters[i] = index >= 0 ? std::string(1, AxisNames::Letter(index))
                                  : "axis " + std::to_string(axes[i]);
    }
    return t;
}

WorkTarget WorkTarget::OfModule(std::string window, uint32_t slot) {
    WorkTarget t;
    t.window = std::move(window);
    t.slot = slot;
    return t;
}

}  // namespace pavo

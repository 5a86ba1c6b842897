#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Dialog.h"

namespace pavo {

class MotionDriver;

// The module and axis tree on the left of each mode window. Items carry no data: the slot
// and axis are decoded from the labels ("KV4MX SlotNo:3", "AXIS-Y") each time.
class CardAxisTree {
public:
    enum class Form { TwoLevel, OneLevel };

    CardAxisTree(pf::Dialog& dialog, int controlId, Form form);

    static constexpr uint8_t kAllSlots = 0xFF;

    // Inserts a module item per module (and its four axis items in the two-level form), for
    // the modules whose slot has its bit (1 << slot) set in `listedSlots`: a window lists only
    // modules it has records for. Each kv4mx_get_cardinfo result is kept in `lastResult`;
    // returns false when one failed, filling then stops there and the window reports
    // `lastResult`.
    bool Fill(MotionDriver& driver, int moduleCount, int16_t& lastResult,
              uint8_t listedSlots = kAllSlots);

    // Selects the remembered item, or the first when none is remembered; shows
    // "Incorrect m_ActiveSlotNo or m_ActiveAxis" when it is not in the tree.
    void SelectRemembered(uint32_t slot, uint32_t axis);

    // The steps every window's selection handler starts with. `slot` and `axis` are the
    // window's members and follow the new selection. True when the window must now store its
    // working copies for `previousSlot`/`previousAxis` and load them for the new selection.
    bool OnSelectionChanged(uint32_t& slot, uint32_t& axis, uint32_t& previousSlot,
                            uint32_t& previousAxis);

    uint32_t DecodeSlot(pf::TreeItem moduleItem) const;
    uint32_t DecodeAxis(pf::TreeItem axisItem) const;
    static uint32_t DecodeSlotLabel(std::string_view label);  // 255 when not a module label
    static uint32_t DecodeAxisLabel(std::string_view label);  // 0 when not an axis label

    int ControlId() const { return controlId_; }

private:
    pf::Dialog& dialog_;
    int controlId_;
    Form form_;
};

}  // namespace pavo

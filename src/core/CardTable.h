#pragma once

#include <cstdint>
#include <vector>

#include "core/CardRecord.h"

namespace pavo {

class MotionDriver;

// The table of modules and their settings, indexed by slot 0..7, for the whole run.
// Only slots that hold a module found at start-up are initialised and used.
class CardTable {
public:
    explicit CardTable(MotionDriver& driver);

    // Fills one record per module the driver lists (scan indexes 0..moduleCount-1): default
    // settings, the servo state, motion and interpolation defaults, each axis's range.
    void Build(int moduleCount);

    // The count found at start-up, as given to Build (modules left out included).
    int GetModuleCount() const { return moduleCount_; }
    // True when `slot` holds a module whose record was initialised.
    bool HasModule(uint32_t slot) const;
    // Slots of the modules found, in scan order.
    const std::vector<uint8_t>& Slots() const { return slots_; }
    CardRecord& Record(uint32_t slot) { return records_[slot & 7]; }
    const CardRecord& Record(uint32_t slot) const { return records_[slot & 7]; }

    void ResetAxisSettings(uint32_t slot);
    void GetAxisSettings(uint32_t slot, uint32_t axisMask, AxisSettings& out) const;
    // Copies `in` when it differs, then applies the axis when it is not applied.
    void StoreAxisSettings(uint32_t slot, uint32_t axisMask, const AxisSettings& in);
    void GetMotionParams(uint32_t slot, uint32_t axisMask, MotionParams& out) const;
    void StoreMotionParams(uint32_t slot, uint32_t axisMask, const MotionParams& in);
    void GetInterpParams(uint32_t slot, InterpParams& out) const;
    void StoreInterpParams(uint32_t slot, const InterpParams& in);

    static bool EqualAxisSettings(const AxisSettings& a, const AxisSettings& b);
    static bool EqualMotionParams(const MotionParams& a, const MotionParams& b);
    static bool EqualInterpParams(const InterpParams& a, const InterpParams& b);

    MotionDriver& Driver() const { return driver_; }

private:
    MotionDriver& driver_;
    int moduleCount_ = 0;
    std::vector<uint8_t> slots_;
    bool present_[kSlotCount] = {};
    CardRecord records_[kSlotCount];
};

}  // namespace pavo

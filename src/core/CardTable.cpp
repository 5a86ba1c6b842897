/*
 * Keeps the settings of up to eight modules in fixed records indexed by slot and passes axis
 * settings on to the driver. Build must run first: it scans the driver's modules, marks the usable
 * slots present and fills their records with defaults and reported limits. The getters then copy a
 * record out, and the store methods copy one back only when a compared field differs. Storing axis
 * settings also applies them to the module while they are marked as not applied.
 */
#include "core/CardTable.h"

#include <tuple>

#include "core/ApplyAxisSettings.h"
#include "driver/MotionDriver.h"

namespace pavo {
namespace {

constexpr int16_t kInvalidScannedIndex = -202;

// The fields the equality tests look at; masks, `applied`, `moving` and `range` are not.
auto Compared(const AxisSettings& s) {
    // The tuple holds references into the argument, so it must not outlive it. A new setting must
    // be added here too, or a store that changes only that field is ignored.
    return std::tie(
        s.pulseMode, s.encoderMode, s.limitLogic, s.homeLogic, s.nearHomeLogic, s.indexLogic,
        s.softLimitEnable, s.softLimitSource, s.softLimitPlus, s.softLimitMinus, s.alarmEnable,
        s.alarmLogic, s.inpEnable, s.inpLogic, s.spare1, s.spare2, s.servoOn, s.filterEmgLmtOrgSd,
        s.filterIndex, s.filterInpAlm, s.filterExp, s.filterIn3, s.filterDelay, s.intPulseUp,
        s.intPosGeCompMinus, s.intPosLtCompMinus, s.intPosLtCompPlus, s.intPosGeCompPlus,
        s.intConstSpeedEnd, s.intConstSpeedStart, s.intDriveFinished, s.intHomeFinished);
}

auto Compared(const MotionParams& m) {
    return std::tie(m.startSpeed, m.driveSpeed, m.accel, m.decel, m.jerk, m.decelRate,
                    m.outputPulses, m.homeMode, m.homeSpeed, m.speedProfile, m.accDecAsym,
                    m.driveMode, m.offsetPulses, m.mpgMinSpeed, m.mpgMaxFreq, m.mpgRatio);
}

auto Compared(const InterpParams& p) {
    return std::tie(p.interpMode, p.accMode, p.arcDirection, p.accDecAsym, p.finishPoint1,
                    p.finishPoint2, p.finishPoint3, p.centerPoint1, p.centerPoint2, p.mainAxis,
                    p.secondAxis, p.thirdAxis, p.startSpeed, p.driveSpeed, p.accel, p.decel, p.jerk,
                    p.decelRate, p.offsetPulses, p.reserved);
}

}  // namespace

CardTable::CardTable(MotionDriver& driver) : driver_(driver) {}

// Expects to run once: present_ and slots_ are not cleared, so a second call would skip the slots
// already known.
void CardTable::Build(int moduleCount) {
    moduleCount_ = moduleCount;
    for (int i = 0; i < moduleCount; ++i) {
        kv4mx_cardinfo info{};
        const int16_t result = driver_.kv4mx_get_cardinfo(i, &info, 0);
        // This code ends the scan, while another failure skips just its own index. With a count of
        // 3 and a failure at index 1, index 2 is still read and moduleCount_ stays 3.
        if (result == kInvalidScannedIndex)
            break;
        // A module that gives no valid slot has no record it could use: leave it out.
        if (result != 0 || info.slot >= kSlotCount || present_[info.slot])
            continue;
        const uint8_t slot = info.slot;
        present_[slot] = true;
        slots_.push_back(slot);

        ResetAxisSettings(slot);
        CardRecord& record = records_[slot];
        for (int axis = 0; axis < 4; ++axis) {
            MotionParams& motion = record.motion[axis];
            motion = MotionParams{};
            // The call's result is not checked; limits the driver does not fill in stay 0.
            kv4mx_range range{};
            driver_.kv4mx_get_range_settings(slot, kAxisMaskTable[axis], &range);
            motion.range = {range.max_jerk, range.min_jerk,  range.min_acc,
                            range.max_acc,  range.min_speed, range.max_speed};
        }
        record.interp = InterpParams{};
    }
}

bool CardTable::HasModule(uint32_t slot) const {
    // The range test comes first so that a value such as kNoSlot (255) never indexes present_.
    return slot < kSlotCount && present_[slot];
}

// Leaves `applied` at 0, so the next StoreAxisSettings sends the axis even when its settings are
// unchanged.
void CardTable::ResetAxisSettings(uint32_t slot) {
    if (slot >= kSlotCount)
        return;
    for (int axis = 0; axis < 4; ++axis) {
        AxisSettings& s = records_[slot].axes[axis];
        s = AxisSettings{};
        uint8_t out1 = 0;
        driver_.kv4mx_get_out1_status(static_cast<uint8_t>(slot), kAxisMaskTable[axis], &out1);
        s.servoOn = out1 == 1 ? 1 : 0;
    }
}

// Leaves `out` untouched for a bad slot or mask, so callers should initialise it. A mask of 6
// reads index 1, its lowest axis.
void CardTable::GetAxisSettings(uint32_t slot, uint32_t axisMask, AxisSettings& out) const {
    const int axis = AxisIndex(axisMask);
    if (slot >= kSlotCount || axis < 0)
        return;
    out = records_[slot].axes[axis];
}

void CardTable::StoreAxisSettings(uint32_t slot, uint32_t axisMask, const AxisSettings& in) {
    const int axis = AxisIndex(axisMask);
    if (!HasModule(slot) || axis < 0)
        return;
    AxisSettings& stored = records_[slot].axes[axis];
    if (!EqualAxisSettings(stored, in)) {
        stored = in;
        // The copy brought the caller's `applied` with it, so it is cleared to make the new
        // settings go out below.
        stored.applied = 0;
    }
    if (stored.applied == 0)
        ApplyAxisSettings(driver_, slot, axisMask, stored);
}

void CardTable::GetMotionParams(uint32_t slot, uint32_t axisMask, MotionParams& out) const {
    const int axis = AxisIndex(axisMask);
    if (slot >= kSlotCount || axis < 0)
        return;
    out = records_[slot].motion[axis];
}

// A difference in `moving` or `range` alone stores nothing, but any compared difference copies the
// whole struct, those two included.
void CardTable::StoreMotionParams(uint32_t slot, uint32_t axisMask, const MotionParams& in) {
    const int axis = AxisIndex(axisMask);
    if (!HasModule(slot) || axis < 0)
        return;
    MotionParams& stored = records_[slot].motion[axis];
    if (!EqualMotionParams(stored, in))
        stored = in;
}

void CardTable::GetInterpParams(uint32_t slot, InterpParams& out) const {
    if (slot >= kSlotCount)
        return;
    out = records_[slot].interp;
}

void CardTable::StoreInterpParams(uint32_t slot, const InterpParams& in) {
    if (!HasModule(slot))
        return;
    InterpParams& stored = records_[slot].interp;
    if (!EqualInterpParams(stored, in))
        stored = in;
}

bool CardTable::EqualAxisSettings(const AxisSettings& a, const AxisSettings& b) {
    return Compared(a) == Compared(b);
}

bool CardTable::EqualMotionParams(const MotionParams& a, const MotionParams& b) {
    return Compared(a) == Compared(b);
}

bool CardTable::EqualInterpParams(const InterpParams& a, const InterpParams& b) {
    return Compared(a) == Compared(b);
}

}  // namespace pavo

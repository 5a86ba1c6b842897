#pragma once

#include <cstdint>

namespace pavo {

// An axis's limits as the driver reports them, in this order.
struct RangeSettings {
    int32_t maxJerk = 0;
    int32_t minJerk = 0;
    int32_t minAcc = 0;
    int32_t maxAcc = 0;
    int32_t minSpeed = 0;
    int32_t maxSpeed = 0;
    bool operator==(const RangeSettings&) const = default;
};

// Bits of AxisSettings::filterMask.
namespace filter_bit {
constexpr uint16_t EmgLmtOrgSd = 1, Index = 2, InpAlm = 4, Exp = 8, In3 = 16;
}
// Bits of AxisSettings::intFactorMask.
namespace int_bit {
constexpr uint16_t PulseUp = 1, PosGeCompMinus = 2, PosLtCompMinus = 4, PosLtCompPlus = 8,
                   PosGeCompPlus = 16, ConstSpeedEnd = 32, ConstSpeedStart = 64,
                   DriveFinished = 128, HomeFinished = 256;
}

// The hardware-signal configuration of one axis. Defaults are those of ResetAxisSettings.
struct AxisSettings {
    int32_t pulseMode = 0;
    int32_t encoderMode = 3;
    int32_t limitLogic = 0;
    int32_t homeLogic = 0;
    int32_t nearHomeLogic = 0;
    int32_t indexLogic = 0;
    int32_t softLimitEnable = 0;
    int32_t softLimitSource = 0;
    int32_t softLimitPlus = 1000000;
    int32_t softLimitMinus = -1000000;
    int32_t alarmEnable = 0;
    int32_t alarmLogic = 0;
    int32_t inpEnable = 0;
    int32_t inpLogic = 0;
    int32_t spare1 = 0;
    int32_t spare2 = 0;
    int32_t servoOn = 0;
    int32_t filterEmgLmtOrgSd = 0;
    int32_t filterIndex = 0;
    int32_t filterInpAlm = 0;
    int32_t filterExp = 0;
    int32_t filterIn3 = 0;
    int16_t filterDelay = 0;
    uint16_t filterMask = 0;
    int32_t intPulseUp = 0;
    int32_t intPosGeCompMinus = 0;
    int32_t intPosLtCompMinus = 0;
    int32_t intPosLtCompPlus = 0;
    int32_t intPosGeCompPlus = 0;
    int32_t intConstSpeedEnd = 0;
    int32_t intConstSpeedStart = 0;
    int32_t intDriveFinished = 0;
    int32_t intHomeFinished = 0;
    uint16_t intFactorMask = 0;
    int32_t applied = 0;
};

// The motion parameters of one axis, as the Basic Operation window edits them.
struct MotionParams {
    int32_t startSpeed = 10000;
    int32_t driveSpeed = 50000;
    int32_t accel = 80000;
    int32_t decel = 80000;
    int32_t jerk = 500000;
    int32_t decelRate = 500000;
    int32_t outputPulses = 1000000;
    int32_t homeMode = 0;
    int32_t homeSpeed = 8000;
    int32_t speedProfile = 1;  // 0 constant, 1 T, 2 S
    int32_t accDecAsym = 0;
    int32_t driveMode = 0;  // 0 point-to-point, 1 continuous, 2 MPG
    int16_t offsetPulses = 0;
    int32_t moving = 0;
    RangeSettings range;
    int32_t mpgMinSpeed = 1000;
    int32_t mpgMaxFreq = 500;
    int32_t mpgRatio = 1;
};

// The interpolation parameters of one module.
struct InterpParams {
    int32_t interpMode = 0;  // 0 linear 2-axis, 1 linear 3-axis, 2 circular
    int32_t accMode = 1;     // 0 constant, 1 T, 2 S
    int32_t arcDirection = 0;
    int32_t accDecAsym = 0;
    int32_t finishPoint1 = 70000;
    int32_t finishPoint2 = 70000;
    int32_t finishPoint3 = 70000;
    int32_t centerPoint1 = 35000;
    int32_t centerPoint2 = 35000;
    int32_t mainAxis = 0;
    int32_t secondAxis = 0;
    int32_t thirdAxis = 0;
    int32_t startSpeed = 5000;
    int32_t driveSpeed = 50000;
    int32_t accel = 80000;
    int32_t decel = 80000;
    int32_t jerk = 500000;
    int32_t decelRate = 500000;
    int32_t offsetPulses = 0;
    int32_t moving = 0;
    int32_t reserved = 0;
};

// One module: its four axes (X, Y, Z, U) and its interpolation parameters.
struct CardRecord {
    AxisSettings axes[4];
    MotionParams motion[4];
    InterpParams interp;
};

constexpr int kSlotCount = 8;
constexpr uint32_t kNoSlot = 255;
constexpr uint32_t kNoAxis = 0;
constexpr uint16_t kAxisMaskTable[4] = {1, 2, 4, 8};

// Index 0..3 of the lowest axis named in `axisMask`; -1 when it names none of bits 0..3.
inline int AxisIndex(uint32_t axisMask) {
    for (int i = 0; i < 4; ++i) {
        if (axisMask & (1u << i))
            return i;
    }
    return -1;
}

}  // namespace pavo

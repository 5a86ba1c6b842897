/*
 * Names the 16-bit result codes as compile-time constants, so modules and their callers can share
 * one set of numbers without a source file behind it. Zero is the one success value and every
 * other code is negative, so the sign alone tells success from failure. Namespace-scope constexpr
 * gives each including source file its own copy, which is why the header can be included anywhere
 * without link conflicts.
 */
#pragma once

#include <cstdint>

namespace sim::result {

// The result codes the simulated modules return (the driver's result table).
constexpr int16_t Ok = 0;
// From here on the magnitudes only grow and no value occurs twice, so a number leads back to one
// name. The numbering has gaps, for example between -215 and -218, so a code must not be computed
// from its neighbour or used as a table index.
constexpr int16_t RoutineFail = -100;
constexpr int16_t DeviceOpen = -102;
constexpr int16_t OutputPulseChange = -156;
constexpr int16_t InvalidCardId = -201;
constexpr int16_t InvalidScannedIndex = -202;
constexpr int16_t InvalidRange = -204;
constexpr int16_t InvalidPulseMode = -205;
constexpr int16_t InvalidPulseLevel = -206;
constexpr int16_t InvalidPulseDirection = -207;
constexpr int16_t InvalidEncoderMode = -208;
constexpr int16_t InvalidLimitLogic = -209;
constexpr int16_t InvalidStopMode = -210;
constexpr int16_t InvalidInpEnable = -211;
constexpr int16_t InvalidInpLogic = -212;
constexpr int16_t InvalidAlarmEnable = -213;
constexpr int16_t InvalidAlarmLogic = -214;
constexpr int16_t InvalidServoSetting = -215;
constexpr int16_t InvalidFilterEnable = -218;
constexpr int16_t InvalidFilterConfiguration = -219;
constexpr int16_t InvalidFilterDelay = -220;
constexpr int16_t InvalidSoftLimitEnable = -221;
constexpr int16_t InvalidSoftLimitSource = -222;
constexpr int16_t InvalidMoveDirection = -223;
constexpr int16_t InvalidHomeLogic = -224;
constexpr int16_t InvalidNearHomeLogic = -225;
constexpr int16_t InvalidIndexLogic = -226;
constexpr int16_t InvalidHomeStep = -227;
constexpr int16_t InvalidMpgConfig = -230;
constexpr int16_t InvalidNearHomeSpeed = -231;
constexpr int16_t InvalidHomeSpeed = -232;
constexpr int16_t InvalidAcceleration = -233;
constexpr int16_t InvalidDeceleration = -234;
constexpr int16_t InvalidJerk = -235;
constexpr int16_t InvalidDecelerationRate = -236;
constexpr int16_t InvalidAxis = -239;
constexpr int16_t InvalidStartSpeed = -244;
constexpr int16_t InvalidDrivingSpeed = -245;
constexpr int16_t StartSpeedExceedsDrivingSpeed = -247;
constexpr int16_t MultiAxesAssigned = -248;
constexpr int16_t NoValidAxis = -249;
constexpr int16_t InvalidSlaveAxes = -250;
constexpr int16_t SlaveAxesDuplicated = -251;
constexpr int16_t InvalidArcDirection = -253;
constexpr int16_t InvalidMpgSpeed = -261;
constexpr int16_t NoCardFound = -316;
constexpr int16_t ConfigIsNeeded = -324;
constexpr int16_t MotionNotComplete = -325;
constexpr int16_t ArcPlanning = -330;
constexpr int16_t SpeedChangeInDecel = -337;
constexpr int16_t InvalidInSCurve = -338;
constexpr int16_t NotConstantSpeed = -339;
constexpr int16_t MotionIsCompleted = -340;
constexpr int16_t ConflictWithInterpolation = -341;

}  // namespace sim::result

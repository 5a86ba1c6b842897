#pragma once

#include <cstdint>

#include "kv4mx/kv4mx.h"
#include "sim/ForcedInputs.h"
#include "sim/Profile.h"
#include "sim/ServoLag.h"
#include "sim/SimConfig.h"

namespace sim {

// The bits of kv4mx_motion_done, kv4mx_get_di_status and kv4mx_get_error_status, under the
// names the simulator's code uses.
namespace finish {
constexpr uint16_t SoftLimitPlus = KV4MX_FINISH_SOFT_LIMIT_PLUS,
                   SoftLimitMinus = KV4MX_FINISH_SOFT_LIMIT_MINUS,
                   StopCommand = KV4MX_FINISH_STOP_COMMAND, FixedPulse = KV4MX_FINISH_FIXED_PULSE,
                   LimitPlus = KV4MX_FINISH_LIMIT_PLUS, LimitMinus = KV4MX_FINISH_LIMIT_MINUS,
                   Alarm = KV4MX_FINISH_ALARM, Emergency = KV4MX_FINISH_EMERGENCY;
}
namespace input {
constexpr uint16_t Drive = KV4MX_DI_DRIVE, LimitPlus = KV4MX_DI_LIMIT_PLUS,
                   LimitMinus = KV4MX_DI_LIMIT_MINUS, Emergency = KV4MX_DI_EMERGENCY,
                   Alarm = KV4MX_DI_ALARM, Home = KV4MX_DI_HOME, NearHome = KV4MX_DI_NEAR_HOME,
                   Index = KV4MX_DI_INDEX, InPosition = KV4MX_DI_INP;
}
namespace error_bit {
constexpr uint16_t SoftLimitPlus = KV4MX_ERR_SOFT_LIMIT_PLUS,
                   SoftLimitMinus = KV4MX_ERR_SOFT_LIMIT_MINUS, LimitPlus = KV4MX_ERR_LIMIT_PLUS,
                   LimitMinus = KV4MX_ERR_LIMIT_MINUS, Alarm = KV4MX_ERR_ALARM,
                   Emergency = KV4MX_ERR_EMERGENCY;
}

// The set-up registers of one axis, as the set-up entries write them. Power-on values.
struct AxisSetup {
    uint16_t pulseMode = 0, pulseLevel = 0x80, pulseDirection = 0x100;
    uint16_t encoderMode = 0x200;
    uint16_t limitLogic = 0;
    uint16_t homeLogic = 0, nearHomeLogic = 0, indexLogic = 0, homeMode = 0;
    uint16_t softEnable = 0, softSource = 0;
    int32_t softPlus = 0, softMinus = 0;
    uint16_t inpEnable = 0, inpLogic = 0, alarmEnable = 0, alarmLogic = 0;
    uint16_t filterEnable = 0, filterSignals = 0, filterDelay = 0;
    uint16_t intFactor = 0;
};

enum class DriveKind { None, Single, Home, Interp };

// One simulated axis: its registers, counters, machine position and current drive.
class Axis {
public:
    explicit Axis(const AxisConfig& config);

    // Power-on state: registers, servo off, counters 0, no drive. The machine stays put.
    void PowerOn();

    // Signals as the module reads them (the configured logic applied to each sensor).
    bool LimitActive(int direction) const { return LimitActiveAt(direction, mech); }
    bool LimitActiveAt(int direction, int64_t at) const;
    bool HomeActiveAt(int64_t at) const;
    bool NearHomeActiveAt(int64_t at) const;
    bool IndexActiveAt(int64_t at) const;
    bool AlarmActive() const;
    bool InPosition() const;
    bool InpActive() const;
    bool EmergencyActive() const { return forced.Apply(input::Emergency, emergency); }
    // Software limit in the direction of travel reached (position at or beyond it).
    bool SoftLimitActive(int direction) const;
    uint16_t InputStatus() const;
    uint16_t ErrorStatus() const;

    // The machine turns with the pulses only while the servo is on; a pulse/direction output
    // whose direction level is inverted ("+ active low") turns it the other way.
    int MotorSense() const;
    int EncoderFactor() const;
    int64_t SoftPosition() const { return setup.softSource == 0x20 ? enc : cmd; }
    // The encoder as read: its count less the servo's following error.
    int64_t EncoderReading() const;

    bool Moving() const { return drive != DriveKind::None; }
    // Ends the drive: done, with the finish bits.
    void EndDrive(uint16_t finishBits);

    const AxisConfig* config;
    AxisSetup setup;
    bool servo = false;
    bool alarm = false, emergency = false;  // the inputs as they stand (test hooks may change)
    ForcedInputs forced;
    ServoLag follow;
    int64_t inpBand = 0;  // pulses of following error within which a lagging servo is in position
    int64_t cmd = 0, enc = 0, mech = 0;

    // The current drive.
    DriveKind drive = DriveKind::None;
    int direction = 1;
    Profile profile;
    int64_t pulsesOut = 0;  // whole pulses given out in this drive
    int homeStage = 0;      // 1 near-home search, 2 home search, 3 index search
    bool homeWithIndex = false;
    int homeDirection = 1;
    int64_t homeSpeed = 0;
    bool waitInp = false;  // pulses done, waiting for the in-position signal
    // A sensor seen through an input filter acts this many pulses later.
    int64_t pendingPulses = -1;
    uint16_t pendingBits = 0;
    bool pendingStage = false;
    double reportSpeed = 0, reportAcc = 0;  // per-axis figures of an interpolation

    // The result of the last drive.
    bool done = true;
    uint16_t finishStatus = 0;
    uint16_t errorLatch = 0;

    bool mpg = false;
    uint32_t mpgRatio = 1, mpgSpeed = 0;
    bool mpgTrain = false;   // the drive is the pulse train of handwheel clicks
    int64_t mpgPending = 0;  // pulses of clicks against the train's direction, to follow it
};

}  // namespace sim

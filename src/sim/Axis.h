#pragma once

#include <cstdint>

#include "kv4mx/kv4mx.h"
#include "sim/AxisFaults.h"
#include "sim/Backlash.h"
#include "sim/ForcedInputs.h"
#include "sim/HomeJitter.h"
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
    // `seed` starts the axis's own sequence of chance (a home switch that jitters).
    Axis(const AxisConfig& config, uint64_t seed);

    // Power-on state: registers, servo off, counters 0, no drive. The machine stays put.
    void PowerOn();

    // Signals as the module reads them: the sensor wired to the input, actuated by the load's
    // place (`at`; the index, part of the encoder, by the motor's) or by hand, its level
    // against the configured logic, then a stuck input, then a forced one.
    bool LimitActive(int direction) const { return LimitActiveAt(direction, Load()); }
    bool LimitActiveAt(int direction, int64_t at) const;
    bool HomeActiveAt(int64_t at) const;
    bool NearHomeActiveAt(int64_t at) const;
    bool IndexActiveAt(int64_t at) const;
    bool AlarmActive() const;
    bool InPosition() const;
    bool InpActive() const;
    bool EmergencyActive() const;
    // The switch (+1 LIMIT+, -1 LIMIT-) the limit input of `direction` is wired to.
    int LimitSwitch(int direction) const { return faults.limitsSwapped ? -direction : direction; }
    // The home switch's region as it acts now.
    int64_t HomeLow() const { return config->homeLow + jitter.Offset(); }
    int64_t HomeHigh() const { return config->homeHigh + jitter.Offset(); }
    // Software limit in the direction of travel reached (position at or beyond it).
    bool SoftLimitActive(int direction) const;
    uint16_t InputStatus() const;
    uint16_t ErrorStatus() const;

    // The machine turns with the pulses only while the servo is on; a pulse/direction output
    // whose direction level is inverted ("+ active low") turns it the other way.
    int MotorSense() const;
    int EncoderFactor() const;
    // Counts per pulse the encoder really gives: the mode's, times a wrong gearing, signed.
    double CountsPerPulse() const;
    int64_t SoftPosition() const { return setup.softSource == 0x20 ? enc : cmd; }
    // The encoder as read: its count less the servo's following error.
    int64_t EncoderReading() const;
    // The encoder's count once the motor has turned `turn` more pulses; and counting them.
    int64_t EncoderAfter(int64_t turn) const;
    void CountMotor(int64_t turn);

    // Where the motor is (the command less the following error), and the load it drives
    // through the play, rounded to whole pulses.
    double Motor() const { return static_cast<double>(mech) - follow.Error(); }
    int64_t MotorPosition() const;
    int64_t Load() const;
    // After a step or a leap of the servo: the load follows the motor, the home switch takes
    // note, and a following error beyond the alarm limit raises the amplifier's alarm.
    void Settled();
    // The motor loses pulses now: above the stall speed or acceleration.
    bool Stalling() const;
    // Pulses of `n` the motor loses, counting them.
    int64_t Lose(int64_t n);
    int64_t LostOf(int64_t n) const;

    bool Moving() const { return drive != DriveKind::None; }
    // Ends the drive: done, with the finish bits.
    void EndDrive(uint16_t finishBits);

    const AxisConfig* config;
    AxisSetup setup;
    bool servo = false;
    bool alarm = false, emergency = false;  // the inputs as they stand (test hooks may change)
    ForcedInputs forced;
    ForcedInputs tripped;  // sensors actuated or released by hand, as wired on a healthy machine
    AxisFaults faults;
    ServoLag follow;
    Backlash play;
    HomeJitter jitter;
    int64_t inpBand = 0;  // pulses of following error within which a lagging servo is in position
    // The counters, and the place the motor is sent to (machine pulses: the command less the
    // pulses a stalling motor lost).
    int64_t cmd = 0, enc = 0, mech = 0;
    int64_t encRest = 0;       // millionths of a count begun (a gearing that is not whole)
    int64_t lossRest = 0;      // millionths of a lost pulse begun
    bool followAlarm = false;  // raised by the following error; cleared by servo off
    // The present step: the place the motor was sent to at its start, its pulses and those
    // out so far.
    int64_t stepMech = 0, stepPulses = 0, stepOut = 0;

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

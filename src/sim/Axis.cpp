/*
 * Works out what a simulated axis reports from its mechanical position, its configuration and the
 * module's set-up. Input levels are computed afresh on each call: the physical state is turned
 * into a reading by the sensor's level and the chosen logic, then passed through the forced
 * inputs. Errors from a finished drive are latched, while soft limits follow the position.
 * Starting up and ending a drive both return the drive state to idle.
 */
#include "sim/Axis.h"

#include <cmath>

namespace sim {

namespace {

// A sensor reads active when it is actuated and its own level is the one the module is set
// to; a level that does not match makes it read active exactly when it is not actuated.
bool Reads(bool actuated, int sensorLevel, bool logicHigh) {
    // A sensor of level 0 with logicHigh false matches and reads as actuated; with logicHigh true
    // it reads the opposite.
    return actuated == (sensorLevel == (logicHigh ? 1 : 0));
}

// The % operator keeps the sign of a, so -3 % 10 is -3 and becomes 7 here. n must be positive.
int64_t FloorMod(int64_t a, int64_t n) {
    int64_t m = a % n;
    return m < 0 ? m + n : m;
}

}  // namespace

// Only a pointer to the configuration is kept, so the configuration must outlive the axis. The
// values copied here can then change without altering it.
Axis::Axis(const AxisConfig& c) : config(&c) {
    mech = c.position;
    alarm = c.alarm;
    emergency = c.emergency;
    follow.SetTimeConstantUs(c.servoLagUs);
    inpBand = c.inpBand;
}

// Resets the module's side only. The mechanical position, the alarm and the emergency input stay,
// so after this the counters are 0 wherever the axis stands.
void Axis::PowerOn() {
    setup = AxisSetup{};
    servo = false;
    cmd = enc = 0;
    drive = DriveKind::None;
    profile = Profile{};
    pulsesOut = 0;
    homeStage = 0;
    waitInp = false;
    pendingPulses = -1;
    pendingBits = 0;
    pendingStage = false;
    reportSpeed = reportAcc = 0;
    done = true;
    finishStatus = 0;
    errorLatch = 0;
    mpg = false;
}

// The switch is actuated at its position and beyond: with limitPlus at 1000, from 1000 upwards.
// Taking the position as an argument allows asking about places other than the present one.
bool Axis::LimitActiveAt(int dir, int64_t at) const {
    bool actuated = dir > 0 ? at >= config->limitPlus : at <= config->limitMinus;
    return forced.Apply(dir > 0 ? input::LimitPlus : input::LimitMinus,
                        Reads(actuated, config->limitLevel, setup.limitLogic != 0));
}

bool Axis::HomeActiveAt(int64_t at) const {
    return forced.Apply(input::Home, Reads(at >= config->homeLow && at <= config->homeHigh,
                                           config->homeLevel, setup.homeLogic != 0));
}

bool Axis::NearHomeActiveAt(int64_t at) const {
    return forced.Apply(input::NearHome,
                        Reads(at >= config->nearHomeLow && at <= config->nearHomeHigh,
                              config->nearHomeLevel, setup.nearHomeLogic != 0));
}

// Actuated only on exact multiples, below zero too: every 100 gives -100, 0 and 100. indexEvery
// must not be 0.
bool Axis::IndexActiveAt(int64_t at) const {
    return forced.Apply(input::Index, Reads(FloorMod(at, config->indexEvery) == 0,
                                            config->indexLevel, setup.indexLogic != 0));
}

bool Axis::AlarmActive() const {
    return forced.Apply(input::Alarm, Reads(alarm, config->alarmLevel, setup.alarmLogic != 0));
}

// The amplifier reports in position while its servo is on and no pulses arrive; a lagging
// servo, while its following error is within the in-position band.
bool Axis::InPosition() const {
    if (follow.TimeConstantUs() > 0) {
        return servo && std::abs(follow.Error()) <= static_cast<double>(inpBand);
    }
    // A drive that has sent its pulses and waits for in-position does not count as pulsing;
    // otherwise it would be waiting for itself.
    bool pulsing = drive != DriveKind::None && !waitInp;
    return servo && !pulsing;
}

bool Axis::InpActive() const {
    return forced.Apply(input::InPosition,
                        Reads(InPosition(), config->inpLevel, setup.inpLogic != 0));
}

// Bit 0 enables the plus limit and bit 1 the minus limit; standing exactly on a limit counts as
// reached.
bool Axis::SoftLimitActive(int dir) const {
    if (dir > 0) {
        return (setup.softEnable & 1) != 0 && SoftPosition() >= setup.softPlus;
    }
    return (setup.softEnable & 2) != 0 && SoftPosition() <= setup.softMinus;
}

uint16_t Axis::InputStatus() const {
    uint16_t s = 0;
    // The drive bit is off while a drive only waits for in-position, although drive is still set.
    if (drive != DriveKind::None && !waitInp) {
        s |= input::Drive;
    }
    if (LimitActive(1)) {
        s |= input::LimitPlus;
    }
    if (LimitActive(-1)) {
        s |= input::LimitMinus;
    }
    if (EmergencyActive()) {
        s |= input::Emergency;
    }
    if (AlarmActive()) {
        s |= input::Alarm;
    }
    if (HomeActiveAt(mech)) {
        s |= input::Home;
    }
    if (NearHomeActiveAt(mech)) {
        s |= input::NearHome;
    }
    if (IndexActiveAt(mech)) {
        s |= input::Index;
    }
    if (InpActive()) {
        s |= input::InPosition;
    }
    return s;
}

// The soft limit bits go away when the axis moves back inside, while the latched bits stay.
uint16_t Axis::ErrorStatus() const {
    uint16_t s = errorLatch;
    if (SoftLimitActive(1)) {
        s |= error_bit::SoftLimitPlus;
    }
    if (SoftLimitActive(-1)) {
        s |= error_bit::SoftLimitMinus;
    }
    return s;
}

int64_t Axis::EncoderReading() const {
    // The lag is subtracted in encoder counts: with enc at 4000, an error of 10 and a factor of 4,
    // the reading is 3960.
    return enc - std::llround(follow.Error() * EncoderFactor());
}

int Axis::MotorSense() const {
    return setup.pulseMode == 0x40 && setup.pulseDirection == 0 ? -1 : 1;
}

int Axis::EncoderFactor() const {
    switch (setup.encoderMode) {
        case 0x000:
            return 4;  // 1/1 AB phase: every edge of the quadrature counts
        case 0x400:
            return 2;
        default:
            return 1;  // 1/4 AB phase and CW/CCW: one count per pulse
    }
}

// Clears everything a drive may have left waiting, so that nothing of it carries over into the
// next one. finishStatus is replaced each time, but the error bits are added to the latch, so
// earlier errors remain, and several can be set by one call.
void Axis::EndDrive(uint16_t finishBits) {
    drive = DriveKind::None;
    profile.Stop(false);
    waitInp = false;
    pendingPulses = -1;
    pendingBits = 0;
    pendingStage = false;
    homeStage = 0;
    reportSpeed = reportAcc = 0;
    done = true;
    finishStatus = finishBits;
    if (finishBits & finish::LimitPlus) {
        errorLatch |= error_bit::LimitPlus;
    }
    if (finishBits & finish::LimitMinus) {
        errorLatch |= error_bit::LimitMinus;
    }
    if (finishBits & finish::Alarm) {
        errorLatch |= error_bit::Alarm;
    }
    if (finishBits & finish::Emergency) {
        errorLatch |= error_bit::Emergency;
    }
}

}  // namespace sim

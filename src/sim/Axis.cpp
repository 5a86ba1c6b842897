/*
 * Models one axis of the motion module: what its inputs read, what its encoder counts, which
 * pulses a stalling motor loses and how a drive ends. An input starts from the machine's state, is
 * changed by hand actuation, then by level and logic, then by a stuck fault, and last by a forced
 * value. Positions come in three kinds: mech is where the motor is sent, Motor() lags it by the
 * following error, and Load() trails the motor through the play. Settled must run after the servo
 * has moved, since it brings the load, the home switch and the following-error alarm up to date.
 */
#include "sim/Axis.h"

#include <cmath>

namespace sim {

namespace {

// A sensor reads active when it is actuated and its own level is the one the module is set
// to; a level that does not match makes it read active exactly when it is not actuated.
bool Reads(bool actuated, int sensorLevel, bool logicHigh) {
    return actuated == (sensorLevel == (logicHigh ? 1 : 0));
}

// The % operator keeps the sign of a, so a negative remainder is lifted into 0..n-1: -1 over 4000
// gives 3999. n must be positive.
int64_t FloorMod(int64_t a, int64_t n) {
    int64_t m = a % n;
    return m < 0 ? m + n : m;
}

constexpr int64_t kMillion = 1000000;

// Rounds down, not toward zero: -1 over a million gives -1. The remainder the callers carry on
// thus stays within 0..999999 in both directions of travel.
int64_t FloorDiv(__int128 a, int64_t n) {
    __int128 q = a / n;
    return static_cast<int64_t>(a % n < 0 ? q - 1 : q);
}

}  // namespace

// The configuration is kept by pointer and must outlive the axis; the faults, alarm, emergency and
// in-position band are copies that may change on their own. The load is placed at the motor's
// position, so the play starts from there.
Axis::Axis(const AxisConfig& c, uint64_t seed) : config(&c), faults(c.faults), jitter(seed) {
    mech = c.position;
    alarm = c.alarm;
    emergency = c.emergency;
    follow.SetTimeConstantUs(c.servoLagUs);
    inpBand = c.inpBand;
    play.SetPlay(faults.backlash);
    play.Place(static_cast<double>(mech));
    jitter.SetRange(faults.homeJitter);
}

namespace {

// A sensor's reading after the wiring: a stuck input reads what it is stuck at.
bool Wired(const AxisFaults& f, uint16_t bit, bool read) {
    // Stuck active wins when a bit is set in both masks.
    if (f.stuckActive & bit) {
        return true;
    }
    return (f.stuckInactive & bit) == 0 && read;
}

}  // namespace

// Leaves mech, the load, the faults and the forced or tripped inputs alone: the counters restart
// at 0 while the machine keeps its place.
void Axis::PowerOn() {
    setup = AxisSetup{};
    servo = false;
    followAlarm = false;  // the amplifier's enable went off
    cmd = enc = 0;
    // The fractions belong to the counts just cleared; left over, they would shift the first new
    // ones.
    encRest = lossRest = 0;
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

bool Axis::LimitActiveAt(int dir, int64_t at) const {
    const int sw = LimitSwitch(dir);
    // The hand-actuated sensor goes by the switch, stuck and forced inputs by the input. With
    // swapped limits, LIMIT+ follows the minus switch and reads actuated at or below limitMinus,
    // yet a stuck LIMIT+ bit still acts on LIMIT+.
    const uint16_t bit = dir > 0 ? input::LimitPlus : input::LimitMinus;
    const uint16_t swBit = sw > 0 ? input::LimitPlus : input::LimitMinus;
    bool actuated =
        tripped.Apply(swBit, sw > 0 ? at >= config->limitPlus : at <= config->limitMinus);
    return forced.Apply(
        bit, Wired(faults, bit, Reads(actuated, config->limitLevel, setup.limitLogic != 0)));
}

bool Axis::HomeActiveAt(int64_t at) const {
    bool actuated = tripped.Apply(input::Home, at >= HomeLow() && at <= HomeHigh());
    return forced.Apply(
        input::Home,
        Wired(faults, input::Home, Reads(actuated, config->homeLevel, setup.homeLogic != 0)));
}

bool Axis::NearHomeActiveAt(int64_t at) const {
    bool actuated =
        tripped.Apply(input::NearHome, at >= config->nearHomeLow && at <= config->nearHomeHigh);
    return forced.Apply(input::NearHome,
                        Wired(faults, input::NearHome,
                              Reads(actuated, config->nearHomeLevel, setup.nearHomeLogic != 0)));
}

bool Axis::IndexActiveAt(int64_t at) const {
    // The mark is one pulse wide, at each multiple of indexEvery on both sides of zero; indexEvery
    // must not be 0.
    bool actuated = tripped.Apply(input::Index, FloorMod(at, config->indexEvery) == 0);
    return forced.Apply(
        input::Index,
        Wired(faults, input::Index, Reads(actuated, config->indexLevel, setup.indexLogic != 0)));
}

bool Axis::AlarmActive() const {
    // Either source actuates the sensor: the alarm input as it stands, or the one Settled raised
    // for too large a following error.
    bool actuated = tripped.Apply(input::Alarm, alarm || followAlarm);
    return forced.Apply(
        input::Alarm,
        Wired(faults, input::Alarm, Reads(actuated, config->alarmLevel, setup.alarmLogic != 0)));
}

bool Axis::EmergencyActive() const {
    // No level or logic setting enters here, unlike the other inputs.
    return forced.Apply(input::Emergency, Wired(faults, input::Emergency,
                                                tripped.Apply(input::Emergency, emergency)));
}

// The amplifier reports in position while its servo is on and no pulses arrive; a lagging
// servo, while its following error is within the in-position band.
bool Axis::InPosition() const {
    if (follow.TimeConstantUs() > 0) {
        return servo && std::abs(follow.Error()) <= static_cast<double>(inpBand);
    }
    // A drive that waits for in-position sends no pulses any more; counted as pulsing, it would
    // hold off the very signal it waits for.
    bool pulsing = drive != DriveKind::None && !waitInp;
    return servo && !pulsing;
}

bool Axis::InpActive() const {
    bool actuated = tripped.Apply(input::InPosition, InPosition());
    return forced.Apply(
        input::InPosition,
        Wired(faults, input::InPosition, Reads(actuated, config->inpLevel, setup.inpLogic != 0)));
}

bool Axis::SoftLimitActive(int dir) const {
    // Bit 1 enables the plus limit and bit 2 the minus one. Standing exactly on the limit counts
    // as reached.
    if (dir > 0) {
        return (setup.softEnable & 1) != 0 && SoftPosition() >= setup.softPlus;
    }
    return (setup.softEnable & 2) != 0 && SoftPosition() <= setup.softMinus;
}

uint16_t Axis::InputStatus() const {
    uint16_t s = 0;
    // Goes off once the pulses are out, though Moving() stays true until the wait for in-position
    // ends.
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
    const int64_t load = Load();
    if (HomeActiveAt(load)) {
        s |= input::Home;
    }
    if (NearHomeActiveAt(load)) {
        s |= input::NearHome;
    }
    // Taken at the motor, not the load, so play does not shift the index.
    if (IndexActiveAt(MotorPosition())) {
        s |= input::Index;
    }
    if (InpActive()) {
        s |= input::InPosition;
    }
    return s;
}

uint16_t Axis::ErrorStatus() const {
    // The soft limits are worked out afresh at each read and vanish when the axis moves back; the
    // other bits come from the latch EndDrive fills.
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
    // enc counts as if the motor had no lag. With 4 counts per pulse and an error of 10 pulses, a
    // count of 4000 reads 3960.
    return enc - std::llround(follow.Error() * CountsPerPulse());
}

double Axis::CountsPerPulse() const {
    const double ratio =
        static_cast<double>(faults.encoderRatioPpm) / static_cast<double>(kMillion);
    return (faults.encoderReversed ? -1 : 1) * EncoderFactor() * ratio;
}

// Counts in millionths, so that a gearing that is not whole loses nothing over a long run.
int64_t Axis::EncoderAfter(int64_t turn) const {
    // The same sum as CountMotor without storing it; the two must stay alike, or a predicted count
    // would differ from the one reached.
    const __int128 perPulse =
        __int128{EncoderFactor()} * faults.encoderRatioPpm * (faults.encoderReversed ? -1 : 1);
    return enc + FloorDiv(encRest + perPulse * turn, kMillion);
}

// The fraction is carried from call to call. At factor 1 and a ratio of 1500000 ppm, the first
// pulse adds 1 count and leaves 500000, the second adds 2 and leaves 0: 3 counts for 2 pulses.
void Axis::CountMotor(int64_t turn) {
    const __int128 perPulse =
        __int128{EncoderFactor()} * faults.encoderRatioPpm * (faults.encoderReversed ? -1 : 1);
    const __int128 total = encRest + perPulse * turn;
    const int64_t whole = FloorDiv(total, kMillion);
    enc += whole;
    encRest = static_cast<int64_t>(total - __int128{whole} * kMillion);
}

int64_t Axis::MotorPosition() const {
    return std::llround(Motor());
}

int64_t Axis::Load() const {
    return std::llround(play.Load());
}

void Axis::Settled() {
    // When the motor turned back on the way, the load is first taken to the turning point; going
    // straight to the present place would miss the push it got there.
    if (follow.Turned()) {
        play.Follow(static_cast<double>(mech) - follow.TurnedBack());
    }
    play.Follow(Motor());
    // Comes after the play, as it needs the load's new place, and gets the configured region
    // without the jitter offset.
    jitter.Seen(Load(), config->homeLow, config->homeHigh);
    if (faults.alarmFollowingError > 0 && servo &&
        std::abs(follow.Error()) > static_cast<double>(faults.alarmFollowingError)) {
        followAlarm = true;
    }
}

bool Axis::Stalling() const {
    if (!faults.Stalls() || !Moving()) {
        return false;
    }
    const bool interp = drive == DriveKind::Interp;
    double v = interp ? reportSpeed : profile.SpeedPps();
    // Taken without sign, so hard braking can stall the motor as well as hard acceleration.
    double acc = std::abs(interp ? reportAcc : profile.AccPps2());
    if (!interp && !profile.Running()) {
        // The drive's last step: its profile is over, its pulses still go out.
        v = static_cast<double>(stepPulses * kStepsPerSecond);
        acc = 0;
    }
    // A limit of 0 switches its test off; either one exceeded is enough.
    return (faults.stallSpeed > 0 && v > static_cast<double>(faults.stallSpeed)) ||
           (faults.stallAcc > 0 && acc > static_cast<double>(faults.stallAcc));
}

// A forecast of Lose that leaves the carried fraction as it is.
int64_t Axis::LostOf(int64_t n) const {
    if (!Stalling()) {
        return 0;
    }
    return FloorDiv(lossRest + __int128{n} * faults.stallSharePpm, kMillion);
}

// At a share of 300000 ppm, 5 pulses lose 1 and carry 500000; the next 5 lose 2 and carry 0. The
// fraction is kept while the motor is not stalling.
int64_t Axis::Lose(int64_t n) {
    if (!Stalling()) {
        return 0;
    }
    const __int128 total = lossRest + __int128{n} * faults.stallSharePpm;
    const int64_t lost = FloorDiv(total, kMillion);
    lossRest = static_cast<int64_t>(total - __int128{lost} * kMillion);
    return lost;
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

// Clears what a drive leaves pending, so the next one does not inherit a wait, a filtered sensor
// or a homing stage. Error bits are added to the latch, so earlier ones stay; other finish bits,
// such as a stop command, go to finishStatus only.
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

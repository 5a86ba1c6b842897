/*
 * Answers the kv4mx entries for simulated four-axis motion modules, turning an argument or a state
 * it refuses into a result code. The calls share one mutex, held from start to end, and a call on
 * a module first brings its simulation up to the clock's present time, so nothing here runs in the
 * background. Entries that work on axes go through OnAxes, directly or by way of Configure, and
 * interpolated moves through StartPath; both need kv4mx_open_all beforehand. The machine-side
 * calls use WithMachine, which asks only for a known slot and axis. Moves are checked against the
 * axis's configured limits and then handed to Module.
 */
#include "sim/Controller.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "sim/Module.h"
#include "sim/Results.h"

namespace sim {

namespace r = result;

namespace {

using Lock = std::lock_guard<std::mutex>;

// The axis index of a mask naming exactly one axis, or the error for it.
int16_t SingleAxis(uint16_t mask, int& index) {
    // The order of the tests decides the answer: a mask of 48 has two bits set, but it is reported
    // as InvalidAxis because the range is tested before the number of bits. On an error `index` is
    // left as it was.
    if (mask == 0) {
        return r::NoValidAxis;
    }
    if (mask > 15) {
        return r::InvalidAxis;
    }
    if (std::popcount(mask) != 1) {
        return r::MultiAxesAssigned;
    }
    // Exactly one of bits 0 to 3 is set here, so the number of zeros below it is the index: a mask
    // of 4 gives axis 2.
    index = std::countr_zero(mask);
    return r::Ok;
}

// Both ends belong to the range. The 64-bit parameters let a uint32_t argument of an entry be
// compared with signed limits without turning negative: 4294967295 stays a large number and fails
// the upper limit.
bool Within(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

// `value` is wider than the limits so that an unsigned argument above 2147483647 arrives here
// unchanged.
struct Check {
    int64_t value;
    int32_t lo, hi;
    int16_t error;
};

// The first check whose value lies outside its range, else Ok.
int16_t Ranges(std::initializer_list<Check> checks) {
    // The list order is the order of precedence: when several values are out of range, the caller
    // sees the error of the one listed first.
    for (const auto& c : checks) {
        if (!Within(c.value, c.lo, c.hi)) {
            return c.error;
        }
    }
    return r::Ok;
}

// `vError` lets the caller name its own error for the driving speed. Both ranges are tested before
// the two speeds are compared, and a start speed equal to the driving speed is accepted.
int16_t SpeedChecks(const AxisConfig& c, int64_t sv, int64_t v, int16_t vError) {
    if (int16_t e = Ranges({{sv, c.minSpeed, c.maxSpeed, r::InvalidStartSpeed},
                            {v, c.minSpeed, c.maxSpeed, vError}})) {
        return e;
    }
    return sv > v ? r::StartSpeedExceedsDrivingSpeed : r::Ok;
}

// For an S-curve `acc` and `dec` carry the jerk and the deceleration rate, so both are held
// against the jerk limits and answered with other errors than a trapezoid's.
int16_t RateChecks(const AxisConfig& c, Shape shape, int64_t acc, int64_t dec) {
    if (shape == Shape::SCurve) {
        return Ranges({{acc, c.minJerk, c.maxJerk, r::InvalidJerk},
                       {dec, c.minJerk, c.maxJerk, r::InvalidDecelerationRate}});
    }
    return Ranges({{acc, c.minAcc, c.maxAcc, r::InvalidAcceleration},
                   {dec, c.minAcc, c.maxAcc, r::InvalidDeceleration}});
}

// Fills only what the drives have in common. A drive of a set length also needs `fixed`, `target`
// and `offset`, which StartFixed adds.
ProfileSpec Spec(Shape shape, int64_t sv, int64_t v, int64_t acc, int64_t dec) {
    ProfileSpec s;
    s.shape = shape;
    s.sv = sv;
    s.v = v;
    s.acc = acc;
    s.dec = dec;
    return s;
}

// The caller's counters have 32 bits and wrap round: 2147483648 is reported as -2147483648, and
// one pulse more as -2147483647.
int32_t Low32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace

// A configuration with an error builds no modules. The object still exists, so that kv4mx_scan and
// kv4mx_open_all can answer ConfigIsNeeded.
Controller::Controller(Clock& clock, SimConfig config) : clock_(clock), config_(std::move(config)) {
    if (config_.error.empty()) {
        for (const auto& m : config_.modules) {
            modules_.push_back(std::make_unique<Module>(m));
        }
    }
}

Controller::~Controller() = default;

// Searches by the configured slot number, which need not be the module's place in the list. The
// pointer still belongs to `modules_`; nullptr means that no module has this slot.
Module* Controller::Find(uint8_t slot) {
    for (auto& m : modules_) {
        if (m->Config().slot == slot) {
            return m.get();
        }
    }
    return nullptr;
}

// The caller must already hold the mutex. `module` may be used only after Ok: it is not set when
// the controller is closed, and null when the slot is unknown.
int16_t Controller::Enter(uint8_t slot, Module*& module) {
    if (!open_) {
        return r::DeviceOpen;
    }
    module = Find(slot);
    if (module == nullptr) {
        return r::InvalidCardId;
    }
    // The module catches up before the entry looks at it or changes it, so a command takes effect
    // at the present time and not at that of the previous call. The division drops a part of a
    // step; since the time passed is absolute, that part counts in a later call and no drift
    // builds up.
    module->AdvanceTo(clock_.NowNs() / kStepNs);
    return r::Ok;
}

// Runs f(module, axis index) for the axis of `mask`, or for each axis of it when `several`.
// Every entry answers in the same order: not open, no module, a bad axis, then its values
// (`valueError`, found by the caller before any axis is touched).
template <class F>
int16_t Controller::OnAxes(uint8_t slot, uint16_t mask, bool several, F f, int16_t valueError) {
    // The lock is held while `f` runs, and std::mutex cannot be locked twice by one thread, so `f`
    // must work on the module it is given and never call another entry.
    Lock lock(mutex_);
    Module* m = nullptr;
    if (int16_t e = Enter(slot, m)) {
        return e;
    }
    if (several) {
        if (mask == 0) {
            return r::NoValidAxis;
        }
        if (mask > 15) {
            return r::InvalidAxis;
        }
        // A bad mask is answered before a bad value, and a bad value before `f` has run on the
        // first axis, so such a call changes no axis at all.
        if (valueError != r::Ok) {
            return valueError;
        }
        // Axes are taken from 0 upwards and the first error ends the call, while the axes before
        // it keep what `f` did. With mask 5, if `f` succeeds on axis 0 and refuses axis 2, axis 0
        // stays changed and the caller gets the error of axis 2.
        for (int i = 0; i < 4; ++i) {
            if (mask & (1u << i)) {
                if (int16_t e = f(*m, i)) {
                    return e;
                }
            }
        }
        return r::Ok;
    }
    int index = 0;
    if (int16_t e = SingleAxis(mask, index)) {
        return e;
    }
    if (valueError != r::Ok) {
        return valueError;
    }
    return f(*m, index);
}

// Works without kv4mx_open_all. The count is cleared first, so a caller that passed a pointer
// reads 0 after a failure; a null pointer is refused only after the configuration and the presence
// of modules have been checked.
int16_t Controller::kv4mx_scan(int16_t* count, int16_t) {
    Lock lock(mutex_);
    if (count != nullptr) {
        *count = 0;
    }
    if (!config_.error.empty()) {
        std::fprintf(stderr, "kv4mx_sim: %s\n", config_.error.c_str());
        return r::ConfigIsNeeded;
    }
    if (modules_.empty()) {
        return r::NoCardFound;
    }
    if (count == nullptr) {
        return r::InvalidRange;
    }
    *count = static_cast<int16_t>(modules_.size());
    return r::Ok;
}

// `index` is the place in the configured list, from 0 to the scanned count less one, not a slot.
// The controller need not be open, so a caller can learn the slots first. The structure is cleared
// before it is filled, so no old contents remain in other fields.
int16_t Controller::kv4mx_get_cardinfo(int32_t index, kv4mx_cardinfo* info, int16_t) {
    Lock lock(mutex_);
    if (index < 0 || index >= static_cast<int32_t>(modules_.size())) {
        return r::InvalidScannedIndex;
    }
    if (info == nullptr) {
        return r::InvalidRange;
    }
    *info = kv4mx_cardinfo{};
    const ModuleConfig& c = modules_[static_cast<size_t>(index)]->Config();
    info->slot = c.slot;
    info->card_id = c.cardId;
    info->axes = 4;
    return r::Ok;
}

// `open_` changes only on success. Opening again while open is accepted and leaves the modules as
// they are.
int16_t Controller::kv4mx_open_all() {
    Lock lock(mutex_);
    if (!config_.error.empty()) {
        return r::ConfigIsNeeded;
    }
    if (modules_.empty()) {
        return r::NoCardFound;
    }
    open_ = true;
    return r::Ok;
}

// Only the flag changes: the modules keep their state and no drive is stopped here. After opening
// again, the next call on a module advances it to the time of that call, the closed period
// included.
int16_t Controller::kv4mx_close_all() {
    Lock lock(mutex_);
    open_ = false;
    return r::Ok;
}

// Enter brings the module up to the present first, so the reset falls at the time of the call.
int16_t Controller::kv4mx_reset(uint8_t slot) {
    Lock lock(mutex_);
    Module* m = nullptr;
    if (int16_t e = Enter(slot, m)) {
        return e;
    }
    m->Reset();
    return r::Ok;
}

// Hands out the same configured limits that the move entries check their speeds and rates against.
int16_t Controller::kv4mx_get_range_settings(uint8_t slot, uint16_t axis, kv4mx_range* range) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        if (range == nullptr) {
            return r::InvalidRange;
        }
        const AxisConfig& c = m.Config().axes[static_cast<size_t>(i)];
        range->max_jerk = c.maxJerk;
        range->min_jerk = c.minJerk;
        range->min_acc = c.minAcc;
        range->max_acc = c.maxAcc;
        range->min_speed = c.minSpeed;
        range->max_speed = c.maxSpeed;
        return r::Ok;
    });
}

namespace {

// `allowed` only refers to a list that lives until the end of the expression containing the call
// to Choices, so a Choice must be used within that expression and not stored for later.
struct Choice {
    uint32_t value;
    std::initializer_list<uint32_t> allowed;
    int16_t error;
};

// The error of the first value that is none of its allowed ones, else Ok.
int16_t Choices(std::initializer_list<Choice> choices) {
    for (const auto& c : choices) {
        if (std::find(c.allowed.begin(), c.allowed.end(), c.value) == c.allowed.end()) {
            return c.error;
        }
    }
    return r::Ok;
}

}  // namespace

// Writes set-up registers of each axis of the mask; the inputs are read again at once.
// `valueError` is the check of the entry's values, answered once the axes are known good.
template <class F>
int16_t Controller::Configure(uint8_t slot, uint16_t axis, int16_t valueError, F write) {
    // Runs with `several` set, so one call can set up any of the four axes together, each through
    // its own run of `write`.
    return OnAxes(
        slot, axis, true,
        [&](Module& m, int i) -> int16_t {
            if (int16_t e = write(m.At(i))) {
                return e;
            }
            // A set-up change can alter what an input means while nothing moves: with the other
            // limit logic, a switch that read inactive may now read active. A refused `write`
            // returns before this, having changed nothing that needs a new reading.
            m.InputsChanged();
            return r::Ok;
        },
        valueError);
}

// The three codes are stored as given once they are known to be allowed ones. The check for motion
// is made axis by axis, so with several axes those before a moving one already have the new mode.
int16_t Controller::kv4mx_set_pulse_mode(uint8_t slot, uint16_t axis, uint16_t mode, uint16_t level,
                                         uint16_t direction) {
    return Configure(
        slot, axis,
        Choices({{mode, {0, 0x40}, r::InvalidPulseMode},
                 {level, {0, 0x80}, r::InvalidPulseLevel},
                 {direction, {0, 0x100}, r::InvalidPulseDirection}}),
        [&](Axis& a) -> int16_t {
            if (a.Moving()) {
                return r::MotionNotComplete;  // the motor's sense cannot change under a drive
            }
            a.setup.pulseMode = mode;
            a.setup.pulseLevel = level;
            a.setup.pulseDirection = direction;
            return r::Ok;
        });
}

int16_t Controller::kv4mx_set_encoder_mode(uint8_t slot, uint16_t axis, uint16_t mode, uint16_t) {
    return Configure(slot, axis, Choices({{mode, {0, 0x200, 0x400, 0x800}, r::InvalidEncoderMode}}),
                     [&](Axis& a) -> int16_t {
                         a.setup.encoderMode = mode;
                         return r::Ok;
                     });
}

int16_t Controller::kv4mx_set_limit_sensor(uint8_t slot, uint16_t axis, uint16_t logic, uint16_t) {
    return Configure(slot, axis, Choices({{logic, {0, 0x18}, r::InvalidLimitLogic}}),
                     [&](Axis& a) -> int16_t {
                         a.setup.limitLogic = logic;
                         return r::Ok;
                     });
}

int16_t Controller::kv4mx_set_inp(uint8_t slot, uint16_t axis, uint16_t enable, uint16_t logic) {
    return Configure(slot, axis,
                     Choices({{enable, {0, 0x8000}, r::InvalidInpEnable},
                              {logic, {0, 0x4000}, r::InvalidInpLogic}}),
                     [&](Axis& a) -> int16_t {
                         a.setup.inpEnable = enable;
                         a.setup.inpLogic = logic;
                         return r::Ok;
                     });
}

int16_t Controller::kv4mx_set_alarm(uint8_t slot, uint16_t axis, uint16_t enable, uint16_t logic) {
    return Configure(slot, axis,
                     Choices({{enable, {0, 0x2000}, r::InvalidAlarmEnable},
                              {logic, {0, 0x1000}, r::InvalidAlarmLogic}}),
                     [&](Axis& a) -> int16_t {
                         a.setup.alarmEnable = enable;
                         a.setup.alarmLogic = logic;
                         return r::Ok;
                     });
}

int16_t Controller::kv4mx_servo_on(uint8_t slot, uint16_t axis, uint16_t on, uint16_t) {
    return Configure(slot, axis, Choices({{on, {0, 1}, r::InvalidServoSetting}}),
                     [&](Axis& a) -> int16_t {
                         a.servo = on == 1;
                         // Switching off clears only `followAlarm`; `alarm`, which SetAlarm holds,
                         // stays. Configure reads the inputs again afterwards, so the cleared
                         // alarm shows at once.
                         if (!a.servo) {
                             a.followAlarm = false;  // the amplifier's enable went off
                         }
                         return r::Ok;
                     });
}

int16_t Controller::kv4mx_set_filter(uint8_t slot, uint16_t axis, uint16_t enable, uint16_t signals,
                                     uint16_t delay) {
    // The value tests form a chain in which each runs only while no error has been found, so the
    // earliest wrong argument gives the answer.
    int16_t valueError = Choices({{enable, {0, 1}, r::InvalidFilterEnable}});
    // Only bits 8 to 12 may be set in `signals`: 0x0300 passes, 0x0301 does not.
    if (valueError == r::Ok && (signals & ~0x1F00u) != 0) {
        valueError = r::InvalidFilterConfiguration;
    }
    // The low 13 bits must be clear, which leaves the eight multiples of 0x2000 from 0 to 0xE000.
    // A delay of 0x2001 is refused.
    if (valueError == r::Ok && (delay & 0x1FFFu) != 0) {
        valueError = r::InvalidFilterDelay;
    }
    return Configure(slot, axis, valueError, [&](Axis& a) -> int16_t {
        a.setup.filterEnable = enable;
        a.setup.filterSignals = signals;
        a.setup.filterDelay = delay;
        return r::Ok;
    });
}

int16_t Controller::kv4mx_set_softlimit(uint8_t slot, uint16_t axis, uint16_t enable,
                                        uint16_t source, int32_t plus, int32_t minus) {
    return Configure(slot, axis,
                     Choices({{enable, {0, 1, 2, 3}, r::InvalidSoftLimitEnable},
                              {source, {0, 0x20}, r::InvalidSoftLimitSource}}),
                     [&](Axis& a) -> int16_t {
                         a.setup.softEnable = enable;
                         a.setup.softSource = source;
                         a.setup.softPlus = plus;
                         a.setup.softMinus = minus;
                         return r::Ok;
                     });
}

// Mode 0 is accepted here and means that no homing is configured: kv4mx_home_start then answers
// ConfigIsNeeded.
int16_t Controller::kv4mx_set_home_cfg(uint8_t slot, uint16_t axis, uint16_t home,
                                       uint16_t nearHome, uint16_t index, uint16_t mode, uint16_t) {
    return Configure(slot, axis,
                     Choices({{home, {0, 4}, r::InvalidHomeLogic},
                              {nearHome, {0, 1}, r::InvalidNearHomeLogic},
                              {index, {0, 0x10}, r::InvalidIndexLogic},
                              {mode, {0, 7, 13, 55, 29}, r::InvalidHomeStep}}),
                     [&](Axis& a) -> int16_t {
                         a.setup.homeLogic = home;
                         a.setup.nearHomeLogic = nearHome;
                         a.setup.indexLogic = index;
                         a.setup.homeMode = mode;
                         return r::Ok;
                     });
}

int16_t Controller::kv4mx_home_start(uint8_t slot, uint16_t axis, uint32_t sv, uint32_t acc,
                                     uint32_t dec, uint32_t v, uint32_t hv, uint32_t) {
    // The ranges depend on the axis's own configuration, so they are tested inside the callback,
    // after the state of the axis, and not passed to OnAxes as a value error.
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        Axis& a = m.At(i);
        const AxisConfig& c = *a.config;
        // An axis may belong to a path without moving itself, so both conditions are tested before
        // homing takes it over.
        if (a.Moving() || m.InPath(i)) {
            return r::MotionNotComplete;
        }
        if (a.setup.homeMode == 0) {
            return r::ConfigIsNeeded;
        }
        if (int16_t e = Ranges({{sv, c.minSpeed, c.maxSpeed, r::InvalidStartSpeed},
                                {acc, c.minAcc, c.maxAcc, r::InvalidAcceleration},
                                {dec, c.minAcc, c.maxAcc, r::InvalidDeceleration},
                                {v, c.minSpeed, c.maxSpeed, r::InvalidNearHomeSpeed},
                                {hv, c.minSpeed, c.maxSpeed, r::InvalidHomeSpeed}})) {
            return e;
        }
        if (sv > v) {
            return r::StartSpeedExceedsDrivingSpeed;
        }
        // The mode gives both the direction and the last argument of StartHome. Modes 13 and 29
        // run up, 7 and 55 down; 55 and 29 set the flag. So 29 starts with 1 and true, 7 with -1
        // and false.
        uint16_t mode = a.setup.homeMode;
        int direction = (mode == 13 || mode == 29) ? 1 : -1;
        // The profile is built from `v` alone. `hv` goes beside it, as a second speed that has
        // passed its own range check.
        m.StartHome(i, Spec(Shape::Trapezoid, sv, v, acc, dec), direction, hv,
                    mode == 55 || mode == 29);
        return r::Ok;
    });
}

int16_t Controller::kv4mx_velocity_move(uint8_t slot, uint16_t axis, uint32_t sv, uint32_t v,
                                        uint32_t acc, uint16_t direction) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        Axis& a = m.At(i);
        // The direction is judged before the motion state, so a value above 1 gets
        // InvalidMoveDirection even while the axis moves.
        if (direction > 1) {
            return r::InvalidMoveDirection;
        }
        if (a.Moving()) {
            return r::MotionNotComplete;
        }
        if (int16_t e = SpeedChecks(*a.config, sv, v, r::InvalidDrivingSpeed)) {
            return e;
        }
        if (int16_t e = RateChecks(*a.config, Shape::Trapezoid, acc, acc)) {
            return e;
        }
        // The one rate serves for speeding up and for slowing down. The spec gets no target, so
        // the drive has no set length; kv4mx_change_p accepts only specs marked `fixed`.
        m.StartSingle(i, Spec(Shape::Trapezoid, sv, v, acc, acc), direction == 1 ? 1 : -1);
        return r::Ok;
    });
}

namespace {
// A fixed-pulse drive of P pulses (its sign is the direction).
int16_t StartFixed(Module& m, int i, ProfileSpec spec, int32_t pulses, int16_t offset) {
    spec.fixed = true;
    // Widening before taking the absolute value matters for the lowest int32_t: its magnitude,
    // 2147483648, does not fit in 32 bits. The target holds no sign, since the direction is passed
    // to StartSingle on its own; 0 pulses gives a target of 0 and direction 1.
    spec.target = std::llabs(int64_t{pulses}) * kPulseUnit;
    // The offset keeps its sign and is scaled to the same unit as the target.
    spec.offset = int64_t{offset} * kPulseUnit;
    m.StartSingle(i, spec, pulses < 0 ? -1 : 1);
    return r::Ok;
}
}  // namespace

int16_t Controller::kv4mx_const_move(uint8_t slot, uint16_t axis, uint32_t v, int32_t pulses) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        Axis& a = m.At(i);
        if (a.Moving()) {
            return r::MotionNotComplete;
        }
        if (!Within(v, a.config->minSpeed, a.config->maxSpeed)) {
            return r::InvalidDrivingSpeed;
        }
        // Start and driving speed are the same and both rates are 0, which is why the rate checks
        // of the profiled moves are not made here.
        return StartFixed(m, i, Spec(Shape::Constant, v, v, 0, 0), pulses, 0);
    });
}

namespace {
// Common part of the trapezoid and S-curve moves. `shape` decides whether `acc` and `dec` are
// accelerations or jerk and rate, and RateChecks picks the limits to match. Nothing is started
// until the motion state, the speeds and the rates have all passed.
int16_t StartProfiled(Module& m, int i, Shape shape, uint32_t sv, uint32_t v, uint32_t acc,
                      uint32_t dec, int32_t pulses, int16_t offset) {
    Axis& a = m.At(i);
    if (a.Moving()) {
        return r::MotionNotComplete;
    }
    if (int16_t e = SpeedChecks(*a.config, sv, v, r::InvalidDrivingSpeed)) {
        return e;
    }
    if (int16_t e = RateChecks(*a.config, shape, acc, dec)) {
        return e;
    }
    return StartFixed(m, i, Spec(shape, sv, v, acc, dec), pulses, offset);
}
}  // namespace

int16_t Controller::kv4mx_t_move(uint8_t slot, uint16_t axis, uint32_t sv, uint32_t v, uint32_t acc,
                                 uint32_t dec, int32_t pulses, int16_t offset) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) {
        return StartProfiled(m, i, Shape::Trapezoid, sv, v, acc, dec, pulses, offset);
    });
}

int16_t Controller::kv4mx_s_move(uint8_t slot, uint16_t axis, uint32_t sv, uint32_t v,
                                 uint32_t jerk, uint32_t rate, int32_t pulses, int16_t offset) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) {
        return StartProfiled(m, i, Shape::SCurve, sv, v, jerk, rate, pulses, offset);
    });
}

int16_t Controller::kv4mx_t_change_v(uint8_t slot, uint16_t axis, uint32_t v, uint32_t, uint32_t) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        Axis& a = m.At(i);
        // An axis with `waitInp` set is answered as finished even if Moving() still holds, since
        // it has no speed left to change.
        if (!a.Moving() || a.waitInp) {
            return r::MotionIsCompleted;
        }
        if (a.drive == DriveKind::Interp) {
            return r::ConflictWithInterpolation;
        }
        if (a.drive == DriveKind::Home) {
            return r::NotConstantSpeed;
        }
        if (!Within(v, a.config->minSpeed, a.config->maxSpeed)) {
            return r::InvalidDrivingSpeed;
        }
        // A constant drive is exempt because its start speed is its driving speed: after a
        // constant move at 1000, a change to 500 would otherwise be refused for lying below the
        // start speed.
        if (v < a.profile.Spec().sv && a.profile.Spec().shape != Shape::Constant) {
            return r::StartSpeedExceedsDrivingSpeed;
        }
        switch (a.profile.ChangeSpeed(v)) {
            case Profile::ChangeResult::Ok:
                return r::Ok;
            case Profile::ChangeResult::InSCurve:
                return r::InvalidInSCurve;
            case Profile::ChangeResult::InDeceleration:
                return r::SpeedChangeInDecel;
            // Leaves the switch for the last return, so a profile that has stopped running gives
            // the same answer as an axis at rest.
            case Profile::ChangeResult::NotRunning:
                break;
        }
        return r::MotionIsCompleted;
    });
}

int16_t Controller::kv4mx_change_p(uint8_t slot, uint16_t axis, int32_t pulses) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        Axis& a = m.At(i);
        if (!a.Moving() || a.waitInp) {
            return r::MotionIsCompleted;
        }
        if (a.drive == DriveKind::Interp) {
            return r::ConflictWithInterpolation;
        }
        // Only a single drive of a set length has a pulse count to change; velocity moves and
        // homing are refused here, interpolation just above with its own error.
        if (a.drive != DriveKind::Single || !a.profile.Spec().fixed) {
            return r::OutputPulseChange;
        }
        // The new count must point the way the axis already runs, for a drive is not turned round.
        // A drive started with 1000 pulses accepts 1500 or 0 but not -200; 0 has no sign and
        // passes in either direction.
        if (pulses != 0 && (pulses > 0 ? 1 : -1) != a.direction) {
            return r::InvalidMoveDirection;
        }
        // The magnitude is passed in whole pulses, without the kPulseUnit scaling that StartFixed
        // applies to its target.
        m.ChangePulses(i, std::llabs(int64_t{pulses}));
        return r::Ok;
    });
}

int16_t Controller::kv4mx_stop_move(uint8_t slot, uint16_t axis, uint16_t code) {
    return OnAxes(
        slot, axis, true,
        [&](Module& m, int i) -> int16_t {
            // Called for each axis of the mask, moving or not; code 38 passes true and 39 false.
            // Another code is refused before the first axis, so it stops none.
            m.Stop(i, code == 38);
            return r::Ok;
        },
        code != 38 && code != 39 ? r::InvalidStopMode : r::Ok);
}

int16_t Controller::kv4mx_set_mpg(uint8_t slot, uint16_t axis, uint16_t mode, uint32_t ratio,
                                  uint32_t v, uint32_t maxFreq) {
    return OnAxes(
        slot, axis, false,
        [&](Module& m, int i) -> int16_t {
            Axis& a = m.At(i);
            // Mode 0 is handled first: it switches the hand wheel off even during a drive and
            // ignores the ratio and the speeds.
            if (mode == 0) {
                a.mpg = false;
                return r::Ok;
            }
            if (a.Moving()) {
                return r::MotionNotComplete;
            }
            if (!Within(ratio, 1, 10000) || !Within(maxFreq, 10, 5000)) {
                return r::InvalidRange;
            }
            if (!Within(v, a.config->minSpeed, a.config->maxSpeed)) {
                return r::InvalidDrivingSpeed;
            }
            // The speed must cover twice the ratio times the highest input frequency: a ratio of
            // 10 at 500 needs a `v` of at least 10000. `maxFreq` serves only for the checks and is
            // not kept.
            if (int64_t{v} < 2 * int64_t{ratio} * int64_t{maxFreq}) {
                return r::InvalidMpgSpeed;
            }
            a.mpg = true;
            a.mpgRatio = ratio;
            a.mpgSpeed = v;
            return r::Ok;
        },
        mode != 0 && mode != 24 ? r::InvalidMpgConfig : r::Ok);
}

namespace {

// Checks the axes of an interpolation: a valid main axis, valid and distinct other axes,
// none of them moving. Fills `path.axes`.
int16_t PathAxes(Module& m, std::initializer_list<uint16_t> masks, Module::Path& path) {
    int n = 0;
    // The order of the masks is kept: the first names the main axis, whose limits StartPath uses.
    // Masks 4 and 1 give axes 2 and 0.
    for (uint16_t mask : masks) {
        int index = 0;
        int16_t e = SingleAxis(mask, index);
        if (e != r::Ok) {
            // Only the main axis gets the exact error of its mask; a bad mask after it is answered
            // with InvalidSlaveAxes, whatever is wrong with it.
            return n == 0 ? e : r::InvalidSlaveAxes;
        }
        for (int j = 0; j < n; ++j) {
            if (path.axes[static_cast<size_t>(j)] == index) {
                return r::SlaveAxesDuplicated;
            }
        }
        path.axes[static_cast<size_t>(n++)] = index;
    }
    path.count = n;
    // The module has one interpolator: a second path, even on free axes, waits for the first.
    if (m.PathRunning()) {
        return r::MotionNotComplete;
    }
    for (int j = 0; j < n; ++j) {
        int index = path.axes[static_cast<size_t>(j)];
        // PathAxes checks all the axes before anything is started, so a single busy axis refuses
        // the path and leaves the others untouched.
        if (m.At(index).Moving() || m.InPath(index)) {
            return r::MotionNotComplete;
        }
    }
    return r::Ok;
}

}  // namespace

// Unlike Enter it does not ask for `open_`: the machine can be handled while the controller is
// closed. `axis` is an index from 0 to 3, not a mask. For an unknown slot or axis `f` does not
// run, so callers that ignore the result simply change nothing.
template <class F>
int16_t Controller::WithMachine(uint8_t slot, int axis, F f) {
    Lock lock(mutex_);
    Module* m = Find(slot);
    if (m == nullptr || axis < 0 || axis > 3) {
        return r::InvalidCardId;
    }
    m->AdvanceTo(clock_.NowNs() / kStepNs);
    f(*m, m->At(axis));
    return r::Ok;
}

// `path` is a copy, which PathAxes completes with the axis indices. The errors keep the order of
// OnAxes: not open, no module, bad axes, then values.
int16_t Controller::StartPath(uint8_t slot, std::initializer_list<uint16_t> masks,
                              Module::Path path, const PathRequest& request) {
    Lock lock(mutex_);
    Module* m = nullptr;
    if (int16_t e = Enter(slot, m)) {
        return e;
    }
    if (int16_t e = PathAxes(*m, masks, path)) {
        return e;
    }
    if (request.valueError != r::Ok) {
        return request.valueError;
    }
    // The speeds and rates belong to the path as a whole and are checked against the limits of the
    // main axis only.
    const AxisConfig& c = m->Config().axes[static_cast<size_t>(path.axes[0])];
    if (int16_t e = SpeedChecks(c, request.sv, request.v, r::InvalidDrivingSpeed)) {
        return e;
    }
    if (int16_t e = RateChecks(c, request.shape, request.acc, request.dec)) {
        return e;
    }
    ProfileSpec spec = Spec(request.shape, request.sv, request.v, request.acc, request.dec);
    // The module has the last word: when it cannot set up the path, the caller gets ArcPlanning.
    return m->StartPath(path, spec) ? r::Ok : r::ArcPlanning;
}

namespace {
// With two axes the third finish stays 0, and `count`, set by PathAxes, tells how many are in use.
Module::Path Line(int32_t f1, int32_t f2, int32_t f3 = 0) {
    Module::Path path;
    path.finish = {f1, f2, f3};
    return path;
}
}  // namespace

int16_t Controller::kv4mx_t_line2_move(uint8_t slot, uint16_t a1, uint16_t a2, uint32_t sv,
                                       uint32_t v, uint32_t acc, uint32_t dec, int32_t f1,
                                       int32_t f2, uint32_t, uint32_t) {
    return StartPath(slot, {a1, a2}, Line(f1, f2), {Shape::Trapezoid, sv, v, acc, dec});
}

// Jerk and rate travel in the `acc` and `dec` places of the request, as in kv4mx_s_move; the shape
// tells RateChecks how to read them.
int16_t Controller::kv4mx_s_line2_move(uint8_t slot, uint16_t a1, uint16_t a2, uint32_t sv,
                                       uint32_t v, uint32_t jerk, uint32_t rate, int32_t f1,
                                       int32_t f2, uint32_t, uint32_t) {
    return StartPath(slot, {a1, a2}, Line(f1, f2), {Shape::SCurve, sv, v, jerk, rate});
}

int16_t Controller::kv4mx_t_line3_move(uint8_t slot, uint16_t a1, uint16_t a2, uint16_t a3,
                                       uint32_t sv, uint32_t v, uint32_t acc, uint32_t dec,
                                       int32_t f1, int32_t f2, int32_t f3, uint32_t, uint32_t) {
    return StartPath(slot, {a1, a2, a3}, Line(f1, f2, f3), {Shape::Trapezoid, sv, v, acc, dec});
}

int16_t Controller::kv4mx_s_line3_move(uint8_t slot, uint16_t a1, uint16_t a2, uint16_t a3,
                                       uint32_t sv, uint32_t v, uint32_t jerk, uint32_t rate,
                                       int32_t f1, int32_t f2, int32_t f3, uint32_t, uint32_t) {
    return StartPath(slot, {a1, a2, a3}, Line(f1, f2, f3), {Shape::SCurve, sv, v, jerk, rate});
}

int16_t Controller::kv4mx_t_arc2_move(uint8_t slot, uint16_t a1, uint16_t a2, uint32_t sv,
                                      uint32_t v, uint32_t acc, uint16_t direction, int32_t c1,
                                      int32_t c2, int32_t f1, int32_t f2, uint32_t, uint32_t) {
    Module::Path path = Line(f1, f2);
    path.arc = true;
    // Code 50 is clockwise and 51 the other way. Another code also gives false here, but that path
    // never starts, as the direction error ends StartPath first.
    path.clockwise = direction == 50;
    path.center = {c1, c2};
    // The error is carried in the request instead of being returned at once, so a closed
    // controller, an unknown slot or a bad axis is still answered before it.
    int16_t directionError = direction != 50 && direction != 51 ? r::InvalidArcDirection : r::Ok;
    return StartPath(slot, {a1, a2}, path, {Shape::Trapezoid, sv, v, acc, acc, directionError});
}

int16_t Controller::kv4mx_set_cmdcounter(uint8_t slot, uint16_t axis, int32_t value) {
    return Configure(slot, axis, r::Ok, [&](Axis& a) -> int16_t {
        a.cmd = value;
        return r::Ok;
    });
}

int16_t Controller::kv4mx_set_enccounter(uint8_t slot, uint16_t axis, int32_t value) {
    // With `enc` at 1000 and a reading of 990, setting 0 stores 10: the reading becomes 0 and goes
    // on to 10 as the motor catches up. Storing the plain value would make the reading start at
    // -10.
    return Configure(slot, axis, r::Ok, [&](Axis& a) -> int16_t {
        // The count is set as of now; a lagging motor then still moves its following error on.
        a.enc = value + (a.enc - a.EncoderReading());
        return r::Ok;
    });
}

namespace {
// Common end of the getters with one result: a null pointer gives InvalidRange and nothing is
// written, otherwise the value is converted to the caller's type.
template <class T, class V>
int16_t Put(T* out, V value) {
    if (out == nullptr) {
        return r::InvalidRange;
    }
    *out = static_cast<T>(value);
    return r::Ok;
}
}  // namespace

int16_t Controller::kv4mx_get_cmdcounter(uint8_t slot, uint16_t axis, int32_t* value) {
    return OnAxes(slot, axis, false,
                  [&](Module& m, int i) { return Put(value, Low32(m.At(i).cmd)); });
}

int16_t Controller::kv4mx_get_enccounter(uint8_t slot, uint16_t axis, int32_t* value) {
    return OnAxes(slot, axis, false,
                  [&](Module& m, int i) { return Put(value, Low32(m.At(i).EncoderReading())); });
}

int16_t Controller::kv4mx_get_speed(uint8_t slot, uint16_t axis, int32_t* speed) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) {
        const Axis& a = m.At(i);
        // In an interpolation the axis follows the path and not its own profile, so the speed
        // comes from `reportSpeed`. An axis at rest answers 0, whatever the profile still holds.
        double v = a.drive == DriveKind::Interp ? a.reportSpeed : a.profile.SpeedPps();
        return Put(speed, a.Moving() ? std::llround(v) : 0);
    });
}

int16_t Controller::kv4mx_get_acc(uint8_t slot, uint16_t axis, int32_t* acc) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) {
        const Axis& a = m.At(i);
        double v = a.drive == DriveKind::Interp ? a.reportAcc : a.profile.AccPps2();
        return Put(acc, a.Moving() ? std::llround(v) : 0);
    });
}

int16_t Controller::kv4mx_motion_done(uint8_t slot, uint16_t axis, uint8_t* done,
                                      uint16_t* status) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        // Both pointers are needed. The finish status is shown only once the drive is done; until
        // then it reads 0, so it must be judged together with `done`.
        if (done == nullptr || status == nullptr) {
            return r::InvalidRange;
        }
        const Axis& a = m.At(i);
        *done = a.done ? 1 : 0;
        *status = a.done ? a.finishStatus : 0;
        return r::Ok;
    });
}

int16_t Controller::kv4mx_get_di_status(uint8_t slot, uint16_t axis, uint16_t* status) {
    return OnAxes(slot, axis, false,
                  [&](Module& m, int i) { return Put(status, m.At(i).InputStatus()); });
}

int16_t Controller::kv4mx_get_error_status(uint8_t slot, uint16_t axis, uint16_t* status) {
    return OnAxes(slot, axis, false,
                  [&](Module& m, int i) { return Put(status, m.At(i).ErrorStatus()); });
}

int16_t Controller::kv4mx_set_int_factor(uint8_t slot, uint16_t axis, uint16_t factor) {
    return Configure(slot, axis, r::Ok, [&](Axis& a) -> int16_t {
        a.setup.intFactor = factor;
        return r::Ok;
    });
}

// The output shows the servo setting last made by kv4mx_servo_on.
int16_t Controller::kv4mx_get_out1_status(uint8_t slot, uint16_t axis, uint8_t* state) {
    return OnAxes(slot, axis, false,
                  [&](Module& m, int i) { return Put(state, m.At(i).servo ? 1 : 0); });
}

// Sets the alarm held from outside, apart from `followAlarm`. It stays until it is set to false
// here; kv4mx_servo_on does not clear it.
void Controller::SetAlarm(uint8_t slot, int axis, bool on) {
    WithMachine(slot, axis, [&](Module& m, Axis& a) {
        a.alarm = on;
        m.InputsChanged();
    });
}

void Controller::SetEmergency(uint8_t slot, int axis, bool on) {
    WithMachine(slot, axis, [&](Module& m, Axis& a) {
        a.emergency = on;
        m.InputsChanged();
    });
}

void Controller::TurnHandWheel(uint8_t slot, int axis, int32_t clicks) {
    WithMachine(slot, axis, [&](Module& m, Axis&) { m.TurnHandWheel(axis, clicks); });
}

// Gives the position of the load, not of the motor. An unknown slot or axis gives 0, which cannot
// be told from a load standing at 0.
int64_t Controller::MachinePosition(uint8_t slot, int axis) {
    int64_t at = 0;
    WithMachine(slot, axis, [&](Module&, Axis& a) { at = a.Load(); });
    return at;
}

// Does nothing while the axis moves, so a running drive keeps its machine position.
void Controller::SetMachinePosition(uint8_t slot, int axis, int64_t position) {
    WithMachine(slot, axis, [&](Module& m, Axis& a) {
        if (!a.Moving()) {
            // The whole machine moves: motor and load, the play between them kept.
            const int64_t by = position - a.Load();
            // Motor and load shift by the same amount: with the load at 100 and a new position of
            // 500, both go up by 400, and the load keeps its place within the play.
            a.mech += by;
            a.play.Place(a.play.Load() + static_cast<double>(by));
            m.InputsChanged();
        }
    });
}

// The machine around the modules: the extension entries.

// An input held at the module, or a sensor held by hand: one bit of the inputs, 0..2.
int16_t Controller::Hold(uint8_t slot, uint16_t axis, uint16_t input, uint16_t state,
                         ForcedInputs Axis::*held) {
    // Exactly one known input may be named, so a value with two bits set is refused, and the state
    // may not exceed the last one, which makes the cast below valid. `held` selects which set of
    // the axis is written, `forced` or `tripped`.
    bool valid =
        std::popcount(input) == 1 && (input & KV4MX_SIM_INPUTS) != 0 && state <= KV4MX_SIM_INACTIVE;
    return OnAxes(
        slot, axis, true,
        [&](Module& m, int i) -> int16_t {
            (m.At(i).*held).Set(input, static_cast<ForcedInputs::State>(state));
            m.InputsChanged();
            return r::Ok;
        },
        valid ? r::Ok : r::InvalidRange);
}

// Reads back what Hold wrote, as one mask for each state. Both pointers must be given, or neither
// is written.
int16_t Controller::Held(uint8_t slot, uint16_t axis, uint16_t* active, uint16_t* inactive,
                         ForcedInputs Axis::*held) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        if (active == nullptr || inactive == nullptr) {
            return r::InvalidRange;
        }
        *active = (m.At(i).*held).ActiveMask();
        *inactive = (m.At(i).*held).InactiveMask();
        return r::Ok;
    });
}

int16_t Controller::kv4mx_sim_force_input(uint8_t slot, uint16_t axis, uint16_t input,
                                          uint16_t state) {
    return Hold(slot, axis, input, state, &Axis::forced);
}

int16_t Controller::kv4mx_sim_get_forced(uint8_t slot, uint16_t axis, uint16_t* active,
                                         uint16_t* inactive) {
    return Held(slot, axis, active, inactive, &Axis::forced);
}

// The position is that of the load and is given in full 64 bits, so unlike the counters it does
// not wrap. The following error is rounded to whole pulses.
int16_t Controller::kv4mx_sim_get_machine(uint8_t slot, uint16_t axis, int64_t* position,
                                          int32_t* followingError) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        if (position == nullptr || followingError == nullptr) {
            return r::InvalidRange;
        }
        *position = m.At(i).Load();
        *followingError = static_cast<int32_t>(std::llround(m.At(i).follow.Error()));
        return r::Ok;
    });
}

// Turns the wheel for all four axes of the module by the same amount, where TurnHandWheel turns it
// for one. The limits of 10000 either way are themselves allowed.
int16_t Controller::kv4mx_sim_turn_handwheel(uint8_t slot, int32_t detents) {
    Lock lock(mutex_);
    Module* m = nullptr;
    if (int16_t e = Enter(slot, m)) {
        return e;
    }
    if (detents < -10000 || detents > 10000) {
        return r::InvalidRange;
    }
    for (int i = 0; i < 4; ++i) {
        m->TurnHandWheel(i, detents);
    }
    return r::Ok;
}

namespace {
// One ceiling for both servo values: as a lag in microseconds it is one second.
constexpr uint32_t kServoMax = 1000000;
}

int16_t Controller::kv4mx_sim_get_servo(uint8_t slot, uint16_t axis, uint32_t* lagUs,
                                        uint32_t* inpBand) {
    return OnAxes(slot, axis, false, [&](Module& m, int i) -> int16_t {
        if (lagUs == nullptr || inpBand == nullptr) {
            return r::InvalidRange;
        }
        *lagUs = static_cast<uint32_t>(m.At(i).follow.TimeConstantUs());
        *inpBand = static_cast<uint32_t>(m.At(i).inpBand);
        return r::Ok;
    });
}

int16_t Controller::kv4mx_sim_set_servo(uint8_t slot, uint16_t axis, uint32_t lagUs,
                                        uint32_t inpBand) {
    return OnAxes(
        slot, axis, true,
        [&](Module& m, int i) -> int16_t {
            m.At(i).follow.SetTimeConstantUs(lagUs);
            m.At(i).inpBand = inpBand;
            // The new lag and band apply from now on, so the inputs are evaluated again at once
            // and not at the next change.
            m.InputsChanged();
            return r::Ok;
        },
        lagUs > kServoMax || inpBand > kServoMax ? r::InvalidRange : r::Ok);
}

// Writes `tripped`, where kv4mx_sim_force_input writes `forced`. The two sets are separate, so a
// change to one leaves what the other holds.
int16_t Controller::kv4mx_sim_actuate(uint8_t slot, uint16_t axis, uint16_t input, uint16_t state) {
    return Hold(slot, axis, input, state, &Axis::tripped);
}

int16_t Controller::kv4mx_sim_get_actuated(uint8_t slot, uint16_t axis, uint16_t* actuated,
                                           uint16_t* released) {
    return Held(slot, axis, actuated, released, &Axis::tripped);
}

namespace {

// Each fault's field and the values it takes.
struct FaultField {
    // Points to a member of AxisFaults, not to one axis's value, so one table serves all the axes.
    // Only the 64-bit numeric faults fit; the two switches and the two input masks are handled by
    // name in ValidFault and in the set and get entries.
    int64_t AxisFaults::*field;
    int64_t lo, hi;
};

// Gives nullopt for the switches, the masks and unknown codes, so a result may be used without a
// test only where the code has already been checked. The encoder ratio starts at 1 and not 0, as
// the encoder has to count something for each pulse.
std::optional<FaultField> FieldOf(uint16_t fault) {
    namespace mx = fault_max;
    static constexpr struct {
        uint16_t fault;
        FaultField field;
    } kFields[] = {
        {KV4MX_SIM_FAULT_ENCODER_RATIO, {&AxisFaults::encoderRatioPpm, 1, mx::EncoderRatioPpm}},
        {KV4MX_SIM_FAULT_BACKLASH, {&AxisFaults::backlash, 0, mx::Backlash}},
        {KV4MX_SIM_FAULT_STALL_SPEED, {&AxisFaults::stallSpeed, 0, mx::StallSpeed}},
        {KV4MX_SIM_FAULT_STALL_ACC, {&AxisFaults::stallAcc, 0, mx::StallAcc}},
        {KV4MX_SIM_FAULT_STALL_SHARE, {&AxisFaults::stallSharePpm, 0, mx::StallSharePpm}},
        {KV4MX_SIM_FAULT_HOME_JITTER, {&AxisFaults::homeJitter, 0, mx::HomeJitter}},
        {KV4MX_SIM_FAULT_FOLLOWING_ALARM,
         {&AxisFaults::alarmFollowingError, 0, mx::FollowingError}},
    };
    for (const auto& f : kFields) {
        if (f.fault == fault) {
            return f.field;
        }
    }
    return std::nullopt;
}

bool ValidFault(uint16_t fault, int32_t value) {
    switch (fault) {
        case KV4MX_SIM_FAULT_ENCODER_REVERSED:
        case KV4MX_SIM_FAULT_LIMITS_SWAPPED:
            return value == 0 || value == 1;
        case KV4MX_SIM_FAULT_STUCK_ACTIVE:
        case KV4MX_SIM_FAULT_STUCK_INACTIVE:
            // Only bits of known inputs may be set, and 0 is allowed, which frees the inputs
            // again.
            return value >= 0 && (value & ~KV4MX_SIM_INPUTS) == 0;
        default:
            // An unknown code has no field and is refused here whatever its value. For a known one
            // both limits are included: a backlash of 1000000 passes, 1000001 does not.
            auto f = FieldOf(fault);
            return f && value >= f->lo && value <= f->hi;
    }
}

}  // namespace

// A fault changes the machine as it stands: the encoder keeps its reading, the load its
// place; what the inputs now read acts at once.
int16_t Controller::kv4mx_sim_set_fault(uint8_t slot, uint16_t axis, uint16_t fault,
                                        int32_t value) {
    return OnAxes(
        slot, axis, true,
        [&](Module& m, int i) -> int16_t {
            Axis& a = m.At(i);
            // Taken before the fault is written, because a new ratio or direction changes how the
            // count is worked out from the same motor.
            const int64_t reading = a.EncoderReading();
            AxisFaults& f = a.faults;
            const auto bits = static_cast<uint16_t>(value);
            switch (fault) {
                case KV4MX_SIM_FAULT_ENCODER_REVERSED:
                    f.encoderReversed = value == 1;
                    break;
                case KV4MX_SIM_FAULT_LIMITS_SWAPPED:
                    f.limitsSwapped = value == 1;
                    break;
                case KV4MX_SIM_FAULT_STUCK_ACTIVE:
                    // The whole mask is replaced, and its bits are taken out of the other one, so
                    // an input is never stuck both ways and the latest call wins. With inputs 3
                    // stuck inactive, setting 1 active leaves 2 inactive.
                    f.stuckActive = bits;
                    f.stuckInactive = static_cast<uint16_t>(f.stuckInactive & ~bits);
                    break;
                case KV4MX_SIM_FAULT_STUCK_INACTIVE:
                    f.stuckInactive = bits;
                    f.stuckActive = static_cast<uint16_t>(f.stuckActive & ~bits);
                    break;
                default:
                    // The result of FieldOf can be used directly: ValidFault has turned unknown
                    // codes away before the callback runs.
                    f.*(FieldOf(fault)->field) = value;
            }
            // Works `enc` out again so that the reading stays what it was. With a reading of 500,
            // an error of 10 pulses and the counts per pulse going from 4 to 8, `enc` goes from
            // 540 to 580; left at 540, the reading would jump to 460.
            a.enc = reading + std::llround(a.follow.Error() * a.CountsPerPulse());
            a.play.SetPlay(f.backlash);
            // The new play must be set before this. A wider one leaves the load where it is, but a
            // narrower one may push it: with the load at 0, the motor at 50 and the play cut from
            // 100 to 20, the load comes to 30.
            a.play.Follow(a.Motor());
            // The jitter is touched only by its own fault, so setting another one does not disturb
            // it.
            if (fault == KV4MX_SIM_FAULT_HOME_JITTER) {
                a.jitter.SetRange(f.homeJitter);
            }
            m.InputsChanged();
            return r::Ok;
        },
        ValidFault(fault, value) ? r::Ok : r::InvalidRange);
}

int16_t Controller::kv4mx_sim_get_fault(uint8_t slot, uint16_t axis, uint16_t fault,
                                        int32_t* value) {
    // The code is accepted in two ways: ValidFault with 0 covers the switches and masks, for which
    // 0 is a proper value, and FieldOf the numeric faults. The second is needed for the encoder
    // ratio, whose lowest value is 1.
    return OnAxes(
        slot, axis, false,
        [&](Module& m, int i) -> int16_t {
            if (value == nullptr) {
                return r::InvalidRange;
            }
            const AxisFaults& f = m.At(i).faults;
            switch (fault) {
                case KV4MX_SIM_FAULT_ENCODER_REVERSED:
                    *value = f.encoderReversed ? 1 : 0;
                    break;
                case KV4MX_SIM_FAULT_LIMITS_SWAPPED:
                    *value = f.limitsSwapped ? 1 : 0;
                    break;
                case KV4MX_SIM_FAULT_STUCK_ACTIVE:
                    *value = f.stuckActive;
                    break;
                case KV4MX_SIM_FAULT_STUCK_INACTIVE:
                    *value = f.stuckInactive;
                    break;
                // Reached only for codes FieldOf knows, as the others were refused before the
                // callback. The largest values in fault_max all fit in an int32_t, so a value
                // within them is not cut.
                default:
                    *value = static_cast<int32_t>(f.*(FieldOf(fault)->field));
            }
            return r::Ok;
        },
        ValidFault(fault, 0) || FieldOf(fault) ? r::Ok : r::InvalidRange);
}

}  // namespace sim

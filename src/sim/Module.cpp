#include "sim/Module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace sim {

namespace {

// The remainder is moved into 0..n-1 for a negative a, where % alone would give a negative one:
// FloorMod(-2501, 1000) is 499, not -501. n must be positive.
int64_t FloorMod(int64_t a, int64_t n) {
    int64_t m = a % n;
    return m < 0 ? m + n : m;
}

// First k in 1..n at which `active(place(k))` holds, or 0. `place` runs one way from pulse
// 0 to `turn` and one way from there on (turn 0: one way throughout); the signal can only
// change across the edges `edges(from, dir)` gives (an edge e lies between e - 1 and e).
template <class Active, class Place, class Edges>
int64_t FirstActive(Active active, Place place, int64_t n, int64_t turn, Edges edges) {
    if (n <= 0) {
        return 0;
    }
    if (active(place(1))) {
        return 1;
    }
    int64_t best = 0;
    auto along = [&](int64_t lo, int64_t hi) {  // pulses (lo, hi]
        const int64_t p0 = place(lo), p1 = place(hi);
        const int dir = p1 > p0 ? 1 : (p1 < p0 ? -1 : 0);
        if (dir == 0) {
            return;
        }
        for (int64_t e : edges(p0, dir)) {
            const int64_t c = dir > 0 ? e : e - 1;
            if ((c - p0) * dir <= 0 || (c - p1) * dir > 0) {
                continue;
            }
            int64_t before = lo, at = hi;  // place(before) short of c, place(at) at or past it
            while (at - before > 1) {
                int64_t mid = before + (at - before) / 2;
                ((place(mid) - c) * dir >= 0 ? at : before) = mid;
            }
            if ((best == 0 || at < best) && active(c)) {
                best = at;
            }
        }
    };
    if (turn > 0 && turn < n) {
        along(0, turn);
        along(turn, n);
    } else {
        along(0, n);
    }
    return best;
}

// First k in 1..n at which p0 + k * rate reaches `limit` (from below when rate > 0).
int64_t FirstReach(int64_t p0, int64_t rate, int64_t limit, int64_t n) {
    if (rate == 0) {
        return 0;
    }
    int64_t gap = rate > 0 ? limit - p0 : p0 - limit;
    int64_t step = std::llabs(rate);
    // Already at or past the limit, so the very first pulse counts as reaching it.
    if (gap <= 0) {
        return 1;
    }
    // Rounds up, as a pulse may jump over the limit: from 10 at 4 per pulse, a limit of 21 gives
    // (11 + 3) / 4 = 3, through 14, 18 and 22.
    int64_t k = (gap + step - 1) / step;
    return k <= n ? k : 0;
}

// The largest k in 0..limit for which `holds(k)`, a condition that holds up to some k and
// never after it (and at 0).
template <class Holds>
int64_t LastHolding(Holds holds, int64_t limit) {
    if (holds(limit)) {
        return limit;
    }
    int64_t lo = 0, hi = limit;
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        (holds(mid) ? lo : hi) = mid;
    }
    return lo;
}

// Filter delays of the register values 0, 0x2000 .. 0xE000, in microseconds.
constexpr int64_t kFilterDelayUs[8] = {2, 256, 512, 1024, 2048, 4096, 8192, 16384};

}  // namespace

namespace {
// Each axis of each slot has its own sequence of chance, the same at every run.
uint64_t Seed(uint8_t slot, int axis) {
    return 0x6B76346D78ull * (uint64_t{slot} + 1) + static_cast<uint64_t>(axis) + 1;
}
}  // namespace

Module::Module(const ModuleConfig& c)
    : config_(&c),
      axes_{Axis(c.axes[0], Seed(c.slot, 0)), Axis(c.axes[1], Seed(c.slot, 1)),
            Axis(c.axes[2], Seed(c.slot, 2)), Axis(c.axes[3], Seed(c.slot, 3))} {}

void Module::AdvanceTo(int64_t step) {
    // A negative step_ means no time has been taken over yet: the first call only sets the
    // starting point and simulates nothing.
    if (step_ < 0) {
        step_ = step;
        return;
    }
    while (step_ < step) {
        // With no drive, no path and no servo still catching up, time can jump straight to the
        // goal.
        bool any = group_.active;
        for (const auto& a : axes_) {
            any = any || a.Moving() || !a.follow.Settled();
        }
        if (!any) {
            step_ = step;
            return;
        }
        // Stretches in which nothing happens but pulses go in one closed-form leap, so a long
        // gap between calls costs no more than the events within it.
        int64_t plain = 1;
        if (int64_t k = QuietSteps(step - step_, plain); k >= 2) {
            Leap(k);
            step_ += k;
            continue;
        }
        // Up to the next event (or a lagging servo's memory of it), steps as usual.
        for (; plain > 0 && step_ < step; --plain) {
            ++step_;
            Step();
        }
    }
}

// Steps from now, at most `limit`, in which no drive meets a switch, a sensor, its end or a
// new stage, nothing waits on a changing input, and (for a lagging servo) the last of them
// still lies a full lag memory before such an event, so that it is stepped as usual.
// `plain`: the steps that may run as usual before it is worth asking again.
int64_t Module::QuietSteps(int64_t limit, int64_t& plain) const {
    plain = 1;
    if (ModuleStopBits() != 0) {
        return 0;
    }
    int64_t quiet = limit;  // steps before the first event, lag memory aside
    const int64_t stepUs = kStepNs / 1000;
    int64_t k = limit;
    int64_t groupMemory = 0;
    bool faulty = false;
    for (const auto& a : axes_) {
        if (int64_t f = FaultSteps(a, limit); f < limit) {
            k = std::min(k, f);
            faulty = true;
        }
        if (a.waitInp && (a.InpActive() || !a.follow.Settled())) {
            return 0;
        }
        if (a.mpgPending != 0 && !a.Moving()) {
            return 0;
        }
        const int64_t memory = a.follow.TimeConstantUs() > 0 ? a.follow.MemorySteps(stepUs) : 0;
        if ((a.drive == DriveKind::Single || a.drive == DriveKind::Home) && !a.waitInp) {
            int64_t q = QuietSingleSteps(a, limit);
            quiet = std::min(quiet, q);
            k = std::min(k, q - memory);
        } else if (a.drive == DriveKind::Interp) {
            groupMemory = std::max(groupMemory, memory);
        }
    }
    if (group_.active) {
        int64_t q = QuietGroupSteps(limit);
        quiet = std::min(quiet, q);
        k = std::min(k, q - groupMemory);
    }
    // Where a fault cuts the leaps short, it is asked again at every step.
    plain = faulty ? 1 : std::max<int64_t>(1, quiet);
    return k;
}

namespace {

// Steps from now, at most `limit`, over which the profile's speed stays as it is, without
// acceleration: a cruise (T and S profiles rise, cruise and land, one after the other).
int64_t CruiseSteps(const Profile& p, int64_t limit) {
    if (p.AccPps2() != 0 || limit < 2) {
        return 0;
    }
    return LastHolding(
        [&](int64_t k) {
            Profile q = p;
            q.Step(k);
            return q.SpeedPps() == p.SpeedPps() && q.AccPps2() == 0;
        },
        limit);
}

}  // namespace

// A stalling motor, and a following error that may reach its alarm limit, depend on the
// speed of every step: a leap may only cross a stretch in which nothing of that changes.
int64_t Module::FaultSteps(const Axis& a, int64_t limit) const {
    if (!a.servo || !a.Moving() || a.waitInp) {
        return limit;
    }
    const bool interp = a.drive == DriveKind::Interp;
    const Profile& p = interp ? axes_[static_cast<size_t>(group_.path.axes[0])].profile : a.profile;
    if (a.faults.alarmFollowingError > 0 && a.follow.TimeConstantUs() > 0) {
        // Under a command never faster than V the error stays within the larger of the
        // present one and V x tau.
        const double v = std::max(static_cast<double>(p.Spec().v), p.SpeedPps());
        const double bound = std::max(std::abs(a.follow.Error()),
                                      v * static_cast<double>(a.follow.TimeConstantUs()) / 1e6);
        if (bound > static_cast<double>(a.faults.alarmFollowingError)) {
            return 0;
        }
    }
    if (a.faults.Stalls()) {
        // An arc's axes change speed all along it.
        return interp && group_.path.arc ? 0 : CruiseSteps(p, limit);
    }
    return limit;
}

int64_t Module::QuietSingleSteps(const Axis& a, int64_t limit) const {
    if (a.pendingPulses >= 0 || !a.profile.Running()) {
        return 0;
    }
    if (int64_t end = a.profile.StepsToEnd(); end >= 0) {
        limit = std::min(limit, end - 1);
    }
    if (limit < 2) {
        return 0;
    }
    auto pulses = [&](int64_t k) { return a.profile.PulsesAfter(k) - a.pulsesOut; };
    Event e = EventAhead(a, a.direction, pulses(limit), a.drive == DriveKind::Home);
    if (e.at == 0) {
        return limit;
    }
    return LastHolding([&](int64_t k) { return pulses(k) < e.at; }, limit);
}

int64_t Module::QuietGroupSteps(int64_t limit) const {
    const Path& p = group_.path;
    const Axis& m = axes_[static_cast<size_t>(p.axes[0])];
    if (int64_t end = m.profile.StepsToEnd(); end >= 0) {
        limit = std::min(limit, end - 1);
    }
    // The last step before the distance reaches s.
    auto before = [&](int64_t s, int64_t hi) {
        int64_t lo = 0;
        if (m.profile.DistanceAfter(hi) < s) {
            return hi;
        }
        while (hi - lo > 1) {
            int64_t mid = lo + (hi - lo) / 2;
            (m.profile.DistanceAfter(mid) < s ? lo : hi) = mid;
        }
        return lo;
    };
    if (p.arc && limit >= 2) {
        // Each axis of an arc runs one way only within a quarter turn: leap to its end at most.
        const double quarter = std::numbers::pi / 2, target = double(m.profile.Target());
        double theta = group_.theta0 + group_.sweep * double(m.profile.Distance()) / target;
        double next = group_.sweep > 0 ? (std::floor(theta / quarter) + 1) * quarter
                                       : (std::ceil(theta / quarter) - 1) * quarter;
        double f = (next - group_.theta0) / group_.sweep;
        if (f < 1) {
            limit = std::min(limit, before(static_cast<int64_t>(f * target), limit));
        }
    }
    if (limit < 2) {
        return 0;
    }
    auto meets = [&](int64_t k) {
        std::array<int64_t, 3> point = PathPoint(m.profile.DistanceAfter(k));
        for (int j = 0; j < p.count; ++j) {
            auto js = static_cast<size_t>(j);
            int64_t delta = point[js] - group_.done[js];
            const Axis& a = axes_[static_cast<size_t>(p.axes[js])];
            if (delta != 0 && EventAhead(a, delta > 0 ? 1 : -1, std::llabs(delta), false).at != 0) {
                return true;
            }
        }
        return false;
    };
    return LastHolding([&](int64_t k) { return !meets(k); }, limit);
}

// Runs k quiet steps at once.
void Module::Leap(int64_t k) {
    if (group_.active) {
        Path& p = group_.path;
        Axis& m = axes_[static_cast<size_t>(p.axes[0])];
        m.profile.Step(k);
        std::array<int64_t, 3> point = PathPoint(m.profile.Distance());
        for (int j = 0; j < p.count; ++j) {
            auto js = static_cast<size_t>(j);
            int64_t delta = point[js] - group_.done[js];
            Output(axes_[static_cast<size_t>(p.axes[js])], delta > 0 ? 1 : -1, std::llabs(delta));
            group_.done[js] = point[js];
        }
        ReportShares();
    }
    for (auto& a : axes_) {
        if ((a.drive == DriveKind::Single || a.drive == DriveKind::Home) && !a.waitInp) {
            a.profile.Step(k);
            Output(a, a.direction, a.profile.Pulses() - a.pulsesOut);
        }
        a.follow.Advance(k, kStepNs / 1000);
        a.Settled();
        a.stepMech = a.mech;
        a.stepPulses = a.stepOut = 0;
    }
}

// Powers the axes on afresh and forgets the path. step_ is left alone, so the module's time runs
// on.
void Module::Reset() {
    for (auto& a : axes_) {
        a.PowerOn();
    }
    group_ = Group{};
}

// Collects the stop reasons of all four axes, since one axis's input stops the whole module. An
// emergency counts at all times, an alarm only where that axis has enabled it.
uint16_t Module::ModuleStopBits() const {
    uint16_t bits = 0;
    for (const auto& a : axes_) {
        if (a.EmergencyActive()) {
            bits |= finish::Emergency;
        }
        if (a.setup.alarmEnable != 0 && a.AlarmActive()) {
            bits |= finish::Alarm;
        }
    }
    return bits;
}

// An emergency, or an enabled alarm, stops every drive of the module at once.
void Module::StopAll(uint16_t bits) {
    // The path ends first, which also clears group_.active; the loop then deals with the axes
    // still moving.
    EndGroup(bits);
    for (auto& a : axes_) {
        if (a.Moving()) {
            a.EndDrive(bits);
        }
    }
}

void Module::Step() {
    for (auto& a : axes_) {
        a.stepMech = a.mech;
        a.stepPulses = a.stepOut = 0;
    }
    StepDrives();
    bool alarm = false;
    for (auto& a : axes_) {
        // Pulses of a drive that ended inside the step came over its first part only.
        const double spread =
            a.stepPulses > 0 ? static_cast<double>(a.stepOut) / static_cast<double>(a.stepPulses)
                             : 1.0;
        a.follow.Step(kStepNs / 1000, spread);
        const bool raised = a.followAlarm;
        a.Settled();
        alarm = alarm || (a.followAlarm && !raised);
        a.stepMech = a.mech;
        a.stepPulses = a.stepOut = 0;
        // The motor came within the band on this step: a drive waiting for it ends on it too,
        // so done and the INP input never disagree.
        if (a.waitInp && a.Moving() && a.InpActive()) {
            a.EndDrive(a.finishStatus);
        }
    }
    // The amplifier's alarm stops the module at once, as it comes.
    if (uint16_t bits = alarm ? ModuleStopBits() : 0) {
        StopAll(bits);
    }
}

void Module::StepDrives() {
    if (uint16_t bits = ModuleStopBits()) {
        StopAll(bits);
        return;
    }
    if (group_.active) {
        StepGroup();
    }
    for (int i = 0; i < 4; ++i) {
        Axis& a = axes_[static_cast<size_t>(i)];
        // The pulses are all out and only the in-position signal is missing; the status that
        // Complete stored is delivered now.
        if (a.waitInp) {
            if (a.InpActive()) {
                a.EndDrive(a.finishStatus);
            }
        } else if (a.drive == DriveKind::Single || a.drive == DriveKind::Home) {
            StepSingle(i);
        }
        // Checked after the drive was stepped, so a handwheel train that ended in this step can be
        // followed at once.
        if (a.mpgPending != 0 && !a.Moving()) {
            NextMpgTrain(i);
        }
    }
}

// Turns the input filter's delay into pulses at the present speed, as StepSingle counts delays in
// pulses. The top three bits of filterDelay pick the table entry: 0x4000 picks 512 microseconds,
// which at 10000 pulses per second gives 5.12, rounded to 5. A result of 0 makes the event act at
// once.
int64_t Module::FilterPulses(const Axis& a, bool indexSignal) const {
    uint16_t signal = indexSignal ? 0x0200 : 0x0100;
    if (a.setup.filterEnable == 0 || (a.setup.filterSignals & signal) == 0) {
        return 0;
    }
    int64_t us = kFilterDelayUs[(a.setup.filterDelay >> 13) & 7];
    return std::llround(a.profile.SpeedPps() * static_cast<double>(us) / 1e6);
}

Module::Track Module::TrackOf(const Axis& a, int d) const {
    Track t;
    t.a = &a;
    t.rate = a.servo ? d * a.MotorSense() : 0;
    const bool stalling = a.Stalling();
    t.linear = a.follow.TimeConstantUs() == 0 && a.play.Play() == 0 && !stalling;
    t.from = a.mech;
    t.pulses = a.stepPulses;
    t.out = a.stepOut;
    const double kept =
        stalling ? 1 - static_cast<double>(a.faults.stallSharePpm) / 1000000.0 : 1.0;
    t.perStep = t.rate * static_cast<double>(a.stepPulses) * kept;
    t.turnAt = a.follow.TurnAt(t.perStep, kStepNs / 1000);
    if (t.turnAt >= 0) {
        t.turnPlace = static_cast<double>(a.stepMech) + t.perStep * t.turnAt;
        t.turnPulse =
            static_cast<int64_t>(std::floor(t.turnAt * static_cast<double>(t.pulses))) - t.out;
    }
    return t;
}

double Module::Track::MotorAt(int64_t k) const {
    if (linear) {
        return static_cast<double>(from + rate * k);
    }
    const int64_t target = a->mech + rate * (k - a->LostOf(k));
    double f = pulses > 0 ? static_cast<double>(out + k) / static_cast<double>(pulses) : 0;
    return static_cast<double>(target) -
           a->follow.ErrorAt(std::min(f, 1.0), perStep, kStepNs / 1000);
}

int64_t Module::Track::Motor(int64_t k) const {
    return linear ? from + rate * k : std::llround(MotorAt(k));
}

// The load follows the motor through the play: up to the moment the motor turns round, then
// from there on.
int64_t Module::Track::Load(int64_t k) const {
    if (linear) {
        return from + rate * k;
    }
    double f = pulses > 0 ? static_cast<double>(out + k) / static_cast<double>(pulses) : 0;
    double load = a->play.Load();
    if (turnAt >= 0 && turnAt < f) {
        load = a->play.Pushed(load, turnPlace);
    }
    return std::llround(a->play.Pushed(load, MotorAt(k)));
}

Module::Event Module::SoftLimitEvent(const Axis& a, int d, int64_t n) const {
    if ((a.setup.softEnable & (d > 0 ? 1 : 2)) == 0 || n <= 0) {
        return {};
    }
    const uint16_t bits = d > 0 ? finish::SoftLimitPlus : finish::SoftLimitMinus;
    const int64_t limit = d > 0 ? a.setup.softPlus : a.setup.softMinus;
    if (a.setup.softSource != 0x20) {
        return {FirstReach(a.cmd, d, limit, n), bits, false, 0};
    }
    // The encoder's count, as the motor turns (less what a stalling motor loses).
    const int rate = a.servo ? d * a.MotorSense() : 0;
    auto count = [&](int64_t k) { return a.EncoderAfter(rate * (k - a.LostOf(k))); };
    const int64_t c0 = count(0), cn = count(n);
    if (rate == 0 || (cn - c0) * d <= 0) {
        return {};
    }
    if ((c0 - limit) * d >= 0) {
        return {1, bits, false, 0};
    }
    if ((cn - limit) * d < 0) {
        return {};
    }
    int64_t lo = 0, hi = n;
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        ((count(mid) - limit) * d >= 0 ? hi : lo) = mid;
    }
    return {hi, bits, false, 0};
}

Module::Event Module::SensorEvent(const Axis& a, int d, int64_t n, bool homing,
                                  const Track& t) const {
    Event ev;
    if (t.rate == 0) {
        return ev;  // the servo is off: nothing is met on the way
    }
    auto consider = [&](int64_t k, uint16_t bits, bool stage, int64_t delay) {
        if (k > 0 && k <= n && (ev.at == 0 || k < ev.at)) {
            ev = Event{k, bits, stage, delay};
        }
    };
    auto load = [&](int64_t k) { return t.Load(k); };
    auto fixed = [](int64_t lo, int64_t hi) {
        return [=](int64_t, int) { return std::array<int64_t, 2>{lo, hi}; };
    };
    const AxisConfig& c = *a.config;
    const int64_t lmtDelay = FilterPulses(a, false);
    const int64_t limitEdge = a.LimitSwitch(d) > 0 ? c.limitPlus : c.limitMinus + 1;
    consider(FirstActive([&](int64_t m) { return a.LimitActiveAt(d, m); }, load, n, t.turnPulse,
                         fixed(limitEdge, limitEdge)),
             d > 0 ? finish::LimitPlus : finish::LimitMinus, false, lmtDelay);
    if (homing) {
        if (a.homeStage == 1) {
            consider(FirstActive([&](int64_t m) { return a.NearHomeActiveAt(m); }, load, n,
                                 t.turnPulse, fixed(c.nearHomeLow, c.nearHomeHigh + 1)),
                     0, true, lmtDelay);
        } else if (a.homeStage == 2) {
            consider(FirstActive([&](int64_t m) { return a.HomeActiveAt(m); }, load, n, t.turnPulse,
                                 fixed(a.HomeLow(), a.HomeHigh() + 1)),
                     0, true, lmtDelay);
        } else if (a.homeStage == 3) {
            // The index pulse is the encoder's: it comes with the motor.
            auto index = [&](int64_t from, int dir) {
                int64_t q = dir > 0 ? from + 1 + FloorMod(-(from + 1), c.indexEvery)
                                    : from - 1 - FloorMod(from - 1, c.indexEvery);
                return std::array<int64_t, 2>{q, q + 1};
            };
            consider(FirstActive([&](int64_t m) { return a.IndexActiveAt(m); },
                                 [&](int64_t k) { return t.Motor(k); }, n, t.turnPulse, index),
                     0, true, FilterPulses(a, true));
        }
    }
    return ev;
}

Module::Event Module::Earliest(const Event& x, const Event& y) {
    if (x.at == 0) {
        return y;
    }
    return y.at != 0 && y.at < x.at ? y : x;
}

Module::Event Module::FindEvent(const Axis& a, int d, int64_t n, bool homing) const {
    return Earliest(SoftLimitEvent(a, d, n), SensorEvent(a, d, n, homing, TrackOf(a, d)));
}

// The load lies within the following error and the play of the place the motor is sent to
// (ahead of it, too, just after a reversal): looking from behind both, on a track that moves
// one for one, no event of the stretch is missed, and none comes before the pulse found.
Module::Event Module::EventAhead(const Axis& a, int d, int64_t n, bool homing) const {
    Track t;
    t.a = &a;
    t.rate = a.servo ? d * a.MotorSense() : 0;
    const bool exact = a.follow.TimeConstantUs() == 0 && a.play.Play() == 0 && !a.faults.Stalls();
    const int64_t back =
        exact || t.rate == 0 ? 0 : std::llround(std::abs(a.follow.Error())) + a.play.Play() + 2;
    t.from = a.mech - t.rate * back;
    Event sensor = SensorEvent(a, d, n + back, homing, t);
    if (sensor.at != 0) {
        sensor.at = std::max<int64_t>(1, sensor.at - back);
    }
    return Earliest(SoftLimitEvent(a, d, n), sensor);
}

void Module::Output(Axis& a, int d, int64_t n) {
    a.cmd += d * n;
    a.pulsesOut += n;
    a.stepOut += n;
    if (a.servo) {
        // A stalling motor lets some of the pulses go by; the command counter counts them all.
        int64_t turn = d * a.MotorSense() * (n - a.Lose(n));
        a.mech += turn;
        a.follow.Command(turn);
        a.CountMotor(turn);
    }
}

void Module::StepSingle(int index) {
    Axis& a = axes_[static_cast<size_t>(index)];
    a.profile.Step();
    int64_t n = a.profile.Pulses() - a.pulsesOut;
    a.stepPulses = n;
    const bool homing = a.drive == DriveKind::Home;
    while (n > 0 && a.Moving() && !a.waitInp) {
        if (a.pendingPulses >= 0) {
            // A filtered sensor acts once its delay has passed.
            int64_t k = std::min(n, a.pendingPulses);
            Output(a, a.direction, k);
            n -= k;
            a.pendingPulses -= k;
            if (a.pendingPulses == 0) {
                a.pendingPulses = -1;
                if (a.pendingStage) {
                    a.pendingStage = false;
                    NextHomeStage(a);
                } else {
                    a.EndDrive(a.pendingBits);
                }
            }
            continue;
        }
        Event e = FindEvent(a, a.direction, n, homing);
        if (e.at == 0) {
            Output(a, a.direction, n);
            break;
        }
        Output(a, a.direction, e.at);
        n -= e.at;
        if (e.delay > 0) {
            a.pendingPulses = e.delay;
            a.pendingBits = e.bits;
            a.pendingStage = e.stage;
        } else if (e.stage) {
            NextHomeStage(a);
        } else {
            a.EndDrive(e.bits);
        }
    }
    if (a.Moving() && !a.waitInp && !a.profile.Running()) {
        Complete(a, a.profile.ReachedTarget() ? finish::FixedPulse : finish::StopCommand);
    }
}

// A drive whose pulses are all out ends, once the amplifier reports in position when the
// in-position input is enabled.
void Module::Complete(Axis& a, uint16_t bits) {
    a.profile.Stop(false);
    a.waitInp = true;
    // Kept so that StepDrives or InputsChanged can deliver it when the in-position signal arrives.
    a.finishStatus = bits;
    if (a.setup.inpEnable == 0 || a.InpActive()) {
        a.EndDrive(bits);
    }
}

// Tests the inputs where the axis stands now, whereas FindEvent looks only at the pulses ahead. A
// blocked drive is ended with the reasons as its finish status, so it must already have begun.
bool Module::StartBlocked(Axis& a, int d) {
    uint16_t bits = ModuleStopBits();
    if (a.LimitActive(d)) {
        bits |= d > 0 ? finish::LimitPlus : finish::LimitMinus;
    }
    if (a.SoftLimitActive(d)) {
        bits |= d > 0 ? finish::SoftLimitPlus : finish::SoftLimitMinus;
    }
    if (bits != 0) {
        a.EndDrive(bits);
    }
    return bits != 0;
}

namespace {
void BeginDrive(Axis& a, DriveKind kind, int direction) {
    a.drive = kind;
    a.direction = direction;
    // The profile counts from zero for each drive, so this counter has to restart with it.
    a.pulsesOut = 0;
    a.done = false;
    a.finishStatus = 0;
    a.errorLatch = 0;
    a.waitInp = false;
    a.pendingPulses = -1;
    a.mpgTrain = false;
}
}  // namespace

void Module::StartSingle(int index, const ProfileSpec& spec, int direction) {
    Axis& a = axes_[static_cast<size_t>(index)];
    BeginDrive(a, DriveKind::Single, direction);
    a.profile.Start(spec);
    if (StartBlocked(a, direction)) {
        return;
    }
    // A target of zero leaves nothing to run, and the drive completes at once as if its pulses
    // were out.
    if (!a.profile.Running()) {
        Complete(a, finish::FixedPulse);
    }
}

void Module::StartHome(int index, const ProfileSpec& spec, int direction, int64_t homeSpeed,
                       bool withIndex) {
    Axis& a = axes_[static_cast<size_t>(index)];
    BeginDrive(a, DriveKind::Home, direction);
    a.profile.Start(spec);
    a.homeSpeed = homeSpeed;
    a.homeWithIndex = withIndex;
    a.homeStage = 1;
    if (StartBlocked(a, direction)) {
        return;
    }
    if (a.NearHomeActiveAt(a.Load())) {
        NextHomeStage(a);
    }
}

void Module::NextHomeStage(Axis& a) {
    if (a.homeStage == 1) {
        a.homeStage = 2;
        a.profile.ChangeSpeed(a.homeSpeed);
        if (a.HomeActiveAt(TrackOf(a, a.direction).Load(0))) {
            NextHomeStage(a);
        }
    } else if (a.homeStage == 2 && a.homeWithIndex) {
        a.homeStage = 3;
        if (a.IndexActiveAt(TrackOf(a, a.direction).Motor(0))) {
            FinishHome(a);
        }
    } else {
        FinishHome(a);
    }
}

// The end of a homing sequence: the axis stops on the sensor and both counters start at 0.
void Module::FinishHome(Axis& a) {
    a.cmd = 0;
    a.enc = 0;
    a.encRest = 0;
    Complete(a, 0);
}

void Module::Stop(int index, bool decelerate) {
    Axis& a = axes_[static_cast<size_t>(index)];
    // Stopping any axis of a path stops the whole path, through the profile of its first axis.
    if (InPath(index)) {
        Axis& m = axes_[static_cast<size_t>(group_.path.axes[0])];
        m.profile.Stop(decelerate);
        // An immediate stop is over already and ends the path here; a decelerating one is ended by
        // StepGroup once the profile has run down.
        if (!m.profile.Running()) {
            EndGroup(finish::StopCommand);
        }
        return;
    }
    if (!a.Moving()) {
        return;
    }
    if (a.waitInp) {
        a.EndDrive(finish::StopCommand);
        return;
    }
    a.profile.Stop(decelerate);
    if (!a.profile.Running()) {
        Complete(a, finish::StopCommand);
    }
}

// Sets a new total for the running drive, converted to the profile's finer units. If nothing is
// left to run, the drive completes here. The kind of drive is not checked, so the caller must make
// sure one is running.
void Module::ChangePulses(int index, int64_t pulses) {
    Axis& a = axes_[static_cast<size_t>(index)];
    a.profile.ChangeTarget(pulses * kPulseUnit);
    if (!a.profile.Running()) {
        Complete(a, finish::FixedPulse);
    }
}

// Clicks keep coming while a train runs, as on a real handwheel: clicks the same way lengthen
// the train, clicks the other way follow it. The count a module keeps is bounded.
void Module::TurnHandWheel(int index, int32_t clicks) {
    constexpr int64_t kMaxPulses = 1000000000;
    Axis& a = axes_[static_cast<size_t>(index)];
    if (!a.mpg || clicks == 0) {
        return;
    }
    // Widened to 64 bits before multiplying, so a large click count cannot overflow 32 bits.
    const int64_t pulses = int64_t{clicks} * a.mpgRatio;
    if (!a.Moving()) {
        a.mpgTrain = false;  // a new train, whatever ended the last one
        a.mpgPending = std::clamp(pulses, -kMaxPulses, kMaxPulses);
        // Lengthening is allowed only while nothing is pending, which keeps the clicks in order.
        // At ratio 10, a train of 30 grows to 50 with two more clicks; one click back leaves -10
        // pending, and two forward then make that +10. Clicks during another kind of drive are
        // dropped.
        NextMpgTrain(index);
    } else if (a.mpgTrain && a.mpgPending == 0 && (pulses > 0) == (a.direction > 0)) {
        int64_t total =
            std::min<int64_t>(a.profile.Target() / kPulseUnit + std::llabs(pulses), kMaxPulses);
        a.profile.ChangeTarget(total * kPulseUnit);
    } else if (a.mpgTrain) {
        a.mpgPending = std::clamp(a.mpgPending + pulses, -kMaxPulses, kMaxPulses);
    }
}

// The next train of handwheel pulses, once the last one gave out all of its pulses; a train
// ended by a stop, a limit or an emergency drops the clicks that were to follow it.
void Module::NextMpgTrain(int index) {
    Axis& a = axes_[static_cast<size_t>(index)];
    const int64_t pulses = a.mpgPending;
    // Taken before the checks, so clicks that may not follow are forgotten instead of starting a
    // train later.
    a.mpgPending = 0;
    if (!a.mpg || pulses == 0 || (a.mpgTrain && a.finishStatus != finish::FixedPulse)) {
        return;
    }
    ProfileSpec spec;
    spec.shape = Shape::Constant;
    spec.v = a.mpgSpeed;
    spec.fixed = true;
    spec.target = std::llabs(pulses) * kPulseUnit;
    StartSingle(index, spec, pulses > 0 ? 1 : -1);
    // Set after StartSingle, because BeginDrive clears it.
    a.mpgTrain = true;
}

// Applies the present inputs to running drives without waiting for a step. Limits are tested here
// for single and homing drives only; a path reacts to an emergency or alarm.
void Module::InputsChanged() {
    if (uint16_t bits = ModuleStopBits()) {
        StopAll(bits);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        Axis& a = axes_[static_cast<size_t>(i)];
        if (a.waitInp && a.Moving() && a.InpActive()) {
            a.EndDrive(a.finishStatus);
        } else if ((a.drive == DriveKind::Single || a.drive == DriveKind::Home) && !a.waitInp) {
            StartBlocked(a, a.direction);
        }
    }
}

bool Module::InPath(int index) const {
    if (!group_.active) {
        return false;
    }
    for (int j = 0; j < group_.path.count; ++j) {
        if (group_.path.axes[static_cast<size_t>(j)] == index) {
            return true;
        }
    }
    return false;
}

// Sets up a line or an arc whose finish and center are relative to the starting point. It returns
// false, with nothing changed, for an arc radius below one pulse or a path too long. A path
// blocked by an input still returns true, and its axes carry the reason in their finish status.
bool Module::StartPath(const Path& path, ProfileSpec spec) {
    Group g;
    g.path = path;
    std::array<int, 3> dirs{};
    if (path.arc) {
        double c1 = static_cast<double>(path.center[0]), c2 = static_cast<double>(path.center[1]);
        double f1 = static_cast<double>(path.finish[0]), f2 = static_cast<double>(path.finish[1]);
        g.r0 = std::hypot(c1, c2);
        g.r1 = std::hypot(f1 - c1, f2 - c2);
        if (g.r0 < 1) {
            return false;
        }
        g.theta0 = std::atan2(-c2, -c1);
        // With center (0, 100) and finish (100, 100) the start angle is -90 degrees and the end
        // angle 0, so the sweep is 90 counterclockwise or -270 clockwise. A finish equal to the
        // start gives a full circle, as a sweep of 0 is pushed on by one turn.
        double sweep = std::atan2(f2 - c2, f1 - c1) - g.theta0;
        const double full = 2 * std::numbers::pi;
        if (path.clockwise) {
            while (sweep >= 0) {
                sweep -= full;
            }
            while (sweep < -full) {
                sweep += full;
            }
        } else {
            while (sweep <= 0) {
                sweep += full;
            }
            while (sweep > full) {
                sweep -= full;
            }
        }
        g.sweep = sweep;
        // The mean radius is used, as PathPoint blends r0 into r1 when the two differ.
        g.length = std::abs(sweep) * (g.r0 + g.r1) / 2;
        double s = sweep > 0 ? 1 : -1;
        // The tangent at the start gives each axis's first direction. In the example above,
        // counterclockwise, axis 0 sets off upward and axis 1 stands still; the 1e-9 margin hides
        // the rounding of the cosine, so axis 1's limits do not block the start.
        double t1 = -std::sin(g.theta0) * s, t2 = std::cos(g.theta0) * s;
        dirs = {t1 > 1e-9 ? 1 : (t1 < -1e-9 ? -1 : 0), t2 > 1e-9 ? 1 : (t2 < -1e-9 ? -1 : 0), 0};
    } else {
        double sum = 0;
        for (int j = 0; j < path.count; ++j) {
            double f = static_cast<double>(path.finish[static_cast<size_t>(j)]);
            sum += f * f;
            dirs[static_cast<size_t>(j)] = f > 0 ? 1 : (f < 0 ? -1 : 0);
        }
        g.length = std::sqrt(sum);
    }
    // Keeps the rounded target below the 64-bit maximum of about 9.22e18.
    if (g.length * kPulseUnit > 9.0e18) {
        return false;
    }
    spec.fixed = true;
    spec.target = std::llround(g.length * kPulseUnit);
    uint16_t blocked = ModuleStopBits();
    for (int j = 0; j < path.count; ++j) {
        Axis& a = axes_[static_cast<size_t>(path.axes[static_cast<size_t>(j)])];
        BeginDrive(a, DriveKind::Interp, dirs[static_cast<size_t>(j)]);
        int d = dirs[static_cast<size_t>(j)];
        if (d != 0 && a.LimitActive(d)) {
            blocked |= d > 0 ? finish::LimitPlus : finish::LimitMinus;
        }
        if (d != 0 && a.SoftLimitActive(d)) {
            blocked |= d > 0 ? finish::SoftLimitPlus : finish::SoftLimitMinus;
        }
    }
    Axis& master = axes_[static_cast<size_t>(path.axes[0])];
    master.profile.Start(spec);
    g.active = true;
    // Stored as active before the checks below, because EndGroup does nothing for an inactive
    // path.
    group_ = g;
    if (blocked != 0) {
        EndGroup(blocked);
    } else if (!master.profile.Running()) {
        EndGroup(finish::FixedPulse);
    }
    return true;
}

std::array<int64_t, 3> Module::PathPoint(int64_t s) const {
    const Path& p = group_.path;
    const Axis& m = axes_[static_cast<size_t>(p.axes[0])];
    std::array<int64_t, 3> out{};
    if (p.arc) {
        double fraction = static_cast<double>(s) / static_cast<double>(m.profile.Target());
        double theta = group_.theta0 + group_.sweep * fraction;
        double r = group_.r0 + (group_.r1 - group_.r0) * fraction;
        out[0] = std::llround(static_cast<double>(p.center[0]) + r * std::cos(theta));
        out[1] = std::llround(static_cast<double>(p.center[1]) + r * std::sin(theta));
        return out;
    }
    __int128 target = m.profile.Target();
    for (int j = 0; j < p.count; ++j) {
        // Nearest whole pulse to the exact point of the line.
        __int128 q = static_cast<__int128>(p.finish[static_cast<size_t>(j)]) * __int128{s} * 2;
        // Halves round away from zero on both sides: with finish 10, target 1000 and s = 250 the
        // exact point is 2.5 and the result 3, or -3 for finish -10. The target must not be 0;
        // StartPath ends such a path before it is stepped.
        __int128 r = q >= 0 ? (q + target) / (2 * target) : -((-q + target) / (2 * target));
        out[static_cast<size_t>(j)] = static_cast<int64_t>(r);
    }
    return out;
}

// The first distance in (from, to] at which axis j of the path reaches `at` going `d`.
int64_t Module::PathReach(int j, int64_t at, int d, int64_t from, int64_t to) const {
    auto reached = [&](int64_t s) { return (PathPoint(s)[static_cast<size_t>(j)] - at) * d >= 0; };
    // `to` is taken as reached without a test. If the axis gets there only later, the result is
    // `to` itself.
    while (to - from > 1) {
        int64_t mid = from + (to - from) / 2;
        (reached(mid) ? to : from) = mid;
    }
    return to;
}

void Module::StepGroup() {
    Path& p = group_.path;
    Axis& m = axes_[static_cast<size_t>(p.axes[0])];
    const int64_t from = m.profile.Distance();
    m.profile.Step();
    const bool over = !m.profile.Running();
    const bool reached = over && m.profile.ReachedTarget();
    int64_t s = reached ? m.profile.Target() : m.profile.Distance();
    std::array<int64_t, 3> point = reached ? p.finish : PathPoint(s);
    // A switch met on the way stops every axis of the path on the same pulse, as a pulse
    // generator does: the path ends where the first of them actuates its switch.
    bool met = false;
    for (int j = 0; j < p.count; ++j) {
        auto js = static_cast<size_t>(j);
        Axis& a = axes_[static_cast<size_t>(p.axes[js])];
        int64_t delta = point[js] - group_.done[js];
        a.stepPulses = std::llabs(delta);  // the axis's pulses of this step, at its pace
        int d = delta > 0 ? 1 : -1;
        Event e = delta != 0 ? FindEvent(a, d, std::llabs(delta), false) : Event{};
        if (e.at != 0) {
            s = std::min(s, PathReach(j, group_.done[js] + d * e.at, d, from, s));
            met = true;
        }
    }
    if (met) {
        point = PathPoint(s);
    }
    uint16_t stopBits = 0;
    for (int j = 0; j < p.count; ++j) {
        auto js = static_cast<size_t>(j);
        Axis& a = axes_[static_cast<size_t>(p.axes[js])];
        int64_t delta = point[js] - group_.done[js];
        if (delta == 0) {
            continue;
        }
        int d = delta > 0 ? 1 : -1;
        int64_t n = std::llabs(delta);
        Event e = FindEvent(a, d, n, false);
        int64_t k = e.at != 0 ? e.at : n;
        Output(a, d, k);
        group_.done[js] += d * k;
        stopBits |= e.bits;
    }
    if (stopBits != 0) {
        EndGroup(stopBits);
        return;
    }
    if (over) {
        EndGroup(reached ? finish::FixedPulse : finish::StopCommand);
        return;
    }
    ReportShares();
}

// Each axis's share of the vector speed and acceleration.
void Module::ReportShares() {
    const Path& p = group_.path;
    const Axis& m = axes_[static_cast<size_t>(p.axes[0])];
    double fraction = m.profile.Target() > 0 ? static_cast<double>(m.profile.Distance()) /
                                                   static_cast<double>(m.profile.Target())
                                             : 1.0;
    double v = m.profile.SpeedPps(), acc = m.profile.AccPps2();
    for (int j = 0; j < p.count; ++j) {
        double share;
        if (p.arc) {
            double theta = group_.theta0 + group_.sweep * fraction;
            // Speed along an arc splits by the tangent: the sine for the first axis, the cosine
            // for the second. On a line to (30, 40) of length 50 the shares are 0.6 and 0.8.
            share = std::abs(j == 0 ? std::sin(theta) : std::cos(theta));
        } else {
            share = group_.length > 0
                        ? std::abs(static_cast<double>(p.finish[static_cast<size_t>(j)])) /
                              group_.length
                        : 0;
        }
        Axis& a = axes_[static_cast<size_t>(p.axes[static_cast<size_t>(j)])];
        a.reportSpeed = v * share;
        a.reportAcc = acc * share;
    }
}

// Ends every axis of the path with the same bits, without waiting for the in-position signal.
void Module::EndGroup(uint16_t bits) {
    if (!group_.active) {
        return;
    }
    group_.active = false;
    for (int j = 0; j < group_.path.count; ++j) {
        axes_[static_cast<size_t>(group_.path.axes[static_cast<size_t>(j)])].EndDrive(bits);
    }
}

}  // namespace sim

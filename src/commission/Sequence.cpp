/*
 * Runs one commissioning sequence on one axis as a state machine that never waits: Start checks
 * the plan and queues the first actions, and the caller's repeated Poll calls do the rest. Begin
 * sends the next queued action, Act decides when it is over, Completed stores what it measured,
 * and EndUnit closes a cycle, ladder step or homing and queues the next one. Conclude turns the
 * collected extremes into criteria and a verdict. A failure goes through Abort, which stops the
 * axis, and Finish follows once it rests or the wait runs out.
 */
#include "commission/Sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/AxisNames.h"
#include "core/ErrorText.h"
#include "driver/MotionDriver.h"

namespace pavo {
namespace {

constexpr double kSafeShare = 0.9;  // the suggested value of a ladder: 90 % of the last pass

// Rounds to a whole number for messages; the values stored in result_ keep their fractions.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// Names the call and its result code, and adds the code's name in brackets when ErrorText has one.
std::string CallFailed(std::string_view call, int16_t result) {
    std::string text = std::string(call) + " failed with " + std::to_string(result);
    const std::string_view name = ErrorText::Name(result);
    if (!name.empty())
        text += " (" + std::string(name) + ")";
    return text;
}

// "the move's last pulse", or the finish's name.
std::string FinishText(uint16_t finish) {
    const std::string_view text = ErrorText::DriveFinishText(finish);
    return text.empty() ? "finish status " + std::to_string(finish) : std::string(text);
}

// Gives 0 for an empty list, so callers that must tell "no values" from a mean of 0 have to test
// for emptiness themselves.
double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v)
        sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Largest minus smallest value; 0 for an empty list and for a single value.
double Spread(const std::vector<double>& v) {
    if (v.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

}  // namespace

Sequence::Sequence(MotionDriver& driver, const SequenceSpec& spec, const AxisBounds& bounds)
    : driver_(driver), spec_(spec), bounds_(bounds), sampler_(driver), cycle_(kCycleSamples) {
    result_.spec = spec;
    // The axis takes the first of three places and the others stay 0, which is why the code reads
    // axes[0] of a sample throughout.
    ScopeTargets targets;
    targets.slot = spec.slot;
    targets.axes = {spec.axis, 0, 0};
    sampler_.SetTargets(targets);
}

bool Sequence::Ladder() const {
    return spec_.kind == SequenceKind::SpeedLadder || spec_.kind == SequenceKind::AccelLadder;
}

// Estimates how long a move takes, from its speed and ramps. Here it feeds the planned duration of
// a unit and has no influence on the motion. Constant shape is distance over speed: 5000 pulses at
// 1000 PPS take 5 s.
int64_t Sequence::EstimateMoveUs(int64_t distance, const MoveProfile& p) {
    const double d = std::fabs(static_cast<double>(distance));
    // A speed of 0 is raised to 1 because it is a divisor below.
    const double sv = p.startSpeed, v = std::max<double>(p.speed, 1);
    if (p.shape == MoveProfile::Shape::Constant)
        return static_cast<int64_t>(d / v * 1e6);
    double a = p.accel, dec = p.decel;
    if (p.shape == MoveProfile::Shape::S) {
        // Reaching V from rest under jerk K takes 2 sqrt(dV / K): its mean acceleration.
        a = (v - sv) / std::max(2 * std::sqrt((v - sv) / std::max<double>(p.jerk, 1)), 1e-6);
        dec = (v - sv) / std::max(2 * std::sqrt((v - sv) / std::max<double>(p.decelJerk, 1)), 1e-6);
    }
    // When start speed and speed are equal the S branch yields 0, and the ramp times below would
    // become 0 divided by 0.
    a = std::max(a, 1.0);
    dec = std::max(dec, 1.0);
    // The distance used by both ramps. From 0 to 1000 PPS at 1000 PPS/s each way they take 1000
    // pulses, so a 3000-pulse move lasts 1 + 1 + 2 = 4 s.
    const double ramps = (v * v - sv * sv) / (2 * a) + (v * v - sv * sv) / (2 * dec);
    double seconds;
    if (d >= ramps) {
        seconds = (v - sv) / a + (v - sv) / dec + (d - ramps) / v;
    } else {
        // The move is too short to reach its speed, so this is the speed at which the two ramps
        // meet. With the same ramps and 250 pulses the peak is 500 PPS and the move lasts 0.5 +
        // 0.5 = 1 s.
        const double peak =
            std::sqrt(std::max(0.0, (2 * d * a * dec + sv * sv * (a + dec)) / (a + dec)));
        seconds = (peak - sv) / a + (peak - sv) / dec;
    }
    return static_cast<int64_t>(seconds * 1e6);
}

// The profile for getting into position before and between homings. The start speed is the
// approach speed, capped so that it does not exceed the travel speed.
MoveProfile Sequence::TravelProfile() const {
    MoveProfile p;
    p.shape = MoveProfile::Shape::T;
    p.speed = spec_.travelSpeed;
    p.startSpeed = std::min(spec_.approachSpeed, spec_.travelSpeed);
    p.accel = p.decel = spec_.travelAccel;
    return p;
}

// The plan's profile with one ladder value put in. The shape is forced to T whatever the plan
// says. Check must have filled values_ before this is called, as an index outside it throws.
MoveProfile Sequence::StepProfile(int unit) const {
    MoveProfile p = spec_.profile;
    p.shape = MoveProfile::Shape::T;
    const auto value = static_cast<uint32_t>(values_.at(static_cast<size_t>(unit)));
    if (spec_.kind == SequenceKind::SpeedLadder) {
        p.speed = value;
        // A step below the planned start speed pulls the start speed down with it: start 500 at
        // step 300 becomes 300.
        p.startSpeed = std::min(p.startSpeed, value);
    } else {
        // Both ramps climb together, and the speed stays the planned one.
        p.accel = p.decel = value;
    }
    return p;
}

std::string Sequence::Pulses(double pulses) const {
    const AxisProfile& p = bounds_.profile;
    std::string text = Number(pulses) + (std::fabs(pulses) == 1 ? " pulse" : " pulses");
    if (p.unit != AxisProfile::Unit::Pulse)
        text += " (" + p.Show(pulses) + ")";
    return text;
}

// Decides whether the sequence may start, before a move is sent. An empty text means yes,
// otherwise it is the reason for refusing. Along the way it fills range_, values_, units_,
// plannedUnitUs_ and the envelope, which the rest of the run relies on.
std::string Sequence::Check(const ScopeSample& start) {
    const std::string axisName =
        "slot " + std::to_string(spec_.slot) + " " +
        AxisNames::TreeLabel(std::max(0, AxisNames::IndexOfMask(spec_.axis)));
    // Comes first, because the checks below judge fields of this reading.
    if (sampler_.FailedReads() != 0)
        return "cannot read " + axisName + ": " +
               CallFailed(sampler_.LastFailedRead(), sampler_.LastFailure());
    kv4mx_range range{};
    if (const int16_t r = driver_.kv4mx_get_range_settings(spec_.slot, spec_.axis, &range); r != 0)
        return "cannot read the range of " + axisName + ": " +
               CallFailed("kv4mx_get_range_settings()", r);
    // Matched by position: the largest jerk comes before the smallest, while acceleration and
    // speed go smallest first. The order has to stay that of range_'s members.
    range_ = {range.max_jerk, range.min_jerk,  range.min_acc,
              range.max_acc,  range.min_speed, range.max_speed};
    const AxisReading& r = start.axes[0];
    // Written as a negation so that NaN is refused too. EncoderPulses divides by this value.
    if (!(bounds_.countsPerPulse > 0) || !std::isfinite(bounds_.countsPerPulse))
        return "the encoder's counts per pulse of " + axisName + " must be a number above 0";
    if (!r.servoOn)
        return "the servo of " + axisName + " is off: switch it on before the sequence";
    if (!r.done)
        return axisName + " is moving";
    bool alarm = false;
    if (const std::string fault = Fault(start, alarm); !fault.empty())
        return axisName + ": " + fault + " before the start";

    // The values of every move, against the axis's range.
    const auto within = [&](const char* what, int64_t value, int64_t lo, int64_t hi,
                            const char* unit) -> std::string {
        // Both ends of the range are allowed.
        if (value >= lo && value <= hi)
            return {};
        return std::string(what) + " " + std::to_string(value) + " " + unit +
               " is outside the range of " + axisName + ", " + std::to_string(lo) + ".." +
               std::to_string(hi) + " " + unit;
    };
    // Returns the first value that does not fit. T profiles are checked for acceleration and S
    // profiles for jerk; a constant profile has only its speeds checked.
    const auto profileFits = [&](const MoveProfile& p) -> std::string {
        for (const std::string& why :
             {within("the start speed", p.startSpeed, range_.minSpeed, range_.maxSpeed, "PPS"),
              within("the speed", p.speed, range_.minSpeed, range_.maxSpeed, "PPS"),
              p.shape == MoveProfile::Shape::T
                  ? within("the acceleration", p.accel, range_.minAcc, range_.maxAcc, "PPS/s")
                  : std::string(),
              p.shape == MoveProfile::Shape::T
                  ? within("the deceleration", p.decel, range_.minAcc, range_.maxAcc, "PPS/s")
                  : std::string(),
              p.shape == MoveProfile::Shape::S
                  ? within("the jerk", p.jerk, range_.minJerk, range_.maxJerk, "PPS/s2")
                  : std::string(),
              p.shape == MoveProfile::Shape::S ? within("the deceleration jerk", p.decelJerk,
                                                        range_.minJerk, range_.maxJerk, "PPS/s2")
                                               : std::string()}) {
            if (!why.empty())
                return why;
        }
        return {};
    };

    int32_t lo = 0, hi = 0;
    switch (spec_.kind) {
        case SequenceKind::Reversing:
            if (std::string why = profileFits(spec_.profile); !why.empty())
                return why;
            units_ = spec_.cycles;
            // One cycle is out and back, with a dwell at each end. The subtraction is done in 64
            // bits because two 32-bit positions can lie further apart than 32 bits hold.
            plannedUnitUs_ = 2 * (EstimateMoveUs(int64_t{spec_.b} - spec_.a, spec_.profile) +
                                  int64_t{spec_.dwellMs} * 1000);
            lo = std::min(spec_.a, spec_.b);
            hi = std::max(spec_.a, spec_.b);
            break;
        case SequenceKind::SpeedLadder:
        case SequenceKind::AccelLadder: {
            const bool speed = spec_.kind == SequenceKind::SpeedLadder;
            const double stroke = std::fabs(static_cast<double>(spec_.b) - spec_.a);
            const double sv = spec_.profile.startSpeed;
            // The top step is the lowest of several ceilings, and topReason_ follows whichever one
            // wins so that the summary can name it.
            int64_t top = speed ? range_.maxSpeed : range_.maxAcc;
            topReason_ = "the top of the axis's range";
            // A plan value of 0 means the plan sets no top of its own.
            if (spec_.to != 0 && spec_.to < top) {
                top = spec_.to;
                topReason_ = "the plan's top step";
            }
            if (speed) {
                // A step counts only if its move reaches its speed within the stroke.
                const double perV2 =
                    1 / (2.0 * spec_.profile.accel) + 1 / (2.0 * spec_.profile.decel);
                const auto reach = static_cast<int64_t>(std::sqrt(stroke / perV2 + sv * sv));
                if (reach < top) {
                    top = reach;
                    topReason_ =
                        "the fastest speed a move of " + Number(stroke) + " pulses reaches";
                }
            } else {
                const double v = spec_.profile.speed;
                // With equal ramps the two together take (v * v - sv * sv) / a. Going from rest to
                // 1000 PPS at 500 PPS/s needs 2000 pulses. Testing the first step is enough, since
                // higher accelerations need less distance.
                if ((v * v - sv * sv) / static_cast<double>(spec_.from) > stroke)
                    return "at the first step, " + std::to_string(spec_.from) +
                           " PPS/s, a move of " + Number(stroke) + " pulses does not reach " +
                           Number(v) + " PPS";
            }
            // The limit on the number of steps also ends the loop for a step size of 0.
            for (int64_t value = spec_.from; value <= top; value += spec_.step) {
                values_.push_back(value);
                if (static_cast<int>(values_.size()) > kMostSteps)
                    return "more than " + std::to_string(kMostSteps) + " steps";
            }
            if (values_.empty())
                return "the first step " + std::to_string(spec_.from) + " is beyond " + topReason_ +
                       ", " + std::to_string(top);
            // The top is tested even when the steps do not land on it: from 1000 by 1000 up to
            // 3500 gives 1000, 2000, 3000, 3500.
            if (values_.back() != top)
                values_.push_back(top);
            units_ = static_cast<int>(values_.size());
            // The first and last steps are the extremes, so the ones between fit the range when
            // these two do.
            for (const int unit : {0, units_ - 1}) {
                if (std::string why = profileFits(StepProfile(unit)); !why.empty())
                    return why;
            }
            // The middle step stands in for the average one in the time estimate.
            plannedUnitUs_ =
                2 * (EstimateMoveUs(int64_t{spec_.b} - spec_.a, StepProfile(units_ / 2)) +
                     int64_t{spec_.settleMs} * 1000);
            lo = std::min(spec_.a, spec_.b);
            hi = std::max(spec_.a, spec_.b);
            break;
        }
        case SequenceKind::HomeRepeatability:
        case SequenceKind::HomeBacklash: {
            if (std::string why = profileFits(TravelProfile()); !why.empty())
                return why;
            if (std::string why = within("the approach speed", spec_.approachSpeed, range_.minSpeed,
                                         range_.maxSpeed, "PPS");
                !why.empty())
                return why;
            // The window reaches from homeAt - approach to homeAt + approach, so it is twice the
            // approach wide; the move into the switch has to stay shorter than that.
            if (spec_.kind == SequenceKind::HomeBacklash &&
                spec_.into >= 2 * int64_t{spec_.approach})
                return "into (" + std::to_string(spec_.into) +
                       " pulses) reaches beyond the approach window";
            units_ = spec_.count;
            // Assumes the edge lies near homeAt, half the window away from where the approach
            // begins: 2000 pulses at 500 PPS count as 4 s.
            const int64_t approachUs =
                int64_t{spec_.approach} * 1000000 / std::max<uint32_t>(spec_.approachSpeed, 1);
            plannedUnitUs_ = EstimateMoveUs(2 * int64_t{spec_.approach}, TravelProfile()) +
                             int64_t{spec_.settleMs} * 1000 + approachUs;
            // Doubled, because each pair also goes into the switch and back out.
            if (spec_.kind == SequenceKind::HomeBacklash)
                plannedUnitUs_ += plannedUnitUs_;
            // Summed in 64 bits so that an overflow is seen here. QueueUnit repeats these sums
            // without a check and depends on this one.
            const int64_t l = int64_t{spec_.homeAt} - spec_.approach;
            const int64_t h = int64_t{spec_.homeAt} + spec_.approach;
            if (l < std::numeric_limits<int32_t>::min() || h > std::numeric_limits<int32_t>::max())
                return "the approach window leaves the command counter's range";
            lo = static_cast<int32_t>(l);
            hi = static_cast<int32_t>(h);
            break;
        }
    }

    // The envelope: everywhere the command goes, from where the axis is now.
    lo = std::min(lo, r.command);
    hi = std::max(hi, r.command);
    envelopeLo_ = lo;
    envelopeHi_ = hi;
    const bool soft = bounds_.softMinus && bounds_.softPlus;
    // Either a pair of soft limits or a travel must bound the motion; when both are given, both
    // are checked below.
    if (!soft && !bounds_.profile.HasTravel())
        return "nothing bounds where the sequence may take " + axisName +
               ": give its travel in the machine profile or switch its soft limits on";
    const std::string span = "the sequence runs from " + Pulses(lo) + " to " + Pulses(hi);
    if (soft) {
        // The limits compare the encoder when so set: the envelope as the encoder reads it.
        const auto compared = [&](int32_t command) {
            // The encoder's present reading plus the planned change in counts. With 4 counts per
            // pulse and encoder 4000 at command 1000, command 2000 is compared as 4000 + 4 * 1000
            // = 8000.
            return bounds_.softOnEncoder
                       ? r.encoder +
                             bounds_.countsPerPulse * (static_cast<double>(command) - r.command)
                       : static_cast<double>(command);
        };
        // Landing exactly on a soft limit is refused, whereas the travel check below allows its
        // end positions.
        if (compared(lo) <= *bounds_.softMinus)
            return span + ", beyond the soft limit SL- at " + Pulses(*bounds_.softMinus);
        if (compared(hi) >= *bounds_.softPlus)
            return span + ", beyond the soft limit SL+ at " + Pulses(*bounds_.softPlus);
    }
    if (bounds_.profile.HasTravel()) {
        if (lo < *bounds_.profile.travelMin)
            return span + ", beyond the machine's travel, which starts at " +
                   Pulses(static_cast<double>(*bounds_.profile.travelMin));
        if (hi > *bounds_.profile.travelMax)
            return span + ", beyond the machine's travel, which ends at " +
                   Pulses(static_cast<double>(*bounds_.profile.travelMax));
    }
    return {};
}

// Works once per object. On refusal the result is already complete and later polls do nothing; on
// success the caller has to keep polling.
bool Sequence::Start(int64_t nowUs) {
    if (phase_ != Phase::Idle)
        return false;
    startUs_ = nowUs;
    const ScopeSample first = sampler_.Read(nowUs);
    // Begin sends relative distances, so it needs to know where the command counter stands.
    lastCommand_ = first.axes[0].command;
    if (std::string refusal = Check(first); !refusal.empty()) {
        Finish(Verdict::Refused, refusal, nowUs);
        return false;
    }
    failedReadsSeen_ = sampler_.FailedReads();
    phase_ = Phase::Running;
    // Below 0 means preparation: samples are not yet collected for a cycle, and an alarm aborts
    // the run without counting as a failed ladder step.
    unit_ = -1;
    // The counters' difference at rest first: the following error is measured from it.
    Action rest;
    rest.type = Action::Type::Rest;
    rest.tag = Tag::Baseline;
    rest.restMs = spec_.settleMs;
    queue_.push_back(rest);
    // These kinds start and end each unit at A, so the axis is taken there first, in a ladder with
    // its lowest step. Homing units begin with a travel move of their own.
    if (spec_.kind == SequenceKind::Reversing || Ladder()) {
        Action toA;
        toA.type = Action::Type::Move;
        toA.target = spec_.a;
        toA.profile = Ladder() ? StepProfile(0) : spec_.profile;
        queue_.push_back(toA);
        Action settle;
        settle.type = Action::Type::Rest;
        settle.restMs = Ladder() ? spec_.settleMs : std::max(spec_.dwellMs, spec_.settleMs);
        queue_.push_back(settle);
    }
    Begin(nowUs);
    return phase_ == Phase::Running;
}

// Clears what the previous unit measured and queues the actions of the unit that unit_ names, so
// unit_ must be set before the call. In the paired values, index 0 belongs to B and 1 to A, or for
// edges 0 to going in and 1 to coming back.
void Sequence::QueueUnit() {
    cycle_.Clear();
    unitLargestError_ = 0;
    unitInpMs_[0] = unitInpMs_[1] = std::nullopt;
    unitInpLate_ = false;
    unitRestError_[0] = unitRestError_[1] = 0;
    unitMismatch_[0] = unitMismatch_[1] = 0;
    unitEdge_[0] = unitEdge_[1] = std::nullopt;
    const auto move = [&](int32_t target, const MoveProfile& p, bool waitInp) {
        Action a;
        a.type = Action::Type::Move;
        a.target = target;
        a.profile = p;
        a.waitInp = waitInp;
        queue_.push_back(a);
    };
    const auto rest = [&](int ms, Tag tag) {
        Action a;
        a.type = Action::Type::Rest;
        a.restMs = ms;
        a.tag = tag;
        queue_.push_back(a);
    };
    const auto approach = [&](int32_t target, bool wantActive, Tag tag) {
        Action a;
        a.type = Action::Type::Approach;
        a.target = target;
        a.input = KV4MX_DI_HOME;
        a.wantActive = wantActive;
        a.tag = tag;
        queue_.push_back(a);
    };
    const int32_t below = spec_.homeAt - spec_.approach, above = spec_.homeAt + spec_.approach;
    switch (spec_.kind) {
        case SequenceKind::Reversing:
            // Only these moves wait for INP after the last pulse; that wait is what the time to
            // INP is measured from.
            move(spec_.b, spec_.profile, true);
            rest(spec_.dwellMs, Tag::AtB);
            move(spec_.a, spec_.profile, true);
            rest(spec_.dwellMs, Tag::AtA);
            break;
        case SequenceKind::SpeedLadder:
        case SequenceKind::AccelLadder:
            move(spec_.b, StepProfile(unit_), false);
            rest(spec_.settleMs, Tag::AtB);
            move(spec_.a, StepProfile(unit_), false);
            rest(spec_.settleMs, Tag::AtA);
            break;
        case SequenceKind::HomeRepeatability: {
            // From alternate sides: even homings from below, odd ones from above.
            const bool fromBelow = unit_ % 2 == 0;
            move(fromBelow ? below : above, TravelProfile(), false);
            rest(spec_.settleMs, Tag::Released);
            // The approach aims at the far end of the window, so it crosses the switch if it is
            // where the plan says. Reaching the target means no edge was met.
            approach(fromBelow ? above : below, true, Tag::Edge);
            break;
        }
        case SequenceKind::HomeBacklash:
            move(below, TravelProfile(), false);
            rest(spec_.settleMs, Tag::Released);
            // Only the first half of a pair can be queued now. The move into the switch depends on
            // where the edge is met, so Completed adds it and the way back.
            approach(above, true, Tag::Edge);
            break;
    }
}

// Takes the next action off the queue and sends its move; an empty queue means the sequence is
// over. Completion is not looked for here, so even an action with nothing to do ends at a later
// poll.
void Sequence::Begin(int64_t nowUs) {
    if (queue_.empty()) {
        Conclude(nowUs);
        return;
    }
    current_ = queue_.front();
    queue_.pop_front();
    now_ = Progressing{};
    now_.beganUs = nowUs;
    now_.lastPollUs = nowUs;
    // The driver takes a relative distance: target 5000 with the command at 1200 sends 3800
    // pulses.
    const int64_t distance = int64_t{current_.target} - lastCommand_;
    const auto pulses = static_cast<int32_t>(distance);
    switch (current_.type) {
        case Action::Type::Rest:
            break;
        case Action::Type::Move: {
            // Marking the move done here also keeps Act from reading a finish status left by an
            // earlier move.
            if (distance == 0) {
                now_.done = true;  // already there: nothing to send
                now_.doneUs = nowUs;
                break;
            }
            const MoveProfile& p = current_.profile;
            if (p.shape == MoveProfile::Shape::Constant) {
                Issue(driver_.kv4mx_const_move(spec_.slot, spec_.axis, p.speed, pulses),
                      "kv4mx_const_move()", nowUs);
            } else if (p.shape == MoveProfile::Shape::T) {
                Issue(driver_.kv4mx_t_move(spec_.slot, spec_.axis, p.startSpeed, p.speed, p.accel,
                                           p.decel, pulses, 0),
                      "kv4mx_t_move()", nowUs);
            } else {
                Issue(driver_.kv4mx_s_move(spec_.slot, spec_.axis, p.startSpeed, p.speed, p.jerk,
                                           p.decelJerk, pulses, 0),
                      "kv4mx_s_move()", nowUs);
            }
            break;
        }
        case Action::Type::Approach:
            if (distance == 0) {
                now_.done = true;
                break;
            }
            Issue(driver_.kv4mx_const_move(spec_.slot, spec_.axis, spec_.approachSpeed, pulses),
                  "kv4mx_const_move()", nowUs);
            break;
    }
    now_.issued = true;
    // An approach is polled more often because the time between two readings decides how precisely
    // the edge is placed.
    nextPollUs_ = nowUs + (current_.type == Action::Type::Approach ? kFinePollUs : kMovePollUs);
    // A rest shorter than the usual interval is looked at as soon as it is due to end.
    if (current_.type == Action::Type::Rest)
        nextPollUs_ = nowUs + std::min<int64_t>(kMovePollUs, int64_t{current_.restMs} * 1000);
}

// On failure the sequence is already stopping when this returns false, so a caller in the middle
// of an action must leave without doing more.
bool Sequence::Issue(int16_t result, const char* call, int64_t nowUs) {
    if (result == 0)
        return true;
    Abort(Verdict::Fail, CallFailed(call, result), nowUs);
    return false;
}

// Returns the first fault in the order emergency stop, limits, alarm, servo off, or an empty text.
// alarm becomes true only when ALM is active and neither the emergency stop nor a limit is, since
// a ladder treats that case alone as a failed step.
std::string Sequence::Fault(const ScopeSample& s, bool& alarm) const {
    const AxisReading& r = s.axes[0];
    alarm = false;
    const uint16_t faults =
        KV4MX_DI_EMERGENCY | KV4MX_DI_LIMIT_PLUS | KV4MX_DI_LIMIT_MINUS | KV4MX_DI_ALARM;
    // Inputs that were not read this time are not judged.
    if (r.Has(scope_read::Inputs) && (r.inputs & faults) != 0) {
        // Worded only when there is something to say: a poll is cheap while all is well.
        const std::string at = " at " + Pulses(r.command) + " (command)";
        if (r.inputs & KV4MX_DI_EMERGENCY)
            return "EMG (the emergency stop) is active" + at;
        if (r.inputs & KV4MX_DI_LIMIT_PLUS)
            return "LIMIT+ is active" + at;
        if (r.inputs & KV4MX_DI_LIMIT_MINUS)
            return "LIMIT- is active" + at;
        alarm = true;
        return "ALM (the servo amplifier's alarm) is active" + at;
    }
    if (r.Has(scope_read::Servo) && !r.servoOn)
        return "the servo went off";
    return {};
}

// The encoder's position on the command's scale. The offset taken at rest makes the two agree at
// the start: command 1000 with 3600 counts at 4 per pulse is 900 pulses and an offset of 100, so
// 7600 counts later read as 1900 + 100 = 2000.
double Sequence::Motor(const ScopeSample& s) const {
    return EncoderPulses(s) + feBase_.value_or(0);
}

double Sequence::EncoderPulses(const ScopeSample& s) const {
    return s.axes[0].encoder / bounds_.countsPerPulse;
}

// Positive while the motor is behind the command in the plus direction. Callers that judge its
// size take the absolute value.
double Sequence::FollowingError(const ScopeSample& s) const {
    return s.axes[0].command - Motor(s);
}

// One step of the state machine: read, then stopping, failed reads, a stop request, faults and the
// envelope, and only then the current action. The order matters, since an action must not be taken
// as complete on a reading that shows a fault.
void Sequence::Poll(int64_t nowUs) {
    if (phase_ == Phase::Idle || phase_ == Phase::Finished)
        return;
    const ScopeSample s = sampler_.Read(nowUs);
    const AxisReading& r = s.axes[0];
    // A failed read must not replace the last known position, from which the next relative move is
    // computed.
    if (r.Has(scope_read::Command))
        lastCommand_ = r.command;
    if (unit_ >= 0)
        cycle_.Push(s);
    // The longest time between readings during approaches, including the first after the move was
    // sent. Conclude turns it into the resolution of the edges.
    if (current_.type == Action::Type::Approach && phase_ == Phase::Running)
        worstGapUs_ = std::max(worstGapUs_, nowUs - now_.lastPollUs);
    now_.lastPollUs = nowUs;
    // The usual interval; Act shortens it for a rest about to end, a wait for INP and an approach.
    nextPollUs_ = nowUs + kMovePollUs;

    // While stopping, the fault checks are skipped, because the reason is already recorded and
    // only rest is awaited. A reading without a valid done flag does not count as rest.
    if (phase_ == Phase::Stopping) {
        if (r.Has(scope_read::Done) && r.done) {
            Finish(abortVerdict_, abortText_, nowUs);
        } else if (nowUs - stopSinceUs_ >= kStopWaitUs) {
            Finish(abortVerdict_,
                   abortText_ + "; the axis reported no rest within " +
                       std::to_string(kStopWaitUs / 1000000) + " s of the stop",
                   nowUs);
        }
        return;
    }

    // The counter was noted at the start, so a single new failed read ends the run.
    if (sampler_.FailedReads() != failedReadsSeen_) {
        Abort(Verdict::Fail, CallFailed(sampler_.LastFailedRead(), sampler_.LastFailure()), nowUs);
        return;
    }
    if (stopRequested_) {
        Abort(Verdict::Stopped, "stopped on request", nowUs);
        return;
    }
    bool alarm = false;
    if (const std::string fault = Fault(s, alarm); !fault.empty()) {
        // An alarm is what a ladder climbs to find, so it closes the step as failed. During
        // preparation, or in another kind of sequence, it is an ordinary failure.
        if (alarm && Ladder() && unit_ >= 0) {
            firstFailure_ = fault;
            EndUnit(s, nowUs);
        } else {
            Abort(Verdict::Fail, fault, nowUs);
        }
        return;
    }
    if (r.command < envelopeLo_ || r.command > envelopeHi_) {
        Abort(Verdict::Fail,
              "the command left the sequence's envelope (" + Pulses(envelopeLo_) + " to " +
                  Pulses(envelopeHi_) + ") at " + Pulses(r.command),
              nowUs);
        return;
    }
    // Needs the offset from the first rest; without it a constant difference between the counters
    // would count as error.
    if (feBase_ && unit_ >= 0)
        unitLargestError_ = std::max(unitLargestError_, std::fabs(FollowingError(s)));
    Act(s, nowUs);
}

// Decides whether the current action is over on this reading. If so it hands over to Completed and
// then Begin; otherwise it may bring the next poll forward.
void Sequence::Act(const ScopeSample& s, int64_t nowUs) {
    const AxisReading& r = s.axes[0];
    bool complete = false;
    switch (current_.type) {
        case Action::Type::Rest:
            complete = nowUs - now_.beganUs >= int64_t{current_.restMs} * 1000;
            // Asks for a poll exactly when the rest ends if that is sooner than the usual one.
            if (!complete)
                nextPollUs_ = std::min(nextPollUs_, now_.beganUs + int64_t{current_.restMs} * 1000);
            break;
        case Action::Type::Move:
            // Entered once per move, at the first reading that shows it ended; the time to INP
            // counts from this reading. A move of distance 0 arrives already done and skips the
            // status check.
            if (!now_.done && r.done) {
                now_.done = true;
                now_.doneUs = nowUs;
                const uint16_t finish = r.finishStatus;
                if (finish != KV4MX_FINISH_FIXED_PULSE) {
                    const std::string text = "the move to " + Pulses(current_.target) +
                                             " ended with " + FinishText(finish) +
                                             " before its last pulse";
                    // As with the alarm input in Poll, a move ended by an alarm counts as the
                    // failure of this ladder step.
                    if (Ladder() && (finish & KV4MX_FINISH_ALARM) && unit_ >= 0) {
                        firstFailure_ = text;
                        EndUnit(s, nowUs);
                    } else {
                        Abort(Verdict::Fail, text, nowUs);
                    }
                    return;
                }
            }
            if (!now_.done)
                break;
            if (!current_.waitInp) {
                complete = true;
            } else if (r.inputs & KV4MX_DI_INP) {
                // In whole milliseconds, cut down. INP already present in the reading that shows
                // the move done gives 0.
                now_.inpMs = (nowUs - now_.doneUs) / 1000;
                complete = true;
            } else if (nowUs - now_.doneUs > int64_t{spec_.inpWithinMs} * 1000) {
                // inpMs stays empty, which Completed records as a late cycle; the sequence itself
                // goes on.
                complete = true;  // late: measured as not seen
            } else {
                nextPollUs_ = nowUs + kFinePollUs;
            }
            break;
        case Action::Type::Approach: {
            nextPollUs_ = nowUs + kFinePollUs;
            const bool active = (r.inputs & current_.input) != 0;
            // Taken once: later readings during the slowing down must not move the edge.
            if (!now_.stopping && active == current_.wantActive) {
                now_.edge = s;
                // The input changed between this reading and the one before: the middle, so
                // that an edge met going up and met again coming back are not a reading apart.
                now_.edgeAt = now_.before ? (*now_.before + Motor(s)) / 2 : Motor(s);
                now_.stopping = true;
                if (!Issue(driver_.kv4mx_stop_move(spec_.slot, spec_.axis, 38), "kv4mx_stop_move()",
                           nowUs))
                    return;
                break;  // the stop is seen done at a later poll
            }
            // Frozen once the edge is met, so it stays the last position at which the input had
            // not yet changed.
            if (!now_.stopping)
                now_.before = Motor(s);
            if (r.done) {
                const uint16_t finish = r.finishStatus;
                // Running out all pulses is accepted here, with or without an edge; Completed
                // reports a missing edge with the span that was searched. A stop status is
                // accepted only if this approach sent the stop.
                const bool expected = finish == KV4MX_FINISH_FIXED_PULSE ||
                                      (now_.stopping && finish == KV4MX_FINISH_STOP_COMMAND);
                if (!expected) {
                    Abort(Verdict::Fail,
                          "the approach to the home switch ended with " + FinishText(finish),
                          nowUs);
                    return;
                }
                complete = true;
            }
            break;
        }
    }
    if (!complete)
        return;
    // Completed must run before Begin, which resets now_ with the edge and INP time in it. It may
    // also abort or finish the sequence, hence the test of the phase.
    Completed(current_, s, nowUs);
    if (phase_ == Phase::Running)
        Begin(nowUs);
}

// Stores what a finished action measured, as its tag says. The tags that end a unit call EndUnit,
// and the switch checks may abort.
void Sequence::Completed(const Action& a, const ScopeSample& s, int64_t nowUs) {
    const AxisReading& r = s.axes[0];
    if (a.type == Action::Type::Move && a.waitInp) {
        const int side = a.target == spec_.b ? 0 : 1;
        unitInpMs_[side] = now_.inpMs;
        if (!now_.inpMs)
            unitInpLate_ = true;
    }
    const double error = std::fabs(FollowingError(s));
    switch (a.tag) {
        case Tag::None:
            break;
        case Tag::Baseline:
            feBase_ = static_cast<double>(r.command) - EncoderPulses(s);
            break;
        case Tag::AtB:
            // Stored twice because a reversing run reports it as the error at rest, and a ladder
            // as pulses lost.
            unitRestError_[0] = error;
            unitMismatch_[0] = error;
            break;
        case Tag::AtA:
            unitRestError_[1] = error;
            unitMismatch_[1] = error;
            // Measured against the planned A, for the command and the encoder apart, and stored
            // before EndUnit uses it.
            unitReturnCommand_ = std::fabs(static_cast<double>(r.command) - spec_.a);
            unitReturnEncoder_ = std::fabs(Motor(s) - spec_.a);
            EndUnit(s, nowUs);
            break;
        case Tag::Released:
            // If the switch still read active, the coming approach would take its first reading
            // for an edge.
            if (r.inputs & KV4MX_DI_HOME) {
                Abort(Verdict::Fail,
                      "the home switch still reads active at " + Pulses(r.command) +
                          ": it must be seen released before the next homing",
                      nowUs);
            }
            break;
        case Tag::Inside:
            // The way back looks for the input going inactive, so an input that is already
            // inactive would count as the release at once.
            if (!(r.inputs & KV4MX_DI_HOME)) {
                Abort(Verdict::Fail,
                      "the home switch is not active " + Pulses(spec_.into) +
                          " past its edge: give a smaller \"into\"",
                      nowUs);
            }
            break;
        case Tag::Edge:
        case Tag::EdgeBack: {
            // Used for the message alone: the end of the window opposite the target.
            const int32_t from = a.target == spec_.homeAt + spec_.approach
                                     ? spec_.homeAt - spec_.approach
                                     : spec_.homeAt + spec_.approach;
            if (!now_.edge) {
                Abort(Verdict::Fail,
                      std::string("no home switch ") + (a.wantActive ? "edge" : "release") +
                          " between " + Pulses(from) + " and " + Pulses(a.target),
                      nowUs);
                break;
            }
            unitEdge_[a.tag == Tag::Edge ? 0 : 1] = *now_.edge;
            unitEdgeAt_[a.tag == Tag::Edge ? 0 : 1] = now_.edgeAt;
            if (spec_.kind == SequenceKind::HomeBacklash && a.tag == Tag::Edge) {
                // Into the switch, then back out of it over the same edge.
                Action in;
                in.type = Action::Type::Move;
                // Counted from the command at the reading that showed the edge, not from where the
                // axis came to rest after it. If the target lies beyond the window, Poll's
                // envelope check ends the run.
                in.target = now_.edge->axes[0].command + spec_.into;
                in.profile = TravelProfile();
                Action rest;
                rest.type = Action::Type::Rest;
                rest.restMs = spec_.settleMs;
                rest.tag = Tag::Inside;
                Action back;
                back.type = Action::Type::Approach;
                back.target = spec_.homeAt - spec_.approach;
                back.input = KV4MX_DI_HOME;
                back.wantActive = false;
                back.tag = Tag::EdgeBack;
                // Pushed to the front in reverse, so they run as in, rest, back.
                queue_.push_front(back);
                queue_.push_front(rest);
                queue_.push_front(in);
            } else {
                EndUnit(s, nowUs);
            }
            break;
        }
    }
    // The last preparation action is over, so the first unit begins. Act then calls Begin, which
    // finds the unit's actions in the queue.
    if (phase_ == Phase::Running && unit_ < 0 && queue_.empty()) {
        unit_ = 0;
        unitBeganUs_ = nowUs;
        firstUnitUs_ = nowUs;
        QueueUnit();
    }
}

// Keeps the samples of the worst unit so far, with figures computed from them. On equal badness
// the earlier one stays. Callers choose the scale of badness, which need only be consistent within
// one sequence kind.
void Sequence::KeepIfWorst(double badness, std::string label, std::string why) {
    if (badness <= worstBadness_ || cycle_.Empty())
        return;
    worstBadness_ = badness;
    CapturedCycle c;
    c.label = std::move(label);
    c.why = std::move(why);
    c.samples.reserve(cycle_.Size());
    double peakSpeed = 0, largestError = 0;
    for (size_t i = 0; i < cycle_.Size(); ++i) {
        const ScopeSample& s = cycle_.At(i);
        c.samples.push_back(s);
        const AxisReading& r = s.axes[0];
        peakSpeed = std::max(peakSpeed, std::fabs(static_cast<double>(r.speed)));
        // A sample lacking either counter would give a false error, so it is left out of this
        // figure.
        if (r.Has(scope_read::Command | scope_read::Encoder))
            largestError = std::max(largestError, std::fabs(FollowingError(s)));
    }
    const ScopeSample& last = cycle_.Newest();
    c.measurements = {
        {"duration_s", static_cast<double>(last.timeUs - cycle_.At(0).timeUs) / 1e6},
        {"peak_speed_pps", peakSpeed},
        {"largest_following_error_pulses", largestError},
        {"final_command", last.axes[0].command},
        {"final_encoder", last.axes[0].encoder},
        {"samples", cycle_.Size()},
    };
    result_.worst = std::move(c);
}

// Closes a unit: adds its row to the steps, updates the extremes that Conclude judges, and offers
// its samples as the worst. Then it starts the next unit, or concludes after the last.
void Sequence::EndUnit(const ScopeSample& s, int64_t nowUs) {
    const int k = unit_;
    const std::string number = std::to_string(k + 1);
    switch (spec_.kind) {
        case SequenceKind::Reversing: {
            largestReturnCommand_ = std::max(largestReturnCommand_, unitReturnCommand_);
            largestReturnEncoder_ = std::max(largestReturnEncoder_, unitReturnEncoder_);
            largestRestError_ = std::max({largestRestError_, unitRestError_[0], unitRestError_[1]});
            largestError_ = std::max(largestError_, unitLargestError_);
            Json inp = Json::array();
            for (const auto& ms : unitInpMs_) {
                // A missing INP stays in the list as null, so the first entry is still B and the
                // second A.
                inp.push_back(ms ? Json(*ms) : Json(nullptr));
                if (ms)
                    largestInpMs_ = std::max(largestInpMs_.value_or(0), *ms);
            }
            // Only the first cycle with a late INP is named in the diagnosis.
            if (unitInpLate_ && !inpMissed_) {
                inpMissed_ = true;
                firstFailure_ = "INP not seen within " + std::to_string(spec_.inpWithinMs) +
                                " ms in cycle " + number;
            }
            result_.steps.push_back({{"cycle", k + 1},
                                     {"return_command", unitReturnCommand_},
                                     {"return_encoder", unitReturnEncoder_},
                                     {"inp_ms", inp},
                                     {"rest_error", {unitRestError_[0], unitRestError_[1]}},
                                     {"largest_following_error", unitLargestError_}});
            // Worst: the largest return error, then the largest following error.
            KeepIfWorst(std::max(unitReturnCommand_, unitReturnEncoder_) * 1e9 + unitLargestError_,
                        "cycle " + number, "the largest return error, then following error");
            break;
        }
        case SequenceKind::SpeedLadder:
        case SequenceKind::AccelLadder: {
            const double mismatch = std::max(unitMismatch_[0], unitMismatch_[1]);
            const std::string value = StepValue(k);
            // An alarm may have set the failure already; the two counters are compared only when
            // it has not.
            if (firstFailure_.empty() && mismatch > spec_.tolerance) {
                firstFailure_ = "at " + value + " the encoder differs from the command by " +
                                Pulses(mismatch) + " at rest (pulses lost)";
            } else if (!firstFailure_.empty() && firstFailure_.rfind("at ", 0) != 0) {
                firstFailure_ = "at " + value + ": " + firstFailure_;
            }
            const bool pass = firstFailure_.empty();
            result_.steps.push_back({{"value", values_[static_cast<size_t>(k)]},
                                     {"pass", pass},
                                     {"mismatch", {unitMismatch_[0], unitMismatch_[1]}},
                                     {"failure", pass ? Json(nullptr) : Json(firstFailure_)}});
            if (pass) {
                lastPassing_ = k;
                // The step's index is its badness, so each higher passing step replaces the one
                // below.
                KeepIfWorst(k, "step " + value, "the highest step");
            } else {
                // Far above any step index, so the failing step replaces the passing ones.
                KeepIfWorst(1e18, "step " + value, "the first failing step");
            }
            ++unitsDone_;
            if (!pass) {
                // The ladder ends at its first failure; the axis is brought to rest first.
                abortConcludes_ = true;
                Abort(Verdict::Fail, firstFailure_, nowUs);
                return;
            }
            break;
        }
        case SequenceKind::HomeRepeatability: {
            const int side = k % 2 == 0 ? 0 : 1;
            const ScopeSample& edge = *unitEdge_[0];
            const double at = unitEdgeAt_[0];
            std::vector<double>& same = edges_[side];
            // Compared with the earlier edges of the same side, before this one joins them. With
            // 1000 and 1002 known the mean is 1001, so an edge at 1005 deviates by 4. The first of
            // a side counts as 0.
            const double deviation = same.empty() ? 0 : std::fabs(at - Mean(same));
            same.push_back(at);
            result_.steps.push_back({{"homing", k + 1},
                                     {"from", side == 0 ? "below" : "above"},
                                     {"edge", at},
                                     {"edge_command", edge.axes[0].command},
                                     {"edge_encoder", edge.axes[0].encoder}});
            KeepIfWorst(deviation, "homing " + number,
                        "the edge farthest from the mean of its side before it");
            break;
        }
        case SequenceKind::HomeBacklash: {
            const double up = unitEdgeAt_[0], back = unitEdgeAt_[1];
            const double difference = up - back;
            const double deviation =
                edges_[0].empty() ? 0 : std::fabs(difference - (Mean(edges_[0]) - Mean(edges_[1])));
            // For this kind the two lists hold edges going up and coming back, not sides. They
            // grow together, so Conclude can pair them by index.
            edges_[0].push_back(up);
            edges_[1].push_back(back);
            result_.steps.push_back({{"pair", k + 1},
                                     {"edge_going_up", up},
                                     {"edge_coming_back", back},
                                     {"difference", difference}});
            KeepIfWorst(deviation, "pair " + number,
                        "the difference farthest from the mean before it");
            break;
        }
    }
    // Ladders counted their step above, before a failure could leave the function.
    if (!Ladder())
        ++unitsDone_;
    (void)s;
    if (phase_ != Phase::Running)
        return;
    if (unit_ + 1 >= units_) {
        queue_.clear();
        Conclude(nowUs);
        return;
    }
    // QueueUnit reads the new index, and SecondsLeft measures from the new start time.
    ++unit_;
    unitBeganUs_ = nowUs;
    QueueUnit();
}

// Judges the whole sequence from the extremes collected by EndUnit: fills the criteria and
// measured values, then passes a summary or the list of failed criteria to Finish. A failed ladder
// also comes here once its axis has stopped.
void Sequence::Conclude(int64_t nowUs) {
    using B = Criterion::Bound;
    auto& criteria = result_.criteria;
    criteria.clear();
    Json& m = result_.measured;
    std::string summary;
    // How far the axis moves between two readings at worst: 500 PPS with a gap of 10000 us gives 5
    // pulses. The planned poll period is the lower bound.
    const double resolution = static_cast<double>(spec_.approachSpeed) *
                              static_cast<double>(std::max<int64_t>(worstGapUs_, kFinePollUs)) /
                              1e6;
    switch (spec_.kind) {
        case SequenceKind::Reversing: {
            const std::string at = " (" + std::to_string(unitsDone_) + " cycles)";
            criteria.push_back(Criterion::Check("largest return error to A, command", "pulses",
                                                B::AtMost, spec_.tolerance, largestReturnCommand_));
            criteria.push_back(Criterion::Check("largest return error to A, encoder", "pulses",
                                                B::AtMost, spec_.tolerance, largestReturnEncoder_));
            criteria.push_back(Criterion::Check("largest following error at rest", "pulses",
                                                B::AtMost, spec_.inpBand, largestRestError_));
            // One cycle without INP withholds the measured value, even if the other cycles saw it
            // in time.
            criteria.push_back(Criterion::Check(
                "longest time to INP", "ms", B::AtMost, spec_.inpWithinMs,
                inpMissed_
                    ? std::nullopt
                    : (largestInpMs_ ? std::optional<double>(*largestInpMs_) : std::nullopt)));
            criteria.push_back(Criterion::Check("largest following error while moving", "pulses",
                                                B::AtMost, spec_.maxFollowingError, largestError_));
            m["cycles"] = unitsDone_;
            summary = std::to_string(unitsDone_) + " cycles: every return to A within " +
                      Pulses(std::max(largestReturnCommand_, largestReturnEncoder_)) +
                      ", largest following error " + Pulses(largestError_);
            (void)at;
            break;
        }
        case SequenceKind::SpeedLadder:
        case SequenceKind::AccelLadder: {
            const bool speed = spec_.kind == SequenceKind::SpeedLadder;
            const std::string unit = speed ? "PPS" : "PPS/s";
            // Without a requirement in the plan the ladder must still pass its first step.
            const double need = static_cast<double>(std::max(spec_.require, spec_.from));
            const std::optional<double> last = StateClimb();
            criteria.push_back(Criterion::Check("last passing step", unit, B::AtLeast, need, last));
            if (last) {
                summary = "last passing step " + Number(*last) + " " + unit + "; suggested " +
                          Number(std::floor(*last * kSafeShare)) + " " + unit +
                          " (90 %, a suggestion only)";
                summary += firstFailure_.empty() ? "; every step passed up to " + topReason_
                                                 : "; " + firstFailure_;
            } else {
                summary = "no step passed: " + firstFailure_;
            }
            break;
        }
        case SequenceKind::HomeRepeatability: {
            Json sides = Json::object();
            const char* names[2] = {"below", "above"};
            for (int side = 0; side < 2; ++side) {
                const auto& e = edges_[side];
                // With a single homing one side has no edges, and it gets no criterion.
                if (e.empty())
                    continue;
                criteria.push_back(
                    Criterion::Check(std::string("spread of the edges met from ") + names[side],
                                     "pulses", B::AtMost, spec_.maxSpread, Spread(e)));
                sides[names[side]] = {
                    {"homings", e.size()}, {"mean", Mean(e)}, {"spread", Spread(e)}};
            }
            m["sides"] = sides;
            m["resolution_pulses"] = resolution;
            m["poll_period_ms"] =
                static_cast<double>(std::max<int64_t>(worstGapUs_, kFinePollUs)) / 1000;
            summary = std::to_string(unitsDone_) + " homings; spread " +
                      Pulses(std::max(Spread(edges_[0]), Spread(edges_[1]))) + "; resolution " +
                      Pulses(std::ceil(resolution)) + " (approach speed x poll period)";
            break;
        }
        case SequenceKind::HomeBacklash: {
            // One difference per pair; the criterion judges their mean, and their spread is only
            // reported.
            std::vector<double> differences;
            for (size_t i = 0; i < edges_[0].size(); ++i)
                differences.push_back(edges_[0][i] - edges_[1][i]);
            const double mean = Mean(differences);
            criteria.push_back(Criterion::Check("backlash plus switch hysteresis", "pulses",
                                                B::AtMost, spec_.maxBacklash, mean));
            m["backlash_plus_hysteresis"] = mean;
            m["spread"] = Spread(differences);
            m["resolution_pulses"] = resolution;
            m["note"] =
                "the difference of the edge met going up and coming back holds the "
                "backlash and the switch's hysteresis together";
            summary = "backlash plus switch hysteresis " + Pulses(mean) + " (mean of " +
                      std::to_string(differences.size()) + "); resolution " +
                      Pulses(std::ceil(resolution));
            break;
        }
    }
    // No criteria means nothing was shown, which is not a pass.
    bool pass = !criteria.empty();
    std::string failures;
    for (const Criterion& c : criteria) {
        if (c.pass)
            continue;
        pass = false;
        failures +=
            (failures.empty() ? "" : "; ") + c.what + ": " +
            (c.measured ? Number(*c.measured) + " " + c.unit : std::string("not measured")) +
            (c.bound == B::AtMost ? ", at most " : ", at least ") + Number(c.limit) + " " + c.unit;
    }
    // Why the run fell short: a cycle's failure, or what ended a ladder's climb.
    if (!pass && !firstFailure_.empty() && (spec_.kind == SequenceKind::Reversing || Ladder()))
        failures += "; " + firstFailure_;
    // The phase is Running at this point, so Finish stores the verdict directly.
    Finish(pass ? Verdict::Pass : Verdict::Fail, pass ? summary : failures, nowUs);
}

std::string Sequence::StepValue(int unit) const {
    return std::to_string(values_.at(static_cast<size_t>(unit))) +
           (spec_.kind == SequenceKind::SpeedLadder ? " PPS" : " PPS/s");
}

// Writes how far a ladder climbed into the measured values and returns the last passing value, or
// nothing if no step passed. Conclude uses it for a judged ladder, Finish for one cut short.
std::optional<double> Sequence::StateClimb() {
    std::optional<double> last;
    if (lastPassing_)
        last = static_cast<double>(values_[static_cast<size_t>(*lastPassing_)]);
    Json& m = result_.measured;
    m["last_passing"] = last ? Json(*last) : Json(nullptr);
    // Rounded down so it does not exceed the share: 3333 gives 2999.7 and so 2999.
    m["suggested"] = last ? Json(std::floor(*last * kSafeShare)) : Json(nullptr);
    m["suggested_note"] = "90 % of the last passing step; a suggestion only, written nowhere";
    m["top"] = values_.empty() ? Json(nullptr) : Json(values_.back());
    m["top_reason"] = topReason_;
    m["first_failure"] = firstFailure_.empty() ? Json(nullptr) : Json(firstFailure_);
    return last;
}

// Starts the stop but does not end the sequence: the result waits until a poll sees the axis at
// rest. Outside the running phase it does nothing, so the first reason stands.
void Sequence::Abort(Verdict verdict, const std::string& diagnosis, int64_t nowUs) {
    if (phase_ != Phase::Running)
        return;
    abortVerdict_ = verdict;
    abortText_ = diagnosis;
    phase_ = Phase::Stopping;
    stopSinceUs_ = nowUs;
    // Without this, actions still queued could be mistaken for work left to do.
    queue_.clear();
    const int16_t stop = driver_.kv4mx_stop_move(spec_.slot, spec_.axis, 38);
    // A failed stop call is added to the diagnosis, and the wait for rest goes on all the same.
    if (stop != 0)
        abortText_ += "; " + CallFailed("kv4mx_stop_move()", stop);
    nextPollUs_ = nowUs + kMovePollUs;
}

// Reached from a refused start, from Conclude and from the end of a stop. The first two store
// their verdict; a stop either stores the fault or, for a ladder's failed step, goes back through
// Conclude.
void Sequence::Finish(Verdict verdict, const std::string& diagnosis, int64_t nowUs) {
    // Both are taken before the phase changes, since they depend on how the sequence got here.
    const bool concludes = phase_ == Phase::Stopping && abortConcludes_;
    const bool faulted = phase_ == Phase::Stopping && !abortConcludes_;
    phase_ = Phase::Finished;
    result_.durationS = static_cast<double>(nowUs - startUs_) / 1e6;
    if (concludes) {
        // A ladder ended by its first failing step: the verdict is the ladder's.
        phase_ = Phase::Running;
        abortConcludes_ = false;
        Conclude(nowUs);
        return;
    }
    result_.verdict = verdict;
    result_.diagnosis = diagnosis;
    if (faulted && Ladder() && unit_ >= 0) {
        // A limit, EMG or a stop fails the ladder; how far it climbed is still worth stating.
        if (firstFailure_.empty())
            firstFailure_ = "at " + StepValue(unit_) + ": " + diagnosis;
        StateClimb();
    }
    // The largest possible badness makes the cycle that ended the run replace one kept earlier,
    // unless no samples were collected.
    if (faulted && unit_ >= 0)
        KeepIfWorst(std::numeric_limits<double>::max(), "cycle " + std::to_string(unit_ + 1),
                    "the cycle the sequence ended in: " + diagnosis);
}

// Counts finished units only, so it moves in steps. It is 1 once the sequence is over, a refusal
// included.
double Sequence::Progress() const {
    if (phase_ == Phase::Finished)
        return 1.0;
    return units_ > 0 ? static_cast<double>(unitsDone_) / units_ : 0.0;
}

// Uses the mean of the finished units, or the planned time before there are any. With 2 of 10 done
// in 20 s and 3 s spent in the third, 8 * 10 - 3 = 77 s are left. A unit that overruns cannot make
// it negative.
std::optional<double> Sequence::SecondsLeft(int64_t nowUs) const {
    if (phase_ == Phase::Finished)
        return 0.0;
    if (phase_ == Phase::Idle)
        return std::nullopt;
    const double perUnit = unitsDone_ > 0
                               ? static_cast<double>(unitBeganUs_ - firstUnitUs_) / unitsDone_
                               : static_cast<double>(plannedUnitUs_);
    const double inUnit = unit_ >= 0 ? static_cast<double>(nowUs - unitBeganUs_) : 0.0;
    return std::max(0.0, ((units_ - unitsDone_) * perUnit - inUnit) / 1e6);
}

// The phase is tested first, because unit_ names a unit only after preparation, and StepValue
// would throw for an index below 0.
std::string Sequence::ProgressText() const {
    if (phase_ == Phase::Finished)
        return std::string(SequenceResult::VerdictName(result_.verdict));
    if (phase_ == Phase::Stopping)
        return "stopping";
    if (unit_ < 0)
        return "preparing";
    const std::string of = std::to_string(unit_ + 1) + " of " + std::to_string(units_);
    switch (spec_.kind) {
        case SequenceKind::Reversing:
            return "cycle " + of;
        case SequenceKind::SpeedLadder:
        case SequenceKind::AccelLadder:
            return "step " + of + " (" + StepValue(unit_) + ")";
        case SequenceKind::HomeRepeatability:
            return "homing " + of;
        case SequenceKind::HomeBacklash:
            break;
    }
    return "pair " + of;
}

}  // namespace pavo

/*
 * Takes one axis through its input checks, the servo check and the direction check, one step at a
 * time, driven by the caller's calls to Poll with the current time. Start sets up step 0, Begin
 * creates the check object for the current step, and Poll feeds it the time until it has a
 * verdict. End then records the result and schedules the next step; Skip and Stop finish through
 * End as well. A current_ below 0 means no run is in progress, and Begin and End see to it that no
 * more than one check exists at a time.
 */
#include "commission/AxisChecklist.h"

#include "commission/CommissionFacts.h"

namespace pavo {

namespace {

using Input = InputCheck::Input;

// The input steps are numbered as the Input values are, so this holds only for steps from 0 to
// kInputs - 1.
Input InputOf(int step) {
    return static_cast<Input>(step);
}

// Whole seconds are shown as seconds, anything else in milliseconds: 5000 gives "5 s", 1500 gives
// "1500 ms".
std::string Seconds(int64_t ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

AxisChecklist::AxisChecklist(MotionDriver& driver, uint8_t slot, uint16_t axis, Settings settings)
    : driver_(driver), slot_(slot), axis_(axis), settings_(std::move(settings)) {}

// Any number that is neither an input nor kServo gets the last name, so the caller must pass a
// real step.
std::string_view AxisChecklist::StepName(int step) {
    if (step >= 0 && step < kInputs) {
        return InputCheck::InfoOf(InputOf(step)).name;
    }
    return step == kServo ? "Servo" : "Direction and encoder";
}

// These words also become the verdict in the recorded results, so changing one changes the results
// too. NotRun leaves the switch for the final return.
std::string_view AxisChecklist::StateName(State state) {
    switch (state) {
        case State::Running:
            return "running";
        case State::Passed:
            return "pass";
        case State::Failed:
            return "fail";
        case State::Skipped:
            return "skipped";
        case State::TimedOut:
            return "timed out";
        case State::Stopped:
            return "stopped";
        case State::NotRun:
            break;
    }
    return "not run";
}

// Stop comes first so that a run still going lets go of its input or move; the "stopped" result it
// records is cleared just after. With beginAtMs_ set to now, the Poll at the end begins the first
// step at once.
void AxisChecklist::Start(int64_t nowMs) {
    Stop();
    states_.fill(State::NotRun);
    results_.clear();
    diagnosis_.clear();
    started_ = true;
    current_ = 0;
    begun_ = false;
    beginAtMs_ = nowMs;
    states_[0] = State::Running;
    Poll(nowMs);
}

void AxisChecklist::Begin(int64_t nowMs) {
    begun_ = true;
    diagnosis_.clear();
    input_.reset();
    servo_.reset();
    direction_.reset();
    if (current_ < kInputs) {
        const uint16_t bit = InputCheck::InfoOf(InputOf(current_)).bit;
        std::function<void(bool)> trip;
        if (settings_.trip) {
            // The caller's function is wrapped to carry this input's bit, and stays empty if the
            // caller gave none. It captures `this`, so the checklist must stay where it is while
            // the check exists.
            trip = [this, bit](bool on) { settings_.trip(bit, on); };
        }
        input_ = std::make_unique<InputCheck>(driver_, slot_, axis_, InputOf(current_),
                                              settings_.activeHigh[static_cast<size_t>(current_)],
                                              settings_.timeoutMs, std::move(trip));
        input_->Start(nowMs);
    } else if (current_ == kServo) {
        servo_ = std::make_unique<ServoCheck>(driver_, slot_, axis_, settings_.timeoutMs);
        servo_->Start(nowMs);
    } else {
        DirectionCheck::Settings d;
        d.distance = settings_.distance;
        // The encoder counts as its mode promises on a machine set up as its profile says
        // (pulses per unit are command pulses).
        d.expectedRatio = settings_.bounds.countsPerPulse;
        d.lowest = CommissionFacts::Lowest(settings_.bounds);
        d.highest = CommissionFacts::Highest(settings_.bounds);
        direction_ = std::make_unique<DirectionCheck>(driver_, slot_, axis_, d);
        direction_->Start(nowMs);
    }
}

// Times must come from the same clock as the one given to Start. A step begun in this call is also
// judged in it, so a check that settles at once ends without waiting for another Poll.
void AxisChecklist::Poll(int64_t nowMs) {
    if (current_ < 0) {
        return;
    }
    if (!begun_) {
        // Still in the pause after the previous step; no check exists yet.
        if (nowMs < beginAtMs_) {
            return;
        }
        Begin(nowMs);
    } else if (input_) {
        input_->Poll(nowMs);
    } else if (servo_) {
        servo_->Poll(nowMs);
    } else if (direction_) {
        direction_->Poll(nowMs);
    }
    if (input_ && input_->GetVerdict() != InputCheck::Verdict::Waiting) {
        const InputCheck::Verdict v = input_->GetVerdict();
        const State s = v == InputCheck::Verdict::Passed     ? State::Passed
                        : v == InputCheck::Verdict::Skipped  ? State::Skipped
                        : v == InputCheck::Verdict::TimedOut ? State::TimedOut
                                                             : State::Failed;
        // The arguments are read from input_ before End runs, which is needed because End destroys
        // the check.
        End(s, s == State::Passed ? "" : input_->Diagnosis(),
            {{"logical_state", input_->Active() ? "active" : "inactive"},
             {"raw_level", input_->RawHigh() ? "high" : "low"}},
            nowMs);
    } else if (servo_ && servo_->GetVerdict() != ServoCheck::Verdict::Waiting) {
        Json m = Json::object();
        // A negative time means there is none to report, so the key is left out rather than given
        // a false value.
        if (servo_->InpAfterMs() >= 0) {
            m["inp_after_ms"] = servo_->InpAfterMs();
        }
        End(servo_->GetVerdict() == ServoCheck::Verdict::Passed ? State::Passed : State::Failed,
            servo_->Diagnosis(), m, nowMs);
    } else if (direction_ && direction_->GetVerdict() != DirectionCheck::Verdict::Waiting) {
        const bool passed = direction_->GetVerdict() == DirectionCheck::Verdict::Passed;
        Json m = {{"distance_pulses", settings_.distance},
                  {"distance", settings_.bounds.profile.Show(settings_.distance)}};
        // Both ratios at 0 are taken as nothing measured, and neither is recorded.
        if (direction_->ForwardRatio() != 0 || direction_->BackRatio() != 0) {
            m["counts_per_pulse_forward"] = direction_->ForwardRatio();
            m["counts_per_pulse_back"] = direction_->BackRatio();
        }
        End(passed ? State::Passed : State::Failed, direction_->Diagnosis(), m, nowMs);
    }
}

// Writes the result of the current step, drops its check and moves on. It needs current_ to be a
// valid step, which is why Skip and Stop return early when no run is in progress.
void AxisChecklist::End(State state, std::string diagnosis, Json measured, int64_t nowMs) {
    ChecklistStep r = Describe(current_);
    r.measured = std::move(measured);
    r.verdict = std::string(StateName(state));
    // Copied here because `diagnosis` is moved into diagnosis_ further down; moving it here would
    // leave that one without its text.
    r.diagnosis = diagnosis;
    results_.push_back(std::move(r));
    states_[static_cast<size_t>(current_)] = state;
    diagnosis_ = std::move(diagnosis);
    input_.reset();
    servo_.reset();
    direction_.reset();
    begun_ = false;
    // A stop ends the whole run, as does finishing the last step; any other state, a failure
    // included, goes on to the next step.
    if (state == State::Stopped || current_ + 1 >= kSteps) {
        current_ = -1;
        return;
    }
    ++current_;
    states_[static_cast<size_t>(current_)] = State::Running;
    // The next step shows as running at once, but its check is created by the first Poll at or
    // after this time.
    beginAtMs_ = nowMs + kGapMs;
}

// Ends only the current step; the run goes on with the next one after the usual pause.
void AxisChecklist::Skip(int64_t nowMs) {
    if (current_ < 0) {
        return;
    }
    if (input_) {
        input_->Skip();  // lets go of a tripped input
    } else if (direction_) {
        direction_->Abort("skipped");
    }
    End(State::Skipped, "skipped", Json::object(), nowMs);
}

void AxisChecklist::Stop() {
    if (current_ < 0) {
        return;
    }
    if (input_) {
        input_->Skip();
    } else if (direction_) {
        direction_->Abort("stopped");
    }
    // The time of 0 has no effect, since End returns for Stopped before it would schedule
    // anything.
    End(State::Stopped, "stopped", Json::object(), 0);
}

// Follows current_ and not the check object, so the prompt for a step is already there during the
// pause before it begins.
std::string AxisChecklist::Prompt() const {
    if (current_ < 0) {
        return {};
    }
    if (current_ < kInputs) {
        return std::string(InputCheck::InfoOf(InputOf(current_)).prompt);
    }
    if (current_ == kServo) {
        return "the servo is switched on; INP within " + Seconds(settings_.timeoutMs);
    }
    return "moving " + settings_.bounds.profile.Show(settings_.distance) + " forward and back";
}

// Empty whenever no input check exists: during the servo and direction steps, and in the pause
// between steps.
std::string AxisChecklist::Level() const {
    if (!input_) {
        return {};
    }
    return std::string("raw level ") + (input_->RawHigh() ? "high" : "low") + ", logical state " +
           (input_->Active() ? "active" : "inactive");
}

// Fills in what is known before a step runs; End adds the measured values, verdict and diagnosis.
ChecklistStep AxisChecklist::Describe(int step) const {
    ChecklistStep r;
    r.slot = slot_;
    r.axis = axis_;
    r.step = std::string(StepName(step));
    if (step < kInputs) {
        const std::string name(StepName(step));
        r.criteria = {name + " inactive before it is tripped",
                      "an edge on " + name + " and on no other input, within " +
                          Seconds(settings_.timeoutMs)};
    } else if (step == kServo) {
        r.criteria = {"servo on", "INP within " + Seconds(settings_.timeoutMs), "no alarm"};
    } else {
        r.criteria = {"the move stays inside the soft limits and the machine's travel",
                      "the encoder counts the way the command does, both ways",
                      "1 count per pulse within 2 %, the same both ways"};
    }
    return r;
}

}  // namespace pavo

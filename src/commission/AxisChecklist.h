#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commission/ChecklistStep.h"
#include "commission/DirectionCheck.h"
#include "commission/InputCheck.h"
#include "commission/Sequence.h"
#include "commission/ServoCheck.h"

namespace pavo {

class MotionDriver;

// The checklist of one axis, step after step: each of its eight inputs tripped in turn (by the
// technician, or by `trip` on a simulated machine), then the servo switched on, then a short
// move each way for the encoder's direction and counts per pulse. Moved on by Poll from
// whoever keeps time. A step may be skipped (the next one starts) and the whole list stopped
// (the step in progress ends as stopped, the axis stopped when it moves); every step that ran
// is kept with its verdict for the results.
class AxisChecklist {
public:
    static constexpr int kInputs = 8;
    static constexpr int kServo = 8, kDirection = 9, kSteps = 10;
    // Between two steps, so a released switch is seen released before the next one watches.
    static constexpr int64_t kGapMs = 300;

    enum class State { NotRun, Running, Passed, Failed, Skipped, TimedOut, Stopped };

    struct Settings {
        int64_t timeoutMs = 20000;  // per input step, and for INP after the servo comes on
        int32_t distance = 1000;    // pulses, each way
        std::array<bool, kInputs> activeHigh{};  // each input's configured logic
        AxisBounds bounds;
        // Actuates (true) or lets go of (false) an input bit of the axis; empty: a person does.
        std::function<void(uint16_t bit, bool on)> trip;
    };

    AxisChecklist(MotionDriver& driver, uint8_t slot, uint16_t axis, Settings settings);

    static std::string_view StepName(int step);      // "LIMIT-", "Servo", "Direction and encoder"
    static std::string_view StateName(State state);  // "pass", "fail", "timed out", ...

    // From the first step on; whatever ran before is forgotten.
    void Start(int64_t nowMs);
    void Poll(int64_t nowMs);
    // Ends the step in progress as skipped; the next one starts after the gap.
    void Skip(int64_t nowMs);
    // Ends the step in progress as stopped (a moving axis is stopped); nothing more runs.
    void Stop();

    bool Running() const { return current_ >= 0; }
    bool Finished() const { return started_ && current_ < 0; }
    // The step in progress, or waiting to begin; -1 when none.
    int Current() const { return current_; }
    State StateOf(int step) const { return states_[static_cast<size_t>(step)]; }
    // What the technician is asked to do now; empty when nothing runs.
    std::string Prompt() const;
    // The current input step's input as last read: "raw level high, logical state active".
    std::string Level() const;
    // Why the step in progress, or else the last one that ended, did not pass.
    const std::string& Diagnosis() const { return diagnosis_; }
    // Every step that has ended, in order.
    const std::vector<ChecklistStep>& Results() const { return results_; }

    uint8_t Slot() const { return slot_; }
    uint16_t Axis() const { return axis_; }

private:
    void Begin(int64_t nowMs);
    void End(State state, std::string diagnosis, Json measured, int64_t nowMs);
    ChecklistStep Describe(int step) const;

    MotionDriver& driver_;
    uint8_t slot_;
    uint16_t axis_;
    Settings settings_;
    bool started_ = false;
    int current_ = -1;
    bool begun_ = false;     // the current step's check has started
    int64_t beginAtMs_ = 0;  // when the current step begins
    std::array<State, kSteps> states_{};
    std::unique_ptr<InputCheck> input_;
    std::unique_ptr<ServoCheck> servo_;
    std::unique_ptr<DirectionCheck> direction_;
    std::string diagnosis_;
    std::vector<ChecklistStep> results_;
};

}  // namespace pavo

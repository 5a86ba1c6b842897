#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "commission/MachineProfile.h"
#include "commission/SequenceResult.h"
#include "commission/SequenceSpec.h"
#include "core/CardRecord.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeSampler.h"

namespace pavo {

class MotionDriver;

// Where a sequence may take its axis: the software limits in force on the module and the
// machine's travel, in pulses.
struct AxisBounds {
    std::optional<int32_t> softMinus, softPlus;  // only while the soft limits are on
    bool softOnEncoder = false;                  // they compare the encoder, not the command
    AxisProfile profile;                         // its travel, and the unit for messages
    // Encoder counts per command pulse (the encoder's mode and the mechanics): the encoder is
    // read in pulses through it.
    double countsPerPulse = 1;
};

// One test sequence running on one axis, moved on by Poll(now) from whoever keeps time (a
// window's timer, the headless runner's loop, a test's virtual clock). Everything that can be
// checked is checked before anything moves; while it runs, every poll reads the axis through
// the scope's sampler and stops the axis and fails the sequence on a limit, an alarm, EMG, the
// servo going off, a failed driver call, the command leaving the envelope, or a move ending
// other than as planned. A stop request ends it the same way. Nothing is ever written but the
// moves and stops of the sequence itself.
class Sequence {
public:
    // How often the sequence wants to be polled: while a move runs, and while an edge or INP
    // is awaited.
    static constexpr int64_t kMovePollUs = 10000;
    static constexpr int64_t kFinePollUs = 1000;
    // A stopped axis that reports no rest within this is left, with a word in the diagnosis.
    static constexpr int64_t kStopWaitUs = 10000000;
    // The samples of one cycle kept for the capture of the worst (at the fine poll: 60 s).
    static constexpr size_t kCycleSamples = 60000;
    // A ladder of more steps than this is refused: the plan is surely not meant.
    static constexpr int kMostSteps = 1000;

    Sequence(MotionDriver& driver, const SequenceSpec& spec, const AxisBounds& bounds);

    // Checks the axis, the envelope and the values, then starts the first move. False when
    // the sequence is refused (nothing was moved) or the first move failed.
    bool Start(int64_t nowUs);
    void Poll(int64_t nowUs);
    // What F12 does: stop the axis and end the sequence, at the next poll.
    void RequestStop() { stopRequested_ = true; }

    bool Finished() const { return phase_ == Phase::Finished; }
    // When the next poll is wanted (absolute, as Poll's clock).
    int64_t NextPollUs() const { return nextPollUs_; }
    // 0..1, and the time left estimated from the plan and then from the cycles run.
    double Progress() const;
    std::optional<double> SecondsLeft(int64_t nowUs) const;
    // "cycle 3 of 10"
    std::string ProgressText() const;
    const SequenceResult& Result() const { return result_; }

    // Estimated time of one move of `distance` pulses under `profile`, in microseconds.
    static int64_t EstimateMoveUs(int64_t distance, const MoveProfile& profile);

private:
    enum class Phase { Idle, Running, Stopping, Finished };
    enum class Tag {
        None,
        Baseline,  // rest at the start: the counters' difference at rest
        AtB,       // reversing and ladders: rest at B
        AtA,       // rest back at A: the end of a cycle or step
        Released,  // home: rest at the start of an approach, the switch must be released
        Edge,      // home: the approach that finds the edge (repeatability; backlash going up)
        Inside,    // backlash: rest inside the switch
        EdgeBack,  // backlash: the approach back out of the switch
    };
    struct Action {
        enum class Type { Move, Approach, Rest } type = Type::Rest;
        Tag tag = Tag::None;
        int32_t target = 0;  // Move: the command position; Approach: where to give up
        MoveProfile profile;
        bool waitInp = false;  // Move: then measure the time to INP
        uint16_t input = 0;    // Approach: the input watched, and the state looked for
        bool wantActive = true;
        int restMs = 0;
    };
    // What the action in progress has seen.
    struct Progressing {
        bool issued = false;
        bool done = false;  // the move's pulses are out and it reported done
        int64_t beganUs = 0, doneUs = 0;
        std::optional<int64_t> inpMs;
        bool stopping = false;  // Approach: the edge was seen and the stop given
        std::optional<ScopeSample> edge;
        double edgeAt = 0;             // Approach: the motor where the input changed
        std::optional<double> before;  // Approach: the motor at the reading before the edge
        int64_t lastPollUs = 0;
    };

    // Returns a refusal, or empty when the sequence may start.
    std::string Check(const ScopeSample& start);
    void QueueUnit();
    void Begin(int64_t nowUs);
    void Act(const ScopeSample& s, int64_t nowUs);
    void Completed(const Action& a, const ScopeSample& s, int64_t nowUs);
    void EndUnit(const ScopeSample& s, int64_t nowUs);
    // Stops the axis; the sequence finishes with `verdict` once it is at rest.
    void Abort(Verdict verdict, const std::string& diagnosis, int64_t nowUs);
    void Finish(Verdict verdict, const std::string& diagnosis, int64_t nowUs);
    void Conclude(int64_t nowUs);
    // An alarm or a fault seen in `s`; empty when none.
    std::string Fault(const ScopeSample& s, bool& alarm) const;
    bool Issue(int16_t result, const char* call, int64_t nowUs);
    MoveProfile TravelProfile() const;
    MoveProfile StepProfile(int unit) const;
    bool Ladder() const;
    // A ladder's climb into the measured values: the last passing step, the suggestion and
    // what ended it; returns the last passing step.
    std::optional<double> StateClimb();
    std::string StepValue(int unit) const;  // "1250000 PPS"

    double Motor(const ScopeSample& s) const;  // the encoder in the command's frame, pulses
    double EncoderPulses(const ScopeSample& s) const;
    double FollowingError(const ScopeSample& s) const;
    std::string Pulses(double pulses) const;  // "1200 pulses (1.200 mm)"
    void KeepIfWorst(double badness, std::string label, std::string why);

    MotionDriver& driver_;
    SequenceSpec spec_;
    AxisBounds bounds_;
    ScopeSampler sampler_;
    SequenceResult result_;

    Phase phase_ = Phase::Idle;
    bool stopRequested_ = false;
    int64_t startUs_ = 0, nextPollUs_ = 0, stopSinceUs_ = 0;
    uint64_t failedReadsSeen_ = 0;
    Verdict abortVerdict_ = Verdict::Fail;
    std::string abortText_;
    bool abortConcludes_ = false;  // once at rest, the kind's own verdict (a ladder's end)
    int32_t lastCommand_ = 0;

    std::deque<Action> queue_;
    Action current_;
    Progressing now_;

    int32_t envelopeLo_ = 0, envelopeHi_ = 0;
    RangeSettings range_;
    std::optional<double> feBase_;  // command minus encoder at rest at the start

    // Units: cycles, ladder steps, homings.
    int units_ = 0, unit_ = 0, unitsDone_ = 0;
    int64_t unitBeganUs_ = 0, firstUnitUs_ = 0, plannedUnitUs_ = 0;
    std::vector<int64_t> values_;  // ladder values
    std::string topReason_;

    // The unit in progress.
    ScopeBuffer cycle_;
    double unitLargestError_ = 0;
    std::optional<int64_t> unitInpMs_[2];
    bool unitInpLate_ = false;
    double unitRestError_[2] = {0, 0};
    double unitReturnCommand_ = 0, unitReturnEncoder_ = 0;
    double unitMismatch_[2] = {0, 0};
    std::optional<ScopeSample> unitEdge_[2];
    double unitEdgeAt_[2] = {0, 0};
    int64_t worstGapUs_ = 0;
    double worstBadness_ = -1;

    // Over the whole sequence.
    double largestError_ = 0, largestRestError_ = 0, largestReturnCommand_ = 0,
           largestReturnEncoder_ = 0;
    std::optional<int64_t> largestInpMs_;
    bool inpMissed_ = false;
    std::optional<int> lastPassing_;  // index into values_
    std::string firstFailure_;
    std::vector<double> edges_[2];  // home: motor positions by side; backlash: up, back
};

}  // namespace pavo

/*
 * Runs a plan's sequences one after another on the calling thread and returns one result for each,
 * in plan order. Each Sequence is started, then polled at the times it asks for until it finishes.
 * A stop request reaches the running sequence, and once its verdict is Stopped the remaining ones
 * are recorded without being started; other verdicts, failures included, let the next one run.
 */
#include "commission/PlanRunner.h"

#include <cmath>
#include <ostream>

#include "core/AxisNames.h"

namespace pavo {

PlanRunner::PlanRunner(MotionDriver& driver,
                       std::map<std::pair<uint8_t, uint16_t>, AxisBounds> bounds,
                       std::ostream& progress)
    : driver_(driver), bounds_(std::move(bounds)), progress_(progress) {}

std::vector<SequenceResult> PlanRunner::Run(const CommissionPlan& plan, const Clock& clock,
                                            const std::atomic<bool>* stop) {
    std::vector<SequenceResult> results;
    const std::size_t count = plan.sequences.size();
    bool stopped = false;
    for (std::size_t i = 0; i < count; ++i) {
        const SequenceSpec& spec = plan.sequences[i];
        const std::string name = "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] " +
                                 spec.Title() + ", slot " + std::to_string(spec.slot) + " " +
                                 AxisNames::TreeLabel(AxisNames::IndexOfMask(spec.axis));
        if (stopped) {
            SequenceResult notRun;
            notRun.spec = spec;
            notRun.diagnosis = "not run: the run was stopped";
            progress_ << "commission: " << name << ": not run\n" << std::flush;
            results.push_back(notRun);
            continue;
        }
        // An axis without an entry runs with default AxisBounds.
        const auto bounds = bounds_.find({spec.slot, spec.axis});
        Sequence seq(driver_, spec, bounds == bounds_.end() ? AxisBounds{} : bounds->second);
        int64_t now = clock.nowUs();
        if (seq.Start(now)) {
            const auto left = seq.SecondsLeft(now);
            progress_ << "commission: " << name << ": started";
            // Rounded up, so 0.2 s left shows as 1 s, not 0.
            if (left)
                progress_ << ", about " << std::lround(std::ceil(*left)) << " s";
            progress_ << "\n" << std::flush;
        }
        while (!seq.Finished()) {
            clock.waitUntilUs(seq.NextPollUs());
            // The flag is read after the wait, so a stop takes effect at the next poll, and the
            // time is read again because the wait has moved it on.
            if (stop != nullptr && stop->load())
                seq.RequestStop();
            now = clock.nowUs();
            seq.Poll(now);
        }
        const SequenceResult& r = seq.Result();
        progress_ << "commission: " << name << ": " << SequenceResult::VerdictName(r.verdict)
                  << ": " << r.diagnosis << "\n"
                  << std::flush;
        stopped = r.verdict == Verdict::Stopped;
        results.push_back(r);
    }
    return results;
}

}  // namespace pavo

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <vector>

#include "commission/CommissionPlan.h"
#include "commission/Sequence.h"

namespace pavo {

class MotionDriver;

// Runs a plan's sequences one after the other, polling each when it asks to be, and writes a
// progress line per sequence: when it starts (with its time estimate) and when it ends (its
// verdict and diagnosis). A stop request ends the sequence that runs; the rest are not run.
class PlanRunner {
public:
    struct Clock {
        std::function<int64_t()> nowUs;
        std::function<void(int64_t)> waitUntilUs;
    };

    // `bounds` per (slot, axis mask).
    PlanRunner(MotionDriver& driver, std::map<std::pair<uint8_t, uint16_t>, AxisBounds> bounds,
               std::ostream& progress);

    std::vector<SequenceResult> Run(const CommissionPlan& plan, const Clock& clock,
                                    const std::atomic<bool>* stop = nullptr);

private:
    MotionDriver& driver_;
    std::map<std::pair<uint8_t, uint16_t>, AxisBounds> bounds_;
    std::ostream& progress_;
};

}  // namespace pavo

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commission/JsonFields.h"
#include "commission/SequenceSpec.h"
#include "scope/ScopeSample.h"

namespace pavo {

enum class Verdict { NotRun, Refused, Pass, Fail, Stopped };

// One pass/fail criterion of a sequence: what was measured against what bound.
struct Criterion {
    enum class Bound { AtMost, AtLeast };
    std::string what;  // "largest return error to A, encoder"
    std::string unit;  // "pulses", "ms", "PPS", "PPS/s"
    Bound bound = Bound::AtMost;
    double limit = 0;
    std::optional<double> measured;  // nothing when it could not be measured
    bool pass = false;

    static Criterion Check(std::string what, std::string unit, Bound bound, double limit,
                           std::optional<double> measured);
};

// The samples of a sequence's worst cycle, as the scope's sampler took them, with what they
// show.
struct CapturedCycle {
    std::string label;  // "cycle 7", "step 1 200 000 PPS"
    std::string why;    // why this one is the worst
    std::vector<ScopeSample> samples;
    Json measurements = Json::object();

    Json ToJson() const;
};

struct SequenceResult {
    SequenceSpec spec;
    Verdict verdict = Verdict::NotRun;
    std::string diagnosis;
    std::vector<Criterion> criteria;
    Json measured = Json::object();  // further values: means, spreads, the last passing step
    Json steps = Json::array();      // one entry per cycle, step or homing
    std::optional<CapturedCycle> worst;
    double durationS = 0;

    static std::string_view VerdictName(Verdict verdict);  // "pass", "fail", ...
    Json ToJson() const;
};

}  // namespace pavo

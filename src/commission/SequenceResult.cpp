/*
 * Judges a measured value against its limit and writes the outcome of a sequence as JSON. The
 * result's JSON nests the spec's own JSON and, when a worst cycle was kept, that cycle's samples.
 * A value that was not measured or not read comes out as null, so a reader can tell it from a true
 * zero. The verdict is written as it was set and is not worked out here from the criteria.
 */
#include "commission/SequenceResult.h"

#include <cmath>

#include "core/AxisNames.h"

namespace pavo {

Criterion Criterion::Check(std::string what, std::string unit, Bound bound, double limit,
                           std::optional<double> measured) {
    Criterion c{std::move(what), std::move(unit), bound, limit, measured, false};
    // A missing measurement fails under either bound. The limit itself passes: with AtMost and a
    // limit of 5, a measured 5 passes and 5.1 fails.
    c.pass = measured && (bound == Bound::AtMost ? *measured <= limit : *measured >= limit);
    return c;
}

std::string_view SequenceResult::VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Refused:
            return "refused";
        case Verdict::Pass:
            return "pass";
        case Verdict::Fail:
            return "fail";
        case Verdict::Stopped:
            return "stopped";
        case Verdict::NotRun:
            break;
    }
    return "not run";
}

// Writes the samples as parallel arrays, where index i is the same sample in each. With no samples
// the arrays stay empty.
Json CapturedCycle::ToJson() const {
    Json t = Json::array(), command = Json::array(), encoder = Json::array(), speed = Json::array(),
         inputs = Json::array();
    const int64_t first = samples.empty() ? 0 : samples.front().timeUs;
    for (const ScopeSample& s : samples) {
        const AxisReading& r = s.axes[0];
        // Milliseconds to the microsecond, as a number a plot reads directly.
        t.push_back(std::round(static_cast<double>(s.timeUs - first)) / 1000.0);
        // A value the sampler did not read is pushed as null, not skipped, because skipping it
        // would shift the later entries against their times.
        command.push_back(r.Has(scope_read::Command) ? Json(r.command) : Json(nullptr));
        encoder.push_back(r.Has(scope_read::Encoder) ? Json(r.encoder) : Json(nullptr));
        speed.push_back(r.Has(scope_read::Speed) ? Json(r.speed) : Json(nullptr));
        inputs.push_back(r.Has(scope_read::Inputs) ? Json(r.inputs) : Json(nullptr));
    }
    return {{"label", label},
            {"why", why},
            {"samples",
             {{"t_ms", t},
              {"command", command},
              {"encoder", encoder},
              {"speed", speed},
              {"inputs", inputs}}},
            {"measurements", measurements}};
}

Json SequenceResult::ToJson() const {
    Json criteriaJson = Json::array();
    for (const Criterion& c : criteria) {
        criteriaJson.push_back(
            {{"what", c.what},
             {"unit", c.unit},
             {"bound", c.bound == Criterion::Bound::AtMost ? "at most" : "at least"},
             {"limit", c.limit},
             {"measured", c.measured ? Json(*c.measured) : Json(nullptr)},
             {"pass", c.pass}});
    }
    // Both the verdict and the kind go out by name, so renumbering the enums leaves the JSON
    // unchanged. The duration is rounded to milliseconds: 12.34567 becomes 12.346.
    return {{"kind", SequenceSpec::KindName(spec.kind)},
            {"title", spec.Title()},
            {"slot", spec.slot},
            {"axis", std::string(1, AxisNames::Letter(AxisNames::IndexOfMask(spec.axis)))},
            {"plan", spec.ToJson()},
            {"verdict", VerdictName(verdict)},
            {"diagnosis", diagnosis},
            {"duration_s", std::round(durationS * 1000.0) / 1000.0},
            {"criteria", criteriaJson},
            {"measured", measured},
            {"steps", steps},
            {"worst_cycle", worst ? worst->ToJson() : Json(nullptr)}};
}

}  // namespace pavo

/*
 * Builds, reads and dates the JSON document that holds a commissioning run's results. Build
 * gathers the run's facts, sequences and checklist steps and settles the overall verdict once;
 * Passed later looks at that stored verdict alone. Read is the way back from a file: it parses the
 * text and checks the shape, so that the report can look up keys without testing for them. A new
 * key that the report relies on therefore needs both a writer in Build and a check in Read.
 */
#include "commission/ResultsDocument.h"

#include <ctime>

namespace pavo {

Json ResultsDocument::Build(const Facts& facts, const std::vector<SequenceResult>& results,
                            const std::vector<ChecklistStep>& checklist) {
    Json sequences = Json::array();
    // A run in which nothing was done does not pass. From here on a single verdict other than
    // pass, such as a refused or stopped sequence, makes the whole run fail.
    bool pass = !results.empty() || !checklist.empty();
    for (const SequenceResult& r : results) {
        sequences.push_back(r.ToJson());
        pass = pass && r.verdict == Verdict::Pass;
    }
    Json steps = Json::array();
    for (const ChecklistStep& step : checklist) {
        steps.push_back(step.ToJson());
        pass = pass && step.verdict == "pass";
    }
    // Works on a copy so the path can join the other driver facts; it replaces an entry already
    // named "path".
    Json driver = facts.driver;
    driver["path"] = facts.driverPath;
    Json doc = {{"format", kFormat},
                {"format_version", kFormatVersion},
                {"program", {{"name", "kv4mx-pavo"}, {"version", facts.programVersion}}},
                {"date", facts.date},
                {"technician", facts.technician},
                {"remarks", facts.remarks},
                {"driver", driver},
                {"controller", {{"modules", facts.modules}}},
                {"configuration", facts.configuration},
                {"profile", facts.profile},
                {"sequences", sequences},
                {"verdict", pass ? "pass" : "fail"},
                {"basis", kBasis}};
    // The key is left out when there are no steps, and the report takes its absence as a run
    // without a checklist.
    if (!steps.empty())
        doc["checklist"] = steps;
    return doc;
}

// A document without a verdict counts as not passed.
bool ResultsDocument::Passed(const Json& doc) {
    const auto verdict = doc.find("verdict");
    return verdict != doc.end() && *verdict == "pass";
}

// Throws a FileFault at the first thing that does not fit, and returns the parsed document
// otherwise. Format and version come first, since the later checks assume this layout.
Json ResultsDocument::Read(std::string_view text, const std::string& name) {
    Json doc = JsonFields::Parse(text, name);
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (!doc.is_object() || format == doc.end() || *format != kFormat)
        throw FileFault(name + ": format: not a file of " + kFormat);
    // The version must be equal, so older and newer files are both refused.
    const auto version = doc.find("format_version");
    if (version == doc.end() || *version != kFormatVersion)
        throw FileFault(name + ": format_version: only version " + std::to_string(kFormatVersion) +
                        " is known");
    // Demands a key of a given type and names its place when it is missing or different. For place
    // "checklist[2]" and key "slot" in r.json the message reads "r.json: checklist[2].slot:
    // missing", or ends in "not a whole number".
    const auto need = [&](const Json& object, const std::string& place, const char* key,
                          bool (Json::*is)() const noexcept, const char* what) {
        const auto it = object.find(key);
        if (it == object.end() || !((*it).*is)())
            throw FileFault(
                name + ": " + (place.empty() ? "" : place + ".") + key + ": " +
                (it == object.end() ? std::string("missing") : "not " + std::string(what)));
    };
    for (const char* key : {"date", "technician", "remarks", "verdict", "basis"})
        need(doc, "", key, &Json::is_string, "a text");
    for (const char* key : {"program", "driver", "controller", "configuration"})
        need(doc, "", key, &Json::is_object, "an object");
    need(doc, "", "sequences", &Json::is_array, "a list");
    if (doc.contains("checklist")) {
        need(doc, "", "checklist", &Json::is_array, "a list");
        const Json& steps = doc["checklist"];
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string place = "checklist[" + std::to_string(i) + "]";
            if (!steps[i].is_object())
                throw FileFault(name + ": " + place + ": not an object");
            for (const char* key : {"axis", "step", "verdict", "diagnosis"})
                need(steps[i], place, key, &Json::is_string, "a text");
            need(steps[i], place, "slot", &Json::is_number_integer, "a whole number");
            need(steps[i], place, "criteria", &Json::is_array, "a list");
            need(steps[i], place, "measured", &Json::is_object, "an object");
        }
    }
    const Json& sequences = doc["sequences"];
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const std::string place = "sequences[" + std::to_string(i) + "]";
        const Json& s = sequences[i];
        if (!s.is_object())
            throw FileFault(name + ": " + place + ": not an object");
        for (const char* key : {"kind", "title", "axis", "verdict", "diagnosis"})
            need(s, place, key, &Json::is_string, "a text");
        need(s, place, "slot", &Json::is_number_integer, "a whole number");
        for (const char* key : {"criteria", "steps"})
            need(s, place, key, &Json::is_array, "a list");
        const Json& criteria = s["criteria"];
        for (std::size_t c = 0; c < criteria.size(); ++c) {
            const std::string at = place + ".criteria[" + std::to_string(c) + "]";
            if (!criteria[c].is_object())
                throw FileFault(name + ": " + at + ": not an object");
            need(criteria[c], at, "what", &Json::is_string, "a text");
            need(criteria[c], at, "limit", &Json::is_number, "a number");
            need(criteria[c], at, "pass", &Json::is_boolean, "true or false");
        }
        // Null is accepted, as a sequence may have captured no cycle.
        const auto worst = s.find("worst_cycle");
        if (worst != s.end() && !worst->is_null()) {
            const std::string at = place + ".worst_cycle";
            need(*worst, at, "samples", &Json::is_object, "an object");
            const Json& samples = (*worst)["samples"];
            for (const char* key : {"t_ms", "command", "encoder"})
                need(samples, at + ".samples", key, &Json::is_array, "a list");
            // The plots index all lists by the positions of t_ms, so a shorter list would be read
            // past its end.
            if (samples["command"].size() != samples["t_ms"].size() ||
                samples["encoder"].size() != samples["t_ms"].size())
                throw FileFault(name + ": " + at + ".samples: the lists differ in length");
        }
    }
    return doc;
}

std::string ResultsDocument::UtcNow() {
    const std::time_t now = std::time(nullptr);
    // The caller's own buffer is filled, so no static storage is shared between threads.
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace pavo

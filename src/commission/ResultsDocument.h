#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commission/ChecklistStep.h"
#include "commission/JsonFields.h"
#include "commission/SequenceResult.h"

namespace pavo {

// A commissioning run's results as one JSON document: what ran, on what, by whom, against
// which configuration, every checklist step's criteria, measurements, verdict and diagnosis,
// and every sequence's criteria, measurements, verdict and worst cycle.
// The report is rendered from it alone, so `report RESULTS.json` gives the same report again.
class ResultsDocument {
public:
    static constexpr const char* kFormat = "kv4mx-pavo commissioning results";
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kBasis = "positions are pulse counts; no external gauge";

    struct Facts {
        std::string programVersion;
        std::string driverPath;
        Json driver = Json::object();  // file, sha256, version
        Json modules = Json::array();  // {slot, card_id, axes}
        std::string date;              // UTC, ISO 8601
        std::string technician, remarks;
        Json configuration = Json::object();
        Json profile = nullptr;
    };

    // The checklist steps are kept only when there are any (a run without windows has none).
    static Json Build(const Facts& facts, const std::vector<SequenceResult>& results,
                      const std::vector<ChecklistStep>& checklist = {});
    // Every checklist step and every sequence passed.
    static bool Passed(const Json& doc);
    // Reads a results file, checking what the report needs; a FileFault names the place.
    static Json Read(std::string_view text, const std::string& name);
    static std::string Text(const Json& doc) { return doc.dump(2) + "\n"; }
    // Now, "2024-05-01T12:00:00Z".
    static std::string UtcNow();
};

}  // namespace pavo

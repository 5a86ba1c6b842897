#pragma once

#include <string>

#include "commission/JsonFields.h"

namespace pavo {

// The commissioning report: one self-contained HTML page (its plots inline SVG, its style
// inline, nothing fetched from anywhere) that prints cleanly to PDF from a browser, rendered
// from a results document alone; and its JSON twin, the document itself.
class Report {
public:
    static std::string Html(const Json& results);
    // Writes each file whole or not at all, through the platform's one whole-file writer; an
    // empty path is skipped. False and `error` set on the first that fails.
    static bool Write(const Json& results, const std::string& htmlPath, const std::string& jsonPath,
                      std::string& error);
};

}  // namespace pavo

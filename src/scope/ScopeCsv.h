#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scope/ScopeBuffer.h"

namespace pavo {

// The samples as comma-separated text for a spreadsheet: a header row naming each column with
// its unit ("time (s)", "X command (pulses)", "X DRV"), then one row per sample; time in
// seconds from the first row, a channel without a value (a failed read) left empty.
class ScopeCsv {
public:
    struct Table {
        std::vector<std::string> header;
        std::vector<std::vector<std::optional<double>>> rows;
    };

    // Rows for [firstSeq, endSeq) of `buffer`; `labels[i]` names scope axis i, an empty label
    // leaves the axis out.
    static std::string Write(const ScopeBuffer& buffer, uint64_t firstSeq, uint64_t endSeq,
                             const std::array<std::string, kScopeAxes>& labels);
    // Reads text written by Write; nothing (and `error` set) when it is not such a table.
    static std::optional<Table> Parse(std::string_view text, std::string& error);
};

}  // namespace pavo

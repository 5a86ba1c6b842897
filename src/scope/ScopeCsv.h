#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scope/ScopeBuffer.h"

namespace pavo {

// The samples as comma-separated text for a spreadsheet: first what the capture is of, a line
// each ("# module slot: 1"), then a header row naming each column with its unit ("time (s)",
// "X command (pulses)", "X DRV"), then one row per sample; time in seconds from the first row,
// every channel a whole number written as one (never "1e+06"), a channel without a value (a
// failed read) left empty; after them, per axis, INP, EMG, the done flag and the finish status.
class ScopeCsv {
public:
    // Written per axis after all the axes' channels: "X INP", "X EMG", "X done",
    // "X finish status".
    static constexpr const char* kExtraColumns[] = {"INP", "EMG", "done", "finish status"};

    // "# key: value" lines before the header.
    using About = std::vector<std::pair<std::string, std::string>>;

    struct Table {
        About about;
        std::vector<std::string> header;
        std::vector<std::vector<std::optional<double>>> rows;
    };

    // Rows for [firstSeq, endSeq) of `buffer`; `labels[i]` names scope axis i, an empty label
    // leaves the axis out.
    static std::string Write(const ScopeBuffer& buffer, uint64_t firstSeq, uint64_t endSeq,
                             const std::array<std::string, kScopeAxes>& labels,
                             const About& about = {});
    // Reads text written by Write; nothing (and `error` set) when it is not such a table.
    static std::optional<Table> Parse(std::string_view text, std::string& error);
};

}  // namespace pavo

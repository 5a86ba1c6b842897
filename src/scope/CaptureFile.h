#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scope/ScopeCsv.h"

namespace pavo {

// A capture read back from the scope's own CSV: what it was of (the "about" lines) and its
// samples, rebuilt channel by channel, so it can be shown again (as a reference under a live
// capture, after tuning) and measured as when it was taken. Only what the file holds comes
// back: a channel left empty is a failed read again; INP, EMG, the done flag and the finish
// status come from their own columns (a file without them reads them as not read).
struct CaptureFile {
    ScopeCsv::About about;
    std::array<std::string, kScopeAxes> labels;  // "X"; empty for an axis the file has not
    std::vector<ScopeSample> samples;            // times in microseconds from the first row

    // Nothing, and `error` saying why, for text the scope did not write.
    static std::optional<CaptureFile> Read(std::string_view text, std::string& error);
    // What `about` says for `key`, or nothing.
    std::optional<std::string> About(std::string_view key) const;
};

}  // namespace pavo

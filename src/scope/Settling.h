#pragma once

#include <cstdint>
#include <optional>

#include "scope/ScopeBuffer.h"

namespace pavo {

// How an axis came to rest after its command ended, from a capture's samples: what a servo is
// tuned by. Times are from the command's end (the first sample from which the command counter
// no longer changes); the following error is command minus encoder, so it exists only while
// the servo is on.
struct Settling {
    static constexpr int32_t kDefaultBand = 10;  // pulses

    bool valid = false;                      // the command came to an end inside the capture
    int64_t commandEndUs = 0;                // the sample time of the command's end
    std::optional<double> inpS;              // until INP first read active
    std::optional<double> bandS;             // until the error stayed within ± the band to the end
    std::optional<int32_t> overshoot;        // how far the motor went past the command, in pulses
    std::optional<int32_t> cruisePeakError;  // largest |error| while cruising at peak speed
    std::optional<double> cruiseRmsError;    // its root mean square there
    int cruiseSamples = 0;

    // Axis `axis` (0..2) over [startSeq, endSeq) of `buffer`, with a band of ± `band` pulses.
    static Settling Measure(const ScopeBuffer& buffer, int axis, uint64_t startSeq, uint64_t endSeq,
                            int32_t band = kDefaultBand);
};

}  // namespace pavo

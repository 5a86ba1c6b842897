#pragma once

#include <cstdint>
#include <string>

#include "scope/ScopeBuffer.h"

namespace pavo {

// What a captured move did on one axis.
struct MoveMeasurements {
    bool valid = false;            // the axis has samples in the capture
    double durationS = 0;          // from the sample where DRV rose to the first showing it done
    int32_t peakSpeed = 0;         // largest speed in magnitude, with its sign
    int32_t peakAcceleration = 0;  // largest positive acceleration
    int32_t peakDeceleration = 0;  // largest deceleration, as a positive number
    bool hasFinal = false;
    int32_t finalCommand = 0, finalEncoder = 0;  // last sample of the capture
    bool hasFollowingError = false;              // only while the servo was on
    int32_t largestFollowingError = 0;           // with its sign
    uint16_t finishStatus = 0;
    std::string finishReason;  // the name the status bar shows; empty when none is listed

    // Takes one sample of the axis into the peaks, the following error and the finals.
    void Take(const AxisReading& r);
    // The move's duration and finish, from the sample where DRV rose (at `triggerUs`) to
    // `done`, the first showing the move done.
    void Finish(int64_t triggerUs, int64_t doneUs, const AxisReading& done);

    // Measures axis `axis` (0..2) over the capture [startSeq, endSeq), the move running from
    // `triggerSeq` to `finishSeq`.
    static MoveMeasurements Measure(const ScopeBuffer& buffer, int axis, uint64_t startSeq,
                                    uint64_t triggerSeq, uint64_t finishSeq, uint64_t endSeq);
};

}  // namespace pavo

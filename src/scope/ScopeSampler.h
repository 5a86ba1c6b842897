#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scope/ScopeSample.h"

namespace pavo {

class MotionDriver;

// The axes the scope follows: one module, up to three axes (AxisMask; 0 for none).
struct ScopeTargets {
    uint8_t slot = 255;  // 255: none
    std::array<uint16_t, kScopeAxes> axes{};

    bool Any() const { return slot != 255 && (axes[0] | axes[1] | axes[2]) != 0; }
    bool operator==(const ScopeTargets&) const = default;
};

// Takes one sample of the followed axes with the driver's reads only, never a write. A failed
// read leaves its channel without a value in that sample and is counted; it stops nothing.
class ScopeSampler {
public:
    explicit ScopeSampler(MotionDriver& driver) : driver_(driver) {}

    void SetTargets(const ScopeTargets& targets) { targets_ = targets; }

    ScopeSample Read(int64_t timeUs);

    uint64_t FailedReads() const { return failedReads_; }
    // The last read that failed ("kv4mx_get_speed()") and its result; empty / 0 while none has.
    std::string_view LastFailedRead() const { return lastFailedRead_; }
    int16_t LastFailure() const { return lastFailure_; }
    void ResetFailures();

private:
    bool Ok(int16_t result, std::string_view read);

    MotionDriver& driver_;
    ScopeTargets targets_;
    uint64_t failedReads_ = 0;
    std::string_view lastFailedRead_;
    int16_t lastFailure_ = 0;
};

}  // namespace pavo

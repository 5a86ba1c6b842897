#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "scope/ScopeSample.h"

namespace pavo {

class MotionDriver;

// The axes the scope samples: one module, up to three axes (AxisMask; 0 for none).
struct ScopeTargets {
    uint8_t slot = 255;  // 255: none
    std::array<uint16_t, kScopeAxes> axes{};

    bool Any() const { return slot != 255 && (axes[0] | axes[1] | axes[2]) != 0; }
    bool operator==(const ScopeTargets&) const = default;
};

// Takes one sample of the target axes with the driver's reads only, never a write. A failed
// read leaves its channel without a value in that sample and is counted; it stops nothing.
// Read may run on a sampling thread while the window reads the counters: they are atomic. The
// targets are set, and the failures reset, only while no Read runs.
class ScopeSampler {
public:
    explicit ScopeSampler(MotionDriver& driver) : driver_(driver) {}

    void SetTargets(const ScopeTargets& targets) { targets_ = targets; }

    ScopeSample Read(int64_t timeUs);

    // Command and encoder counters are read so that they belong to one instant: every command,
    // every encoder, then every command again; when a command moved meanwhile, the three are
    // read again, up to kCoherentTries times in all.
    static constexpr int kCoherentTries = 4;
    // How often a sample's counters were read again, and the largest command movement a
    // sample was still left with after the last try (0 while every sample was coherent).
    uint64_t Rereads() const { return rereads_.load(); }
    int64_t WorstSkew() const { return worstSkew_.load(); }

    uint64_t FailedReads() const { return failedReads_.load(); }
    // The last read that failed ("kv4mx_get_speed()") and its result; empty / 0 while none has.
    // The two may come from two failures when a read fails as they are looked at.
    std::string_view LastFailedRead() const;
    int16_t LastFailure() const { return lastFailure_.load(); }
    void ResetFailures();

private:
    // Counts `result` when it is a failure; returns it.
    int16_t Report(int16_t result, const char* read);
    // Reads the counters of every target axis into `sample`; the largest command movement
    // seen across the encoders' reads.
    int64_t ReadCounters(ScopeSample& sample);

    MotionDriver& driver_;
    ScopeTargets targets_;
    std::atomic<uint64_t> failedReads_{0};
    std::atomic<const char*> lastFailedRead_{nullptr};  // a literal
    std::atomic<int16_t> lastFailure_{0};
    std::atomic<uint64_t> rereads_{0};
    std::atomic<int64_t> worstSkew_{0};
};

}  // namespace pavo

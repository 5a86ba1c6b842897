#pragma once

#include <cstdint>

#include <array>

#include "scope/MoveMeasurements.h"
#include "scope/ScopeBuffer.h"

namespace pavo {

// "Capture next move": once armed, waits for DRV to rise on a target axis, records from a
// short while before that sample, and ends a short tail after the move is done (every axis
// that drove reports done with DRV low). Looks only at the samples it is shown, in order.
class CaptureTrigger {
public:
    enum class State { Idle, Armed, Recording, Tail, Captured };

    // A rise counts only from a sample pushed after this call.
    void Arm(const ScopeBuffer& buffer, int64_t preTriggerUs, int64_t tailUs);
    void Disarm() { state_ = State::Idle; }
    // After each push: looks at the newest sample. True when the state changed.
    bool Observe(const ScopeBuffer& buffer);

    State GetState() const { return state_; }
    bool Captured() const { return state_ == State::Captured; }

    // Sequence numbers of the capture (valid from Recording on): the first sample recorded,
    // the sample where DRV rose, the first sample that showed the move done (Tail on) and
    // one past the last sample recorded (Captured).
    uint64_t StartSeq() const { return startSeq_; }
    uint64_t TriggerSeq() const { return triggerSeq_; }
    uint64_t FinishSeq() const { return finishSeq_; }
    uint64_t EndSeq() const { return endSeq_; }
    // What the move did on axis `axis` (0..2), measured sample by sample as the capture ran,
    // so a capture longer than the ring keeps its duration, peaks and finish (from Tail on).
    const MoveMeasurements& Measured(int axis) const {
        return measured_[static_cast<size_t>(axis) % kScopeAxes];
    }
    // True when the ring has overwritten the capture's first samples: the traces then start
    // later than the measurements, which cover the whole capture.
    bool StartLost(const ScopeBuffer& buffer) const {
        return state_ != State::Idle && state_ != State::Armed &&
               firstRecordedSeq_ < buffer.FirstSeq();
    }

private:
    uint8_t DriveBits(const ScopeSample& s, uint8_t previous) const;

    void Take(const ScopeSample& s);

    State state_ = State::Idle;
    int64_t preUs_ = 0, tailUs_ = 0;
    uint8_t lastDrive_ = 0;
    uint8_t driven_ = 0;
    uint64_t seen_ = 0;  // one past the last sequence number looked at
    uint64_t startSeq_ = 0, triggerSeq_ = 0, finishSeq_ = 0, endSeq_ = 0;
    int64_t triggerUs_ = 0, finishUs_ = 0;
    uint64_t firstRecordedSeq_ = 0;  // as the capture began, before the ring overwrote any
    std::array<MoveMeasurements, kScopeAxes> measured_{};
};

}  // namespace pavo

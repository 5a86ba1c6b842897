#pragma once

#include <cstdint>

#include "scope/ScopeBuffer.h"

namespace pavo {

// "Capture next move": once armed, waits for DRV to rise on a followed axis, records from a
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

private:
    uint8_t DriveBits(const ScopeSample& s, uint8_t previous) const;

    State state_ = State::Idle;
    int64_t preUs_ = 0, tailUs_ = 0;
    uint8_t lastDrive_ = 0;
    uint8_t driven_ = 0;
    uint64_t seen_ = 0;  // one past the last sequence number looked at
    uint64_t startSeq_ = 0, triggerSeq_ = 0, finishSeq_ = 0, endSeq_ = 0;
    int64_t finishUs_ = 0;
};

}  // namespace pavo

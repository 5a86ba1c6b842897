/*
 * Cuts one move out of the running stream of samples. Arm notes where the buffer ends and which
 * axes already drive; Observe, called after pushes, then steps through the samples not yet seen
 * and moves from Armed through Recording and Tail to Captured. On the way it marks the capture by
 * sequence numbers and feeds its samples to the measurements, which therefore do not depend on how
 * long the buffer keeps them.
 */
#include "scope/CaptureTrigger.h"

#include <algorithm>

namespace pavo {

void CaptureTrigger::Arm(const ScopeBuffer& buffer, int64_t preTriggerUs, int64_t tailUs) {
    state_ = State::Armed;
    preUs_ = preTriggerUs;
    tailUs_ = tailUs;
    driven_ = 0;
    // An axis already driving must fall and rise again to trigger. With an empty buffer, the first
    // sample that shows DRV high counts as a rise.
    lastDrive_ = buffer.Empty() ? 0 : DriveBits(buffer.Newest(), 0);
    seen_ = buffer.EndSeq();
}

uint8_t CaptureTrigger::DriveBits(const ScopeSample& s, uint8_t previous) const {
    uint8_t bits = 0;
    for (int i = 0; i < kScopeAxes; ++i) {
        const AxisReading& r = s.axes[static_cast<size_t>(i)];
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        // A failed read of the inputs keeps what was known before it.
        if (r.Has(scope_read::Inputs) ? r.Driving() : (previous & bit) != 0) {
            bits |= bit;
        }
    }
    return bits;
}

bool CaptureTrigger::Observe(const ScopeBuffer& buffer) {
    if (buffer.Empty() || buffer.EndSeq() <= seen_) {
        return false;
    }
    const State before = state_;
    // Every sample not yet looked at, in order, so a late look misses no edge.
    for (uint64_t seq = std::max(seen_, buffer.FirstSeq()); seq < buffer.EndSeq(); ++seq) {
        const ScopeSample& s = buffer.BySeq(seq);
        const uint8_t drive = DriveBits(s, lastDrive_);
        switch (state_) {
            case State::Armed:
                // Bits set now but not before are rises: 0b011 after 0b001 leaves 0b010.
                if ((drive & ~lastDrive_) != 0) {
                    state_ = State::Recording;
                    triggerSeq_ = seq;
                    driven_ = drive;
                    startSeq_ = seq;
                    // Goes back while samples lie within the pre-trigger time, even to ones from
                    // before Arm. With preUs_ 50000 and a rise at 1000000, a sample at 950000 is
                    // still taken.
                    while (startSeq_ > buffer.FirstSeq() &&
                           buffer.BySeq(startSeq_ - 1).timeUs >= s.timeUs - preUs_) {
                        --startSeq_;
                    }
                    firstRecordedSeq_ = startSeq_;
                    triggerUs_ = s.timeUs;
                    measured_ = {};
                    for (uint64_t pre = startSeq_; pre < seq; ++pre) {
                        Take(buffer.BySeq(pre));
                    }
                    Take(s);
                }
                break;
            case State::Recording: {
                Take(s);
                // Axes that join later are added, so the move ends only once they are done too.
                driven_ |= drive;
                bool done = drive == 0;
                for (int i = 0; i < kScopeAxes && done; ++i) {
                    const AxisReading& r = s.axes[static_cast<size_t>(i)];
                    // A done flag that was not read does not hold up the end; DRV being low is
                    // then enough.
                    if ((driven_ & (1u << i)) && r.Has(scope_read::Done) && r.done != 1) {
                        done = false;
                    }
                }
                if (done) {
                    state_ = State::Tail;
                    finishSeq_ = seq;
                    finishUs_ = s.timeUs;
                    for (int i = 0; i < kScopeAxes; ++i) {
                        measured_[size_t(i)].Finish(triggerUs_, finishUs_, s.axes[size_t(i)]);
                    }
                }
                break;
            }
            case State::Tail:
                Take(s);
                // Checked from the sample after the finish on, so even a tail of 0 records one
                // more sample.
                if (s.timeUs - finishUs_ >= tailUs_) {
                    state_ = State::Captured;
                    endSeq_ = seq + 1;
                }
                break;
            case State::Idle:
            case State::Captured:
                break;
        }
        lastDrive_ = drive;
        seen_ = seq + 1;
        if (state_ == State::Captured) {
            break;
        }
    }
    // The record may have lost its oldest samples meanwhile.
    if (state_ != State::Idle && state_ != State::Armed && startSeq_ < buffer.FirstSeq()) {
        // firstRecordedSeq_ keeps the old start, which is how StartLost can tell.
        startSeq_ = buffer.FirstSeq();
    }
    return state_ != before;
}

void CaptureTrigger::Take(const ScopeSample& s) {
    for (int i = 0; i < kScopeAxes; ++i) {
        measured_[size_t(i)].Take(s.axes[size_t(i)]);
    }
}

}  // namespace pavo

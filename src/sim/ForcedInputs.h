#pragma once

#include <cstdint>

namespace sim {

// Inputs of one axis held active or inactive from outside the modules (a hand on a switch, a
// test), whatever the machine's position says. Bits are those of kv4mx_get_di_status.
class ForcedInputs {
public:
    enum State : uint16_t { ByPosition = 0, Active = 1, Inactive = 2 };

    void Set(uint16_t bit, State state) {
        active_ = static_cast<uint16_t>(active_ & ~bit);
        inactive_ = static_cast<uint16_t>(inactive_ & ~bit);
        if (state == Active) {
            active_ |= bit;
        } else if (state == Inactive) {
            inactive_ |= bit;
        }
    }
    // The input as read: the forced state, else what the machine gives.
    bool Apply(uint16_t bit, bool byPosition) const {
        if (active_ & bit) {
            return true;
        }
        return (inactive_ & bit) == 0 && byPosition;
    }
    uint16_t ActiveMask() const { return active_; }
    uint16_t InactiveMask() const { return inactive_; }

private:
    uint16_t active_ = 0, inactive_ = 0;
};

}  // namespace sim

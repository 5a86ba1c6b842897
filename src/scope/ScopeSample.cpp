/*
 * Gives every scope channel a name, a unit and a way to get its value from a reading. ChannelValue
 * is where the read flags are turned into "no value", so callers need not test them: the CSV
 * leaves a field empty, the traces return NAN and the measurements skip the sample.
 */
#include "scope/ScopeSample.h"

namespace pavo {

namespace {

// Indexed by the enum value in ChannelInfo, so the rows must stay in the order of ScopeChannel.
constexpr std::array<ScopeChannelInfo, kScopeChannels> kChannels = {{
    {"command", "pulses", false},
    {"encoder", "pulses", false},
    {"following error", "pulses", false},
    {"speed", "PPS", false},
    {"acceleration", "PPS/s", false},
    {"DRV", "", true},
    {"LMT+", "", true},
    {"LMT-", "", true},
    {"ORG", "", true},
    {"ALM", "", true},
}};

// A low signal is 0.0, which is distinct from no value after a failed read of the inputs.
std::optional<double> Bit(const AxisReading& r, uint16_t bit) {
    if (!r.Has(scope_read::Inputs)) {
        return std::nullopt;
    }
    return (r.inputs & bit) != 0 ? 1.0 : 0.0;
}

}  // namespace

const ScopeChannelInfo& ChannelInfo(ScopeChannel channel) {
    return kChannels[static_cast<size_t>(channel)];
}

std::optional<double> ChannelValue(const AxisReading& r, ScopeChannel channel) {
    switch (channel) {
        case ScopeChannel::Command:
            return r.Has(scope_read::Command) ? std::optional<double>(r.command) : std::nullopt;
        case ScopeChannel::Encoder:
            return r.Has(scope_read::Encoder) ? std::optional<double>(r.encoder) : std::nullopt;
        case ScopeChannel::FollowingError:
            // Has wants all three bits at once: with command and encoder read but the servo state
            // missing, there is no error value.
            if (!r.Has(scope_read::Command | scope_read::Encoder | scope_read::Servo) ||
                r.servoOn != 1) {
                return std::nullopt;
            }
            // Subtracted in 64 bits: 2000000000 - (-2000000000) is 4000000000, which would
            // overflow int32_t.
            return static_cast<double>(int64_t(r.command) - int64_t(r.encoder));
        case ScopeChannel::Speed:
            return r.Has(scope_read::Speed) ? std::optional<double>(r.speed) : std::nullopt;
        case ScopeChannel::Acceleration:
            return r.Has(scope_read::Acceleration) ? std::optional<double>(r.acceleration)
                                                   : std::nullopt;
        case ScopeChannel::Drive:
            return Bit(r, scope_input::Drive);
        case ScopeChannel::LimitPlus:
            return Bit(r, scope_input::LimitPlus);
        case ScopeChannel::LimitMinus:
            return Bit(r, scope_input::LimitMinus);
        case ScopeChannel::Origin:
            return Bit(r, scope_input::Origin);
        case ScopeChannel::Alarm:
            return Bit(r, scope_input::Alarm);
    }
    return std::nullopt;
}

}  // namespace pavo

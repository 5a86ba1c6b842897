#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kv4mx/kv4mx.h"

namespace pavo {

// The scope works on up to three axes of one module.
constexpr int kScopeAxes = 3;

// Which reads of one sample succeeded; a failed read leaves its channels without a value.
namespace scope_read {
constexpr uint8_t Command = 0x01, Encoder = 0x02, Speed = 0x04, Acceleration = 0x08, Done = 0x10,
                  Inputs = 0x20, Servo = 0x40;
}

// Input-status bits the scope shows as digital rows.
namespace scope_input {
constexpr uint16_t Drive = KV4MX_DI_DRIVE, LimitPlus = KV4MX_DI_LIMIT_PLUS,
                   LimitMinus = KV4MX_DI_LIMIT_MINUS, Alarm = KV4MX_DI_ALARM,
                   Origin = KV4MX_DI_HOME;
}

// One axis at one moment, as the driver reported it.
struct AxisReading {
    int32_t command = 0;
    int32_t encoder = 0;
    int32_t speed = 0;
    int32_t acceleration = 0;
    uint16_t inputs = 0;
    uint16_t finishStatus = 0;
    uint8_t done = 0;
    uint8_t servoOn = 0;
    uint8_t valid = 0;  // scope_read bits

    bool Has(uint8_t read) const { return (valid & read) == read; }
    bool Driving() const { return Has(scope_read::Inputs) && (inputs & scope_input::Drive); }
};

struct ScopeSample {
    int64_t timeUs = 0;  // since the scope started sampling
    std::array<AxisReading, kScopeAxes> axes{};
};

// What the scope can show of an axis, in the order of its rows.
enum class ScopeChannel {
    Command,
    Encoder,
    FollowingError,
    Speed,
    Acceleration,
    Drive,
    LimitPlus,
    LimitMinus,
    Origin,
    Alarm,
};
constexpr int kScopeChannels = 10;

struct ScopeChannelInfo {
    std::string_view name;  // "command", "DRV"
    std::string_view unit;  // "pulses", "PPS", "PPS/s"; empty for a signal
    bool digital;
};

const ScopeChannelInfo& ChannelInfo(ScopeChannel channel);

// The channel's value in `reading`; nothing when the read it comes from failed, and for the
// following error also while the servo is off (command and encoder then need not agree).
std::optional<double> ChannelValue(const AxisReading& reading, ScopeChannel channel);

}  // namespace pavo

#include "core/ApplyAxisSettings.h"

#include "driver/MotionDriver.h"

namespace pavo {
namespace {

struct PulseMode {
    uint16_t mode, level, direction;
};

// Indexed by pulseMode 0..5.
constexpr PulseMode kPulseModes[] = {
    {0x00, 0x80, 0x100},  // 0:CW/CCW Active Low
    {0x00, 0x00, 0x100},  // 1:CW/CCW Active High
    {0x40, 0x00, 0x000},  // 2:Pulse Active High / Dir. + Active Low
    {0x40, 0x80, 0x000},  // 3:Pulse Active Low / Dir. + Active Low
    {0x40, 0x00, 0x100},  // 4:Pulse Active High / Dir. + Active High
    {0x40, 0x80, 0x100},  // 5:Pulse Active Low / Dir. + Active High
};

// Indexed by encoderMode 0..3: 1/1, 1/2, 1/4 AB phase, CW/CCW.
constexpr uint16_t kEncoderModes[] = {0x000, 0x400, 0x800, 0x200};

constexpr uint16_t kLimitActiveHigh = 0x18;
constexpr uint16_t kSoftLimitOn = 3;
constexpr uint16_t kSoftLimitEncoderSource = 0x20;
constexpr int kMaxFilterDelay = 8;
constexpr uint16_t kFilterDelayStep = 0x2000;

// Masks travel in the high byte of the driver's 16-bit argument; bits above 0x80 are lost.
uint16_t HighByte(uint16_t mask) {
    return static_cast<uint16_t>(mask << 8);
}

}  // namespace

void ApplyAxisSettings(MotionDriver& driver, uint32_t slot, uint32_t axisMask, AxisSettings& s) {
    const auto module = static_cast<uint8_t>(slot);
    const auto axis = static_cast<uint16_t>(axisMask);

    if (s.pulseMode >= 0 && s.pulseMode <= 5) {
        const PulseMode& p = kPulseModes[s.pulseMode];
        driver.kv4mx_set_pulse_mode(module, axis, p.mode, p.level, p.direction);
    }
    if (s.encoderMode >= 0 && s.encoderMode <= 3) {
        driver.kv4mx_set_encoder_mode(module, axis, kEncoderModes[s.encoderMode], 0);
    }
    if (s.limitLogic == 0 || s.limitLogic == 1) {
        driver.kv4mx_set_limit_sensor(module, axis, s.limitLogic == 1 ? kLimitActiveHigh : 0, 0);
    }
    driver.kv4mx_set_home_cfg(module, axis, s.homeLogic == 1 ? 4 : 0, s.nearHomeLogic == 1 ? 1 : 0,
                              s.indexLogic == 1 ? 0x10 : 0, 0, 0);
    if (s.softLimitEnable == 1) {
        driver.kv4mx_set_softlimit(module, axis, kSoftLimitOn,
                                   s.softLimitSource == 0 ? 0 : kSoftLimitEncoderSource,
                                   s.softLimitPlus, s.softLimitMinus);
    } else {
        driver.kv4mx_set_softlimit(module, axis, 0, 0, 0, 0);
    }
    driver.kv4mx_set_inp(module, axis, s.inpEnable == 1 ? 0x8000 : 0, s.inpLogic != 0 ? 0x4000 : 0);
    driver.kv4mx_set_alarm(module, axis, s.alarmEnable == 1 ? 0x2000 : 0,
                           s.alarmLogic != 0 ? 0x1000 : 0);
    if (s.filterDelay == 0 || s.filterMask == 0) {
        driver.kv4mx_set_filter(module, axis, 0, 0, 0);
    } else if (s.filterDelay >= 1 && s.filterDelay <= kMaxFilterDelay) {
        driver.kv4mx_set_filter(module, axis, 1, HighByte(s.filterMask),
                                static_cast<uint16_t>((s.filterDelay - 1) * kFilterDelayStep));
    }
    driver.kv4mx_set_int_factor(module, axis, HighByte(s.intFactorMask));
    s.applied = 1;
}

}  // namespace pavo

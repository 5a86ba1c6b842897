#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/AxisFaults.h"

namespace sim {

// One axis of a simulated module: its limits and the machine around it. Positions are
// machine positions in pulses (the motor's place, which the counters do not change).
struct AxisConfig {
    int32_t minSpeed = 1, maxSpeed = 4000000;            // PPS
    int32_t minAcc = 125, maxAcc = 500000000;            // PPS/s
    int32_t minJerk = 954, maxJerk = 2000000000;         // PPS/s^2
    int64_t limitMinus = -3000000, limitPlus = 3000000;  // switch actuated at and beyond
    int64_t nearHomeLow = -10000, nearHomeHigh = 10000;  // near-home dog actuated inside
    int64_t homeLow = -1000, homeHigh = 1000;            // home sensor actuated inside
    int64_t indexEvery = 2000;  // one index pulse at every multiple of this position
    // Active level of each sensor's output: 0 low, 1 high.
    int limitLevel = 0, homeLevel = 0, nearHomeLevel = 0, indexLevel = 0;
    int alarmLevel = 0, inpLevel = 0;
    bool alarm = false;      // the amplifier reports an alarm
    bool emergency = false;  // the emergency-stop input is pressed
    int64_t position = 0;    // machine position at power-on
    int64_t servoLagUs = 0;  // time constant of the servo's lag; 0: the encoder follows at once
    int64_t inpBand = 10;    // following error (pulses) within which a lagging servo is in position
    AxisFaults faults;       // what is wrong with the machine; nothing by default
};

struct ModuleConfig {
    uint8_t slot = 0;
    uint8_t cardId = 0;
    std::array<AxisConfig, 4> axes{};
};

// The simulated controller: its modules in scan order, or the reason it could not be read.
struct SimConfig {
    std::vector<ModuleConfig> modules;
    std::string error;  // one line: file, place, fault; empty when the configuration is good

    // Two modules in slots 1 and 3 (an empty slot between), default axes.
    static SimConfig BuiltIn();
    // `source` names the text in error messages (the file's path).
    static SimConfig FromJson(std::string_view text, std::string_view source);
    // The file named by KV4MX_SIM_CONFIG, or the built-in controller without it.
    static SimConfig FromEnvironment();
};

}  // namespace sim

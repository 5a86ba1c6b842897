/*
 * Checks which driver calls ApplyAxisSettings makes for a given AxisSettings, with their order and
 * arguments. Each table case edits a default-constructed AxisSettings and lists only the calls
 * that differ from the default sequence; Expected merges those differences into the full list, and
 * the test compares it with what RecordingDriver logged. The comparison is exact, so an extra,
 * missing or reordered call fails as well as a wrong value.
 */
#include "core/ApplyAxisSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/RecordingDriver.h"

namespace pavo {
namespace {

constexpr int64_t kSlot = 3;
constexpr int64_t kAxis = 2;  // Y

using Args = std::vector<int64_t>;
// Per driver call: the arguments after (slot, axis), or nothing when the call must not be made.
using Changes = std::map<std::string, std::optional<Args>>;

// The calls the default settings make, in their order, with the changes applied.
std::vector<RecordingDriver::Call> Expected(const Changes& changes) {
    // A vector because the order is part of the expectation; Changes is a map sorted by name and
    // serves only for lookup.
    const std::vector<std::pair<std::string, Args>> defaults = {
        {"kv4mx_set_pulse_mode", {0, 0x80, 0x100}},
        {"kv4mx_set_encoder_mode", {0x200, 0}},
        {"kv4mx_set_limit_sensor", {0, 0}},
        {"kv4mx_set_home_cfg", {0, 0, 0, 0, 0}},
        {"kv4mx_set_softlimit", {0, 0, 0, 0}},
        {"kv4mx_set_inp", {0, 0}},
        {"kv4mx_set_alarm", {0, 0}},
        {"kv4mx_set_filter", {0, 0, 0}},
        {"kv4mx_set_int_factor", {0}},
    };
    std::vector<RecordingDriver::Call> calls;
    for (const auto& [name, args] : defaults) {
        Args tail = args;
        if (auto it = changes.find(name); it != changes.end()) {
            // An entry without a value removes the call, while one with Args replaces the whole
            // tail after slot and axis, so a case must spell out unchanged arguments too.
            if (!it->second)
                continue;
            tail = *it->second;
        }
        Args full = {kSlot, kAxis};
        full.insert(full.end(), tail.begin(), tail.end());
        calls.push_back({name, full});
    }
    return calls;
}

// The text in what becomes the test name suffix, so it must be unique in the table and made of
// letters and digits. Empty changes mean that the edit must not alter any call.
struct ApplyCase {
    const char* what;
    std::function<void(AxisSettings&)> edit;
    Changes changes;
};

class ApplyAxisSettingsTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyAxisSettingsTest, SendsTheCallsInOrderWithTheTableValues) {
    const ApplyCase& c = GetParam();
    AxisSettings s;
    c.edit(s);
    RecordingDriver driver;
    ApplyAxisSettings(driver, kSlot, kAxis, s);

    const auto expected = Expected(c.changes);
    const auto& calls = driver.Calls();
    // Has to be fatal, since the loop indexes expected by the position in calls.
    ASSERT_EQ(calls.size(), expected.size()) << driver.Dump();
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, expected[i].name) << "call " << i << "\n" << driver.Dump();
        EXPECT_EQ(calls[i].args, expected[i].args) << calls[i].name;
    }
    EXPECT_EQ(s.applied, 1);
}

std::function<void(AxisSettings&)> Pulse(int mode) {
    return [mode](AxisSettings& s) { s.pulseMode = mode; };
}
// The table expects the mask shifted left by 8 and delay - 1 shifted left by 13: delay 3 with mask
// 0x03 gives 0x0300 and 2 << 13 = 0x4000. Delays 1 to 8 thus fill the top three bits. With mask 1,
// delays 9 and -1 drop the call, while a zero delay or zero mask keeps the all-zero default.
std::function<void(AxisSettings&)> Filter(int16_t delay, uint16_t mask) {
    return [delay, mask](AxisSettings& s) {
        s.filterDelay = delay;
        s.filterMask = mask;
    };
}
// The expected value is the mask shifted left by 8 and cut to 16 bits: 0x80 gives 0x8000, 0x100
// gives 0x10000 and so 0, and 0x1FF gives 0xFF00.
std::function<void(AxisSettings&)> IntMask(uint16_t mask) {
    return [mask](AxisSettings& s) { s.intFactorMask = mask; };
}

// Values outside a setting's list are treated differently by field: a foreign pulse, encoder or
// limit value drops its call, whereas a home logic of 2 counts as low and leaves the default call
// in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyAxisSettingsTest,
    ::testing::Values(
        ApplyCase{"defaults", [](AxisSettings&) {}, {}},
        ApplyCase{"pulse1", Pulse(1), {{"kv4mx_set_pulse_mode", Args{0, 0, 0x100}}}},
        ApplyCase{"pulse2", Pulse(2), {{"kv4mx_set_pulse_mode", Args{0x40, 0, 0}}}},
        ApplyCase{"pulse3", Pulse(3), {{"kv4mx_set_pulse_mode", Args{0x40, 0x80, 0}}}},
        ApplyCase{"pulse4", Pulse(4), {{"kv4mx_set_pulse_mode", Args{0x40, 0, 0x100}}}},
        ApplyCase{"pulse5", Pulse(5), {{"kv4mx_set_pulse_mode", Args{0x40, 0x80, 0x100}}}},
        ApplyCase{"pulseOutOfList", Pulse(6), {{"kv4mx_set_pulse_mode", std::nullopt}}},
        ApplyCase{"pulseNegative", Pulse(-1), {{"kv4mx_set_pulse_mode", std::nullopt}}},
        ApplyCase{"encoder11", [](AxisSettings& s) { s.encoderMode = 0; },
                  {{"kv4mx_set_encoder_mode", Args{0, 0}}}},
        ApplyCase{"encoder12", [](AxisSettings& s) { s.encoderMode = 1; },
                  {{"kv4mx_set_encoder_mode", Args{0x400, 0}}}},
        ApplyCase{"encoder14", [](AxisSettings& s) { s.encoderMode = 2; },
                  {{"kv4mx_set_encoder_mode", Args{0x800, 0}}}},
        ApplyCase{"encoderOutOfList", [](AxisSettings& s) { s.encoderMode = 4; },
                  {{"kv4mx_set_encoder_mode", std::nullopt}}},
        ApplyCase{"limitHigh", [](AxisSettings& s) { s.limitLogic = 1; },
                  {{"kv4mx_set_limit_sensor", Args{0x18, 0}}}},
        ApplyCase{"limitForeign", [](AxisSettings& s) { s.limitLogic = 2; },
                  {{"kv4mx_set_limit_sensor", std::nullopt}}},
        ApplyCase{"homeInputsHigh",
                  [](AxisSettings& s) { s.homeLogic = s.nearHomeLogic = s.indexLogic = 1; },
                  {{"kv4mx_set_home_cfg", Args{4, 1, 0x10, 0, 0}}}},
        ApplyCase{"homeForeignValuesCountAsLow",
                  [](AxisSettings& s) { s.homeLogic = s.nearHomeLogic = s.indexLogic = 2; },
                  {}},
        ApplyCase{"softLimitLogicSource",
                  [](AxisSettings& s) {
                      s.softLimitEnable = 1;
                      s.softLimitPlus = 123456;
                      s.softLimitMinus = -654321;
                  },
                  {{"kv4mx_set_softlimit", Args{3, 0, 123456, -654321}}}},
        ApplyCase{"softLimitEncoderSource",
                  [](AxisSettings& s) {
                      // Source 1 shows up as 0x20. The limits are not set here, so 1000000 and
                      // -1000000 are the defaults of AxisSettings.
                      s.softLimitEnable = 1;
                      s.softLimitSource = 1;
                  },
                  {{"kv4mx_set_softlimit", Args{3, 0x20, 1000000, -1000000}}}},
        ApplyCase{"softLimitOffIgnoresValues",
                  [](AxisSettings& s) {
                      // softLimitEnable keeps its default, so source and limit must not reach the
                      // driver: the call is still made, with four zeros.
                      s.softLimitSource = 1;
                      s.softLimitPlus = 5;
                  },
                  {}},
        ApplyCase{"inpOn",
                  [](AxisSettings& s) {
                      s.inpEnable = 1;
                      s.inpLogic = 1;
                  },
                  {{"kv4mx_set_inp", Args{0x8000, 0x4000}}}},
        ApplyCase{"inpLogicAnyNonZero", [](AxisSettings& s) { s.inpLogic = 2; },
                  {{"kv4mx_set_inp", Args{0, 0x4000}}}},
        ApplyCase{"alarmOn",
                  [](AxisSettings& s) {
                      // Enable and logic are separate bits in separate arguments. The next case
                      // sets alarmEnable to 2 and expects the default call, so 2 does not switch
                      // the alarm on; inpLogic by contrast counts as set at 2.
                      s.alarmEnable = 1;
                      s.alarmLogic = 1;
                  },
                  {{"kv4mx_set_alarm", Args{0x2000, 0x1000}}}},
        ApplyCase{"alarmEnableForeign", [](AxisSettings& s) { s.alarmEnable = 2; }, {}},
        ApplyCase{"filterDelay3Mask3", Filter(3, 0x03),
                  {{"kv4mx_set_filter", Args{1, 0x0300, 0x4000}}}},
        ApplyCase{"filterDelay1", Filter(1, 0x10), {{"kv4mx_set_filter", Args{1, 0x1000, 0}}}},
        ApplyCase{"filterDelay8", Filter(8, 0x1F),
                  {{"kv4mx_set_filter", Args{1, 0x1F00, 0xE000}}}},
        ApplyCase{"filterNoMask", Filter(2, 0), {}},
        ApplyCase{"filterNoDelay", Filter(0, 0x05), {}},
        ApplyCase{"filterDelayAbove8", Filter(9, 0x01), {{"kv4mx_set_filter", std::nullopt}}},
        ApplyCase{"filterDelayNegative", Filter(-1, 0x01), {{"kv4mx_set_filter", std::nullopt}}},
        ApplyCase{"intDriveFinished", IntMask(0x80), {{"kv4mx_set_int_factor", Args{0x8000}}}},
        ApplyCase{"intHomeFinishedDoesNotFit", IntMask(0x100), {}},
        ApplyCase{"intAll", IntMask(0x1FF), {{"kv4mx_set_int_factor", Args{0xFF00}}}}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.what); });

// A failing call must not end the sequence: nine calls is the full default list, and applied is
// set regardless of the results.
TEST(ApplyAxisSettings, MarksAppliedEvenWhenTheDriverFails) {
    RecordingDriver driver;
    driver.FailEverything(-115);
    AxisSettings s;
    ApplyAxisSettings(driver, kSlot, kAxis, s);
    EXPECT_EQ(s.applied, 1);
    EXPECT_EQ(driver.Calls().size(), 9u) << driver.Dump();
}

}  // namespace
}  // namespace pavo

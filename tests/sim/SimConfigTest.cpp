/*
 * Checks how a JSON description becomes modules and axes, and how a bad one reaches the caller.
 * FromJson and FromEnvironment report a fault in the error field of the returned config, which
 * stays empty on success. A Controller built from such a config turns the error into a return code
 * of -324 and one line on standard error, while a valid config without modules gives -316.
 * KV4MX_SIM_CONFIG is shared by the whole process, so the tests that set it also unset it.
 */
#include "sim/SimConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "sim/Controller.h"
#include "sim/ManualClock.h"

namespace sim {
namespace {

TEST(SimConfig, BuiltInHasTwoModulesWithAnEmptySlotBetweenAndTheTableDefaultsInRange) {
    SimConfig c = SimConfig::BuiltIn();
    ASSERT_EQ(2u, c.modules.size());
    EXPECT_EQ(1, c.modules[0].slot);
    EXPECT_EQ(3, c.modules[1].slot);
    // The speeds, acceleration and jerk tested below must be accepted by the built-in axis, or
    // drives using them would fall outside its range.
    const AxisConfig& a = c.modules[0].axes[0];
    EXPECT_TRUE(a.minSpeed <= 5000 && a.maxSpeed >= 50000);
    EXPECT_TRUE(a.minAcc <= 80000 && a.maxAcc >= 80000);
    EXPECT_TRUE(a.minJerk <= 500000 && a.maxJerk >= 500000);
}

TEST(SimConfig, ReadsModulesAndAxisSettings) {
    SimConfig c = SimConfig::FromJson(R"({"modules": [
        {"slot": 5, "card_id": 9, "axes": [{}, {"range": {"max_speed": 100000},
         "limit_plus": 7000, "home": [-5, 5], "levels": {"limit": 1}, "alarm": true}]},
        {"slot": 0}]})",
                                      "c.json");
    // Stops here on a parse error and prints its text, before the modules are indexed.
    ASSERT_EQ("", c.error);
    ASSERT_EQ(2u, c.modules.size());
    EXPECT_EQ(5, c.modules[0].slot);
    EXPECT_EQ(9, c.modules[0].cardId);
    const AxisConfig& y = c.modules[0].axes[1];
    EXPECT_EQ(100000, y.maxSpeed);
    EXPECT_EQ(7000, y.limitPlus);
    EXPECT_EQ(-5, y.homeLow);
    EXPECT_EQ(1, y.limitLevel);
    EXPECT_TRUE(y.alarm);
    // The first axis is an empty object and must keep the default, untouched by the 100000 set for
    // its neighbour.
    EXPECT_EQ(4000000, c.modules[0].axes[0].maxSpeed);
    // Slot 0 is valid, and modules keep the order of the file: 5 comes before 0.
    EXPECT_EQ(0, c.modules[1].slot);
}

// Each message must start with the file name, contain both the place and the fault, and stay on
// one line.
TEST(SimConfig, AMalformedFileIsNamedWithThePlaceAndTheFault) {
    using namespace std::string_view_literals;
    struct Case {
        // A string_view keeps its length, which the case with an embedded NUL needs: as a plain C
        // string it would end after the first 15 bytes and look like a valid document.
        std::string_view text;
        const char* place;
        const char* fault;
    } cases[] = {
        {R"({"modules": [{"slot": 1,}]})", "line 1", "syntax error"},
        {R"({"modules": [{"slot": 1e400}]})", "1e400", "overflow"},
        {R"({"modules": [{"slot": 1, "axes": [{}, {"home": [-5, 5], "home": [-9, 9]}]}]})",
         "modules[0].axes[1]", "key \"home\" appears twice"},
        {R"({"modules": [{"slot": 1}], "modules": []})", "document",
         "key \"modules\" appears twice"},
        {R"({"modules": [{"slot": 1, "card_id": 4}, {"slot": 4}]})", "modules[1].card_id",
         "card id 4 is used twice"},
        {"\xEF\xBB\xBF{\"modules\": []}", "document", "byte-order mark"},
        {"{\"modules\": []}\0{\"modules\": [{\"slot\": 9}]}"sv, "document",
         "NUL byte at offset 15"},
        {R"({"modules": [{"slot": 8}]})", "modules[0].slot", "0..7"},
        {R"({"modules": [{"slot": 1}, {"slot": 1}]})", "modules[1].slot", "twice"},
        {R"({"modules": [{"slot": 1, "axes": [{}, {"home": [5, -5]}]}]})",
         "modules[0].axes[1].home", "low is above high"},
        {R"({"modules": [{"slot": 1, "axes": [{"limt_plus": 5}]}]})",
         "modules[0].axes[0].limt_plus", "unknown key"},
        {R"({"modules": [{"slot": 1, "axes": [{"range": {"min_speed": "1"}}]}]})",
         "modules[0].axes[0].range.min_speed", "integer"},
        {R"({"modules": [{"slot": 1, "axes": [{"levels": {"home": 2}}]}]})",
         "modules[0].axes[0].levels.home", "0..1"},
        {R"({"mods": []})", "mods", "unknown key"},
        // A key holding a line break is still reported on one line.
        {R"({"modules": [], "a\nb\u0001": 1})", "a\\nb\\x01", "unknown key"},
        {R"([1, 2])", "document", "object"},
    };
    for (const auto& c : cases) {
        SimConfig config = SimConfig::FromJson(c.text, "/etc/sim.json");
        SCOPED_TRACE(std::string(c.text));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(0u, config.error.rfind("/etc/sim.json: ", 0)) << config.error;
        EXPECT_NE(std::string::npos, config.error.find(c.place)) << config.error;
        EXPECT_NE(std::string::npos, config.error.find(c.fault)) << config.error;
        EXPECT_EQ(std::string::npos, config.error.find('\n')) << config.error;
    }
}

TEST(SimConfig, ScanFailsOnAMalformedFileWithOneLineOnStandardError) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {R"({"modules": [{"slot": 12}]})", ": modules[0].slot"},
        // A number too large for a double is the JSON library's own error, not a crash.
        {R"({"modules": [{"slot": 1e400}]})", ": number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = testing::TempDir() + "kv4mx_sim_bad.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream(path) << c.text;
        setenv("KV4MX_SIM_CONFIG", path.c_str(), 1);
        SimConfig config = SimConfig::FromEnvironment();
        unsetenv("KV4MX_SIM_CONFIG");
        ManualClock clock;
        Controller controller(clock, config);
        // A nonzero start shows that the failing scan itself writes 0.
        int16_t count = 5;
        // Capturing starts after the controller is built and ends before open_all, so the one line
        // counted below is the one written by the scan.
        testing::internal::CaptureStderr();
        int16_t result = controller.kv4mx_scan(&count, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(-324, result);
        EXPECT_EQ(0, count);
        // Each expected place begins with a colon, so this also requires it to follow the path
        // directly.
        EXPECT_NE(std::string::npos, err.find(path + c.where)) << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        EXPECT_EQ(-324, controller.kv4mx_open_all());
    }
}

TEST(SimConfig, NoFileNamedMeansTheBuiltInControllerAndNoModulesMeansNoCard) {
    unsetenv("KV4MX_SIM_CONFIG");
    EXPECT_EQ(2u, SimConfig::FromEnvironment().modules.size());
    setenv("KV4MX_SIM_CONFIG", "/nonexistent/sim.json", 1);
    EXPECT_EQ("/nonexistent/sim.json: cannot be read", SimConfig::FromEnvironment().error);
    std::string folder = testing::TempDir() + "kv4mx_sim_folder.json";
    // A folder is tried as well because on Linux it can be opened like a file and fails only when
    // read. It must give the same message as a missing path.
    std::filesystem::create_directories(folder);
    setenv("KV4MX_SIM_CONFIG", folder.c_str(), 1);
    EXPECT_EQ(folder + ": cannot be read", SimConfig::FromEnvironment().error);
    std::filesystem::remove(folder);
    unsetenv("KV4MX_SIM_CONFIG");

    // An empty module list is a valid config, so scan and open_all answer -316 for no card, not
    // the -324 of a bad file.
    ManualClock clock;
    Controller empty(clock, SimConfig::FromJson(R"({"modules": []})", "empty"));
    int16_t count = 3;
    EXPECT_EQ(-316, empty.kv4mx_scan(&count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(-316, empty.kv4mx_open_all());
}

}  // namespace
}  // namespace sim

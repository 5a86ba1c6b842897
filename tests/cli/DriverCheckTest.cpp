// --check-driver: a library the program can use passes; a missing entry or a call that
// answers an error fails, named.
#include "cli/DriverCheck.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/RecordingDriver.h"

namespace pavo {
namespace {

#ifdef PAVO_SIM_LIBRARY
TEST(DriverCheck, AcceptsTheSimulatedModules) {
    std::ostringstream out;
    EXPECT_EQ(DriverCheck::Run(PAVO_SIM_LIBRARY, out), 0) << out.str();
    for (const char* text : {"entries: all", "resolved", "kv4mx_scan:", "module 0: slot",
                             "AXIS-U: speed", "servo", "Every call answered 0"}) {
        EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
    }
}
#endif

#ifdef PAVO_PARTIAL_LIBRARY
TEST(DriverCheck, RefusesALibraryMissingAnEntry) {
    std::ostringstream out;
    EXPECT_EQ(DriverCheck::Run(PAVO_PARTIAL_LIBRARY, out), 1);
    EXPECT_NE(out.str().find("cannot be used: the library lacks the driver entries"),
              std::string::npos)
        << out.str();
}
#endif

TEST(DriverCheck, NamesEveryCallThatAnswersAnErrorAndNeverMovesOrSets) {
    RecordingDriver driver;
    // Slots 2 and 5 differ from the module numbers 0 and 1, so a report that mixes up the two
    // would be caught by the texts below.
    driver.SetModules({2, 5});
    driver.SetResult("kv4mx_get_speed", -3);
    std::ostringstream out;
    // Two modules, four axes each: eight failing speed reads.
    EXPECT_EQ(DriverCheck::Converse(driver, out), 8) << out.str();
    EXPECT_NE(out.str().find("kv4mx_get_speed(slot 5, AXIS-Z) answered -3"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("module 1: slot 5"), std::string::npos) << out.str();
    for (const auto& call : driver.Calls()) {
        // A call passes if its name contains "_get_" or is one of these four; a new reading call
        // named otherwise has to be added here.
        const bool asks = call.name.find("_get_") != std::string::npos ||
                          call.name == "kv4mx_scan" || call.name == "kv4mx_motion_done" ||
                          call.name == "kv4mx_open_all" || call.name == "kv4mx_close_all";
        EXPECT_TRUE(asks) << call.name << " changes something";
    }
    // Servo states are still read for all 2 x 4 axes, so a failing speed read does not cut the
    // conversation short.
    EXPECT_EQ(driver.CallsTo("kv4mx_get_out1_status").size(), 8u);
}

TEST(DriverCheck, ADriverWithoutModulesOrWithABadCountFails) {
    struct Case {
        std::vector<int16_t> scan;  // result, then the count written
        int16_t count;
        const char* text;
    };
    // -316 with count 0 is reported as no module, while -1 is reported as a failed scan although
    // its count of 1 looks usable.
    for (const Case& c : {Case{{-316}, 0, "no module found"}, Case{{0}, 12, "a count outside 1..8"},
                          Case{{-1}, 1, "kv4mx_scan answered -1"}}) {
        RecordingDriver driver;
        driver.SetModules({0});
        driver.QueueResults("kv4mx_scan", c.scan);
        driver.SetOutputs("kv4mx_scan", {c.count});
        std::ostringstream out;
        EXPECT_GE(DriverCheck::Converse(driver, out), 1) << c.text;
        EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
        // After a bad scan no module may be asked anything; the range settings stand for such a
        // call.
        EXPECT_TRUE(driver.CallsTo("kv4mx_get_range_settings").empty()) << c.text;
    }
}

}  // namespace
}  // namespace pavo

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
    // These fragments run from the top of the report to its closing line, so a check that stops
    // early misses the later ones even where its first lines are right.
    for (const char* text : {"entries: all", "resolved", "kv4mx_scan:", "module 0: slot",
                             "AXIS-U: speed", "servo", "Every call answered 0"}) {
        EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
    }
}
#endif

#ifdef PAVO_PARTIAL_LIBRARY
TEST(DriverCheck, RefusesALibraryMissingAnEntry) {
    std::ostringstream out;
    // A library that fails the check gives 1. Main's own refusals, a bad option or a report that
    // cannot be written, give 2, so the two stay apart for a caller.
    EXPECT_EQ(DriverCheck::Run(PAVO_PARTIAL_LIBRARY, out), 1);
    EXPECT_NE(out.str().find("cannot be used: the library lacks the driver entries"),
              std::string::npos)
        << out.str();
}
#endif

TEST(DriverCheck, NamesEveryCallThatAnswersAnErrorAndNeverMovesOrSets) {
    RecordingDriver driver;
    // Slots 2 and 5 differ from the module numbers 0 and 1, so a report that mixed up the two
    // would fail the search for "module 1: slot 5" below.
    driver.SetModules({2, 5});
    driver.SetResult("kv4mx_get_speed", -3);
    std::ostringstream out;
    // Two modules, four axes each: eight failing speed reads.
    EXPECT_EQ(DriverCheck::Converse(driver, out), 8) << out.str();
    EXPECT_NE(out.str().find("kv4mx_get_speed(slot 5, AXIS-Z) answered -3"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("module 1: slot 5"), std::string::npos) << out.str();
    // The recorded calls are held against a list of names that ask. A new call in Converse whose
    // name lacks "_get_" fails here until it is added, which belongs only to calls that leave the
    // axes as they are.
    for (const auto& call : driver.Calls()) {
        const bool asks = call.name.find("_get_") != std::string::npos ||
                          call.name == "kv4mx_scan" || call.name == "kv4mx_motion_done" ||
                          call.name == "kv4mx_open_all" || call.name == "kv4mx_close_all";
        EXPECT_TRUE(asks) << call.name << " changes something";
    }
    // Output status is still read on each axis, 2 modules x 4 axes = 8, so a failed speed read
    // does not cut short the rest of that axis or the axes after it.
    EXPECT_EQ(driver.CallsTo("kv4mx_get_out1_status").size(), 8u);
}

TEST(DriverCheck, ADriverWithoutModulesOrWithABadCountFails) {
    struct Case {
        std::vector<int16_t> scan;  // result, then the count written
        int16_t count;
        const char* text;
        std::size_t cardinfoCalls;
    };
    // Result -316 is worded as an absence of modules, while -1 is reported as a failed call;
    // neither leads to a card read. A count of 12 is cut to 8 reads, so module numbers stay in
    // 0..7.
    for (const Case& c :
         {Case{{-316}, 0, "no module found", 0}, Case{{0}, 0, "with a count of 0", 0},
          Case{{0}, 12, "a count of 12, more than the 8 slots; only the first 8 are asked", 8},
          Case{{-1}, 1, "kv4mx_scan answered -1", 0}}) {
        RecordingDriver driver;
        driver.SetModules({0});
        driver.QueueResults("kv4mx_scan", c.scan);
        driver.SetOutputs("kv4mx_scan", {c.count});
        std::ostringstream out;
        // A lower bound, because the case with 12 asks for eight modules where one is set, and
        // those reads may add problems of their own.
        EXPECT_GE(DriverCheck::Converse(driver, out), 1) << c.text;
        EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
        EXPECT_EQ(driver.CallsTo("kv4mx_get_cardinfo").size(), c.cardinfoCalls) << c.text;
    }
}

TEST(DriverCheck, ImpossibleCardInformationIsAProblemReportedAsAnswered) {
    struct Case {
        std::vector<uint8_t> slots;
        const char* text;
        std::size_t axesChecked;
    };
    // Slot 9 leaves no axis to ask, hence 0. With {2, 5, 2} the repeated slot is reported but its
    // axes are not read again: two distinct slots x 4 axes = 8.
    for (const Case& c :
         {Case{{9}, "kv4mx_get_cardinfo(0) answered 0 but gave slot 9, outside 0..7", 0},
          Case{{2, 5, 2},
               "kv4mx_get_cardinfo(2) gave slot 2, as module 0 did: two modules on one slot",
               8}}) {
        RecordingDriver driver;
        driver.SetModules(c.slots);
        std::ostringstream out;
        EXPECT_EQ(DriverCheck::Converse(driver, out), 1) << out.str();
        EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
        // The call did answer 0, so the report must blame the slot it gave and not invent an error
        // code for the call.
        EXPECT_EQ(out.str().find("answered -1"), std::string::npos) << out.str();
        EXPECT_EQ(driver.CallsTo("kv4mx_get_out1_status").size(), c.axesChecked) << c.text;
    }
}

TEST(DriverCheck, AnAxisLineListsWhatAnsweredAndNothingElse) {
    struct Case {
        std::vector<std::string> failing;
        const char* line;
    };
    // The first case drops both leading parts, so the line must open with the encoder. The second
    // keeps the ranges, which end in a semicolon, and drops the command counter after them. The
    // third fails all nine reads and expects words in place of an empty list.
    const Case cases[] = {
        {{"kv4mx_get_range_settings", "kv4mx_get_cmdcounter"},
         "    AXIS-X: encoder 0, speed 0, acceleration 0, at rest, inputs 0x0000, errors "
         "0x0000, servo off\n"},
        {{"kv4mx_get_cmdcounter"}, "jerk 0..0; encoder 0, speed 0"},
        {{"kv4mx_get_range_settings", "kv4mx_get_cmdcounter", "kv4mx_get_enccounter",
          "kv4mx_get_speed", "kv4mx_get_acc", "kv4mx_motion_done", "kv4mx_get_di_status",
          "kv4mx_get_error_status", "kv4mx_get_out1_status"},
         "    AXIS-X: nothing answered\n"},
    };
    for (const Case& c : cases) {
        RecordingDriver driver;
        driver.SetModules({0});
        driver.SetRange({});
        for (const std::string& name : c.failing)
            driver.SetResult(name, -3);
        std::ostringstream out;
        DriverCheck::Converse(driver, out);
        EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
        // A separator written before the first item of a group, instead of between items, would
        // show up as ";," here or as ":," below.
        EXPECT_EQ(out.str().find(";,"), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find(":,"), std::string::npos) << out.str();
    }
    // A flag that is neither of its two values is given as the number it was.
    RecordingDriver driver;
    driver.SetModules({0});
    driver.SetOutputs("kv4mx_motion_done", {7, 0});
    driver.SetOutputs("kv4mx_get_out1_status", {2});
    std::ostringstream out;
    // Odd flag values are shown but not counted as problems, since the calls themselves answered
    // 0.
    EXPECT_EQ(DriverCheck::Converse(driver, out), 0);
    EXPECT_NE(out.str().find("done flag 7, inputs"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("output 1 2\n"), std::string::npos) << out.str();
}

#if defined(PAVO_CRASH_LIBRARY) && defined(PAVO_STUCK_LIBRARY)
TEST(DriverCheck, ALibraryThatCrashesOrBlocksIsNamedAndFailsTheCheck) {
    struct Case {
        const char* library;
        const char* failure;
        const char* before;  // printed before the failing call
    };
    const Case cases[] = {
        {PAVO_CRASH_LIBRARY, "  kv4mx_scan crashed (SIGSEGV)\n", "entries: all"},
        {PAVO_STUCK_LIBRARY, "  kv4mx_get_enccounter gave no answer within 1 s on slot 0, AXIS-X\n",
         "module 0: slot 0"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        // The last argument is the deadline in seconds, which the stuck library's message repeats.
        // Run has to return 1 even after the SIGSEGV, so the crash must not take this test process
        // with it.
        EXPECT_EQ(DriverCheck::Run(c.library, out, 1), 1) << out.str();
        EXPECT_NE(out.str().find(c.failure), std::string::npos) << out.str();
        // What was learned before the failure must already be in the report. A missing text fails
        // too, as find then gives npos, which is less than no position.
        EXPECT_LT(out.str().find(c.before), out.str().find(c.failure)) << out.str();
        EXPECT_NE(out.str().find("The check stopped there"), std::string::npos) << out.str();
    }
}
#endif

#ifdef PAVO_SIM_LIBRARY
TEST(DriverCheck, OptionsAndAReportThatCannotBeWrittenGiveStatusTwo) {
    // "5s" begins with a valid number, so the whole text has to be parsed. "nan" compares false
    // with any bound, so a test for being too small or too large does not catch it by itself.
    for (const char* deadline : {"0", "-1", "soon", "5s", "nan", "1e9"}) {
        std::ostringstream out, err;
        EXPECT_EQ(DriverCheck::Main(PAVO_SIM_LIBRARY, deadline, out, err), 2) << deadline;
        EXPECT_NE(err.str().find("--check-driver-timeout"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "") << deadline;
    }
    std::ostringstream out, err;
    // A deadline without a library is refused rather than ignored.
    EXPECT_EQ(DriverCheck::Main("", "2", out, err), 2);
    EXPECT_NE(err.str().find("goes with --check-driver PATH"), std::string::npos) << err.str();

    std::ostringstream good, none;
    // Fractions of a second are accepted, and a passing check leaves the error stream empty.
    EXPECT_EQ(DriverCheck::Main(PAVO_SIM_LIBRARY, "0.5", good, none), 0) << good.str();
    EXPECT_EQ(none.str(), "");

    // Everything passed, but the report did not reach its reader.
    std::ostringstream lost, said;
    lost.setstate(std::ios::badbit);
    // An empty deadline counts as not given. The lost report turns the 0 of a passing check into
    // 2.
    EXPECT_EQ(DriverCheck::Main(PAVO_SIM_LIBRARY, "", lost, said), 2);
    EXPECT_EQ(said.str(), "kv4mx-pavo: cannot write the standard output\n");
}
#endif

}  // namespace
}  // namespace pavo

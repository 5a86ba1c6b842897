/*
 * Tests the recording driver that other tests rely on in place of hardware. A call is logged with
 * its value arguments and then answered from scripted results and outputs, or from built-in
 * answers that describe modules in slots 1 and 3. If these rules shift, tests built on the driver
 * may pass or fail for the wrong reason.
 */
#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

using Args = std::vector<int64_t>;

TEST(RecordingDriver, RecordsValueArgumentsInOrderWithSignsKept) {
    RecordingDriver d;
    int32_t counter = 0;
    d.kv4mx_t_move(3, 2, 10000, 50000, 80000, 90000, -1000, -5);
    d.kv4mx_get_cmdcounter(3, 2, &counter);
    d.kv4mx_open_all();
    ASSERT_EQ(3u, d.Calls().size()) << d.Dump();
    EXPECT_EQ("kv4mx_t_move", d.Calls()[0].name);
    EXPECT_EQ((Args{3, 2, 10000, 50000, 80000, 90000, -1000, -5}), d.Calls()[0].args);
    EXPECT_EQ((Args{3, 2}), d.Calls()[1].args);  // the out pointer is not recorded
    EXPECT_EQ(Args{}, d.Calls()[2].args);
    EXPECT_EQ(1u, d.CallsTo("kv4mx_open_all").size());
    EXPECT_NE(std::string::npos,
              d.Dump().find("kv4mx_t_move(3, 2, 10000, 50000, 80000, 90000, -1000, -5)"));
    d.ClearCalls();
    EXPECT_TRUE(d.Calls().empty());
}

TEST(RecordingDriver, QueuedResultsComeFirstThenTheSetOneThenFailEverything) {
    RecordingDriver d;
    d.FailEverything(-120);
    d.SetResult("kv4mx_reset", -104);
    // Queued results are used up one by one: -1, then -2, after which the set result -104 applies.
    // The general -120 reaches kv4mx_open_all, which has no result of its own.
    d.QueueResults("kv4mx_reset", {-1, -2});
    EXPECT_EQ(-1, d.kv4mx_reset(1));
    EXPECT_EQ(-2, d.kv4mx_reset(1));
    EXPECT_EQ(-104, d.kv4mx_reset(1));
    EXPECT_EQ(-120, d.kv4mx_open_all());
}

TEST(RecordingDriver, ScriptedOutputsAreWrittenEvenWithAnErrorResult) {
    RecordingDriver d;
    // Values go to the out pointers in parameter order: 0 to the done flag, 0x1004 to the status.
    d.SetOutputs("kv4mx_motion_done", {0, 0x1004});
    d.SetResult("kv4mx_motion_done", -125);
    // Starts at 9 so that a written 0 can be told from an untouched variable.
    uint8_t done = 9;
    uint16_t status = 0;
    EXPECT_EQ(-125, d.kv4mx_motion_done(1, 1, &done, &status));
    EXPECT_EQ(0, done);
    EXPECT_EQ(0x1004, status);
}

TEST(RecordingDriver, BuiltInAnswersListTheModulesAndTheirRange) {
    RecordingDriver d;
    int16_t count = 0;
    kv4mx_cardinfo info{};
    EXPECT_EQ(0, d.kv4mx_scan(&count, 0));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, d.kv4mx_get_cardinfo(1, &info, 0));
    EXPECT_EQ(3, info.slot);
    EXPECT_EQ(-202, d.kv4mx_get_cardinfo(2, &info, 0));

    kv4mx_range range{};
    d.kv4mx_get_range_settings(1, 1, &range);
    // The limits must leave room for these values, so that moves using them are not out of range
    // by default.
    EXPECT_LE(range.min_speed, 10000);
    EXPECT_GE(range.max_speed, 50000);
    EXPECT_LE(range.min_acc, 80000);
    EXPECT_LE(range.min_jerk, 500000);
    EXPECT_GE(range.max_jerk, 500000);

    uint8_t done = 0, out1 = 7;
    uint16_t status = 1;
    d.kv4mx_motion_done(1, 1, &done, &status);
    d.kv4mx_get_out1_status(1, 1, &out1);
    // By default a motion counts as finished with no reason given, so code waiting for the end of
    // a move does not wait for ever.
    EXPECT_EQ(1, done);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, out1);

    d.SetModules({});
    EXPECT_EQ(-316, d.kv4mx_scan(&count, 0));
    // The count is written along with the error, replacing the 2 from the first scan.
    EXPECT_EQ(0, count);
}

}  // namespace
}  // namespace pavo

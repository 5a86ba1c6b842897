/*
 * Checks how the simulated controller's configuration is read: from a JSON string, from the file
 * that KV4MX_SIM_CONFIG names, and through the built library. A configuration that cannot be used
 * comes back with its `error` text filled in rather than as an exception; a `Controller` built on
 * it then answers its calls with -324. The tests follow that path from the parsed fields, through
 * the wording of the fault line, to the driver's return code. The environment variable is shared
 * by the whole process, so tests that set it also clear it again.
 */
#include "sim/SimConfig.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "sim/Controller.h"
#include "sim/ManualClock.h"

namespace sim {
namespace {

// Slots 1 and 3 are taken, so slot 2 is the gap. The range checks ask only that the limits enclose
// the default speeds, acceleration and jerk, so the limits may be widened without touching this
// test.
TEST(SimConfig, BuiltInHasTwoModulesWithAnEmptySlotBetweenAndTheTableDefaultsInRange) {
    SimConfig c = SimConfig::BuiltIn();
    ASSERT_EQ(2u, c.modules.size());
    EXPECT_EQ(1, c.modules[0].slot);
    EXPECT_EQ(3, c.modules[1].slot);
    const AxisConfig& a = c.modules[0].axes[0];
    EXPECT_TRUE(a.minSpeed <= 5000 && a.maxSpeed >= 50000);
    EXPECT_TRUE(a.minAcc <= 80000 && a.maxAcc >= 80000);
    EXPECT_TRUE(a.minJerk <= 500000 && a.maxJerk >= 500000);
}

// Modules keep the order of the document, not of their slots: slot 5 stays ahead of slot 0. Keys
// left out fall back to defaults, which is why the empty first axis still has a maximum speed of
// 4000000 while its neighbour has 100000.
TEST(SimConfig, ReadsModulesAndAxisSettings) {
    SimConfig c = SimConfig::FromJson(R"({"modules": [
        {"slot": 5, "card_id": 9, "axes": [{}, {"range": {"max_speed": 100000},
         "limit_plus": 7000, "home": [-5, 5], "levels": {"limit": 1}, "alarm": true}]},
        {"slot": 0}]})",
                                      "c.json");
    // Asserted rather than expected, because the lines below index into `modules` and `axes`,
    // which a failed parse need not have filled.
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
    EXPECT_EQ(4000000, c.modules[0].axes[0].maxSpeed);
    EXPECT_EQ(0, c.modules[1].slot);
}

TEST(SimConfig, ReadsTheFaultsOfAnAxisAndLeavesTheOthersHealthy) {
    SimConfig c = SimConfig::FromJson(R"({"modules": [{"slot": 1, "axes": [{}, {"faults": {
        "encoder_reversed": true, "encoder_ratio": 1.25, "limits_swapped": true,
        "stuck": {"home": "active", "inp": "inactive", "limit_minus": "active"},
        "backlash": 40, "lost_pulses": {"above_speed": 30000, "above_acc": 2000000, "share": 0.2},
        "home_jitter": 15, "alarm_following_error": 500}}]}]})",
                                      "c.json");
    ASSERT_EQ("", c.error);
    const AxisFaults& f = c.modules[0].axes[1].faults;
    EXPECT_TRUE(f.encoderReversed);
    // Fractions are held as whole parts per million: 1.25 becomes 1250000 here, and the share of
    // 0.2 below becomes 200000.
    EXPECT_EQ(1250000, f.encoderRatioPpm);
    EXPECT_TRUE(f.limitsSwapped);
    // Stuck inputs are gathered into two bit masks, one for each forced state. The two inputs
    // given as "active" share this mask (0x0024 together), and the "inactive" one sets its bit in
    // the other.
    EXPECT_EQ(0x0020 | 0x0004, f.stuckActive);
    EXPECT_EQ(0x0100, f.stuckInactive);
    EXPECT_EQ(40, f.backlash);
    EXPECT_EQ(30000, f.stallSpeed);
    EXPECT_EQ(2000000, f.stallAcc);
    EXPECT_EQ(200000, f.stallSharePpm);
    EXPECT_EQ(15, f.homeJitter);
    EXPECT_EQ(500, f.alarmFollowingError);
    // The first axis is an empty object beside the faulty one, so a fault leaking from one axis to
    // another would show here. A healthy encoder ratio is 1000000, that is 1.0, not zero.
    const AxisFaults& healthy = c.modules[0].axes[0].faults;
    EXPECT_FALSE(healthy.encoderReversed || healthy.limitsSwapped || healthy.Stalls());
    EXPECT_EQ(1000000, healthy.encoderRatioPpm);
    EXPECT_EQ(0, healthy.stuckActive | healthy.stuckInactive);
    EXPECT_EQ(0, healthy.backlash + healthy.homeJitter + healthy.alarmFollowingError);
}

TEST(SimConfig, AMalformedFileIsNamedWithThePlaceAndTheFault) {
    using namespace std::string_view_literals;
    // `text` is a string_view because one case carries a NUL byte: with the `sv` suffix the bytes
    // behind it still reach the parser, where a plain C string would end early. The valid document
    // before it is 15 bytes long (offsets 0 to 14), hence the NUL at offset 15.
    struct Case {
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
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"backlas": 3}}]}]})",
         "modules[0].axes[0].faults.backlas", "unknown key"},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"encoder_ratio": 0}}]}]})",
         "modules[0].axes[0].faults.encoder_ratio", "0.000001..100"},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"stuck": {"home": "on"}}}]}]})",
         "modules[0].axes[0].faults.stuck.home", "\"active\" or \"inactive\""},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"stuck": {"drv": "active"}}}]}]})",
         "modules[0].axes[0].faults.stuck.drv", "unknown key"},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"lost_pulses": {"share": 0.5}}}]}]})",
         "modules[0].axes[0].faults.lost_pulses", "needs above_speed or above_acc"},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"lost_pulses":
            {"above_speed": 9, "share": 2}}}]}]})",
         "modules[0].axes[0].faults.lost_pulses.share", "0..1"},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"backlash": -1}}]}]})",
         "modules[0].axes[0].faults.backlash", "0..1000000"},
        {R"({"modules": [{"slot": 1, "axes": [{"faults": {"limits_swapped": 1}}]}]})",
         "modules[0].axes[0].faults.limits_swapped", "true or false"},
        {R"({"mods": []})", "mods", "unknown key"},
        // A key holding a line break is still reported on one line.
        {R"({"modules": [], "a\nb\u0001": 1})", "a\\nb\\x01", "unknown key"},
        {R"([1, 2])", "document", "object"},
    };
    for (const auto& c : cases) {
        SimConfig config = SimConfig::FromJson(c.text, "/etc/sim.json");
        SCOPED_TRACE(std::string(c.text));
        // `rfind` with position 0 can match only at the very start, so this is a "starts with"
        // test: the file's name must lead the message.
        EXPECT_EQ(0u, config.error.rfind("/etc/sim.json: ", 0)) << config.error;
        EXPECT_NE(std::string::npos, config.error.find(c.place)) << config.error;
        EXPECT_NE(std::string::npos, config.error.find(c.fault)) << config.error;
        EXPECT_EQ(std::string::npos, config.error.find('\n')) << config.error;
    }
}

// A bad configuration does not stop the controller from being built; the fault surfaces at the
// first scan, as a return code and a line on standard error.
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
        // The stream is a temporary, closed and flushed at the end of this statement, so the whole
        // text is on disk before the configuration is read.
        std::ofstream(path) << c.text;
        setenv("KV4MX_SIM_CONFIG", path.c_str(), 1);
        SimConfig config = SimConfig::FromEnvironment();
        unsetenv("KV4MX_SIM_CONFIG");
        ManualClock clock;
        Controller controller(clock, config);
        // Starts at a nonzero value so that the later check for 0 proves the failing scan wrote
        // the count.
        int16_t count = 5;
        // Capture begins after the controller is built, so the line counted below must come from
        // the scan itself.
        testing::internal::CaptureStderr();
        int16_t result = controller.kv4mx_scan(&count, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(-324, result);
        EXPECT_EQ(0, count);
        EXPECT_NE(std::string::npos, err.find(path + c.where)) << err;
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        // Opening after the failed scan gives the same code, so a caller that ignores the scan's
        // result still learns of the fault.
        EXPECT_EQ(-324, controller.kv4mx_open_all());
    }
}

TEST(SimConfig, NoFileNamedMeansTheBuiltInControllerAndNoModulesMeansNoCard) {
    // The variable may be set in the shell that runs the tests; without clearing it the built-in
    // controller would not be what is read.
    unsetenv("KV4MX_SIM_CONFIG");
    EXPECT_EQ(2u, SimConfig::FromEnvironment().modules.size());
    setenv("KV4MX_SIM_CONFIG", "/nonexistent/sim.json", 1);
    EXPECT_EQ("/nonexistent/sim.json: cannot be read", SimConfig::FromEnvironment().error);
    std::string folder = testing::TempDir() + "kv4mx_sim_folder.json";
    // A folder exists and has a name ending in .json, yet it must give the same message as a
    // missing file.
    std::filesystem::create_directories(folder);
    setenv("KV4MX_SIM_CONFIG", folder.c_str(), 1);
    EXPECT_EQ(folder + ": cannot be read", SimConfig::FromEnvironment().error);
    std::filesystem::remove(folder);
    unsetenv("KV4MX_SIM_CONFIG");

    ManualClock clock;
    // An empty module list is a valid document, so this is no configuration error: the code is
    // -316, for no card found, instead of -324.
    Controller empty(clock, SimConfig::FromJson(R"({"modules": []})", "empty"));
    int16_t count = 3;
    EXPECT_EQ(-316, empty.kv4mx_scan(&count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(-316, empty.kv4mx_open_all());
}

// The controller named by KV4MX_SIM_CONFIG.
SimConfig FromFile(const std::string& path) {
    // The last argument lets this replace a value already set. Changing the environment is not
    // thread-safe in general; the writer thread running during one of the calls below never
    // touches it.
    setenv("KV4MX_SIM_CONFIG", path.c_str(), 1);
    SimConfig config = SimConfig::FromEnvironment();
    unsetenv("KV4MX_SIM_CONFIG");
    return config;
}

// A FIFO would hold the first call until something writes to it, and a device could be read
// until memory runs out: neither is opened for reading.
TEST(SimConfig, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string fifo = testing::TempDir() + "kv4mx_sim_fifo.json";
    // A FIFO left by an earlier run that was cut short would make `mkfifo` fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Should the FIFO be opened after all, a writer comes by and leaves, so the test fails
    // rather than hangs.
    std::atomic<bool> over{false};
    // A non-blocking open for writing fails while nobody has the FIFO open for reading, so the
    // loop gets a descriptor only if the code under test did open it. It gives up after 500 tries
    // 10 ms apart, about 5 seconds.
    std::thread writer([&] {
        for (int i = 0; i < 500 && !over; ++i) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    SimConfig config = FromFile(fifo);
    // Set before the join, which would otherwise wait out the remaining tries. No assertion may
    // return between starting the thread and joining it, since destroying a joinable thread ends
    // the process.
    over = true;
    writer.join();
    std::filesystem::remove(fifo);
    EXPECT_EQ(fifo + ": not a regular file", config.error);
    EXPECT_TRUE(config.modules.empty());
    // /dev/null would read as an empty file and do no harm, but it is refused with the same words:
    // the kind of file decides, not its content.
    for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/null"}) {
        EXPECT_EQ(std::string(device) + ": not a regular file", FromFile(device).error);
    }
}

TEST(SimConfig, AFileOfMoreThanOneMebibyteIsRefusedUnread) {
    const std::string path = testing::TempDir() + "kv4mx_sim_big.json";
    const std::string doc = R"({"modules": [{"slot": 6}]})";
    // The limit is inclusive: 1048576 bytes load, 1048577 are refused. Padding with spaces keeps
    // the JSON valid, so size is the only difference between the two.
    for (size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1}) {
        SCOPED_TRACE(size);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << doc << std::string(size - doc.size(), ' ');
        ASSERT_EQ(size, std::filesystem::file_size(path));
        SimConfig config = FromFile(path);
        if (size == size_t{1} << 20) {
            EXPECT_EQ("", config.error);
            ASSERT_EQ(1u, config.modules.size());
            EXPECT_EQ(6, config.modules[0].slot);
        } else {
            EXPECT_EQ(path + ": larger than 1 MiB", config.error);
        }
    }
    // 3 GB of nothing (a sparse file): refused by its size, never read.
    std::filesystem::resize_file(path, uintmax_t{3} << 30);
    EXPECT_EQ(path + ": larger than 1 MiB", FromFile(path).error);
    std::filesystem::remove(path);
}

// Whatever the document holds, its fault is one short line: long keys, tokens and places are
// cut off, and line breaks of any kind are written as escapes.
TEST(SimConfig, TheFaultLineIsShortAndOnOneLineWhateverTheFileHolds) {
    // At 2 MiB this is over the file size limit, yet `FromJson` still parses it: that limit
    // belongs to reading files, not to parsing text.
    const std::string huge(2 << 20, 'k');
    std::string nested = R"({"modules": [], "deep": )";
    // Builds 20000 objects inside one another with the repeated key in the innermost, so the place
    // to report is itself enormous. The expected fault is the repeated key although "deep" is
    // unknown too.
    for (int i = 0; i < 20000; ++i) {
        nested += R"({"d": )";
    }
    nested += R"({"a": 1, "a": 2})" + std::string(20000, '}') + "}";
    struct Case {
        std::string text;
        const char* fault;
    } cases[] = {
        {R"({"modules": [], ")" + huge + R"(": 1})", "unknown key"},
        {R"({"modules": [], ")" + huge + R"(": 1, ")" + huge + R"(": 2})", "appears twice"},
        {R"({"modules": [], ")" + huge, "syntax error"},
        {R"({"modules": [tru)" + huge + "]}", "syntax error"},
        {nested, "key \"a\" appears twice"},
        {"{\"modules\": [], \"a\\u0085b\\u2028c\\u2029d\\u001be\": 1}",
         "a\\u0085b\\u2028c\\u2029d\\x1be: unknown key"},
        {"{\"modules\": [], \"a\xC2\x85\xE2\x80\xA8\": 1}", "a\\u0085\\u2028: unknown key"},
        {"{\"modules\": [], \"\xFF\": 1}", "\\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The second source name holds line separators and 2 MiB of letters, so the name needs the
        // same escaping and cutting as the document's own text.
        for (const std::string& source :
             {std::string("/etc/sim.json"), std::string("/etc/\xC2\x85\xE2\x80\xA9/") + huge}) {
            SimConfig config = SimConfig::FromJson(c.text, source);
            const std::string& e = config.error;
            // The bound covers the source name as well, and the next check wants the fault still
            // present: cutting a long name must not push the fault off the end.
            EXPECT_LE(e.size(), 1024u);
            EXPECT_NE(std::string::npos, e.find(c.fault)) << e.substr(0, 2000);
            // Read as unsigned char, since where plain char is signed the bytes from 0x80 up would
            // be negative and fail the comparison.
            for (unsigned char b : e) {
                ASSERT_TRUE(b >= 0x20 && b != 0x7F) << e.substr(0, 2000);
            }
            // These sequences consist of bytes from 0x80 up, which the loop above lets through, so
            // they are looked for separately: U+0085, U+2028, U+2029 and a byte that is never
            // valid UTF-8.
            for (const char* separator : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xFF"}) {
                EXPECT_EQ(std::string::npos, e.find(separator)) << e.substr(0, 2000);
            }
            if (source.size() > 100) {
                EXPECT_EQ(0u, e.rfind("/etc/\\u0085\\u2029/kkkk", 0)) << e.substr(0, 200);
            }
        }
    }
}

// The library itself, loaded as the program loads it, with /dev/zero for its controller file:
// its first call fails as a bad file does, and the process lives on.
TEST(SimConfig, TheLibraryRefusesADeviceAsItsControllerFile) {
    // The child takes the risk: if the library crashed or used up memory, only the child would
    // die, and the variable it sets never reaches the test process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("KV4MX_SIM_CONFIG", "/dev/zero", 1);
        void* lib = dlopen(PAVO_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        // `_exit` skips the exit handlers and buffered output copied from the parent, which would
        // otherwise run or appear twice. Status 2 means the library did not load, 3 that the scan
        // was not found or answered wrongly.
        if (lib == nullptr) {
            _exit(2);
        }
        using Scan = int16_t (*)(int16_t*, int16_t);
        auto scan = reinterpret_cast<Scan>(dlsym(lib, "kv4mx_scan"));
        int16_t count = 7;
        _exit(scan != nullptr && scan(&count, 0) == -324 && count == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The exit status has meaning only after a normal exit; a child killed by a signal fails here,
    // with the raw status shown.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
}  // namespace sim

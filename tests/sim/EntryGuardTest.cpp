/*
 * Checks that Guarded turns whatever its callable throws into -100 and one stderr line, and passes
 * an ordinary result through silently.
 */
#include "sim/EntryGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

// Whatever an entry throws, the C caller gets a failure code and one line on stderr.
TEST(EntryGuard, AnExceptionBecomesAFailureAndOneLineNamingTheEntry) {
    struct Case {
        const char* name;
        // The throwing lambdas spell out their int16_t result, since one that only throws would
        // deduce void and not fit this type.
        std::function<int16_t()> run;
        const char* why;
    } cases[] = {
        {"out of memory", []() -> int16_t { throw std::bad_alloc(); }, "out of memory"},
        {"a standard exception", []() -> int16_t { throw std::runtime_error("broken"); }, "broken"},
        {"anything else", []() -> int16_t { throw 42; }, "unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        int16_t result = Guarded("kv4mx_scan", c.run);
        // Reading the text also ends the capture, which must happen before the next pass starts
        // another.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(-100, result);
        EXPECT_EQ(std::string("kv4mx_sim: kv4mx_scan: ") + c.why + "\n", err);
    }
    // A failure code that is returned, not thrown, keeps its value and prints nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(-245, Guarded("kv4mx_t_move", [] { return int16_t{-245}; }));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

}  // namespace
}  // namespace sim

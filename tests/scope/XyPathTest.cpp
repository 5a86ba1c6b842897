// The XY view's planes and the start of its stretch of samples, on hand-made samples.
#include "scope/XyPath.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace pavo {
namespace {

using Planes = std::vector<std::pair<int, int>>;

TEST(XyPathPlanes, TwoAxesMakeOnePlaneThreeMakeThreeOthersNone) {
    const struct {
        std::array<bool, kScopeAxes> used;
        Planes expected;
    } cases[] = {
        {{false, false, false}, {}},     {{true, false, false}, {}},
        {{true, true, false}, {{0, 1}}}, {{false, true, true}, {{1, 2}}},
        {{true, false, true}, {{0, 2}}}, {{true, true, true}, {{0, 1}, {0, 2}, {1, 2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XyPath::Planes(c.used), c.expected) << c.used[0] << c.used[1] << c.used[2];
    }
}

TEST(XyPathFirstSince, FindsTheFirstSampleAtOrAfterATimeInAWrappedRing) {
    ScopeBuffer buffer(8);
    // Twelve samples 10 ms apart into a ring of eight: sequence numbers 4..11 remain, taken
    // at 40..110 ms.
    for (int i = 0; i < 12; ++i) {
        ScopeSample s;
        s.timeUs = 10000 * i;
        buffer.Push(s);
    }
    const struct {
        int64_t fromUs;
        uint64_t expected;
    } cases[] = {
        {-5, 4},    {0, 4},     {40000, 4},   {40001, 5},
        {75000, 8}, {80000, 8}, {110000, 11}, {110001, 12},  // none: one past the newest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XyPath::FirstSince(buffer, c.fromUs), c.expected) << c.fromUs;
    }
    EXPECT_EQ(XyPath::FirstSince(ScopeBuffer(4), 0), 0u) << "an empty ring";
}

}  // namespace
}  // namespace pavo

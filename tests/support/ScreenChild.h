#pragma once

// Where a window goes and how it fits depend on the screens, which the toolkit sets once, as a
// process starts: a test about a given screen runs again in a child process of its own.
#include <gtest/gtest.h>

#include <string>

#include "platform/Geometry.h"

namespace pavo {

class ScreenChild {
public:
    struct Screen {
        int width = 0, height = 0;  // device pixels
        std::string scale = "1";    // the toolkit's scale factor
    };

    // Runs the disabled test `test` ("Suite.DISABLED_Name") of this test program in a child
    // process on the off-screen platform with one screen, `screen`. True when it ran and
    // passed; `output` is what it printed.
    static bool Passes(const std::string& test, const Screen& screen, std::string& output);

    // In the child: its one screen in the toolkit's pixels, checked to be `width` x `height`
    // device pixels at the scale factor it runs at; empty when it is not.
    static pf::Rect Expect(int width, int height);

    // The scale factors a small screen is tried at, and a test's name for each ("x1_5").
    static constexpr const char* kScales[] = {"1", "1.5", "2"};
    static std::string ScaleName(const ::testing::TestParamInfo<const char*>& info);
};

}  // namespace pavo

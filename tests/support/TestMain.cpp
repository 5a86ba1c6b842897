// The main of every test program: the toolkit on its off-screen platform, then GoogleTest.
#include <gtest/gtest.h>

#include "platform/App.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    pf::Platform platform(argc, argv, /*offscreen=*/true);
    return RUN_ALL_TESTS();
}

/*
 * Runs one constant-speed move on the simulated controller and checks it midway and at its end.
 */
#include <cmath>

#include "SimFixture.h"

namespace simtest {
namespace {

class SingleAxisMove : public SimTest {};

TEST_F(SingleAxisMove, ConstantMoveEndsExactlyOnItsPulseCount) {
    ServoOn(X);
    ASSERT_EQ(0, drv().kv4mx_const_move(kSlot, X, 50000, 12345));
    EXPECT_FALSE(Done(X));
    Advance(100);
    EXPECT_EQ(5000, Cmd(X));
    EXPECT_EQ(50000, Speed(X));
    int64_t t = RunUntilDone(X);
    // 12345 pulses at 50000 per second take 246.9 ms, so about 247, of which 100 have already
    // passed.
    EXPECT_NEAR(247 - 100, t, 1);
    EXPECT_EQ(12345, Cmd(X));
    EXPECT_EQ(12345, Enc(X));
    EXPECT_EQ(0x0080, FinishStatus(X));
    EXPECT_EQ(0, Speed(X));
}

}  // namespace
}  // namespace simtest

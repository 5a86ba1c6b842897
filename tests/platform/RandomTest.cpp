/*
 * Pins the generator to one sequence: seed 1 must give the ten listed values, seeding again must
 * restart them, and 100000 further draws must stay within 0 to 32767.
 */
#include <gtest/gtest.h>

#include "platform/Random.h"

namespace pavo {
namespace {

TEST(Random, TheClassicSequenceFromSeedOne) {
    pf::SRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) {
        EXPECT_EQ(pf::Rand(), value);
    }
    pf::SRand(1);
    EXPECT_EQ(pf::Rand(), 41) << "seeding again restarts it";
    for (int i = 0; i < 100000; ++i) {
        const int r = pf::Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    pf::SRand(1);
}

}  // namespace
}  // namespace pavo

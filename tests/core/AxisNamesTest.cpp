/*
 * Checks the conversions between axis masks, indexes and letters: a table drives the lookups by
 * mask, and a loop takes each index to its letter and back to a mask.
 */
#include "core/AxisNames.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

TEST(AxisNames, OnlyOneBitMasksAndTheFourLettersNameAnAxis) {
    struct Case {
        uint32_t mask;
        int index;
        const char* letters;
    };
    // Bit 0 is X and bit 3 is U: 3 yields "XY" but index -1, and 16 lies above the four bits.
    const Case cases[] = {{1, 0, "X"}, {2, 1, "Y"},   {4, 2, "Z"},  {8, 3, "U"},
                          {0, -1, ""}, {3, -1, "XY"}, {16, -1, ""}, {15, -1, "XYZU"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AxisNames::IndexOfMask(c.mask), c.index) << c.mask;
        EXPECT_EQ(AxisNames::LettersOf(c.mask), c.letters) << c.mask;
    }
    for (int i = 0; i < AxisNames::kCount; ++i) {
        EXPECT_EQ(AxisNames::MaskOfLetter(AxisNames::Letter(i)), 1u << i);
    }
    EXPECT_EQ(AxisNames::MaskOfLetter('N'), 0u);  // "None" in an axis combo
    EXPECT_EQ(AxisNames::MaskOfLetter('x'), 0u);
    EXPECT_EQ(AxisNames::TreeLabel(3), "AXIS-U");
}

}  // namespace
}  // namespace pavo

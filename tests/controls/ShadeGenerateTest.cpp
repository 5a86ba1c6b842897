// The background generation, without any window: palette ramp, blend, noise and the kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "controls/ShadeButton.h"
#include "platform/Random.h"

using pavo::IndexedBitmap;
using pavo::ShadeButton;

namespace {

const ShadeButton::RampColors kRamp{{10, 20, 30}, {100, 150, 200}, {250, 240, 230}};
constexpr pf::Color kBlue{55, 55, 255};

ShadeButton::RandomSource Always(int r) {
    return [r] { return r; };
}

// Plays `values` and then zeros.
ShadeButton::RandomSource Script(std::vector<int> values) {
    return [values = std::move(values), at = std::size_t{0}]() mutable {
        return at < values.size() ? values[at++] : 0;
    };
}

IndexedBitmap Make(int w, int h, int kind, int g, const ShadeButton::RandomSource& rand,
                   int coloring = 0) {
    IndexedBitmap bmp;
    EXPECT_TRUE(ShadeButton::Generate(bmp, w, h, kind, g, coloring, kBlue, kRamp, rand));
    return bmp;
}

// Row j counted from the bottom, as the formulas count it.
int PixelFromBottom(const IndexedBitmap& bmp, int i, int j) {
    return bmp.PixelIndex(i, bmp.Height() - 1 - j);
}

}  // namespace

TEST(ShadeRamp, RunsFromShadowThroughFaceToHighlight) {
    IndexedBitmap bmp = Make(2, 2, 0, 0, Always(0));
    ASSERT_EQ(bmp.PaletteSize(), 256);
    EXPECT_EQ(bmp.PaletteEntry(0), kRamp.shadow);
    // (10 * 64 + 100 * 64) / 128 ...
    EXPECT_EQ(bmp.PaletteEntry(64), (pf::Color{55, 85, 115}));
    // (10 + 100 * 127) / 128 = 99.3, (20 + 150 * 127) / 128 = 148.98, (30 + 200 * 127) / 128
    EXPECT_EQ(bmp.PaletteEntry(127), (pf::Color{99, 148, 198}));
    // (100 * 127 + 250) / 128 = 101.2, (150 * 127 + 240) / 128 = 150.7, (200 * 127 + 230) / 128
    EXPECT_EQ(bmp.PaletteEntry(128), (pf::Color{101, 150, 200}));
    EXPECT_EQ(bmp.PaletteEntry(255), kRamp.highlight);
}

TEST(ShadeRamp, ColouringFivePercentTintsItSlightly) {
    IndexedBitmap bmp = Make(2, 2, 0, 0, Always(0), 5);
    // (10 * 95 + 55 * 5) / 100 = 12.25, (20 * 95 + 275) / 100 = 21.75, (30 * 95 + 1275) / 100
    EXPECT_EQ(bmp.PaletteEntry(0), (pf::Color{12, 21, 41}));
    // entry 128 is (101, 150, 200) before the blend
    EXPECT_EQ(bmp.PaletteEntry(128), (pf::Color{98, 145, 202}));
    EXPECT_EQ(bmp.PaletteEntry(255), (pf::Color{240, 230, 231}));
}

struct NoiseCase {
    int g;
    int r;
    int pixel;  // 128 + N as a byte
};

class ShadeNoise : public testing::TestWithParam<NoiseCase> {};

TEST_P(ShadeNoise, EachDrawMapsToOneGrain) {
    const NoiseCase c = GetParam();
    IndexedBitmap bmp = Make(3, 2, 0, c.g, Always(c.r));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            ASSERT_EQ(bmp.PixelIndex(x, y), c.pixel) << "g " << c.g << " r " << c.r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Draws, ShadeNoise,
    testing::Values(NoiseCase{0, 0, 128}, NoiseCase{0, 32766, 128},
                    NoiseCase{0, 32767, 129},  // step 32767: only the maximum adds one
                    NoiseCase{8, 0, 120}, NoiseCase{8, 2046, 120}, NoiseCase{8, 2047, 121},
                    NoiseCase{8, 16376, 128}, NoiseCase{8, 32767, 136},
                    NoiseCase{255, 0, 129},        // 128 - 255 wraps to 129
                    NoiseCase{255, 32767, 128}));  // step 64: 511 - 255 = 256 wraps

TEST(ShadeNoise, GranularityEightStaysWithinEightOfTheMiddleAndVaries) {
    pf::SRand(1);
    IndexedBitmap bmp = Make(400, 200, 0, 8, pf::Rand);
    std::set<int> seen;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            seen.insert(bmp.PixelIndex(x, y));
        }
    }
    EXPECT_EQ(*seen.begin(), 120);
    EXPECT_EQ(*seen.rbegin(), 136);
    EXPECT_EQ(seen.size(), 17u);
}

TEST(ShadeKind4, RowBasesFollowTheCubeWithoutNoise) {
    // H = 4, g = 0: u = 255j/4 - 127 = -127, -64, 0, 64; c = -125, -16, 0, 16
    IndexedBitmap bmp = Make(3, 4, 4, 0, Always(0));
    const int expected[4] = {3, 112, 128, 144};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(PixelFromBottom(bmp, i, j), expected[j]) << "row " << j << " col " << i;
        }
    }
}

TEST(ShadeKind4, GranularityEightRunsFromElevenAtTheBottomTo245AtTheTop) {
    // r = 16376 draws N = 0 at g = 8
    IndexedBitmap bmp = Make(2, 256, 4, 8, Always(16376));
    EXPECT_EQ(PixelFromBottom(bmp, 0, 0), 11);
    EXPECT_EQ(PixelFromBottom(bmp, 1, 255), 245);
    EXPECT_EQ(PixelFromBottom(bmp, 0, 128), 128);
    for (int j = 1; j < 256; ++j) {
        ASSERT_GE(PixelFromBottom(bmp, 0, j), PixelFromBottom(bmp, 0, j - 1)) << "row " << j;
    }
}

struct KindCase {
    int kind;
    int w, h;
    int i, j;  // j from the bottom
    int pixel;
};

class ShadeKinds : public testing::TestWithParam<KindCase> {};

TEST_P(ShadeKinds, PixelAsWorkedOutByHand) {
    const KindCase c = GetParam();
    IndexedBitmap bmp = Make(c.w, c.h, c.kind, 0, Always(0));
    EXPECT_EQ(PixelFromBottom(bmp, c.i, c.j), c.pixel)
        << "kind " << c.kind << " at " << c.i << "," << c.j;
}

// g = 0 and no noise throughout.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShadeKinds,
    testing::Values(
        // 1: (j * 127) / H + (127 * (W - i)) / W
        KindCase{1, 4, 2, 0, 0, 127}, KindCase{1, 4, 2, 3, 1, 94},
        // 2: (j * 255) / H
        KindCase{2, 4, 2, 0, 0, 0}, KindCase{2, 4, 2, 2, 1, 127},
        // 3: (255 * (W - i)) / W
        KindCase{3, 4, 2, 0, 0, 255}, KindCase{3, 4, 2, 3, 1, 63},
        // 5: u = 255 (W - i) / W - 127 = 128 at the left: 128 + 128 wraps to 0
        KindCase{5, 4, 2, 0, 0, 0}, KindCase{5, 4, 2, 1, 1, 144},
        // 6: clamp(128 + cy + cx, 0, 255)
        KindCase{6, 4, 2, 0, 0, 131}, KindCase{6, 4, 2, 1, 1, 144},
        // 7: k = 2, mid row y = 0, e = 4: edge bands at x > 4 and x < -4
        KindCase{7, 12, 4, 0, 2, 255}, KindCase{7, 12, 4, 1, 2, 191}, KindCase{7, 12, 4, 5, 2, 128},
        KindCase{7, 12, 4, 11, 2, 64},
        KindCase{7, 12, 4, 0, 0, 3},  // bottom row: e = 6, no band; base 128 - 125
        // 7, one pixel high: y = 0 and e = W / 2 - k = 4 in the only row
        KindCase{7, 12, 1, 0, 0, 255}, KindCase{7, 12, 1, 5, 0, 3}, KindCase{7, 12, 1, 11, 0, 64},
        // above 8, or negative: grain only
        KindCase{9, 4, 2, 0, 0, 128}, KindCase{-1, 4, 2, 3, 1, 128}));

TEST(ShadeKind7, InnerPixelsTakeTwoGrainsAndTheEdgeBandsOne) {
    // W 12, H 4, g 8: the first 48 draws give N = +8 (the bump's grain), every later one
    // N = -8 (the grain over everything). Middle row: base 128, bands at x > 4 and x < -4.
    int draws = 0;
    const ShadeButton::RandomSource first = Script(std::vector<int>(48, 32767));
    const ShadeButton::RandomSource counted = [&] {
        ++draws;
        return first();
    };
    IndexedBitmap bmp = Make(12, 4, 7, 8, counted);
    EXPECT_EQ(draws, 2 * 12 * 4) << "two draws per pixel";
    EXPECT_EQ(PixelFromBottom(bmp, 5, 2), 128 + 8 - 8);
    EXPECT_EQ(PixelFromBottom(bmp, 0, 2), (255 - 8) - 8);     // left band, second grain only
    EXPECT_EQ(PixelFromBottom(bmp, 11, 2), 8 + 128 / 2 - 8);  // right band
}

TEST(ShadeKind8, StrokesSitUnderTheDiagonalRamp) {
    // First stroke at column 2, row 1, length 2 % 4 + 1 = 3, index 32760 / 819 = 40; every
    // later draw is 0 (strokes of one pixel with index 0 at the corner, no grain).
    IndexedBitmap bmp = Make(8, 8, 8, 0, Script({2, 1, 2, 32760}));
    // a = 107: ramp (j * 107) / 8 + (107 * (8 - i)) / 8
    EXPECT_EQ(PixelFromBottom(bmp, 2, 1), 40 + 13 + 80);
    EXPECT_EQ(PixelFromBottom(bmp, 3, 2), 40 + 26 + 66);
    EXPECT_EQ(PixelFromBottom(bmp, 4, 3), 40 + 40 + 53);
    EXPECT_EQ(PixelFromBottom(bmp, 5, 4), 0 + 53 + 40) << "the stroke is three pixels long";
    EXPECT_EQ(PixelFromBottom(bmp, 1, 1), 0 + 13 + 93);
}

TEST(ShadeKind8, StaysOnTheRampWithTheRealGenerator) {
    pf::SRand(1);
    IndexedBitmap bmp = Make(150, 45, 8, 8, pf::Rand);
    // at most 40 + 99 + 99 + 16
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 150; ++x) {
            ASSERT_LE(bmp.PixelIndex(x, y), 254);
        }
    }
}

TEST(ShadeGenerate, EveryKindFillsTinyAndOddSizesSafely) {
    for (int kind = 0; kind <= 8; ++kind) {
        for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 1}, std::pair{1, 5}, std::pair{7, 3}}) {
            IndexedBitmap bmp;
            ASSERT_TRUE(ShadeButton::Generate(bmp, w, h, kind, 8, 5, kBlue, kRamp, Always(16376)))
                << "kind " << kind << " " << w << "x" << h;
            EXPECT_EQ(bmp.Width(), w);
            EXPECT_EQ(bmp.Height(), h);
        }
    }
    IndexedBitmap empty;
    EXPECT_TRUE(ShadeButton::Generate(empty, 0, 0, 4, 8, 5, kBlue, kRamp, Always(0)));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(ShadeButton::Generate(empty, IndexedBitmap::kMaxSide + 1, 2, 4, 8, 5, kBlue, kRamp,
                                       Always(0)));
}

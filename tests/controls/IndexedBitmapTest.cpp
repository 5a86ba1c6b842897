/*
 * Checks a palettized bitmap down to its bytes: the header and palette in one block, the pixel
 * rows in another. Create sets the size and depth that the other calls work within, and a failed
 * Create leaves the bitmap empty. Coordinates count from the top, while the rows are stored from
 * the bottom, so several tests write through the pixel calls and read the raw bytes, or the
 * reverse. The last test draws into a recording device context to see that the picture arrives the
 * right way up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "RasterDc.h"
#include "controls/IndexedBitmap.h"

using pavo::IndexedBitmap;

namespace {

// Copying the bytes avoids reading through a cast pointer, which would depend on the alignment of
// the buffer.
uint32_t U32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);  // the header is little-endian, as is this machine
    return v;
}

uint16_t U16(const uint8_t* p) {
    uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

TEST(IndexedBitmap, HeaderDescribesABottomUpPalettizedBitmap) {
    IndexedBitmap bmp;
    // Five one-byte pixels pad to 8 bytes a row, so three rows take the 24 bytes expected below.
    ASSERT_TRUE(bmp.Create(5, 3, 8));
    const uint8_t* h = bmp.Info();
    EXPECT_EQ(U32(h + 0), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32(h + 4)), 5);
    EXPECT_EQ(static_cast<int32_t>(U32(h + 8)), 3);  // positive: bottom row first
    EXPECT_EQ(U16(h + 12), 1);
    EXPECT_EQ(U16(h + 14), 8);
    EXPECT_EQ(U32(h + 16), 0u);
    EXPECT_EQ(U32(h + 20), 8u * 3u);
    // The fields are the resolution and the colour counts. A count of zero means the full palette
    // for the depth, which agrees with the 256 entries in InfoSize.
    for (int field = 24; field < 40; field += 4) {
        EXPECT_EQ(U32(h + field), 0u) << "header byte " << field;
    }
    EXPECT_EQ(bmp.InfoSize(), 40 + 256 * 4);
    EXPECT_EQ(bmp.ImageSize(), 24);
}

// The line width is the row's bits rounded up to whole 32-bit words: 33 pixels of 1 bit need two
// words, 8 bytes, and 150 pixels of 8 bits need 38 words, 152 bytes. Depths above 8 bits have no
// palette.
struct LineCase {
    int width;
    int bpp;
    int lineWidth;
    int paletteSize;
};

class IndexedBitmapLines : public testing::TestWithParam<LineCase> {};

TEST_P(IndexedBitmapLines, RowsArePaddedToFourBytes) {
    const LineCase c = GetParam();
    IndexedBitmap bmp;
    ASSERT_TRUE(bmp.Create(c.width, 3, c.bpp));
    EXPECT_EQ(bmp.LineWidth(), c.lineWidth);
    EXPECT_EQ(bmp.ImageSize(), c.lineWidth * 3);
    EXPECT_EQ(bmp.PaletteSize(), c.paletteSize);
    EXPECT_EQ(bmp.InfoSize(), 40 + 4 * c.paletteSize);
    // The image size in the header has to agree with the buffer, padding included.
    EXPECT_EQ(U32(bmp.Info() + 20), static_cast<uint32_t>(c.lineWidth * 3));
}

INSTANTIATE_TEST_SUITE_P(Depths, IndexedBitmapLines,
                         testing::Values(LineCase{1, 1, 4, 2}, LineCase{32, 1, 4, 2},
                                         LineCase{33, 1, 8, 2}, LineCase{17, 2, 8, 4},
                                         LineCase{9, 4, 8, 16}, LineCase{4, 8, 4, 256},
                                         LineCase{5, 8, 8, 256}, LineCase{150, 8, 152, 256},
                                         LineCase{3, 16, 8, 0}, LineCase{3, 24, 12, 0},
                                         LineCase{3, 32, 12, 0}));

TEST(IndexedBitmap, CreateRefusesWhatItCannotHoldAndDropsTheOldContent) {
    IndexedBitmap bmp;
    // Starts from a valid bitmap, so that a refused Create has content to drop.
    ASSERT_TRUE(bmp.Create(4, 4, 8));
    for (auto [w, h, bpp] : {std::tuple{4, 4, 3}, std::tuple{4, 4, 0}, std::tuple{-1, 4, 8},
                             std::tuple{4, -1, 8}, std::tuple{IndexedBitmap::kMaxSide + 1, 1, 8}}) {
        EXPECT_FALSE(bmp.Create(w, h, bpp)) << w << "x" << h << "x" << bpp;
        EXPECT_TRUE(bmp.IsEmpty());
        EXPECT_EQ(bmp.Width(), 0);
        EXPECT_EQ(bmp.PaletteSize(), 0);
    }
    ASSERT_TRUE(bmp.Create(2, 2, 8));
    // Fills the old pixels with a value other than 0, so that leftovers would show after the next
    // Create.
    bmp.Clear(7);
    ASSERT_TRUE(bmp.Create(3, 1, 8));
    EXPECT_EQ(bmp.PixelIndex(0, 0), 0) << "new pixels start at 0";
    EXPECT_EQ(bmp.Height(), 1);
}

TEST(IndexedBitmap, PaletteEntriesAreStoredBlueGreenRedZero) {
    IndexedBitmap bmp;
    ASSERT_TRUE(bmp.Create(2, 2, 4));
    bmp.SetPaletteEntry(15, 10, 20, 30);
    // Entry 15 is the last of a 4-bit palette and starts at byte 40 + 15 * 4 = 100, right after
    // the 40-byte header and the 15 entries before it.
    const uint8_t* e = bmp.Info() + 40 + 15 * 4;
    EXPECT_EQ(e[0], 30);
    EXPECT_EQ(e[1], 20);
    EXPECT_EQ(e[2], 10);
    EXPECT_EQ(e[3], 0);
    EXPECT_EQ(bmp.PaletteEntry(15), (pf::Color{10, 20, 30}));

    // The header is compared along with the palette because entry -1, if it were written, would
    // land on header bytes 36 to 39.
    const std::vector<uint8_t> before(bmp.Info(), bmp.Info() + bmp.InfoSize());
    bmp.SetPaletteEntry(16, 1, 1, 1);
    bmp.SetPaletteEntry(-1, 1, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(bmp.Info(), bmp.Info() + bmp.InfoSize()), before);
}

TEST(IndexedBitmap, BlendMovesEveryEntryTowardTheColour) {
    IndexedBitmap bmp;
    // A depth of 1 bit gives exactly two palette entries, so the checks below cover the whole
    // palette.
    ASSERT_TRUE(bmp.Create(1, 1, 1));
    bmp.SetPaletteEntry(0, 200, 100, 0);
    bmp.SetPaletteEntry(1, 0, 0, 0);
    bmp.BlendPalette({55, 55, 255}, 5);
    // (200 * 95 + 55 * 5) / 100 = 192.75, (100 * 95 + 275) / 100 = 97.75, 1275 / 100 = 12.75
    EXPECT_EQ(bmp.PaletteEntry(0), (pf::Color{192, 97, 12}));
    // Fractions are cut off, not rounded: 55 * 5 / 100 = 2.75 gives 2.
    EXPECT_EQ(bmp.PaletteEntry(1), (pf::Color{2, 2, 12}));

    bmp.BlendPalette({9, 8, 7}, 250);  // cut to 100: the colour itself
    EXPECT_EQ(bmp.PaletteEntry(0), (pf::Color{9, 8, 7}));
    EXPECT_EQ(bmp.PaletteEntry(1), (pf::Color{9, 8, 7}));
}

TEST(IndexedBitmap, PixelsAreAddressedFromTheTopButStoredBottomRowFirst) {
    IndexedBitmap bmp;
    ASSERT_TRUE(bmp.Create(3, 2, 8));
    bmp.SetPixelIndex(2, 0, 9);  // top row
    bmp.SetPixelIndex(0, 1, 4);  // bottom row
    // A row of 3 pixels is padded to 4 bytes, so the top row, stored second, has its third pixel
    // at byte 4 + 2 = 6.
    EXPECT_EQ(bmp.Bits()[bmp.LineWidth() + 2], 9);
    EXPECT_EQ(bmp.Bits()[0], 4);
    EXPECT_EQ(bmp.PixelIndex(2, 0), 9);

    // The copy includes the padding, because x = 3 in the top row would fall on byte 7, inside the
    // buffer, where a write would otherwise go unnoticed.
    const std::vector<uint8_t> before(bmp.Bits(), bmp.Bits() + bmp.ImageSize());
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1}, std::pair{0, 2}}) {
        bmp.SetPixelIndex(x, y, 77);
        EXPECT_EQ(bmp.PixelIndex(x, y), 0);
    }
    EXPECT_EQ(std::vector<uint8_t>(bmp.Bits(), bmp.Bits() + bmp.ImageSize()), before);
}

TEST(IndexedBitmap, SubBytePixelsArePackedLeftmostInTheHighBits) {
    IndexedBitmap four;
    ASSERT_TRUE(four.Create(3, 1, 4));
    four.SetPixelIndex(0, 0, 0xA);
    four.SetPixelIndex(1, 0, 0x5);
    // 0x1F is cut to 0xF and, as an even-numbered pixel, goes into the high half of the second
    // byte, giving 0xF0.
    four.SetPixelIndex(2, 0, 0x1F);  // only the low four bits fit
    EXPECT_EQ(four.Bits()[0], 0xA5);
    EXPECT_EQ(four.Bits()[1], 0xF0);
    EXPECT_EQ(four.PixelIndex(1, 0), 0x5);

    IndexedBitmap one;
    ASSERT_TRUE(one.Create(10, 1, 1));
    one.SetPixelIndex(0, 0, 1);
    one.SetPixelIndex(9, 0, 1);
    EXPECT_EQ(one.Bits()[0], 0x80);
    // Pixel 9 is the second pixel of the second byte, so it takes the second-highest bit, 0x40.
    EXPECT_EQ(one.Bits()[1], 0x40);
    // Writing 0 has to clear the old bit, so the pixel's bits cannot simply be OR-ed in.
    one.SetPixelIndex(0, 0, 0);
    EXPECT_EQ(one.Bits()[0], 0x00);
}

TEST(IndexedBitmap, CloneCopiesEverythingAndStaysIndependent) {
    IndexedBitmap source;
    ASSERT_TRUE(source.Create(3, 2, 8));
    source.SetPaletteEntry(7, 1, 2, 3);
    source.SetPixelIndex(1, 1, 7);

    IndexedBitmap copy;
    // The target begins with another size and depth, so Clone has to replace its buffers and not
    // just copy into them.
    ASSERT_TRUE(copy.Create(40, 40, 1));
    copy.Clone(source);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.BitsPerPixel(), 8);
    EXPECT_EQ(copy.LineWidth(), 4);
    EXPECT_EQ(copy.PaletteEntry(7), (pf::Color{1, 2, 3}));
    EXPECT_EQ(copy.PixelIndex(1, 1), 7);
    EXPECT_EQ(0, std::memcmp(copy.Info(), source.Info(), source.InfoSize()));

    // Changing the copy must leave the source as it was, which would fail if the two shared a
    // buffer.
    copy.SetPixelIndex(1, 1, 8);
    copy.SetPaletteEntry(7, 9, 9, 9);
    EXPECT_EQ(source.PixelIndex(1, 1), 7);
    EXPECT_EQ(source.PaletteEntry(7), (pf::Color{1, 2, 3}));

    // Cloning onto itself must not release the content before it is copied; the 8 written above
    // has to survive.
    copy.Clone(copy);
    EXPECT_EQ(copy.PixelIndex(1, 1), 8);
}

TEST(IndexedBitmap, ClearSetsEveryByte) {
    IndexedBitmap bmp;
    ASSERT_TRUE(bmp.Create(5, 3, 8));
    bmp.Clear(0x3C);
    // Runs over all 24 bytes, so the three padding bytes of each row are checked as well as the 15
    // pixels.
    for (int i = 0; i < bmp.ImageSize(); ++i) {
        ASSERT_EQ(bmp.Bits()[i], 0x3C) << "byte " << i;
    }
}

TEST(IndexedBitmap, DrawCopiesTheWholeBitmapUnscaledAtThePoint) {
    IndexedBitmap bmp;
    ASSERT_TRUE(bmp.Create(3, 2, 8));
    bmp.SetPaletteEntry(1, 10, 0, 0);
    bmp.SetPaletteEntry(2, 0, 20, 0);
    bmp.SetPixelIndex(0, 0, 1);  // top left
    bmp.SetPixelIndex(2, 1, 2);  // bottom right

    RasterDc dc(8, 8);
    bmp.Draw(dc, 4, 5);
    ASSERT_EQ(dc.Count(RasterDc::Op::Dib), 1);
    // The far corner is 4 + 3 = 7 and 5 + 2 = 7, exclusive, so the two unpainted pixels checked
    // below lie just outside.
    EXPECT_EQ(dc.First(RasterDc::Op::Dib)->rect, (pf::Rect{4, 5, 7, 7}));
    EXPECT_EQ(dc.At(4, 5), (pf::Color{10, 0, 0}));
    EXPECT_EQ(dc.At(6, 6), (pf::Color{0, 20, 0}));
    // This pixel was never set, so it shows palette entry 0, which is black after Create.
    EXPECT_EQ(dc.At(5, 5), (pf::Color{0, 0, 0}));
    EXPECT_EQ(dc.At(7, 5), RasterDc::kUnpainted);
    EXPECT_EQ(dc.At(4, 7), RasterDc::kUnpainted);

    IndexedBitmap empty;
    empty.Draw(dc, 0, 0);
    EXPECT_EQ(dc.Count(RasterDc::Op::Dib), 1) << "nothing to copy from an empty bitmap";
}

/*
 * Holds a bitmap as two byte vectors, one with the header and palette and one with the pixel rows,
 * in the layout that Draw hands directly to DrawDib. Create sizes both and has to succeed before
 * palette or pixel calls have any effect. The palette methods edit the first vector in place, and
 * the pixel methods reach the second through Locate, which does the bounds check for both. On an
 * empty bitmap setters do nothing and getters return zero or black.
 */
#include "controls/IndexedBitmap.h"

#include <algorithm>

namespace pavo {

namespace {

constexpr int kHeaderSize = 40;

int PaletteEntriesFor(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
            return 2;
        case 2:
            return 4;
        case 4:
            return 16;
        case 8:
            return 256;
        // Depths above 8 bits store colours directly, so their info block is the header alone.
        default:
            return 0;
    }
}

bool IsSupportedDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

// Writes the low byte first whatever the host's byte order; the caller must make sure the bytes
// exist.
void PutU16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    PutU16(out, at, v);
    PutU16(out, at + 2, v >> 16);
}

}  // namespace

int IndexedBitmap::LineWidthFor(int width, int bitsPerPixel) {
    // Rounds the row's bits up to whole 32-bit units: 5 pixels at 8 bits are 40 bits, (40 + 31) /
    // 32 gives 2 units, so 8 bytes.
    return ((bitsPerPixel * width + 31) / 32) * 4;
}

void IndexedBitmap::Release() {
    width_ = height_ = bpp_ = 0;
    info_.clear();
    bits_.clear();
}

bool IndexedBitmap::Create(int width, int height, int bitsPerPixel) {
    // Runs before the checks, so a rejected request also discards the old content.
    Release();
    if (!IsSupportedDepth(bitsPerPixel) || width < 0 || height < 0 || width > kMaxSide ||
        height > kMaxSide) {
        return false;
    }
    width_ = width;
    height_ = height;
    bpp_ = bitsPerPixel;
    // Fits in an int thanks to kMaxSide: at 32 bits the largest image is 65536 * 16384 = 2^30
    // bytes. A zero side succeeds with no pixel bytes, leaving IsEmpty true although the palette
    // exists.
    const int imageSize = LineWidthFor(width, bitsPerPixel) * height;
    // 40 + 4 * 256 = 1064 bytes at 8 bits. The zero fill also makes the palette black and covers
    // the header fields not written below.
    info_.assign(kHeaderSize + 4 * PaletteEntriesFor(bitsPerPixel), 0);
    PutU32(info_, 0, kHeaderSize);
    PutU32(info_, 4, static_cast<uint32_t>(width));
    PutU32(info_, 8, static_cast<uint32_t>(height));  // positive: bottom row first
    PutU16(info_, 12, 1);                             // planes
    PutU16(info_, 14, static_cast<uint32_t>(bitsPerPixel));
    PutU32(info_, 16, 0);  // no compression
    PutU32(info_, 20, static_cast<uint32_t>(imageSize));
    bits_.assign(static_cast<std::size_t>(imageSize), 0);
    return true;
}

int IndexedBitmap::PaletteSize() const {
    return info_.empty() ? 0 : PaletteEntriesFor(bpp_);
}

int IndexedBitmap::LineWidth() const {
    return LineWidthFor(width_, bpp_);
}

void IndexedBitmap::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (index < 0 || index >= PaletteSize()) {
        return;
    }
    uint8_t* entry = info_.data() + kHeaderSize + 4 * index;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

pf::Color IndexedBitmap::PaletteEntry(int index) const {
    if (index < 0 || index >= PaletteSize()) {
        return {};
    }
    const uint8_t* entry = info_.data() + kHeaderSize + 4 * index;
    return {entry[2], entry[1], entry[0]};
}

void IndexedBitmap::BlendPalette(pf::Color color, int percent) {
    // At 25 percent a channel of 200 moving toward 100 becomes (200 * 75 + 100 * 25) / 100 = 175.
    // The palette is changed in place, so repeated calls add up.
    const int p = std::clamp(percent, 0, 100);
    auto mix = [p](int channel, int toward) {
        return static_cast<uint8_t>((channel * (100 - p) + toward * p) / 100);
    };
    for (int i = 0; i < PaletteSize(); ++i) {
        const pf::Color e = PaletteEntry(i);
        SetPaletteEntry(i, mix(e.r, color.r), mix(e.g, color.g), mix(e.b, color.b));
    }
}

void IndexedBitmap::Clone(const IndexedBitmap& other) {
    if (&other == this) {
        return;
    }
    width_ = other.width_;
    height_ = other.height_;
    bpp_ = other.bpp_;
    info_ = other.info_;
    bits_ = other.bits_;
}

void IndexedBitmap::Clear(uint8_t value) {
    // Fills whole bytes, row padding included. Below 8 bits one byte spans several pixels: 0x12 at
    // 4 bits alternates indexes 1 and 2.
    std::fill(bits_.begin(), bits_.end(), value);
}

bool IndexedBitmap::Locate(int x, int y, std::size_t& byte, int& shift) const {
    // On false the two outputs are left untouched.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || bpp_ > 8 || bits_.empty()) {
        return false;
    }
    // At 4 bits in a 5 by 3 bitmap, pixel (3, 0) is in stored row 2 at bit 12. Rows take 4 bytes,
    // so byte is 2 * 4 + 1 = 9 and shift is 8 - 4 - 4 = 0, the low half.
    const int row = height_ - 1 - y;  // stored bottom row first
    const int bit = x * bpp_;
    byte = static_cast<std::size_t>(row) * static_cast<std::size_t>(LineWidth()) +
           static_cast<std::size_t>(bit / 8);
    // The leftmost pixel sits in the byte's high bits.
    shift = 8 - bpp_ - bit % 8;
    return true;
}

void IndexedBitmap::SetPixelIndex(int x, int y, uint8_t index) {
    std::size_t byte = 0;
    int shift = 0;
    if (!Locate(x, y, byte, shift)) {
        return;
    }
    // The mask protects neighbouring pixels in the same byte and drops index bits beyond the
    // depth: 0x1A at 4 bits is stored as 0xA.
    const auto mask = static_cast<uint8_t>(((1u << bpp_) - 1u) << shift);
    bits_[byte] = static_cast<uint8_t>((bits_[byte] & ~mask) | ((index << shift) & mask));
}

uint8_t IndexedBitmap::PixelIndex(int x, int y) const {
    std::size_t byte = 0;
    int shift = 0;
    if (!Locate(x, y, byte, shift)) {
        // Callers can't tell this from a real index 0.
        return 0;
    }
    return static_cast<uint8_t>((bits_[byte] >> shift) & ((1u << bpp_) - 1u));
}

void IndexedBitmap::Draw(pf::DC& dc, int x, int y) const {
    if (bits_.empty()) {
        return;
    }
    dc.DrawDib(x, y, info_.data(), bits_.data());
}

}  // namespace pavo

#pragma once

#include <cstdint>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/Geometry.h"

namespace pavo {

// One palettized device-independent bitmap in memory: 40-byte header, palette (blue, green,
// red, 0), bottom-up rows padded to four bytes.
class IndexedBitmap {
public:
    // Largest width or height Create accepts; keeps every pixel formula within 32 bits.
    static constexpr int kMaxSide = 16384;

    // Releases any previous content first. Fails (leaving the bitmap empty) for a depth other
    // than 1, 2, 4, 8, 16, 24 or 32 bits, or a side below 0 or above kMaxSide.
    bool Create(int width, int height, int bitsPerPixel);
    // Ignored when the index is outside the palette.
    void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    pf::Color PaletteEntry(int index) const;  // black outside the palette
    int PaletteSize() const;
    // Every entry moves toward `color` by `percent` (cut to 100).
    void BlendPalette(pf::Color color, int percent);
    void Clone(const IndexedBitmap& other);
    void Clear(uint8_t value);
    // y counted from the top row; ignored outside the bitmap and for depths above 8 bits.
    void SetPixelIndex(int x, int y, uint8_t index);
    uint8_t PixelIndex(int x, int y) const;  // y from the top; 0 outside
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    const uint8_t* Info() const { return info_.data(); }  // header + palette
    int InfoSize() const { return static_cast<int>(info_.size()); }
    int ImageSize() const { return static_cast<int>(bits_.size()); }
    int LineWidth() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bpp_; }
    bool IsEmpty() const { return bits_.empty(); }
    // Copies the whole bitmap unscaled with its top-left corner at (x, y).
    void Draw(pf::DC& dc, int x, int y) const;

    // Bytes of one padded row.
    static int LineWidthFor(int width, int bitsPerPixel);

private:
    void Release();
    // Locates pixel (x, y from the top): its byte and the bit shift inside it.
    bool Locate(int x, int y, std::size_t& byte, int& shift) const;

    int width_ = 0;
    int height_ = 0;
    int bpp_ = 0;
    std::vector<uint8_t> info_;
    std::vector<uint8_t> bits_;
};

}  // namespace pavo

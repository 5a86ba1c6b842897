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
    bool Create(int width, int height, int bitsPerPixel);
    void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
    pf::Color PaletteEntry(int index) const;
    int PaletteSize() const;
    // Every entry moves toward `color` by `percent` (cut to 100).
    void BlendPalette(pf::Color color, int percent);
    void Clone(const IndexedBitmap& other);
    void Clear(uint8_t value);
    // y counted from the top row; ignored outside the bitmap.
    void SetPixelIndex(int x, int y, uint8_t index);
    uint8_t PixelIndex(int x, int y) const;  // y from the top
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    const uint8_t* Info() const { return info_.data(); }  // header + palette
    int LineWidth() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bpp_; }
    void Draw(pf::DC& dc, int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    int bpp_ = 0;
    std::vector<uint8_t> info_;
    std::vector<uint8_t> bits_;
};

}  // namespace pavo

/*
 * Drawing calls append to a log and, where they colour something, set pixels in one row-major
 * array that starts out as kUnpainted. Rectangles go through Paint to Put, bitmaps straight to
 * Put, and Put drops whatever falls outside the grid. Right and bottom edges are exclusive
 * throughout. Log entries keep the rectangle as requested, even where its pixels were clipped.
 */
#include "RasterDc.h"

#include <algorithm>

#include "platform/Icon.h"

namespace {

// The bytes are little-endian. The top one is widened before its shift because p[3] promotes to
// signed int, where 0x80 or more shifted by 24 would not fit.
uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Counts "&Reset" as 5 and "A&&B" as 3; an '&' at the very end has nothing to prefix and counts as
// a character.
int VisibleLength(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;  // "&&" shows one '&'; "&x" shows an underlined x
        }
        ++n;
    }
    return n;
}

}  // namespace

RasterDc::RasterDc(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width * height), kUnpainted) {}

pf::Color RasterDc::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return kUnpainted;
    }
    return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

int RasterDc::Count(Op op) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [op](const Call& c) { return c.op == op; }));
}

const RasterDc::Call* RasterDc::First(Op op) const {
    auto it =
        std::find_if(calls_.begin(), calls_.end(), [op](const Call& c) { return c.op == op; });
    return it == calls_.end() ? nullptr : &*it;
}

// The pointers refer to entries of calls_, so they hold only until the next recorded call, which
// may reallocate the vector.
std::vector<const RasterDc::Call*> RasterDc::All(Op op) const {
    std::vector<const Call*> out;
    for (const Call& c : calls_) {
        if (c.op == op) {
            out.push_back(&c);
        }
    }
    return out;
}

void RasterDc::Put(int x, int y, pf::Color c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = c;
    }
}

void RasterDc::Paint(const pf::Rect& r, pf::Color c) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            Put(x, y, c);
        }
    }
}

void RasterDc::FillSolidRect(const pf::Rect& r, pf::Color c) {
    calls_.push_back({Op::Fill, r, c, {}, {}, 0, 0});
    Paint(r, c);
}

void RasterDc::Draw3dRect(const pf::Rect& r, pf::Color topLeft, pf::Color bottomRight) {
    calls_.push_back({Op::Frame3d, r, topLeft, bottomRight, {}, 0, 0});
    // The two topLeft strips stop one pixel short, so the top right and bottom left corners belong
    // to bottomRight.
    Paint({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Paint({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Paint({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    Paint({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void RasterDc::FrameRect(const pf::Rect& r, pf::Color c) {
    calls_.push_back({Op::Frame, r, c, {}, {}, 0, 0});
    Paint({r.left, r.top, r.right, r.top + 1}, c);
    Paint({r.left, r.bottom - 1, r.right, r.bottom}, c);
    Paint({r.left, r.top, r.left + 1, r.bottom}, c);
    Paint({r.right - 1, r.top, r.right, r.bottom}, c);
}

pf::Rect RasterDc::MeasureText(std::string_view text, const pf::Rect& area, uint32_t /*flags*/) {
    return {area.left, area.top, area.left + VisibleLength(text) * kCharWidth,
            area.top + kLineHeight};
}

void RasterDc::DrawText(std::string_view text, const pf::Rect& area, pf::Color c, uint32_t flags) {
    calls_.push_back({Op::Text, area, c, {}, std::string(text), 0, flags});
    const pf::Rect block = MeasureText(text, area, flags);
    Paint({std::max(block.left, area.left), block.top, std::min(block.right, area.right),
           std::min(block.bottom, area.bottom)},
          c);
}

void RasterDc::DrawIcon(int x, int y, const pf::Icon& icon) {
    const pf::Rect r{x, y, x + icon.Width(), y + icon.Height()};
    calls_.push_back({Op::Icon, r, kIconColor, {}, {}, icon.Resource(), 0});
    Paint(r, kIconColor);
}

void RasterDc::DrawFocusRect(const pf::Rect& r) {
    calls_.push_back({Op::Focus, r, {}, {}, {}, 0, 0});
}

void RasterDc::DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) {
    const int w = static_cast<int>(ReadU32(info + 4));
    const int h = static_cast<int>(ReadU32(info + 8));
    const int bpp = info[14];
    calls_.push_back({Op::Dib, {x, y, x + w, y + h}, {}, {}, {}, 0, 0});
    if (bpp != 8) {
        return;  // only the depth the buttons use is painted
    }
    // The header starts with its own size, and the colour table follows directly after it.
    const uint8_t* palette = info + ReadU32(info);
    // Rows are padded to whole 4-byte units: 5 pixels at 8 bits give (40 + 31) / 32 = 2 units, so
    // 8 bytes.
    const int stride = ((bpp * w + 31) / 32) * 4;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const uint8_t* e = palette + 4 * bits[row * stride + col];
            // Rows are stored bottom-up, so row 0 lands on y + h - 1. Palette entries hold blue,
            // green, red and a spare byte, hence the reversed order.
            Put(x + col, y + (h - 1 - row), {e[2], e[1], e[0]});
        }
    }
}

void RasterDc::SetTransparentBackground() {
    calls_.push_back({Op::Transparent, {}, {}, {}, {}, 0, 0});
}

#include "controls/ShadeButton.h"

#include <algorithm>

#include "platform/Random.h"

namespace pavo {

namespace {

enum Kind {
    kGrain,
    kDiagonal,
    kVertical,
    kHorizontal,
    kHBump,
    kVBump,
    kSoftBump,
    kHardBump,
    kMetal
};

constexpr int kStrokes = 200;

// The bend of a bump: a cube scaled back to about -126..128, so most of the surface stays near
// the middle of the ramp.
int Cube(int u) {
    return ((u * u * u) / 128) / 128;
}

// Every pixel formula ends as a byte, wrapping modulo 256.
uint8_t Byte(int v) {
    return static_cast<uint8_t>(v);
}

class Grain {
public:
    Grain(int g, const ShadeButton::RandomSource& rand)
        : g_(g), step_(32767 / std::max(1, 2 * g)), rand_(rand) {}
    // Fresh noise for one pixel, -g..+g (0 or 1 for g = 0).
    int Next() const { return Raw() - g_; }
    // The same draw without the centring.
    int Raw() const { return rand_() / step_; }

private:
    int g_;
    int step_;
    const ShadeButton::RandomSource& rand_;
};

// Rows j counted from the bottom (the order they are stored in), columns i from the left.
template <typename PixelOf>
void FillRows(IndexedBitmap& bmp, PixelOf pixelOf) {
    const int w = bmp.Width();
    const int stride = bmp.LineWidth();
    uint8_t* row = bmp.Bits();
    for (int j = 0; j < bmp.Height(); ++j, row += stride) {
        for (int i = 0; i < w; ++i) {
            row[i] = Byte(pixelOf(i, j, row[i]));
        }
    }
}

void DrawMetalStrokes(IndexedBitmap& bmp, const ShadeButton::RandomSource& rand) {
    const int w = bmp.Width();
    const int h = bmp.Height();
    const int longest = std::max(1, std::min(w, h) / 2);
    const int stride = bmp.LineWidth();
    for (int s = 0; s < kStrokes; ++s) {
        const int x = rand() % w;
        const int j = rand() % h;
        const int length = rand() % longest + 1;
        const auto index = Byte(rand() / 819);  // 0..40: the dark end of the ramp
        for (int t = 0; t < length && x + t < w && j + t < h; ++t) {
            bmp.Bits()[(j + t) * stride + x + t] = index;
        }
    }
}

}  // namespace

ShadeButton::ShadeButton() = default;
ShadeButton::~ShadeButton() = default;

void ShadeButton::FillRamp(IndexedBitmap& bitmap, const RampColors& ramp) {
    auto put = [&bitmap](int index, pf::Color a, int wa, pf::Color b, int wb) {
        auto mix = [&](uint8_t ca, uint8_t cb) { return Byte((ca * wa + cb * wb) / 128); };
        bitmap.SetPaletteEntry(index, mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
    };
    for (int i = 0; i < 128; ++i) {
        put(i, ramp.shadow, 128 - i, ramp.face, i);
    }
    for (int k = 0; k < 128; ++k) {
        put(128 + k, ramp.face, 127 - k, ramp.highlight, k + 1);
    }
}

bool ShadeButton::Generate(IndexedBitmap& bmp, int width, int height, int kind, int granularity,
                           int coloring, pf::Color color, const RampColors& ramp,
                           const RandomSource& rand) {
    if (!bmp.Create(width, height, 8)) {
        return false;
    }
    FillRamp(bmp, ramp);
    bmp.BlendPalette(color, coloring);
    if (bmp.IsEmpty()) {
        return true;
    }

    const int g = granularity;
    const int W = width;
    const int H = height;
    const Grain grain(g, rand);
    auto rowBend = [H](int j) { return Cube((255 * j) / H - 127); };
    auto columnBend = [W](int i) { return Cube((255 * (W - i)) / W - 127); };

    switch (kind) {
        case kDiagonal: {
            const int a = (255 - 2 * g) / 2;
            FillRows(bmp, [&](int i, int j, int) {
                return g + (j * a) / H + (a * (W - i)) / W + grain.Next();
            });
            break;
        }
        case kVertical:
            FillRows(bmp,
                     [&](int, int j, int) { return g + (j * (255 - 2 * g)) / H + grain.Next(); });
            break;
        case kHorizontal:
            FillRows(bmp, [&](int i, int, int) {
                return g + ((255 - 2 * g) * (W - i)) / W + grain.Next();
            });
            break;
        case kHBump:
            FillRows(bmp, [&](int, int j, int) {
                return 128 + (rowBend(j) * (128 - g)) / 128 + grain.Next();
            });
            break;
        case kVBump:
            FillRows(bmp, [&](int i, int, int) {
                return 128 + (columnBend(i) * (128 - g)) / 128 + grain.Next();
            });
            break;
        case kSoftBump:
            FillRows(bmp, [&](int i, int j, int) {
                int v = 128 + ((rowBend(j) + columnBend(i)) * (128 - g)) / 128;
                if (v < g) {
                    v = g;
                } else if (v > 255 - g) {
                    v = 255 - g;
                }
                return v + grain.Next();
            });
            break;
        case kHardBump: {
            // A flatter horizontal bump with its own grain, then the edge bands, then a second
            // grain over every pixel: inner pixels carry two draws, the bands one.
            FillRows(bmp, [&](int, int j, int) {
                return 128 + (rowBend(j) * ((64 - g) * 2)) / 128 + grain.Next();
            });
            const int k = std::min(W / 6, 16);  // 0 for buttons under 6 pixels wide
            const int quarterHH = (H * H) / 4;  // 0 for 1-pixel-high buttons, where y is 0
            FillRows(bmp, [&](int i, int j, int v) {
                if (k > 0) {
                    const int y = j - H / 2;
                    const int x = i - W / 2;
                    const int e = (quarterHH > 0 ? (k * y * y) / quarterHH : 0) + W / 2 - k;
                    if (x > e) {
                        v = g + (128 * (W - i)) / k;
                    } else if (x < -e) {
                        v = (255 - g) - (128 * i) / k;
                    }
                }
                return v + grain.Next();
            });
            break;
        }
        case kMetal: {
            bmp.Clear(0);
            DrawMetalStrokes(bmp, rand);
            const int a = (215 - 2 * g) / 2;
            FillRows(bmp, [&](int i, int j, int stroke) {
                return stroke + (j * a) / H + (a * (W - i)) / W + grain.Raw();
            });
            break;
        }
        case kGrain:
        default:
            FillRows(bmp, [&](int, int, int) { return 128 + grain.Next(); });
            break;
    }
    return true;
}

void ShadeButton::SetShade(int kind, uint8_t granularity, uint8_t /*highlight*/, uint8_t coloring,
                           pf::Color color) {
    // The highlighted look only serves pointer tracking, which no window turns on, so only the
    // normal background is built.
    if (Parent() == nullptr) {
        return;
    }
    const pf::Rect r = Parent()->GetItemRect(ControlId());
    ShadeSized(r.Width(), r.Height(), kind, granularity, coloring, color);
    Parent()->InvalidateItem(ControlId());
}

void ShadeButton::ShadeSized(int width, int height, int kind, uint8_t granularity, uint8_t coloring,
                             pf::Color color) {
    const RampColors ramp{pf::GetSysColor(pf::SysColor::BtnShadow),
                          pf::GetSysColor(pf::SysColor::BtnFace),
                          pf::GetSysColor(pf::SysColor::BtnHighlight)};
    Generate(normal_, width, height, kind, granularity, coloring, color, ramp, pf::Rand);
}

void ShadeButton::DrawBackground(pf::DC& dc, const pf::Rect& rect) {
    if (normal_.IsEmpty()) {
        // Not shaded (yet): the plain face keeps the button readable.
        IconButton::DrawBackground(dc, rect);
        return;
    }
    const pf::Rect& whole = ItemRect();
    normal_.Draw(dc, whole.left, whole.top);
}

void ShadeButton::DrawBorder(pf::DC& dc, const pf::Rect& rect) {
    IconButton::DrawBorder(dc, rect);
}

}  // namespace pavo

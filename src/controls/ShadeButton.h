#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "controls/IconButton.h"
#include "controls/IndexedBitmap.h"
#include "platform/Geometry.h"

namespace pavo {

// A command button painted with a generated, lightly noisy shaded background.
class ShadeButton : public IconButton {
public:
    // The three system colours the palette ramp runs through.
    struct RampColors {
        pf::Color shadow;
        pf::Color face;
        pf::Color highlight;
    };
    // A source of pseudo-random values 0..32767.
    using RandomSource = std::function<int()>;

    ShadeButton();
    ~ShadeButton() override;

    // Builds the background for the button's current size (call after SubclassDlgItem).
    // kind 0..8 (above 8 counts as 0), granularity 0..255, percents 0..100.
    void SetShade(int kind, uint8_t granularity, uint8_t highlight, uint8_t coloring,
                  pf::Color color);

    const IndexedBitmap& NormalBitmap() const { return normal_; }

    // The generation itself, free of any window: an 8-bit `width` x `height` bitmap with the
    // ramp from `ramp` blended toward `color` by `coloring` percent, pixels by `kind`, noise
    // drawn from `rand`. False when the bitmap cannot be created.
    static bool Generate(IndexedBitmap& bitmap, int width, int height, int kind, int granularity,
                         int coloring, pf::Color color, const RampColors& ramp,
                         const RandomSource& rand);
    // The 256-entry palette ramp: shadow at 0, nearly the face at 128, highlight at 255.
    static void FillRamp(IndexedBitmap& bitmap, const RampColors& ramp);

protected:
    // SetShade for a given size, with the system colours and generator.
    void ShadeSized(int width, int height, int kind, uint8_t granularity, uint8_t coloring,
                    pf::Color color);

    void DrawBackground(pf::DC& dc, const pf::Rect& rect) override;
    void DrawBorder(pf::DC& dc, const pf::Rect& rect) override;

private:
    IndexedBitmap normal_;
};

}  // namespace pavo

#pragma once

#include <cstdint>
#include <vector>

#include "controls/IconButton.h"
#include "controls/IndexedBitmap.h"
#include "platform/Geometry.h"

namespace pavo {

// A command button painted with a generated, lightly noisy shaded background.
class ShadeButton : public IconButton {
public:
    ShadeButton();
    ~ShadeButton() override;

    // Builds the background for the button's current size (call after SubclassDlgItem).
    // kind 0..8 (above 8 counts as 0), granularity 0..255, percents 0..100.
    void SetShade(int kind, uint8_t granularity, uint8_t highlight, uint8_t coloring,
                  pf::Color color);

    const IndexedBitmap& NormalBitmap() const { return normal_; }

protected:
    void DrawBackground(pf::DC& dc, const pf::Rect& rect) override;
    void DrawBorder(pf::DC& dc, const pf::Rect& rect) override;

private:
    IndexedBitmap normal_;
};

}  // namespace pavo

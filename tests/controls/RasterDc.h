#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/Geometry.h"

// A device context for tests: remembers every call and paints into a pixel grid, so a test can
// look both at what was asked for and at what ends up where.
//
// Text is a fixed-width block (kCharWidth x kLineHeight per character, '&' prefixes not counted)
// painted in the text colour; an icon is a block of its stored size in kIconColor.
class RasterDc : public pf::DC {
public:
    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 10;
    static constexpr pf::Color kUnpainted{255, 0, 255};
    static constexpr pf::Color kIconColor{1, 2, 3};

    enum class Op { Fill, Frame3d, Frame, Text, Icon, Focus, Dib, Transparent };
    struct Call {
        Op op;
        pf::Rect rect;
        pf::Color color;
        pf::Color color2;
        std::string text;
        int iconResource = 0;
        uint32_t flags = 0;
    };

    RasterDc(int width, int height);

    pf::Color At(int x, int y) const;
    int Count(Op op) const;
    const Call* First(Op op) const;  // nullptr when there was none
    std::vector<const Call*> All(Op op) const;
    const std::vector<Call>& Calls() const { return calls_; }

    void FillSolidRect(const pf::Rect& r, pf::Color c) override;
    void Draw3dRect(const pf::Rect& r, pf::Color topLeft, pf::Color bottomRight) override;
    void FrameRect(const pf::Rect& r, pf::Color c) override;
    pf::Rect MeasureText(std::string_view text, const pf::Rect& area, uint32_t flags) override;
    void DrawText(std::string_view text, const pf::Rect& area, pf::Color c,
                  uint32_t flags) override;
    void DrawIcon(int x, int y, const pf::Icon& icon) override;
    void DrawFocusRect(const pf::Rect& r) override;
    void DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) override;
    void SetTransparentBackground() override;

private:
    void Paint(const pf::Rect& r, pf::Color c);
    void Put(int x, int y, pf::Color c);

    int width_;
    int height_;
    std::vector<pf::Color> pixels_;
    std::vector<Call> calls_;
};

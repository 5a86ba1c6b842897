#pragma once

#include <filesystem>
#include <memory>

#include "platform/DeviceContext.h"

namespace pf {

// A device context over an image in memory, for drawing off the screen and reading the
// pixels back (checks of owner-drawn painting, previews). Starts filled with `background`.
class ImageDC : public DC {
public:
    ImageDC(int width, int height, Color background = {255, 255, 255});
    ~ImageDC() override;
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;

    int Width() const;
    int Height() const;
    Color Pixel(int x, int y) const;  // black outside the image
    bool SavePng(const std::filesystem::path& png) const;

    void FillSolidRect(const Rect& r, Color c) override;
    void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) override;
    void FrameRect(const Rect& r, Color c) override;
    Rect MeasureText(std::string_view text, const Rect& area, uint32_t flags) override;
    void DrawText(std::string_view text, const Rect& area, Color c, uint32_t flags) override;
    void DrawIcon(int x, int y, const Icon& icon) override;
    void DrawFocusRect(const Rect& r) override;
    void DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) override;
    void SetTransparentBackground() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf

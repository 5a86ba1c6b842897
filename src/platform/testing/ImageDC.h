#pragma once

#include <filesystem>
#include <memory>

#include "platform/DeviceContext.h"

namespace pf {

// An image in memory with a device context to draw on it and the pixels to read back
// (checks of owner-drawn painting, previews). Starts filled with `background`.
class ImageDC {
public:
    ImageDC(int width, int height, Color background = {255, 255, 255});
    ~ImageDC();
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;

    DC& Dc();
    int Width() const;
    int Height() const;
    Color Pixel(int x, int y) const;  // black outside the image
    bool SavePng(const std::filesystem::path& png) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf

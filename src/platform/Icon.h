#pragma once

#include <memory>

namespace pf {

class IconImage;  // the Qt side

// An icon loaded from the resources by number, at a given size. Move-only; the owner destroys
// it by dropping it.
class Icon {
public:
    Icon();
    ~Icon();
    Icon(Icon&&) noexcept;
    Icon& operator=(Icon&&) noexcept;

    // An invalid icon when the resource does not exist.
    static Icon Load(int resource, int width, int height);

    bool IsValid() const { return image_ != nullptr; }
    int Resource() const { return resource_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const IconImage* Image() const { return image_.get(); }

private:
    std::unique_ptr<IconImage> image_;
    int resource_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace pf

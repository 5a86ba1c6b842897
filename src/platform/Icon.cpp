/*
 * Loads an icon by rendering its artwork; a null image leaves the icon invalid, its number and
 * size 0.
 */
#include "platform/Icon.h"

#include "platform/IconImage.h"

namespace pf {

// Defined here, where IconImage is complete, because unique_ptr must be able to delete it.
Icon::Icon() = default;
Icon::~Icon() = default;
Icon::Icon(Icon&&) noexcept = default;
Icon& Icon::operator=(Icon&&) noexcept = default;

Icon Icon::Load(int resource, int width, int height) {
    Icon icon;
    QImage image = IconImage::Render(resource, QSize(width, height));
    if (image.isNull()) {
        return icon;
    }
    icon.resource_ = resource;
    icon.width_ = image.width();
    icon.height_ = image.height();
    icon.image_ = std::make_unique<IconImage>(std::move(image));
    return icon;
}

}  // namespace pf

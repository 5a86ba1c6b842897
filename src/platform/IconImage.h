#pragma once

// Private to the platform: the Qt side of an icon.
#include <QImage>
#include <QSize>

namespace pf {

class IconImage {
public:
    explicit IconImage(QImage image) : image_(std::move(image)) {}

    const QImage& Image() const { return image_; }

    // The artwork with resource number `resource` rendered at `size` (its own size when
    // empty); a null image when there is no such resource.
    static QImage Render(int resource, QSize size);

private:
    QImage image_;
};

}  // namespace pf

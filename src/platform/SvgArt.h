#pragma once

// Private to the platform: the artwork's vector form, rendered with QtSvg.
#include <QImage>
#include <QSize>

namespace pf {

class SvgArt {
public:
    // The artwork with resource number `resource` rendered at `size` (its own size when
    // empty) in premultiplied ARGB; a null image when there is no such resource.
    static QImage Render(int resource, QSize size);
};

}  // namespace pf

#include "platform/IconImage.h"

#include <QHash>

#include "platform/PrerenderedArt.h"
#include "platform/SvgArt.h"

namespace pf {

namespace {

// The artwork rendered once per resource and size: every window shows the same few icons
// again and again, and rendering vector art is by far the dearest part of opening one.
// (Pixels rendered at build time are shared, not copied, so caching them costs nothing.)
struct CacheKey {
    int resource;
    int width;
    int height;
    bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0) {
    return ::qHash(key.resource, seed) ^ ::qHash(key.width, seed) ^ ::qHash(key.height << 16, seed);
}

}  // namespace

QImage IconImage::Render(int resource, QSize size) {
    static QHash<CacheKey, QImage> cache;
    const CacheKey key{resource, size.width(), size.height()};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;  // shared, not copied
    }
    QImage image = PrerenderedArt::Find(resource, size);
    if (image.isNull()) {
        image = SvgArt::Render(resource, size);
    }
    cache.insert(key, image);
    return image;
}

}  // namespace pf

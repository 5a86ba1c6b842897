#include "platform/IconImage.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace pf {

namespace {

// The artwork rendered once per resource and size: every window shows the same few icons
// again and again, and rendering vector art is by far the dearest part of opening one.
struct CacheKey {
    int resource;
    int width;
    int height;
    bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0) {
    return ::qHash(key.resource, seed) ^ ::qHash(key.width, seed) ^ ::qHash(key.height << 16, seed);
}

QImage RenderUncached(int resource, QSize size);

}  // namespace

QImage IconImage::Render(int resource, QSize size) {
    static QHash<CacheKey, QImage> cache;
    const CacheKey key{resource, size.width(), size.height()};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;  // shared, not copied
    }
    QImage image = RenderUncached(resource, size);
    cache.insert(key, image);
    return image;
}

namespace {

QImage RenderUncached(int resource, QSize size) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(resource);
    if (!QFile::exists(path)) {
        return {};
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    if (size.isEmpty()) {
        size = renderer.defaultSize();
    }
    if (size.isEmpty()) {
        size = QSize(32, 32);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);  // stretched to the whole image
    return image;
}

}  // namespace

}  // namespace pf

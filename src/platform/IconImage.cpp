#include "platform/IconImage.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace pf {

QImage IconImage::Render(int resource, QSize size) {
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

}  // namespace pf

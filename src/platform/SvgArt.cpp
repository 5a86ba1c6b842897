#include "platform/SvgArt.h"

#include <QFile>
#include <QImageReader>

namespace pf {

// Read through the toolkit's SVG image plugin, so the vector library is loaded only when a
// size was not rendered at build time, never at start-up.
QImage SvgArt::Render(int resource, QSize size) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(resource);
    if (!QFile::exists(path)) {
        return {};
    }
    QImageReader reader(path, "svg");
    if (size.isEmpty()) {
        size = reader.size();
    }
    if (size.isEmpty()) {
        size = QSize(32, 32);
    }
    reader.setScaledSize(size);  // stretched to the whole image
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace pf

/*
 * Draws into a 32-bit image through a painter and a device context wrapped around it. They are
 * built in that order, since each works on the one before, and the destructor takes them down in
 * reverse. Pixels are read from the image itself while the painter is still active.
 */
#include "platform/testing/ImageDC.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/PainterDC.h"

namespace pf {

struct ImageDC::Impl {
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterDC> dc;
};

ImageDC::ImageDC(int width, int height, Color background) : impl_(std::make_unique<Impl>()) {
    // A width or height of 0 or less becomes 1, because an image without area is null and no
    // painter can begin on it.
    impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    impl_->image.fill(QColor(background.r, background.g, background.b));
    impl_->painter = std::make_unique<QPainter>(&impl_->image);
    // Text needs a font: the application's, as a button would have.
    if (QCoreApplication::instance() != nullptr) {
        impl_->painter->setFont(QApplication::font());
    }
    impl_->dc = std::make_unique<PainterDC>(*impl_->painter);
}

ImageDC::~ImageDC() {
    impl_->dc.reset();
    // The painter has to end before the image it paints on is destroyed.
    impl_->painter.reset();
}

DC& ImageDC::Dc() {
    return *impl_->dc;
}

int ImageDC::Width() const {
    return impl_->image.width();
}

int ImageDC::Height() const {
    return impl_->image.height();
}

Color ImageDC::Pixel(int x, int y) const {
    // The raster painter writes straight into the image, so it reads back while painting.
    const QImage& image = impl_->image;
    if (!image.valid(x, y)) {
        return {};
    }
    const QRgb p = image.pixel(x, y);
    return {static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
            static_cast<uint8_t>(qBlue(p))};
}

bool ImageDC::SavePng(const std::filesystem::path& png) const {
    return impl_->image.save(QString::fromStdString(png.string()), "PNG");
}

}  // namespace pf

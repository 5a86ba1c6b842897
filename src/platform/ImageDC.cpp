/*
 * Draws into an image in memory by forwarding each drawing call to a PainterDC over a QPainter,
 * and reads the pixels back from that image. Drawing and reading may alternate: a read ends the
 * painter, and the next drawing or measuring call opens a new one. The image outlives the
 * painters, so what was drawn before a read stays.
 */
#include "platform/ImageDC.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/PainterDC.h"

namespace pf {

struct ImageDC::Impl {
    // Declared before the painter so that it is destroyed after it; a QPainter must not outlive
    // the image it paints on.
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterDC> dc;

    // Text needs a font: the one of the application, as a button would have.
    void Begin() {
        painter = std::make_unique<QPainter>(&image);
        if (QCoreApplication::instance() != nullptr) {
            painter->setFont(QApplication::font());
        }
        dc = std::make_unique<PainterDC>(*painter);
    }
    // The pixels are read from a finished paint.
    const QImage& Finished() {
        // A null painter afterwards tells DC() to begin again; a second read in a row finds it
        // null and goes straight to the image.
        if (painter != nullptr && painter->isActive()) {
            painter->end();
            painter.reset();
            dc.reset();
        }
        return image;
    }
    PainterDC& DC() {
        if (painter == nullptr) {
            // Painting goes on after a read: the settings made so far carry over.
            const bool transparent = transparentSet;
            Begin();
            if (transparent) {
                dc->SetTransparentBackground();
            }
        }
        return *dc;
    }
    bool transparentSet = false;
};

ImageDC::ImageDC(int width, int height, Color background) : impl_(std::make_unique<Impl>()) {
    // At least one pixel each way, since a QPainter cannot begin on a null image.
    impl_->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    impl_->image.fill(QColor(background.r, background.g, background.b));
    impl_->Begin();
}

ImageDC::~ImageDC() = default;

int ImageDC::Width() const {
    return impl_->image.width();
}

int ImageDC::Height() const {
    return impl_->image.height();
}

// Although const, this ends the current paint through impl_.
Color ImageDC::Pixel(int x, int y) const {
    const QImage& image = impl_->Finished();
    if (!image.valid(x, y)) {
        return {};
    }
    const QRgb p = image.pixel(x, y);
    return {static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
            static_cast<uint8_t>(qBlue(p))};
}

bool ImageDC::SavePng(const std::filesystem::path& png) const {
    return impl_->Finished().save(QString::fromStdString(png.string()), "PNG");
}

void ImageDC::FillSolidRect(const Rect& r, Color c) {
    impl_->DC().FillSolidRect(r, c);
}

void ImageDC::Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) {
    impl_->DC().Draw3dRect(r, topLeft, bottomRight);
}

void ImageDC::FrameRect(const Rect& r, Color c) {
    impl_->DC().FrameRect(r, c);
}

Rect ImageDC::MeasureText(std::string_view text, const Rect& area, uint32_t flags) {
    return impl_->DC().MeasureText(text, area, flags);
}

void ImageDC::DrawText(std::string_view text, const Rect& area, Color c, uint32_t flags) {
    impl_->DC().DrawText(text, area, c, flags);
}

void ImageDC::DrawIcon(int x, int y, const Icon& icon) {
    impl_->DC().DrawIcon(x, y, icon);
}

void ImageDC::DrawFocusRect(const Rect& r) {
    impl_->DC().DrawFocusRect(r);
}

void ImageDC::DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) {
    impl_->DC().DrawDib(x, y, info, bits);
}

void ImageDC::SetTransparentBackground() {
    // Kept in Impl too, because the PainterDC that holds the setting is dropped at each read.
    impl_->transparentSet = true;
    impl_->DC().SetTransparentBackground();
}

}  // namespace pf

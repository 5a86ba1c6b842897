/*
 * Drives a plot through its user entry points and turns what its widget draws into plain pixels.
 * DrawOffscreen renders the widget into an image kept between calls, and Snapshot copies that
 * image into a PlotPicture. DecodePng ends in the same conversion, so a drawn picture and a
 * decoded one can be compared with the same calls.
 */
#include "platform/testing/PlotProbe.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "platform/Plot.h"
#include "platform/PlotWidget.h"

namespace pf {

PlotProbe::PlotProbe(Plot& plot) : plot_(plot) {}

PlotProbe::~PlotProbe() = default;

void PlotProbe::View(double t0, double t1) {
    plot_.UserView(t0, t1);
}

void PlotProbe::Click(double t) {
    plot_.UserClick(t);
}

void PlotProbe::ClearCursors() {
    plot_.UserClearCursors();
}

void PlotProbe::DrawOffscreen(bool anew) {
    PlotWidget* widget = plot_.widget_;
    if (widget == nullptr) {
        return;
    }
    if (anew) {
        // Has to precede the render below, which would otherwise be free to reuse the kept
        // picture.
        widget->ForgetPicture();
    }
    // One image, made again only when the control's size changes.
    if (image_ == nullptr || image_->size() != widget->size()) {
        image_ = std::make_unique<QImage>(widget->size(), QImage::Format_RGB32);
    }
    widget->render(image_.get());
}

namespace {

PlotPicture FromImage(const QImage& source) {
    // A decoded PNG may be in another pixel format, such as a palette; one common format makes all
    // sources read alike.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    PlotPicture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.reserve(size_t(picture.width) * size_t(picture.height));
    // Rows outside, columns inside: PlotPicture::At computes its index from this order.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            picture.pixels.push_back(
                {uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb))});
        }
    }
    return picture;
}

}  // namespace

int PlotPicture::Count(Color c, Rect area, int tolerance) const {
    // Channels of 250 and 255 are 5 apart, so they match at tolerance 5 but not at 4.
    const auto near = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    int n = 0;
    // Right and bottom are exclusive. The clipping also keeps At within the vector, as At checks
    // nothing itself.
    for (int y = std::max(0, area.top); y < std::min(height, area.bottom); ++y) {
        for (int x = std::max(0, area.left); x < std::min(width, area.right); ++x) {
            const Color p = At(x, y);
            n += near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b) ? 1 : 0;
        }
    }
    return n;
}

PlotPicture PlotProbe::Snapshot() {
    DrawOffscreen();
    return image_ != nullptr ? FromImage(*image_) : PlotPicture{};
}

double PlotProbe::XOfTime(double t) const {
    return plot_.widget_ != nullptr ? plot_.widget_->XOfTime(t) : 0;
}

std::optional<PlotPicture> PlotProbe::DecodePng(const std::string& bytes) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), qsizetype(bytes.size()),
                            "PNG")) {
        return std::nullopt;
    }
    return FromImage(image);
}

}  // namespace pf

#include "platform/testing/PlotProbe.h"

#include <QImage>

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
        widget->ForgetPicture();
    }
    // One image, made again only when the control's size changes.
    if (image_ == nullptr || image_->size() != widget->size()) {
        image_ = std::make_unique<QImage>(widget->size(), QImage::Format_RGB32);
    }
    widget->render(image_.get());
}

}  // namespace pf

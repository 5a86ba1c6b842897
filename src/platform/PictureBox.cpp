/*
 * Draws the stored image unscaled from the widget's top left corner; a null image paints nothing.
 */
#include "platform/PictureBox.h"

#include <QPainter>

namespace pf {

PictureBox::PictureBox(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {}

void PictureBox::paintEvent(QPaintEvent*) {
    if (!image_.isNull()) {
        QPainter(this).drawImage(0, 0, image_);
    }
}

}  // namespace pf

#pragma once

// Private to the platform: a static picture. It paints its image as it stands, so the
// artwork rendered at build time goes to the screen without a conversion to a pixmap first.
#include <QImage>
#include <QWidget>

namespace pf {

class PictureBox : public QWidget {
public:
    PictureBox(QImage image, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace pf

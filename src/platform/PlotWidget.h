#pragma once

// Private to the platform: the widget that draws a Plot and turns the mouse into its view and
// cursors.
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/Plot.h"

class QPainter;

namespace pf {

class PlotWidget : public QWidget {
public:
    PlotWidget(QWidget* parent, Plot* owner);
    ~PlotWidget() override;

    void Detach() { owner_ = nullptr; }
    bool RenderPng(std::string& bytes);
    void DrawOffscreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect TimeArea() const;
    double TimeAt(double x) const;
    void PaintRows(QPainter& p);
    void PaintXy(QPainter& p);

    Plot* owner_;
    std::vector<std::vector<PlotColumn>> columns_;  // per trace, kept between paints
    QImage offscreen_;
    bool pressed_ = false;
    bool dragged_ = false;
    int pressX_ = 0;
    double pressT0_ = 0, pressT1_ = 0;
};

}  // namespace pf

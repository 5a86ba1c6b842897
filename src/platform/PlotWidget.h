#pragma once

// Private to the platform: the widget that draws a Plot and turns the mouse into its view and
// cursors.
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
    bool RenderPng(std::string& bytes, const std::string& caption, const std::string& notes);
    // Where time `t` falls across the widget, in pixels.
    double XOfTime(double t) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect TimeArea() const;
    double TimeAt(double x) const;
    // An XY panel's equal scales: pulses to pixels about the middle of its inner frame.
    struct XyScale {
        double span = 1, scale = 1, cx = 0, cy = 0;
        QPointF mid;
        QPointF Map(const PlotXyPanel::Point& pt) const {
            return QPointF(mid.x() + (pt.x - cx) * scale, mid.y() - (pt.y - cy) * scale);
        }
    };

    void PaintRows(QPainter& p);
    void DecimateTraces(int width, double t0, double t1);
    // One band per row, top to bottom (a band may be empty).
    std::vector<QRect> LayoutRows(const QRect& area) const;
    void PaintDigitalRow(QPainter& p, int row, const QRect& band);
    void PaintAnalogueRow(QPainter& p, int row, const QRect& band);
    void PaintRowLegend(QPainter& p, int row, const QRect& band);
    void PaintMarkers(QPainter& p, const QRect& area, double t0, double t1);
    void PaintTimeAxis(QPainter& p, const QRect& area, double t0, double t1);
    void PaintCursors(QPainter& p, const QRect& area, double t0, double t1);
    void PaintXy(QPainter& p);
    void PaintXyPanel(QPainter& p, const PlotXyPanel& panel, const QRect& frame);
    void PaintXyProfile(QPainter& p, const PlotXyPanel::Profile& profile, const QRect& frame);
    void PaintXyGrid(QPainter& p, const PlotXyPanel& panel, const QRect& frame, const QRect& inner,
                     const XyScale& s);
    void PaintXyPaths(QPainter& p, const PlotXyPanel& panel, const QRect& inner, const XyScale& s);

    Plot* owner_;
    std::vector<std::vector<PlotColumn>> columns_;  // per trace, kept between paints
    bool pressed_ = false;
    bool dragged_ = false;
    int pressX_ = 0;
    double pressT0_ = 0, pressT1_ = 0;
};

}  // namespace pf

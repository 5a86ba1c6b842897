#pragma once

// Private to the platform: the widget that draws a Plot and turns the mouse into its view and
// cursors.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>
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
    // Repaints from the data as it is now; `appended` when it only gained samples after its
    // last and lost some from its start, so the columns of samples still there are kept.
    void Refresh(bool appended);
    // The next paint draws the whole picture anew, as the first one did.
    void ForgetPicture();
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

    // The rows' picture: the time area on a grid of cells fixed in time, one cell a column,
    // kept between paints. A view moved by whole cells moves the picture; then only columns
    // whose traces changed are drawn, so a repaint costs what changed, not the samples.
    struct Layout {
        QSize size;
        double step = 0;  // seconds a column
        std::vector<PlotRow> rows;
        std::vector<PlotTrace> traces;
        std::vector<QRect> bands;
        std::vector<double> lo, hi;  // each analogue row's value range
        std::vector<int> header;     // each row's title and legend lines
        bool operator==(const Layout&) const = default;
    };
    // The samples a column summed up: its spans are kept while these are the same.
    struct Cell {
        int64_t cell = 0;
        double first = 0, last = 0;  // the samples' times
        size_t count = 0;
    };
    // Brings the picture up to the data and the view; false when it could not be kept.
    void Prepare();
    void ReduceColumns(const PlotData& data, double step, int64_t first, int width);
    // The height of each analogue row's title and legend lines, in pixels.
    void FindHeaders(Layout& layout) const;
    void FindRanges(Layout& layout) const;
    // Value labels and lane names, left of the time area.
    void DrawMargin();
    uint64_t ColumnSignature(int x) const;
    void DrawColumn(int x);
    void DrawAnalogueColumn(size_t trace, int x, const QRect& band, double lo, double hi);
    void DrawDigitalColumn(size_t trace, int x, const QRect& band, int lane);
    // Row titles, band frames, the time axis and cursors: drawn over the picture every paint.
    void PaintOverlay(QPainter& p);
    std::vector<QRect> LayoutRows(const QRect& area) const;
    // Where each entry of the legend of row `row` of `layout` goes, top line first.
    struct LegendEntry {
        size_t trace;
        QRect box;
    };
    static constexpr int kLegendStroke = 14, kLegendPad = 4;
    std::vector<LegendEntry> LegendOf(const Layout& layout, int row) const;
    void PaintRowLegend(QPainter& p, int row);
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
    // Per trace and column: the last of the trace's columns at or before it, -1 for none.
    std::vector<std::vector<int>> at_;
    std::vector<int> lanes_;                  // per trace: its lane in a digital row
    std::vector<std::vector<int>> gridRows_;  // per row: the pixel rows of its value grid
    QImage picture_;
    Layout layout_;                     // what picture_ was drawn from
    int64_t first_ = 0;                 // the cell at column 0 of picture_
    std::vector<uint64_t> signatures_;  // per column of picture_: what its pixels depend on
    bool drawn_ = false;                // picture_ holds the rows as layout_ says
    bool stale_ = true;                 // the data may have changed since Prepare
    bool keepSpans_ = false;            // the data only rolled on since the spans were read
    double preparedT0_ = 0, preparedT1_ = 0;
    QRect changed_;  // what the last Prepare drew anew
    std::optional<double> paintedCursors_[2];
    std::vector<PlotMarker> paintedMarkers_;
    const PlotData* spansData_ = nullptr;  // what spans_ were read from
    size_t spansTraces_ = 0;
    std::vector<Cell> cells_, nextCells_;      // per column
    std::vector<PlotSpan> spans_, nextSpans_;  // per column, trace by trace
    bool pressed_ = false;
    bool dragged_ = false;
    int pressX_ = 0;
    double pressT0_ = 0, pressT1_ = 0;
};

}  // namespace pf

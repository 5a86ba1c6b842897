#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace pf {

class Dialog;
class PlotWidget;  // the Qt side

// A stretch of samples of one trace in brief: the extremes of the samples with a value and the
// first and last of them, and whether a sample without a value lies before the first (or, when
// none has one, anywhere) or after the last.
struct PlotSpan {
    bool any = false;  // a sample with a value
    double min = 0, max = 0, first = 0, last = 0;
    bool gapFirst = false, gapLast = false;

    // Takes in the next sample, NaN for one without a value.
    void Add(double v);
    // Takes in the stretch that follows this one.
    void Append(const PlotSpan& next);
};

// What a plot draws: samples in time order, each with a value per trace. Read while drawing,
// so it must stay as it is until the next Refresh.
class PlotData {
public:
    virtual ~PlotData() = default;
    virtual size_t Count() const = 0;
    // Seconds, never decreasing with i.
    virtual double Time(size_t i) const = 0;
    // NaN where the trace has no value (a gap in the line).
    virtual double Value(int trace, size_t i) const = 0;
    // Samples [begin, end) of `trace` in brief. Read sample by sample here; data that keeps a
    // summary as its samples arrive answers without reading every one.
    virtual PlotSpan Span(int trace, size_t begin, size_t end) const;
};

// A band of the plot with its own value axis. Digital rows give each of their traces a lane of
// its own, low for 0 and high for anything else.
struct PlotRow {
    std::string title;  // "Speed"
    std::string unit;   // "PPS"
    bool digital = false;
    int weight = 1;         // share of the height among the analogue rows
    bool integral = false;  // whole numbers only: no tick between two of them
    bool operator==(const PlotRow&) const = default;
};

struct PlotTrace {
    std::string name;  // "X command"
    Color color;
    int row = 0;
    bool dashed = false;
    std::string note;  // how it is drawn other than as read ("×0.01"), after its name
    bool operator==(const PlotTrace&) const = default;
};

// What a trace is called in the legends: its name, and its note when it has one.
std::string LegendText(const PlotTrace& trace);

// A moment marked across every row: a vertical line with a short label at its top.
struct PlotMarker {
    double t = 0;       // seconds
    std::string label;  // "X INP"
    Color color;
    bool operator==(const PlotMarker&) const = default;
};

// One column of pixels of a trace: the extremes of the samples that fall in it and the first
// and last of them, so lines can be joined across columns; `gapBefore` when a sample without
// a value lies between this column and the previous one with values.
struct PlotColumn {
    int x = 0;
    double min = 0, max = 0, first = 0, last = 0;
    bool gapBefore = false;
};

// The samples of [t0, t1) drawn `width` pixels wide, grouped by the column of pixels they fall
// in, the same for every trace: column x[k] holds samples [begin[k], begin[k + 1]). Columns
// without a sample are left out. Found by searching the times, so the cost grows with the
// columns, and only with the logarithm of the samples in each.
struct PlotColumnSplit {
    std::vector<int> x;
    std::vector<size_t> begin;  // one more than x; empty when no sample is in view
};
void SplitColumns(const PlotData& data, double t0, double t1, int width, PlotColumnSplit& out);

// Reduces a trace to at most one column per pixel, each from its samples' Span: a redraw costs
// what the columns cost, however many samples each holds.
void DecimateTrace(const PlotData& data, int trace, const PlotColumnSplit& split,
                   std::vector<PlotColumn>& out);
// The same for traces 0 to out.size() - 1 at once, column by column, so each column's samples
// are read while they are at hand.
void DecimateTraces(const PlotData& data, const PlotColumnSplit& split,
                    std::vector<std::vector<PlotColumn>>& out);
// The same split on a grid fixed in time: column x holds the samples whose time falls in cell
// first + x of `step` seconds (GridCell), so a view moved by whole cells keeps what each
// column holds, and a picture of it can be moved instead of drawn anew.
int64_t GridCell(double t, double step);
void SplitColumnsOnGrid(const PlotData& data, double step, int64_t first, int width,
                        PlotColumnSplit& out);
// The same from spans already read: column k of trace t is spans[k * out.size() + t].
void ColumnsFromSpans(const PlotColumnSplit& split, const std::vector<PlotSpan>& spans,
                      std::vector<std::vector<PlotColumn>>& out);
// One trace over [t0, t1) drawn `width` pixels wide: SplitColumns, then DecimateTrace.
void DecimateTrace(const PlotData& data, int trace, double t0, double t1, int width,
                   std::vector<PlotColumn>& out);

// A step between ticks of 1, 2 or 5 times a power of ten giving about `count` steps over
// `span`; never below 1 for whole numbers.
double TickStep(double span, int count, bool integral);
// A tick's label: as many decimals as `step` needs, never an exponent, and exactly "0" for a
// tick that rounding left a hair off zero.
std::string TickLabel(double value, double step);

// A path in a plane: one panel of the XY view, drawn with equal scales on both axes.
struct PlotXyPanel {
    struct Point {
        double x = 0, y = 0;
    };
    std::string title;  // "X / Y"
    std::string xLabel, yLabel;
    std::vector<Point> path;    // the commanded path
    std::vector<Point> second;  // another path drawn under it (the encoders); may be empty
    std::optional<Point> start, finish, centre;
    // How far the path strayed from its line or arc, magnified in a row under the panel:
    // `error` (up, pulses) against `along` (across). Nothing drawn while it has no points.
    struct Profile {
        std::string title;  // "contour error: peak 12.0, RMS 4.1 pulses"
        std::string along;  // "degrees turned"
        std::vector<Point> points;
    } profile;
};

// A plot control drawn by our own code: stacked rows sharing one time axis (or, in the XY view,
// panels side by side). The user zooms the time axis with the wheel, pans it by dragging, and
// places two time cursors by clicking (a third click moves the nearer one; a right click clears
// them).
class Plot {
public:
    Plot();
    ~Plot();
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    // Creates the control in `parent` (an open dialog or tool window) at `place`, in pixels.
    bool Create(Dialog& parent, Rect place);
    bool IsCreated() const { return widget_ != nullptr; }
    // Moves the control to `place` (pixels, the parent's client coordinates), drawn anew at
    // its new size.
    void Move(Rect place);
    Rect Place() const;

    void SetRows(std::vector<PlotRow> rows);
    void SetTraces(std::vector<PlotTrace> traces);
    // Not owned; nullptr draws empty rows.
    void SetData(const PlotData* data);
    // A non-empty list shows the XY view instead of the rows.
    void SetXyPanels(std::vector<PlotXyPanel> panels);
    bool ShowsXy() const { return !xy_.empty(); }
    // Drawn over the rows where they fall in view; none in the XY view.
    void SetMarkers(std::vector<PlotMarker> markers);
    const std::vector<PlotMarker>& Markers() const { return markers_; }

    // The time shown, in seconds.
    void SetTimeView(double t0, double t1);
    double ViewStart() const { return t0_; }
    double ViewEnd() const { return t1_; }
    // The whole of the data's time.
    void Fit();

    // Cursor 0 and 1 (A and B), in seconds.
    std::optional<double> Cursor(int k) const;
    void SetCursor(int k, std::optional<double> t);

    // The user moved the view (wheel or drag), or placed or cleared a cursor.
    std::function<void()> onViewChanged;
    std::function<void()> onCursorsChanged;

    // Repaints from the data as it is now, when the window system next asks.
    void Refresh();
    // The same when the data only gained samples after its last one and lost some from its
    // start since the last refresh (a ring that rolls on): what the plot summed up of samples
    // that are still there is kept, so the repaint costs what changed.
    void RefreshAppended();
    // The current picture as PNG file bytes; false when there is none. With a `caption` it is
    // written above the plot, a legend of the traces (each in its colour, named as in the
    // plot's own legend) below it, and `notes`
    // (the measurements beside a scope) in a column to its right, so the file says what it shows.
    bool RenderPng(std::string& bytes, const std::string& caption = {},
                   const std::string& notes = {}) const;

    // What the drawing uses; read by the widget.
    const std::vector<PlotRow>& Rows() const { return rows_; }
    const std::vector<PlotTrace>& Traces() const { return traces_; }
    const PlotData* Data() const { return data_; }
    const std::vector<PlotXyPanel>& XyPanels() const { return xy_; }

private:
    friend class PlotWidget;  // clears widget_ when the window goes first, and acts for the user
    friend class PlotProbe;   // tests act as the user does
    // What the user does in the widget.
    void UserView(double t0, double t1);
    void UserClick(double t);
    void UserClearCursors();

    PlotWidget* widget_ = nullptr;
    std::vector<PlotRow> rows_;
    std::vector<PlotTrace> traces_;
    std::vector<PlotXyPanel> xy_;
    std::vector<PlotMarker> markers_;
    const PlotData* data_ = nullptr;
    double t0_ = 0, t1_ = 1;
    std::optional<double> cursors_[2];
};

}  // namespace pf

/*
 * Holds the state of a plot and reduces its samples to columns of pixels, while the widget does
 * the drawing. Samples are first split by time into columns, then each trace's span of a column
 * becomes its extremes and end values, with gaps carried from one column to the next. Most setters
 * of Plot only store, so Refresh must follow them; changed rows or traces refresh by themselves.
 * What the user does comes in through the User methods, which store, refresh and only then call
 * back, so a callback reads the new state.
 */
#include "platform/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Dialog.h"
#include "platform/DialogWindow.h"
#include "platform/PlotWidget.h"

namespace pf {

double TickStep(double span, int count, bool integral) {
    // Written as a negation so that NaN is caught along with zero and negative spans, which the
    // logarithm below cannot take.
    if (!(span > 0)) {
        return 1;
    }
    const double raw = span / std::max(1, count);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    // Scales the raw step to between 1 and 10 and picks the nearby round figure. A span of 10 with
    // count 4 gives raw 2.5, so the step is 2; a span of 0.6 with count 5 gives 0.12, so it is
    // 0.1.
    const double step = (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
    return integral ? std::max(1.0, step) : step;
}

std::string TickLabel(double value, double step) {
    // The fewest decimals that write every multiple of the step exactly.
    int decimals = 0;
    // Multiplies by ten until the step is whole within a small tolerance: 0.25, 2.5, 25 gives two
    // decimals. The tolerance absorbs binary rounding, and nine decimals is the limit.
    for (double scaled = std::abs(step); decimals < 9; ++decimals, scaled *= 10) {
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) {
            break;
        }
    }
    // Without this, a tick computed as -1e-17 would be printed with a minus sign before its zeros.
    if (std::abs(value) < step / 1e6) {
        value = 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string LegendText(const PlotTrace& trace) {
    return trace.note.empty() ? trace.name : trace.name + " " + trace.note;
}

// Keeps only gaps at the ends: NaN, 3, 5, NaN, 4 gives min 3, max 5, first 3, last 4 and gapFirst,
// while the NaN between 5 and 4 leaves no trace because the next value clears gapLast.
void PlotSpan::Add(double v) {
    if (std::isnan(v)) {
        gapFirst = gapFirst || !any;
        gapLast = true;
        return;
    }
    if (!any) {
        any = true;
        min = max = first = v;
    } else {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    last = v;
    gapLast = false;
}

void PlotSpan::Append(const PlotSpan& next) {
    if (!next.any) {
        // With no value in `next`, gapFirst tells samples without values from no samples at all;
        // an empty stretch changes nothing.
        if (next.gapFirst) {
            gapFirst = gapFirst || !any;
            gapLast = true;
        }
        return;
    }
    if (!any) {
        // Saved because the assignment overwrites it: samples without values seen so far now lie
        // before the first value of `next`.
        const bool gap = gapFirst;
        *this = next;
        gapFirst = gapFirst || gap;
        return;
    }
    // `first` and gapFirst stay as they are, and a gap at the start of `next` is now inside the
    // stretch and dropped, just as Add would do.
    min = std::min(min, next.min);
    max = std::max(max, next.max);
    last = next.last;
    gapLast = next.gapLast;
}

PlotSpan PlotData::Span(int trace, size_t begin, size_t end) const {
    PlotSpan span;
    for (size_t i = begin; i < end; ++i) {
        span.Add(Value(trace, i));
    }
    return span;
}

namespace {

// Groups the samples from the first one `before` is false for, by `column`: never decreasing
// with the sample, -1 past the view.
template <typename Before, typename Column>
void SplitBy(const PlotData& data, const Before& before, const Column& column,
             PlotColumnSplit& out) {
    out.x.clear();
    out.begin.clear();
    const size_t n = data.Count();
    size_t lo = 0, hi = n;
    // Binary search for the first sample in view; it relies on `before` being true up to some
    // sample and false from there on.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (before(mid)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    size_t i = lo;
    int x = i < n ? column(i) : -1;
    while (x >= 0) {
        // The end of column x: gallop ahead from i, then halve the last step.
        size_t inside = i, step = 1;
        size_t beyond = n;
        int next = -1;
        // Keeps two bounds: `inside` is in column x, and `beyond` is in a later one or is n. From
        // sample 0 with ten samples in the column it probes 1, 3, 7 and 15, then halves through
        // 11, 9 and 10 to end at 10.
        while (inside + step < n) {
            const int c = column(inside + step);
            if (c != x) {
                beyond = inside + step;
                next = c;
                break;
            }
            inside += step;
            step *= 2;
        }
        // `next` follows each move of `beyond`, so the following column is known without asking
        // again. If `beyond` stays at n, `next` stays -1 and the outer loop ends.
        while (beyond - inside > 1) {
            const size_t mid = inside + (beyond - inside) / 2;
            const int c = column(mid);
            if (c == x) {
                inside = mid;
            } else {
                beyond = mid;
                next = c;
            }
        }
        out.x.push_back(x);
        out.begin.push_back(i);
        i = beyond;
        x = next;
    }
    if (!out.x.empty()) {
        // The closing bound, which lets readers take begin[k + 1] for the last column too.
        out.begin.push_back(i);
    }
}

}  // namespace

void SplitColumns(const PlotData& data, double t0, double t1, int width, PlotColumnSplit& out) {
    if (width <= 0 || !(t1 > t0)) {
        out.x.clear();
        out.begin.clear();
        return;
    }
    const double scale = width / (t1 - t0);
    SplitBy(
        data, [&](size_t i) { return data.Time(i) < t0; },
        [&](size_t i) {
            const double t = data.Time(i);
            // Rounding can bring a time just below t1 up to `width`, hence the min. Over 10 to 20
            // seconds at 100 pixels, 12.34 falls in column 23.
            return t < t1 ? std::min(width - 1, static_cast<int>((t - t0) * scale)) : -1;
        },
        out);
}

int64_t GridCell(double t, double step) {
    return static_cast<int64_t>(std::floor(t / step));
}

void SplitColumnsOnGrid(const PlotData& data, double step, int64_t first, int width,
                        PlotColumnSplit& out) {
    if (width <= 0 || !(step > 0)) {
        out.x.clear();
        out.begin.clear();
        return;
    }
    SplitBy(
        data, [&](size_t i) { return GridCell(data.Time(i), step) < first; },
        [&](size_t i) {
            const int64_t x = GridCell(data.Time(i), step) - first;
            // Compared as 64-bit before the cast, so a sample far past the view cannot wrap into a
            // valid column.
            return x < width ? static_cast<int>(x) : -1;
        },
        out);
}

namespace {

// Column `x` of a trace from its samples' span; `gap` carries a gap from column to column.
void TakeColumn(const PlotSpan& s, int x, bool& gap, std::vector<PlotColumn>& out) {
    if (!s.any) {
        gap = gap || s.gapFirst;
        return;
    }
    // The first column put out never has a gap before it, having no neighbour to be joined to. If
    // column 5 holds only samples without values, it puts out nothing, but column 6 is marked as
    // following a gap.
    out.push_back({x, s.min, s.max, s.first, s.last, (gap || s.gapFirst) && !out.empty()});
    gap = s.gapLast;  // a sample without a value after the last one with a value
}

}  // namespace

void DecimateTrace(const PlotData& data, int trace, const PlotColumnSplit& split,
                   std::vector<PlotColumn>& out) {
    out.clear();
    bool gap = false;
    for (size_t k = 0; k < split.x.size(); ++k) {
        TakeColumn(data.Span(trace, split.begin[k], split.begin[k + 1]), split.x[k], gap, out);
    }
}

void DecimateTraces(const PlotData& data, const PlotColumnSplit& split,
                    std::vector<std::vector<PlotColumn>>& out) {
    // The caller sizes `out` beforehand: its size decides which traces are read. Each trace needs
    // its own gap state because the traces take turns within a column.
    std::vector<bool> gaps(out.size(), false);
    for (auto& columns : out) {
        columns.clear();
    }
    for (size_t k = 0; k < split.x.size(); ++k) {
        for (size_t trace = 0; trace < out.size(); ++trace) {
            // An element of vector<bool> cannot bind to bool&, so it is copied out and written
            // back.
            bool gap = gaps[trace];
            TakeColumn(data.Span(int(trace), split.begin[k], split.begin[k + 1]), split.x[k], gap,
                       out[trace]);
            gaps[trace] = gap;
        }
    }
}

void ColumnsFromSpans(const PlotColumnSplit& split, const std::vector<PlotSpan>& spans,
                      std::vector<std::vector<PlotColumn>>& out) {
    const size_t n = out.size();
    std::vector<bool> gaps(n, false);
    for (auto& columns : out) {
        columns.clear();
    }
    // Stops at the first column whose spans are not all there: with 3 traces, column 2 needs
    // entries 6 to 8, so at least 9 spans.
    for (size_t k = 0; k < split.x.size() && n > 0 && (k + 1) * n <= spans.size(); ++k) {
        for (size_t trace = 0; trace < n; ++trace) {
            bool gap = gaps[trace];
            TakeColumn(spans[k * n + trace], split.x[k], gap, out[trace]);
            gaps[trace] = gap;
        }
    }
}

void DecimateTrace(const PlotData& data, int trace, double t0, double t1, int width,
                   std::vector<PlotColumn>& out) {
    PlotColumnSplit split;
    SplitColumns(data, t0, t1, width, split);
    DecimateTrace(data, trace, split, out);
}

Plot::Plot() = default;

Plot::~Plot() {
    if (widget_ != nullptr) {
        widget_->Detach();
        delete widget_;
    }
}

bool Plot::Create(Dialog& parent, Rect place) {
    DialogWindow* window = parent.Window();
    if (window == nullptr) {
        return false;
    }
    // A second call replaces the control; rows, traces, view and cursors are kept in Plot and
    // carry over. When the parent has no window, the old control is left in place.
    if (widget_ != nullptr) {
        widget_->Detach();
        delete widget_;
    }
    widget_ = new PlotWidget(window, this);
    widget_->setGeometry(place.left, place.top, place.Width(), place.Height());
    widget_->show();
    return true;
}

void Plot::Move(Rect place) {
    if (widget_ != nullptr) {
        // A layout squeezed too small can give a right edge left of the left one; the size is then
        // 0 rather than negative.
        widget_->setGeometry(place.left, place.top, std::max(0, place.Width()),
                             std::max(0, place.Height()));
    }
}

Rect Plot::Place() const {
    if (widget_ == nullptr) {
        return {};
    }
    const QRect g = widget_->geometry();
    // Adds the width because QRect::right() is one pixel less than the exclusive edge that Rect
    // uses here.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void Plot::SetRows(std::vector<PlotRow> rows) {
    // Setting equal rows again costs no redraw, so callers may repeat the call freely.
    if (rows != rows_) {
        rows_ = std::move(rows);
        Refresh();  // other rows: the picture kept is of the old ones
    }
}

void Plot::SetTraces(std::vector<PlotTrace> traces) {
    if (traces != traces_) {
        traces_ = std::move(traces);
        Refresh();
    }
}

void Plot::SetData(const PlotData* data) {
    // Only the pointer is kept, so the data must live until another is set or the plot is gone.
    data_ = data;
}

void Plot::SetXyPanels(std::vector<PlotXyPanel> panels) {
    xy_ = std::move(panels);
}

void Plot::SetMarkers(std::vector<PlotMarker> markers) {
    markers_ = std::move(markers);
}

void Plot::SetTimeView(double t0, double t1) {
    // An empty, reversed or NaN range becomes one millisecond: SetTimeView(5, 5) shows 5 to 5.001.
    // The callback is not called here, so a handler of onViewChanged may set the view without
    // calling itself.
    if (!(t1 > t0)) {
        t1 = t0 + 1e-3;
    }
    t0_ = t0;
    t1_ = t1;
}

void Plot::Fit() {
    if (data_ == nullptr || data_->Count() == 0) {
        SetTimeView(0, 1);
        return;
    }
    const double first = data_->Time(0), last = data_->Time(data_->Count() - 1);
    // A single sample, or samples all at one time, get a view one second long.
    SetTimeView(first, last > first ? last : first + 1);
}

std::optional<double> Plot::Cursor(int k) const {
    // An index other than 0 or 1 reads as a cursor not placed, and SetCursor ignores it.
    return k == 0 || k == 1 ? cursors_[k] : std::nullopt;
}

void Plot::SetCursor(int k, std::optional<double> t) {
    if (k == 0 || k == 1) {
        cursors_[k] = t;
    }
}

void Plot::Refresh() {
    // Before Create there is nothing to repaint, so the plot can be filled first.
    if (widget_ != nullptr) {
        widget_->Refresh(false);
    }
}

void Plot::RefreshAppended() {
    if (widget_ != nullptr) {
        widget_->Refresh(true);
    }
}

bool Plot::RenderPng(std::string& bytes, const std::string& caption,
                     const std::string& notes) const {
    return widget_ != nullptr && widget_->RenderPng(bytes, caption, notes);
}

void Plot::UserView(double t0, double t1) {
    SetTimeView(t0, t1);
    Refresh();
    if (onViewChanged) {
        onViewChanged();
    }
}

void Plot::UserClick(double t) {
    if (!cursors_[0]) {
        cursors_[0] = t;
    } else if (!cursors_[1]) {
        cursors_[1] = t;
    } else {
        // Both placed: the nearer one moves.
        const int k = std::abs(*cursors_[0] - t) <= std::abs(*cursors_[1] - t) ? 0 : 1;
        // With cursors at 1 and 5, a click at 4 moves the second; a click at 3 is equally far from
        // both and moves the first.
        cursors_[k] = t;
    }
    Refresh();
    if (onCursorsChanged) {
        onCursorsChanged();
    }
}

void Plot::UserClearCursors() {
    cursors_[0].reset();
    cursors_[1].reset();
    Refresh();
    if (onCursorsChanged) {
        onCursorsChanged();
    }
}

}  // namespace pf

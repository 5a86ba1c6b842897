/*
 * Draws a plot as rows of traces over time, or as X/Y panels when the owner asks for them, and
 * turns mouse input into view changes and cursor clicks on the owner. Prepare() does the work for
 * rows: it reduces the samples to one column per pixel on a fixed time grid, settles bands and
 * value ranges, and redraws in a kept image just the columns whose signature changed. paintEvent()
 * copies that image to the screen and paints titles, legends, axis, markers and cursors over it.
 * Refresh() reports new data and ForgetPicture() drops what was kept. X/Y panels are painted
 * afresh each time.
 */
#include "platform/PlotWidget.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf {

namespace {

constexpr int kLeft = 70;  // value labels
constexpr int kRight = 8;
constexpr int kTop = 4;
constexpr int kBottom = 18;  // time labels
constexpr int kRowGap = 6;
// The trace stays 2 pixels inside its lane at top and bottom, which leaves 7 pixels between the
// low and the high level.
constexpr int kLane = 11;  // one digital trace

QColor ToQ(Color c) {
    return QColor(c.r, c.g, c.b);
}

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

double NiceStep(double span, int count) {
    return TickStep(span, count, false);
}

double ValueStep(double span, int count, bool integral) {
    return TickStep(span, count, integral);
}

QString Number(double v, double step) {
    return QString::fromStdString(TickLabel(v, step));
}

}  // namespace

PlotWidget::PlotWidget(QWidget* parent, Plot* owner) : QWidget(parent), owner_(owner) {
    // Qt no longer clears the background before a paint, so paintEvent() has to cover all it is
    // asked for: with the white fill for X/Y, or with the picture for rows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setAccessibleName(QStringLiteral("Plot"));
    setFocusPolicy(Qt::NoFocus);
}

PlotWidget::~PlotWidget() {
    // The owner holds a pointer back to this widget, which would dangle if it weren't cleared
    // here.
    if (owner_ != nullptr) {
        owner_->widget_ = nullptr;
    }
}

// The part of the widget where time runs, inside the label margins. It is at least 1 by 1 pixel
// however small the widget gets, so code that divides by its width never divides by zero.
QRect PlotWidget::TimeArea() const {
    return QRect(kLeft, kTop, std::max(1, width() - kLeft - kRight),
                 std::max(1, height() - kTop - kBottom));
}

// Maps a widget x to a time on the owner's current view, and extrapolates for an x outside the
// area. It needs an owner, so the event handlers check for one before they call it. With a view of
// 0 to 10 and an area 500 wide, 100 pixels in from the left edge gives 2.
double PlotWidget::TimeAt(double x) const {
    const QRect area = TimeArea();
    return owner_->ViewStart() +
           (x - area.left()) * (owner_->ViewEnd() - owner_->ViewStart()) / area.width();
}

// Grabs the widget as it would be painted. With a caption or notes it composes a larger image:
// caption on top, plot below it, legend under the plot, notes to the right. With neither, the bare
// plot is saved without a legend. `bytes` is written only on success, so a false return leaves it
// as it was.
bool PlotWidget::RenderPng(std::string& bytes, const std::string& caption,
                           const std::string& notes) {
    const QPixmap plot = grab();
    if (plot.isNull()) {
        return false;
    }
    QImage picture = plot.toImage();
    if (!caption.empty() || !notes.empty()) {
        const QFontMetrics fm(font());
        constexpr int kMargin = 8, kSwatch = 18, kNotesWidth = 320;
        const QString notesText = ToQ(notes);
        // The box is practically unlimited in height, so the text wraps by width alone and the
        // result tells how tall the notes will be.
        const QRect notesBox = notes.empty()
                                   ? QRect()
                                   : fm.boundingRect(QRect(0, 0, kNotesWidth, 1 << 20),
                                                     Qt::AlignLeft | Qt::TextWordWrap, notesText);
        // The legend: each trace's name beside a swatch of its colour, in rows that fit.
        std::vector<std::pair<QPoint, size_t>> legend;
        int x = kMargin, y = 0;
        const int lineHeight = fm.height() + 4;
        for (size_t i = 0; owner_ != nullptr && i < owner_->Traces().size(); ++i) {
            const int w =
                kSwatch + 4 + fm.horizontalAdvance(ToQ(LegendText(owner_->Traces()[i]))) + 14;
            // An entry that starts a row is never wrapped, so a name wider than the plot gets a
            // row to itself instead of wrapping for ever onto empty ones.
            if (x + w > plot.width() && x > kMargin) {
                x = kMargin;
                y += lineHeight;
            }
            legend.emplace_back(QPoint(x, y), i);
            x += w;
        }
        // `y` is the offset of the last row, so its own height is added. With a line height of 20
        // and three rows, y is 40 and the legend takes 40 + 20 + 8 = 68 pixels.
        const int legendHeight = legend.empty() ? 0 : y + lineHeight + kMargin;
        const int top = caption.empty() ? 0 : fm.height() + 2 * kMargin;
        const int width = plot.width() + (notes.empty() ? 0 : kNotesWidth + 2 * kMargin);
        // The notes stand beside the plot and its legend, so the taller of the two sides decides
        // the height.
        const int height =
            top + std::max(plot.height() + legendHeight, notesBox.height() + kMargin);
        QImage composed(width, height, QImage::Format_RGB32);
        composed.fill(Qt::white);
        QPainter p(&composed);
        p.setFont(font());
        p.setPen(Qt::black);
        if (!caption.empty()) {
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.drawText(QRect(kMargin, kMargin, width - 2 * kMargin, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, ToQ(caption));
            p.setFont(font());
        }
        p.drawPixmap(0, top, plot);
        for (const auto& [at, i] : legend) {
            const PlotTrace& t = owner_->Traces()[i];
            // Legend offsets were counted from the plot's lower edge. The caption and plot heights
            // are added here, and half a line puts the stroke in the middle of its text.
            const int ly = top + plot.height() + at.y() + lineHeight / 2;
            QPen pen(ToQ(t.color), 2);
            pen.setStyle(t.dashed ? Qt::DashLine : Qt::SolidLine);
            p.setPen(pen);
            p.drawLine(at.x(), ly, at.x() + kSwatch, ly);
            p.setPen(Qt::black);
            p.drawText(QRect(at.x() + kSwatch + 4, ly - lineHeight / 2, plot.width(), lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, ToQ(LegendText(t)));
        }
        if (!notes.empty()) {
            p.drawText(QRect(plot.width() + kMargin, top, kNotesWidth, notesBox.height()),
                       Qt::AlignLeft | Qt::TextWordWrap, notesText);
        }
        // The painter has to let go of the image before the image is handed on and saved.
        p.end();
        picture = composed;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return false;
    }
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

// Takes note that the data or settings changed; `appended` promises that samples were only added.
// For visible rows that are already drawn it prepares the picture at once and asks Qt for just the
// changed part. In other cases it asks for a full repaint and leaves Prepare() to paintEvent().
void PlotWidget::Refresh(bool appended) {
    // One call that isn't an append bars reuse of the kept spans until ReduceColumns() has
    // computed them afresh, even if appends follow before the next paint.
    keepSpans_ = keepSpans_ && appended;
    stale_ = true;
    if (!appended || owner_ == nullptr || owner_->ShowsXy() || !drawn_ || !isVisible()) {
        update();
        return;
    }
    // Drawn now, so only what changed is repainted, or nothing when nothing did.
    const int64_t first = first_;
    Prepare();
    // The overlay isn't part of the picture, so changed_ says nothing about it. It must be
    // repainted when the grid moved, which shifts the axis and the lines on it, or when a cursor
    // or marker differs from what was last painted.
    const bool sameOverlay = first == first_ && paintedCursors_[0] == owner_->Cursor(0) &&
                             paintedCursors_[1] == owner_->Cursor(1) &&
                             paintedMarkers_ == owner_->Markers();
    if (!sameOverlay) {
        update();
    } else if (!changed_.isEmpty()) {
        update(changed_);
    }
}

// Makes the next Prepare() start over, with a full redraw, a step taken straight from the view and
// spans computed anew. It does not ask for a repaint itself.
void PlotWidget::ForgetPicture() {
    drawn_ = false;
    keepSpans_ = false;
    stale_ = true;
}

void PlotWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (owner_ == nullptr || owner_->ShowsXy()) {
        p.fillRect(rect(), Qt::white);
        if (owner_ != nullptr) {
            PaintXy(p);
        }
        drawn_ = false;  // the rows' picture is no longer on the screen
        return;
    }
    // The view's ends are compared here too, so a view changed on the owner is picked up at the
    // next paint even without a Refresh().
    if (stale_ || !drawn_ || picture_.size() != size() || preparedT0_ != owner_->ViewStart() ||
        preparedT1_ != owner_->ViewEnd()) {
        Prepare();
        if (!event->rect().contains(changed_)) {
            update(changed_);  // asked for a part, but more than that part changed
        }
    }
    const QRect r = event->rect();
    p.drawImage(r.topLeft(), picture_, r);
    // Painted on the widget and not into picture_, so a cursor can move without the traces being
    // drawn again.
    PaintOverlay(p);
}

namespace {

// Dashed traces are drawn in four columns of every six, counted on the grid so the dashes
// move with the picture.
bool DashOn(int64_t cell) {
    // C++'s remainder is negative for negative cells, so 6 is added and the remainder taken again.
    // Cell -1 gives 5, a gap, and cell -6 gives 0, which is drawn, so the pattern runs unbroken
    // through zero.
    return ((cell % 6) + 6) % 6 < 4;
}

// The exact bit pattern of a double, so that signatures can mix values as integers without
// rounding them.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A trace's neighbours of column x: its column there (or none), and the ones it joins from
// and to.
struct Around {
    const PlotColumn* cur = nullptr;
    const PlotColumn* prev = nullptr;
    const PlotColumn* next = nullptr;
    bool joinIn = false, joinOut = false, crossing = false;
};

// `at` is the index of the last column at or left of x, or -1 where there is none, as Prepare()
// stores it in at_. The columns must be sorted by x. A gap is recorded on the later column of a
// pair, so joining out and crossing ask the next column, while joining in asks the current one.
Around AroundColumn(const std::vector<PlotColumn>& cols, int at, int x) {
    Around a;
    const bool here = at >= 0 && cols[size_t(at)].x == x;
    if (here) {
        a.cur = &cols[size_t(at)];
    }
    const int before = here ? at - 1 : at;
    if (before >= 0) {
        a.prev = &cols[size_t(before)];
    }
    if (size_t(at + 1) < cols.size()) {
        a.next = &cols[size_t(at + 1)];
    }
    a.joinIn = a.cur != nullptr && a.prev != nullptr && !a.cur->gapBefore;
    a.joinOut = a.cur != nullptr && a.next != nullptr && !a.next->gapBefore;
    // No samples of its own, but the line between its neighbours passes through.
    a.crossing = a.cur == nullptr && a.prev != nullptr && a.next != nullptr && !a.next->gapBefore;
    return a;
}

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kFrame = 0xffc8c8c8;
constexpr QRgb kGrid = 0xffebebeb;

}  // namespace

namespace {

// Where value v falls in an analogue band showing [lo, hi].
double ValueY(const QRect& band, double lo, double hi, double v) {
    const double top = band.top() + 2, bottom = band.bottom() - 2;
    return bottom - (v - lo) * (bottom - top) / (hi - lo);
}

// The value grid of an analogue band: calls `at(v, y, step)` for each round number in view.
template <typename At>
void ForEachGridValue(const QRect& band, double lo, double hi, bool integral, const At& at) {
    // About one round number every 40 pixels; more, down to one every 20, where fewer than two
    // would fall in view, so a low row still reads as a scale.
    double step = 0;
    for (int count = std::max(1, band.height() / 40); count <= std::max(2, band.height() / 20);
         ++count) {
        step = ValueStep(hi - lo, count, integral);
        // True once two multiples of the step lie in the range. For 0.3 to 2.7 and a step of 1,
        // floor gives 2 and ceil gives 1, so the lines at 1 and 2 are enough. If no count gets
        // there, the last step tried is used.
        if (std::floor(hi / step) - std::ceil(lo / step) >= 1) {
            break;
        }
    }
    for (double v = std::ceil(lo / step) * step; v <= hi; v += step) {
        at(v, ValueY(band, lo, hi, v), step);
    }
}

}  // namespace

// Brings picture_ up to date with the owner's view and data, and leaves in changed_ the area that
// differs, empty when nothing does. The order matters: columns first, then headers, then ranges,
// which need both, then grid lines, which need the ranges. The old layout_, first_ and signatures_
// must survive until they have been compared with the new ones. It needs an owner.
void PlotWidget::Prepare() {
    stale_ = false;
    changed_ = QRect();
    preparedT0_ = owner_->ViewStart();
    preparedT1_ = owner_->ViewEnd();
    const QRect area = TimeArea();
    const int width = area.width();
    Layout layout;
    layout.size = size();
    layout.step = (preparedT1_ - preparedT0_) / width;
    // A view that rolled on keeps its step, though its ends moved by other than whole bits.
    if (drawn_ && std::abs(layout.step - layout_.step) <= layout_.step * 1e-9) {
        // The exact old value is taken over because ReduceColumns() compares steps for equality,
        // and because cell numbers refer to the same times only while the step stays the same.
        layout.step = layout_.step;
    }
    layout.rows = owner_->Rows();
    layout.traces = owner_->Traces();
    layout.bands = LayoutRows(area);
    // The grid ends where the view does, so the newest sample is always in it.
    const int64_t first = static_cast<int64_t>(std::ceil(preparedT1_ / layout.step)) - width;
    const size_t n = layout.traces.size();
    columns_.resize(n);
    const PlotData* data = owner_->Data();
    if (data != nullptr) {
        ReduceColumns(*data, layout.step, first, width);
    } else {
        for (auto& columns : columns_) {
            columns.clear();
        }
        // Without data there is nothing a later call could reuse.
        cells_.clear();
        keepSpans_ = false;
    }
    FindHeaders(layout);
    FindRanges(layout);
    // Grid rows are found once here, so DrawColumn() doesn't search for a step again in every
    // column.
    gridRows_.assign(layout.rows.size(), {});
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        if (!layout.rows[r].digital && layout.bands[r].height() > 0) {
            ForEachGridValue(
                layout.bands[r], layout.lo[r], layout.hi[r], layout.rows[r].integral,
                [&](double, double y, double) { gridRows_[r].push_back(int(std::floor(y))); });
        }
    }
    lanes_.assign(n, 0);
    std::vector<int> used(layout.rows.size(), 0);
    at_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int row = layout.traces[i].row;
        if (row >= 0 && size_t(row) < used.size()) {
            // Traces take lanes in their order within the row. One whose row doesn't exist keeps
            // lane 0 and is passed over when drawing.
            lanes_[i] = used[size_t(row)]++;
        }
        at_[i].assign(size_t(width), -1);
        int k = -1;
        const auto& cols = columns_[i];
        for (int x = 0; x < width; ++x) {
            // Advances through the columns once for the whole width. With columns at x = 3 and x =
            // 7, at_ holds -1 for 0 to 2, 0 for 3 to 6, and 1 from 7 on.
            while (size_t(k + 1) < cols.size() && cols[size_t(k + 1)].x <= x) {
                ++k;
            }
            at_[i][size_t(x)] = k;
        }
    }
    // Margins, frames and scales depend on the layout, and the signatures don't cover it, so a
    // difference there means drawing everything again.
    const bool whole = !drawn_ || !(layout == layout_) || picture_.size() != size();
    const int64_t shift = first - first_;
    layout_ = std::move(layout);
    first_ = first;
    std::vector<uint64_t> signatures(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Reads columns_, at_, layout_ and first_, so all four must be the new ones by now.
        signatures[size_t(x)] = ColumnSignature(x);
    }
    if (whole) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        DrawMargin();
        for (int x = 0; x < width; ++x) {
            DrawColumn(x);
        }
        changed_ = rect();
    } else {
        if (shift != 0 && std::abs(shift) < width) {
            // The columns still in view move by the cells the view moved.
            const int by = static_cast<int>(std::abs(shift));
            auto* bits = reinterpret_cast<QRgb*>(picture_.bits());
            const qsizetype line = picture_.bytesPerLine() / qsizetype(sizeof(QRgb));
            for (int y = area.top(); y <= area.bottom(); ++y) {
                QRgb* row = bits + y * line + area.left();
                // A positive shift means the view went on to later times, so pixels move left. The
                // ranges overlap, which calls for memmove.
                if (shift > 0) {
                    std::memmove(row, row + by, size_t(width - by) * sizeof(QRgb));
                } else {
                    std::memmove(row + by, row, size_t(width - by) * sizeof(QRgb));
                }
            }
        }
        int lo = width, hi = -1;
        for (int x = 0; x < width; ++x) {
            // Column x now shows what stood at x + shift. After a shift of 3, column 0 is compared
            // with old column 3. Where the view moved by its whole width or more, each old
            // position is out of range and each column is drawn.
            const int64_t old = x + shift;
            // The frame's columns stay where they are, so what moved onto or off them is drawn.
            const bool edge =
                shift != 0 && (x == 0 || x == width - 1 || old == 0 || old == width - 1);
            if (old < 0 || old >= width || edge ||
                signatures_[size_t(old)] != signatures[size_t(x)]) {
                DrawColumn(x);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (shift != 0) {
            // The moved pixels touch the whole area, and the time labels below it move as well.
            changed_ = rect();
        } else if (hi >= lo) {
            changed_ = QRect(area.left() + lo, area.top(), hi - lo + 1, area.height());
        }
    }
    signatures_ = std::move(signatures);
    drawn_ = true;
}

// Fills columns_ with one reduced column per grid cell and trace. The spans of a cell that still
// holds the same samples are copied from the last call, so a rolling view mostly computes just its
// newest cells. It must run before Prepare() replaces layout_, whose step tells whether the old
// cells line up with the new.
void PlotWidget::ReduceColumns(const PlotData& data, double step, int64_t first, int width) {
    PlotColumnSplit split;  // the same for every trace
    SplitColumnsOnGrid(data, step, first, width, split);
    const size_t n = columns_.size();
    // Cells are matched by number, times and sample count, never by value. Samples altered in
    // place would go unnoticed, so such a change has to come through Refresh(false) or
    // ForgetPicture(), which clear keepSpans_.
    const bool keep =
        keepSpans_ && &data == spansData_ && n == spansTraces_ && step == layout_.step;
    nextCells_.clear();
    nextSpans_.resize(split.x.size() * n);
    size_t j = 0;
    for (size_t k = 0; k < split.x.size(); ++k) {
        const size_t begin = split.begin[k], end = split.begin[k + 1];
        // Reading the sample at end - 1 relies on each split column holding at least one. If a
        // cell had 3 samples and 2 more arrive, its count and last time differ, and it is computed
        // again.
        const Cell cell{first + split.x[k], data.Time(begin), data.Time(end - 1), end - begin};
        nextCells_.push_back(cell);
        // Both lists are in ascending cell order, so one pass through the old cells serves all the
        // new ones.
        while (j < cells_.size() && cells_[j].cell < cell.cell) {
            ++j;
        }
        // Spans lie cell by cell, with the n traces of a cell side by side. Trace t of cell k is
        // at k * n + t.
        PlotSpan* into = nextSpans_.data() + k * n;
        if (keep && j < cells_.size() && cells_[j].cell == cell.cell &&
            cells_[j].first == cell.first && cells_[j].last == cell.last &&
            cells_[j].count == cell.count) {
            std::copy_n(spans_.data() + j * n, n, into);  // the same samples as before
        } else {
            for (size_t t = 0; t < n; ++t) {
                into[t] = data.Span(int(t), begin, end);
            }
        }
    }
    // Swapped and not copied, so the old buffers are there to be filled by the next call.
    std::swap(cells_, nextCells_);
    std::swap(spans_, nextSpans_);
    spansData_ = &data;
    spansTraces_ = n;
    keepSpans_ = true;
    ColumnsFromSpans(split, spans_, columns_);
}

// Works out how many pixels at the top of each row its title and legend take, for FindRanges() to
// keep free. LegendOf() reads only the rows, traces and bands, so it can run on a layout that
// isn't finished.
void PlotWidget::FindHeaders(Layout& layout) const {
    // Laid out again only when the rows, their traces or their bands changed: it measures text.
    if (drawn_ && layout.rows == layout_.rows && layout.traces == layout_.traces &&
        layout.bands == layout_.bands) {
        layout.header = layout_.header;
        return;
    }
    const int line = std::max(1, fontMetrics().height());
    layout.header.assign(layout.rows.size(), line + 2);
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        const auto legend = LegendOf(layout, int(r));
        if (!legend.empty()) {
            // Entries are laid out from the top down, so the first and the last give the lines
            // used. With a line of 16 and tops at 6 and 38, that is 1 + 32 / 16 = 3 lines and a
            // header of 50.
            const int lines = 1 + (legend.back().box.top() - legend.front().box.top()) / line;
            layout.header[r] = std::max(1, lines) * line + 2;
        }
    }
}

// Picks the value range of each analogue row from the columns in view, so the scale follows what
// is shown. Digital rows keep 0 to 1, which their drawing doesn't use.
void PlotWidget::FindRanges(Layout& layout) const {
    layout.lo.assign(layout.rows.size(), 0);
    layout.hi.assign(layout.rows.size(), 1);
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        if (layout.rows[r].digital) {
            continue;
        }
        // The value range of everything in view in this row.
        double lo = INFINITY, hi = -INFINITY;
        for (size_t i = 0; i < layout.traces.size(); ++i) {
            if (layout.traces[i].row != int(r)) {
                continue;
            }
            for (const PlotColumn& c : columns_[i]) {
                lo = std::min(lo, c.min);
                hi = std::max(hi, c.max);
            }
        }
        // Still infinite the wrong way round, so the row has nothing in view and gets a plain
        // scale.
        if (!(lo <= hi)) {
            lo = 0;
            hi = 1;
        }
        // A flat trace would make ValueY() divide by zero. A constant 5 becomes 4 to 6 and, with
        // the padding, 3.88 to 6.12.
        if (hi - lo < 1e-9) {
            lo -= 1;
            hi += 1;
        }
        const double pad = (hi - lo) * 0.06;
        lo -= pad;
        hi += pad;
        // The row's top lines are its title's and its legend's: the values stay below them, so
        // the legend never hides a trace. A row too low for that gives them no room.
        const int inner = layout.bands[r].height() - 4;
        const int header = layout.header[r];
        if (inner > 3 * header) {
            // Raises the top so that the old maximum lands `header` pixels lower. With 96 pixels
            // inside and a header of 18, the span grows by 18/78, and the old maximum sits 78
            // pixels above the bottom, 18 below the top.
            hi += (hi - lo) * header / (inner - header);
        }
        layout.lo[r] = lo;
        layout.hi[r] = hi;
    }
}

// Writes value labels and digital trace names to the left of the time area. They depend on the
// layout alone, so they are drawn only with a whole new picture and stay put when columns are
// shifted.
void PlotWidget::DrawMargin() {
    QPainter p(&picture_);
    p.setFont(font());
    const QFontMetrics fm(font());
    const Layout& l = layout_;
    for (size_t r = 0; r < l.rows.size(); ++r) {
        const QRect& band = l.bands[r];
        if (band.height() <= 0 || l.rows[r].digital) {
            continue;
        }
        p.setPen(QColor(90, 90, 90));
        ForEachGridValue(band, l.lo[r], l.hi[r], l.rows[r].integral,
                         [&](double v, double y, double step) {
                             p.drawText(QRectF(0, y - fm.height() / 2.0, kLeft - 4, fm.height()),
                                        Qt::AlignRight | Qt::AlignVCenter, Number(v, step));
                         });
    }
    for (size_t i = 0; i < l.traces.size(); ++i) {
        const int row = l.traces[i].row;
        if (row < 0 || size_t(row) >= l.rows.size() || !l.rows[size_t(row)].digital ||
            l.bands[size_t(row)].height() <= 0) {
            continue;
        }
        // The same formula as the high level in DrawDigitalColumn(), so that each name stands
        // beside its lane. Change the two together.
        const int high = l.bands[size_t(row)].top() + 2 + lanes_[i] * kLane + 2;
        p.setPen(ToQ(l.traces[i].color));
        p.drawText(QRect(2, high - 2, kLeft - 6, kLane), Qt::AlignRight | Qt::AlignVCenter,
                   ToQ(l.traces[i].name));
    }
}

// Hashes what the column drawing takes from the samples at x, so Prepare() can tell whether the
// pixels there would differ. Colours, bands and ranges are left out because a change of layout
// redraws everything. Whatever else the drawing methods come to read from a column must be mixed
// in here, or old pixels will stay on the screen.
uint64_t PlotWidget::ColumnSignature(int x) const {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 1099511628211ull;
        h ^= h >> 31;
    };
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Around a = AroundColumn(columns_[i], at_[i][size_t(x)], x);
        // The flags fill bits 0 to 4 and the trace's index starts at bit 8, so they don't overlap.
        // The index keeps the same shape in two different traces apart.
        mix(uint64_t(a.cur != nullptr) | uint64_t(a.joinIn) << 1 | uint64_t(a.joinOut) << 2 |
            uint64_t(a.crossing) << 3 |
            uint64_t(layout_.traces[i].dashed && DashOn(first_ + x)) << 4 | uint64_t(i) << 8);
        if (a.cur != nullptr) {
            mix(Bits(a.cur->min));
            mix(Bits(a.cur->max));
            mix(Bits(a.cur->first));
            mix(Bits(a.cur->last));
        }
        if (a.joinIn || a.crossing) {
            // Neighbours are mixed in as distances from x and not as positions, so a column that
            // merely moved with the view keeps its signature.
            mix(uint64_t(int64_t(a.prev->x - x)));
            mix(Bits(a.prev->last));
        }
        if (a.joinOut || a.crossing) {
            mix(uint64_t(int64_t(a.next->x - x)));
            mix(Bits(a.next->first));
        }
    }
    return h;
}

// Redraws one pixel column from nothing: white, then frame and grid, then the traces in order, so
// later traces cover earlier ones. It writes pixels straight into the image and relies on the
// 32-bit format Prepare() creates.
void PlotWidget::DrawColumn(int x) {
    const QRect area = TimeArea();
    const int width = area.width();
    const int px = area.left() + x;
    auto* bits = reinterpret_cast<QRgb*>(picture_.bits());
    const qsizetype line = picture_.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bits[y * line + px] = kWhite;
    }
    const Layout& l = layout_;
    const int bottom = picture_.height() - 1;
    for (size_t r = 0; r < l.rows.size(); ++r) {
        const QRect& band = l.bands[r];
        if (band.height() <= 0) {
            continue;
        }
        const int top = std::max(0, band.top()), end = std::min(bottom, band.bottom());
        // The first and the last column are the upright sides of the frame and carry no grid. The
        // traces below are still drawn over them.
        if (x == 0 || x == width - 1) {
            for (int y = top; y <= end; ++y) {
                bits[y * line + px] = kFrame;
            }
            continue;
        }
        bits[top * line + px] = kFrame;
        bits[end * line + px] = kFrame;
        for (const int row : gridRows_[r]) {
            if (row > top && row < end) {
                bits[row * line + px] = kGrid;
            }
        }
    }
    for (size_t i = 0; i < l.traces.size(); ++i) {
        const int row = l.traces[i].row;
        // The insets of 2 pixels at top and bottom would leave no height to draw in.
        if (row < 0 || size_t(row) >= l.rows.size() || l.bands[size_t(row)].height() <= 4) {
            continue;
        }
        if (l.rows[size_t(row)].digital) {
            DrawDigitalColumn(i, x, l.bands[size_t(row)], lanes_[i]);
        } else if (!l.traces[i].dashed || DashOn(first_ + x)) {
            DrawAnalogueColumn(i, x, l.bands[size_t(row)], l.lo[size_t(row)], l.hi[size_t(row)]);
        }
    }
}

namespace {

// Fills rows [a, b] (either order, pixels as reals) of column px within a band's inside.
void FillSpan(QImage& image, int px, const QRect& band, double a, double b, QRgb colour) {
    // Stays one pixel inside the band, so traces never paint over its upper and lower frame lines.
    // For a = 20.7 and b = 18.2 it fills rows 18 to 20. Equal ends fill a single row, which is
    // what draws a level line.
    const int r0 = std::max(band.top() + 1, int(std::floor(std::min(a, b))));
    const int r1 =
        std::min({band.bottom() - 1, image.height() - 1, int(std::floor(std::max(a, b)))});
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype line = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = std::max(0, r0); y <= r1; ++y) {
        bits[y * line + px] = colour;
    }
}

}  // namespace

// Draws what one column shows of a polyline: an upright stroke from the least to the greatest
// value in it, plus the parts of the lines that join it to its neighbours. A join runs from the
// last sample of one column to the first of the next.
void PlotWidget::DrawAnalogueColumn(size_t trace, int x, const QRect& band, double lo, double hi) {
    const Around a = AroundColumn(columns_[trace], at_[trace][size_t(x)], x);
    const Color c = layout_.traces[trace].color;
    const QRgb colour = qRgb(c.r, c.g, c.b);
    const int px = band.left() + x;
    const auto y = [&](double v) { return ValueY(band, lo, hi, v); };
    // The part of the line from (xa, ya) to (xb, yb) over this column's width.
    const auto segment = [&](double xa, double ya, double xb, double yb) {
        // Each column draws only its own pixel's width of the line, from x - 0.5 to x + 0.5, so
        // columns can be redrawn one at a time and still meet. From (10, 100) to (14, 60), column
        // 12 covers 11.5 to 12.5 and fills y from 85 down to 75.
        const double u0 = std::max(xa, x - 0.5), u1 = std::min(xb, x + 0.5);
        const double slope = (yb - ya) / (xb - xa);
        FillSpan(picture_, px, band, ya + slope * (u0 - xa), ya + slope * (u1 - xa), colour);
    };
    if (a.cur != nullptr) {
        FillSpan(picture_, px, band, y(a.cur->min), y(a.cur->max), colour);
    }
    if (a.joinIn) {
        segment(a.prev->x, y(a.prev->last), x, y(a.cur->first));
    }
    if (a.joinOut) {
        segment(x, y(a.cur->last), a.next->x, y(a.next->first));
    }
    if (a.crossing) {
        segment(a.prev->x, y(a.prev->last), a.next->x, y(a.next->first));
    }
}

// Draws one column of a two-level trace in its lane, with any nonzero value as high. For a band
// whose top is 10, lane 0 has high at 14 and low at 21, and lane 1 has them 11 pixels further
// down.
void PlotWidget::DrawDigitalColumn(size_t trace, int x, const QRect& band, int lane) {
    const Around a = AroundColumn(columns_[trace], at_[trace][size_t(x)], x);
    const Color c = layout_.traces[trace].color;
    const QRgb colour = qRgb(c.r, c.g, c.b);
    const int px = band.left() + x;
    const double low = band.top() + 2 + (lane + 1) * kLane - 2;
    const double high = band.top() + 2 + lane * kLane + 2;
    const auto level = [&](double v) { return v != 0 ? high : low; };
    if (a.cur != nullptr) {
        // Values that differ within one pixel fill the full height between the levels, even if
        // none of them is zero.
        if (a.cur->min != a.cur->max) {
            FillSpan(picture_, px, band, low, high, colour);
        } else {
            FillSpan(picture_, px, band, level(a.cur->first), level(a.cur->first), colour);
        }
        if (a.joinIn) {
            // The upright edge belongs to the column where the new level begins. A column
            // therefore never draws its join to the next.
            FillSpan(picture_, px, band, level(a.prev->last), level(a.cur->first), colour);
        }
    } else if (a.crossing) {
        // Between samples the last level is held, with no slope towards the next one.
        FillSpan(picture_, px, band, level(a.prev->last), level(a.prev->last), colour);
    }
}

// Paints what isn't kept in the picture, using the layout and grid of the last Prepare(), which
// must have run. At the end it records the cursors and markers it painted, and Refresh() compares
// against them.
void PlotWidget::PaintOverlay(QPainter& p) {
    const QRect area = TimeArea();
    const Layout& l = layout_;
    for (size_t r = 0; r < l.rows.size(); ++r) {
        if (l.bands[r].height() <= 0 || l.rows[r].digital) {
            continue;
        }
        const PlotRow& row = l.rows[r];
        p.setPen(Qt::black);
        p.drawText(l.bands[r].adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
                   ToQ(row.title) + (row.unit.empty() ? QString() : " (" + ToQ(row.unit) + ")"));
    }
    // Times on the picture's grid, so the axis and the cursors stand where the samples are.
    const double t0 = double(first_) * l.step, t1 = t0 + area.width() * l.step;
    for (size_t r = 0; r < l.rows.size(); ++r) {
        if (l.bands[r].height() > 0 && !l.rows[r].digital) {
            PaintRowLegend(p, int(r));
        }
    }
    PaintTimeAxis(p, area, t0, t1);
    PaintMarkers(p, area, t0, t1);
    PaintCursors(p, area, t0, t1);
    paintedCursors_[0] = owner_->Cursor(0);
    paintedCursors_[1] = owner_->Cursor(1);
    paintedMarkers_ = owner_->Markers();
}

// Stacks the rows from the top, kRowGap apart. Digital rows keep their full height even if little
// is left, and analogue rows can shrink to nothing, so users of the bands check the height first.
std::vector<QRect> PlotWidget::LayoutRows(const QRect& area) const {
    // Digital rows a lane per trace, the analogue rows share the rest by weight.
    const auto& rows = owner_->Rows();
    std::vector<int> lanes(rows.size(), 0);
    for (const PlotTrace& t : owner_->Traces()) {
        if (t.row >= 0 && size_t(t.row) < rows.size()) {
            ++lanes[size_t(t.row)];
        }
    }
    int fixed = 0, weights = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].digital) {
            fixed += std::max(1, lanes[r]) * kLane + 4;
        } else {
            weights += std::max(1, rows[r].weight);
        }
    }
    const int gaps = rows.empty() ? 0 : int(rows.size() - 1) * kRowGap;
    const int share = std::max(0, area.height() - fixed - gaps);
    std::vector<QRect> bands;
    int y = area.top();
    for (size_t r = 0; r < rows.size(); ++r) {
        const PlotRow& row = rows[r];
        // In a height of 400, a digital row of three lanes takes 3 * 11 + 4 = 37 and two gaps take
        // 12. The 351 left are split 234 and 117 between weights 2 and 1. A weight below 1 counts
        // as 1.
        const int h = row.digital ? std::max(1, lanes[r]) * kLane + 4
                                  : (weights > 0 ? share * std::max(1, row.weight) / weights : 0);
        bands.emplace_back(area.left(), y, area.width(), h);
        y += h + kRowGap;
    }
    return bands;
}

std::vector<PlotWidget::LegendEntry> PlotWidget::LegendOf(const Layout& l, int row) const {
    // A line of the row's traces at its top right, each name beside a stroke of its colour,
    // laid out from the right and wrapped when it would reach the row's title.
    std::vector<LegendEntry> entries;
    const QRect& band = l.bands[size_t(row)];
    const QFontMetrics fm(font());
    const PlotRow& r = l.rows[size_t(row)];
    // Measures the same text that PaintOverlay() draws as the title, so the two must be kept
    // alike.
    const int titleEnd =
        band.left() + 8 +
        fm.horizontalAdvance(ToQ(r.title) +
                             (r.unit.empty() ? QString() : " (" + ToQ(r.unit) + ")"));
    int x = band.right() - kLegendPad, y = band.top() + 2;
    // Walks the traces backwards because it places them from the right, so each line reads in
    // trace order from left to right.
    for (size_t i = l.traces.size(); i-- > 0;) {
        if (l.traces[i].row != row) {
            continue;
        }
        const int w = kLegendStroke + 3 + fm.horizontalAdvance(ToQ(LegendText(l.traces[i])));
        // The first entry of a line stays there even when it reaches the title, or a long name
        // would wrap without end.
        if (x - w < titleEnd && x < band.right() - kLegendPad) {
            x = band.right() - kLegendPad;
            y += fm.height();
        }
        if (y + fm.height() > band.bottom()) {
            break;  // a row too low for its legend: the PNG's legend still names every trace
        }
        entries.push_back({i, QRect(x - w, y, w, fm.height())});
        x -= w + 10;
    }
    return entries;
}

void PlotWidget::PaintRowLegend(QPainter& p, int row) {
    // Laying out the same layout again gives the same boxes that FindHeaders() made room for.
    for (const LegendEntry& e : LegendOf(layout_, row)) {
        const PlotTrace& trace = layout_.traces[e.trace];
        const QRect& box = e.box;
        p.fillRect(box.adjusted(-2, 0, 2, 0), QColor(255, 255, 255, 220));
        QPen pen(ToQ(trace.color), 2);
        pen.setStyle(trace.dashed ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        const int mid = box.top() + box.height() / 2;
        p.drawLine(box.left(), mid, box.left() + kLegendStroke, mid);
        p.setPen(ToQ(trace.color).darker(130));
        p.drawText(QRect(box.left() + kLegendStroke + 3, box.top(), box.width() - kLegendStroke - 3,
                         box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, ToQ(LegendText(trace)));
    }
}

// Draws a dotted line and a label for each marker in view. Labels start at the bottom of the area,
// and one that would overlap an earlier label moves up a line at a time.
void PlotWidget::PaintMarkers(QPainter& p, const QRect& area, double t0, double t1) {
    const QFontMetrics fm(font());
    std::vector<QRect> labels;  // taken, so a label close to another goes below it
    for (const PlotMarker& m : owner_->Markers()) {
        if (m.t < t0 || m.t > t1) {
            continue;
        }
        // On the picture's grid, as the cursors are.
        const double x = area.left() + (m.t - t0) * area.width() / (t1 - t0);
        QPen pen(ToQ(m.color));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString text = ToQ(m.label);
        const int w = fm.horizontalAdvance(text) + 4;
        // Right of the line, or left of it where the right edge is too near.
        const int left = x + 2 + w <= area.right() ? int(x) + 2 : int(x) - 2 - w;
        QRect box(left, area.bottom() - fm.height() - 2, w, fm.height());
        // After eight moves the label stays where it is, overlapping or not, which bounds the work
        // when many markers stand close together.
        for (int tries = 0; tries < 8; ++tries) {
            const bool clash = std::any_of(labels.begin(), labels.end(),
                                           [&](const QRect& r) { return r.intersects(box); });
            if (!clash) {
                break;
            }
            box.translate(0, -fm.height());
        }
        labels.push_back(box);
        p.fillRect(box, QColor(255, 255, 255, 220));
        p.setPen(ToQ(m.color));
        p.drawText(box, Qt::AlignCenter, text);
    }
}

// The inverse of TimeAt(), on the view's own ends. The overlay uses the grid's ends instead, so a
// painted line can stand about a pixel away from this result. Without an owner the area stands for
// 0 to 1.
double PlotWidget::XOfTime(double t) const {
    const QRect area = TimeArea();
    const double t0 = owner_ != nullptr ? owner_->ViewStart() : 0;
    const double t1 = owner_ != nullptr ? owner_->ViewEnd() : 1;
    return area.left() + (t - t0) * area.width() / (t1 - t0);
}

void PlotWidget::PaintTimeAxis(QPainter& p, const QRect& area, double t0, double t1) {
    const QFontMetrics fm(font());
    // As many ticks as their labels leave room for, each label apart from the next.
    double step = NiceStep(t1 - t0, std::max(2, area.width() / 90));
    for (int count = area.width() / 90; count > 1; --count) {
        step = NiceStep(t1 - t0, count);
        const double pixels = step * area.width() / (t1 - t0);
        // Labels are measured at both ends of the axis with the step being tried, since the step
        // affects how they are written. Ticks 90 pixels apart leave room for labels up to 78 wide.
        const int widest = std::max(fm.horizontalAdvance(Number(t0, step) + " s"),
                                    fm.horizontalAdvance(Number(t1, step) + " s"));
        if (pixels >= widest + 12) {
            break;
        }
    }
    p.setPen(QColor(90, 90, 90));
    const int labelY = area.bottom() + 2;
    for (double t = std::ceil(t0 / step) * step; t <= t1; t += step) {
        const double x = area.left() + (t - t0) * area.width() / (t1 - t0);
        p.drawLine(QPointF(x, area.bottom() - 3), QPointF(x, area.bottom() + 1));
        p.drawText(QRectF(x - 60, labelY, 120, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   Number(t, step) + " s");
    }
}

void PlotWidget::PaintCursors(QPainter& p, const QRect& area, double t0, double t1) {
    const QFontMetrics fm(font());
    for (int k = 0; k < 2; ++k) {
        const auto c = owner_->Cursor(k);
        // A cursor may be unset, or set to a time that has since left the picture. Neither is
        // drawn.
        if (!c || *c < t0 || *c > t1) {
            continue;
        }
        const double x = area.left() + (*c - t0) * area.width() / (t1 - t0);
        QPen pen(k == 0 ? QColor(200, 0, 160) : QColor(0, 140, 140));
        pen.setStyle(Qt::DashDotLine);
        p.setPen(pen);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.drawText(QPointF(x + 3, area.top() + fm.ascent()), k == 0 ? "A" : "B");
    }
}

// Places the panels side by side in columns of equal width. If any panel has a profile, every
// panel gives up the same height, so the frames stay level, and a panel without one shows an empty
// frame there.
void PlotWidget::PaintXy(QPainter& p) {
    const auto& panels = owner_->XyPanels();
    const int n = int(panels.size());
    const int w = width() / std::max(1, n);
    // With a contour error to show, each panel gives the lower part of its column to it.
    const bool profiles = std::any_of(panels.begin(), panels.end(), [](const PlotXyPanel& panel) {
        return !panel.profile.points.empty();
    });
    // In a widget 412 high, the panel gets 400 * 64 / 100 = 256, and the profile gets 412 - 12 -
    // 256 - 6 = 138.
    const int panelHeight = profiles ? (height() - 12) * 64 / 100 : height() - 12;
    for (int k = 0; k < n; ++k) {
        PaintXyPanel(p, panels[size_t(k)], QRect(k * w + 6, 6, w - 12, panelHeight));
        if (profiles) {
            PaintXyProfile(
                p, panels[size_t(k)].profile,
                QRect(k * w + 6, 6 + panelHeight + 6, w - 12, height() - 12 - panelHeight - 6));
        }
    }
}

// Plots the profile's y against its x, with zero halfway up and positive values above it. An empty
// profile still gets its frame and title.
void PlotWidget::PaintXyProfile(QPainter& p, const PlotXyPanel::Profile& profile,
                                const QRect& frame) {
    const QFontMetrics fm(font());
    p.setPen(QColor(200, 200, 200));
    p.drawRect(frame);
    p.setPen(Qt::black);
    p.drawText(frame.adjusted(6, 3, -6, 0), Qt::AlignLeft | Qt::AlignTop, ToQ(profile.title));
    const QRect inner = frame.adjusted(50, fm.height() + 6, -8, -fm.height() - 6);
    if (profile.points.empty() || inner.width() <= 0 || inner.height() <= 0) {
        return;
    }
    double a0 = INFINITY, a1 = -INFINITY, peak = 0;
    for (const auto& pt : profile.points) {
        a0 = std::min(a0, pt.x);
        a1 = std::max(a1, pt.x);
        peak = std::max(peak, std::abs(pt.y));
    }
    // A single point, or points that all share one x, would otherwise make map() divide by zero.
    if (!(a1 > a0)) {
        a1 = a0 + 1;
    }
    // Symmetric about zero, so the side the tool strayed to reads at a glance.
    const double e = std::max(peak * 1.1, 0.5);
    const auto map = [&](const PlotXyPanel::Point& pt) {
        return QPointF(inner.left() + (pt.x - a0) * inner.width() / (a1 - a0),
                       inner.center().y() - pt.y * (inner.height() / 2.0) / e);
    };
    const double step = ValueStep(2 * e, std::max(3, inner.height() / 20), false);
    for (double v = std::ceil(-e / step) * step; v <= e; v += step) {
        const double y = map({a0, v}).y();
        // The value is reached by adding steps and may miss zero by a rounding error, so the
        // darker zero line is chosen by nearness and not by equality.
        p.setPen(std::abs(v) < step / 2 ? QColor(160, 160, 160) : QColor(235, 235, 235));
        p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
        p.setPen(QColor(90, 90, 90));
        p.drawText(QRectF(frame.left(), y - fm.height() / 2.0, 46, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Number(v, step));
    }
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(inner.left(), inner.bottom() + 2, inner.width(), fm.height()), Qt::AlignLeft,
               Number(a0, TickStep(a1 - a0, 4, false)));
    p.drawText(QRectF(inner.left(), inner.bottom() + 2, inner.width(), fm.height()), Qt::AlignRight,
               Number(a1, TickStep(a1 - a0, 4, false)) + "  " + ToQ(profile.along) + " →");
    QPolygonF line;
    line.reserve(qsizetype(profile.points.size()));
    for (const auto& pt : profile.points) {
        line.append(map(pt));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(170, 0, 120), 1.5));
    p.drawPolyline(line);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Fits both paths into one frame with the same scale on both axes, so shapes aren't distorted,
// then hands that scale to the grid and the paths so they agree.
void PlotWidget::PaintXyPanel(QPainter& p, const PlotXyPanel& panel, const QRect& frame) {
    const QFontMetrics fm(font());
    const QRect inner = frame.adjusted(50, fm.height() + 6, -8, -fm.height() - 8);
    p.setPen(QColor(200, 200, 200));
    p.drawRect(frame);
    p.setPen(Qt::black);
    p.drawText(frame.adjusted(6, 3, -6, 0), Qt::AlignLeft | Qt::AlignTop, ToQ(panel.title));
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    const auto take = [&](const PlotXyPanel::Point& pt) {
        x0 = std::min(x0, pt.x);
        x1 = std::max(x1, pt.x);
        y0 = std::min(y0, pt.y);
        y1 = std::max(y1, pt.y);
    };
    for (const auto& pt : panel.path)
        take(pt);
    for (const auto& pt : panel.second)
        take(pt);
    // The centre of an arc is drawn where it falls in view, and never widens the view.
    if (!(x0 <= x1) || inner.width() <= 0 || inner.height() <= 0) {
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("no samples"));
        return;
    }
    // Equal scales: the larger span fills its side, the other is centred.
    XyScale s;
    // The least span of 1 keeps a single point from dividing by zero. A path 100 by 40 gives a
    // span of 108, and in a frame 324 by 216 the scale is 216 / 108 = 2 pixels per unit, so the
    // path covers 200 by 80.
    s.span = std::max({x1 - x0, y1 - y0, 1.0}) * 1.08;
    s.scale = std::min(inner.width(), inner.height()) / s.span;
    s.cx = (x0 + x1) / 2;
    s.cy = (y0 + y1) / 2;
    s.mid = QRectF(inner).center();
    PaintXyGrid(p, panel, frame, inner, s);
    PaintXyPaths(p, panel, inner, s);
}

void PlotWidget::PaintXyGrid(QPainter& p, const PlotXyPanel& panel, const QRect& frame,
                             const QRect& inner, const XyScale& s) {
    // Round-number grid lines, labelled on the left and below.
    const QFontMetrics fm(font());
    // One step serves both directions, and with equal scales the grid cells come out square.
    const double step = ValueStep(s.span, 5, true);  // positions are whole pulses
    for (double v = std::ceil((s.cx - s.span / 2) / step) * step; v <= s.cx + s.span / 2;
         v += step) {
        const double x = s.Map({v, s.cy}).x();
        if (x < inner.left() || x > inner.right())
            continue;
        p.setPen(QColor(235, 235, 235));
        p.drawLine(QPointF(x, inner.top()), QPointF(x, inner.bottom()));
        p.setPen(QColor(90, 90, 90));
        p.drawText(QRectF(x - 40, inner.bottom() + 2, 80, fm.height()), Qt::AlignHCenter,
                   Number(v, step));
    }
    for (double v = std::ceil((s.cy - s.span / 2) / step) * step; v <= s.cy + s.span / 2;
         v += step) {
        const double y = s.Map({s.cx, v}).y();
        if (y < inner.top() || y > inner.bottom())
            continue;
        p.setPen(QColor(235, 235, 235));
        p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
        p.setPen(QColor(90, 90, 90));
        p.drawText(QRectF(frame.left(), y - fm.height() / 2.0, 46, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Number(v, step));
    }
    p.setPen(Qt::black);
    p.drawText(QRectF(inner.left(), frame.bottom() - fm.height() - 2, inner.width(), fm.height()),
               Qt::AlignRight, ToQ(panel.xLabel) + " →");
    p.drawText(QRectF(inner.left() + 4, inner.top(), inner.width(), fm.height()), Qt::AlignLeft,
               "↑ " + ToQ(panel.yLabel));
}

// The painting order decides what stays visible: the dashed second path lies under the main one,
// and the marks come on top of both.
void PlotWidget::PaintXyPaths(QPainter& p, const PlotXyPanel& panel, const QRect& inner,
                              const XyScale& s) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto polyline = [&](const std::vector<PlotXyPanel::Point>& pts, QColor colour,
                              Qt::PenStyle style) {
        QPolygonF poly;
        poly.reserve(qsizetype(pts.size()));
        for (const auto& pt : pts)
            poly.append(s.Map(pt));
        QPen pen(colour, 1.5);
        pen.setStyle(style);
        p.setPen(pen);
        p.drawPolyline(poly);
    };
    polyline(panel.second, QColor(240, 140, 0), Qt::DashLine);
    polyline(panel.path, QColor(30, 90, 200), Qt::SolidLine);
    // The centre took no part in choosing the scale and may fall far outside, where the cross
    // would run over other parts of the widget.
    if (panel.centre && inner.contains(s.Map(*panel.centre).toPoint())) {
        const QPointF c = s.Map(*panel.centre);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
    }
    // The finish first: where a path ends where it began, the start's larger ring stays seen.
    if (panel.finish) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        const QPointF f = s.Map(*panel.finish);
        p.drawRect(QRectF(f.x() - 4, f.y() - 4, 8, 8));
    }
    if (panel.start) {
        p.setPen(QPen(QColor(0, 150, 0), 2));
        p.drawEllipse(s.Map(*panel.start), 7, 7);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Zooms about the time under the pointer, which keeps its place on the screen. Qt reports 120 for
// one notch, and a notch forward shrinks the view to 0.8 of its span. With a view of 0 to 10 and
// the pointer at 4, the new view is 0.8 to 8.8, and 4 is still two fifths of the way across.
void PlotWidget::wheelEvent(QWheelEvent* event) {
    if (owner_ == nullptr || owner_->ShowsXy()) {
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        return;
    }
    const double factor = std::pow(0.8, notches);
    const double at = TimeAt(event->position().x());
    const double t0 = at - (at - owner_->ViewStart()) * factor;
    const double t1 = at + (owner_->ViewEnd() - at) * factor;
    // Zooming in ends at a span of 0.001, so the view can't shrink to nothing and break the
    // divisions by its span.
    owner_->UserView(t0, std::max(t1, t0 + 1e-3));
    event->accept();
}

// The right button clears the cursors at once. The left button only remembers where it went down
// and what the view was, and the move and release handlers decide whether it becomes a pan or a
// click.
void PlotWidget::mousePressEvent(QMouseEvent* event) {
    if (owner_ == nullptr || owner_->ShowsXy()) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        owner_->UserClearCursors();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        dragged_ = false;
        pressX_ = int(event->position().x());
        pressT0_ = owner_->ViewStart();
        pressT1_ = owner_->ViewEnd();
    }
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event) {
    if (owner_ == nullptr || !pressed_) {
        return;
    }
    const int dx = int(event->position().x()) - pressX_;
    // Fewer than 4 pixels of movement still count as a click. Once the limit is passed, the press
    // remains a pan even if the pointer comes back.
    if (!dragged_ && std::abs(dx) < 4) {
        return;
    }
    dragged_ = true;
    // Measured from the view at the press and not from the current one, so rounding doesn't add up
    // over many moves. Dragging 50 pixels right over an area 500 wide turns 0 to 10 into -1 to 9,
    // so the traces follow the pointer.
    const double shift = dx * (pressT1_ - pressT0_) / TimeArea().width();
    owner_->UserView(pressT0_ - shift, pressT1_ - shift);
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (owner_ == nullptr || !pressed_ || event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    // Only a press that never became a pan counts as a click, and only when released within the
    // time area, so letting go over the labels does nothing.
    if (!dragged_ && TimeArea().contains(event->position().toPoint())) {
        owner_->UserClick(TimeAt(event->position().x()));
    }
}

}  // namespace pf

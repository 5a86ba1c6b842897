#include "platform/PlotWidget.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace pf {

namespace {

constexpr int kLeft = 70;  // value labels
constexpr int kRight = 8;
constexpr int kTop = 4;
constexpr int kBottom = 18;  // time labels
constexpr int kRowGap = 6;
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setAccessibleName(QStringLiteral("Plot"));
    setFocusPolicy(Qt::NoFocus);
}

PlotWidget::~PlotWidget() {
    if (owner_ != nullptr) {
        owner_->widget_ = nullptr;
    }
}

QRect PlotWidget::TimeArea() const {
    return QRect(kLeft, kTop, std::max(1, width() - kLeft - kRight),
                 std::max(1, height() - kTop - kBottom));
}

double PlotWidget::TimeAt(double x) const {
    const QRect area = TimeArea();
    return owner_->ViewStart() +
           (x - area.left()) * (owner_->ViewEnd() - owner_->ViewStart()) / area.width();
}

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
            if (x + w > plot.width() && x > kMargin) {
                x = kMargin;
                y += lineHeight;
            }
            legend.emplace_back(QPoint(x, y), i);
            x += w;
        }
        const int legendHeight = legend.empty() ? 0 : y + lineHeight + kMargin;
        const int top = caption.empty() ? 0 : fm.height() + 2 * kMargin;
        const int width = plot.width() + (notes.empty() ? 0 : kNotesWidth + 2 * kMargin);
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

void PlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (owner_ == nullptr) {
        return;
    }
    if (owner_->ShowsXy()) {
        PaintXy(p);
    } else {
        PaintRows(p);
    }
}

void PlotWidget::PaintRows(QPainter& p) {
    const QRect area = TimeArea();
    const double t0 = owner_->ViewStart(), t1 = owner_->ViewEnd();
    DecimateTraces(area.width(), t0, t1);
    const std::vector<QRect> bands = LayoutRows(area);
    for (size_t r = 0; r < bands.size(); ++r) {
        if (bands[r].height() <= 0) {
            continue;
        }
        p.setPen(QColor(200, 200, 200));
        p.drawRect(bands[r].adjusted(0, 0, -1, -1));
        if (owner_->Rows()[r].digital) {
            PaintDigitalRow(p, int(r), bands[r]);
        } else {
            PaintAnalogueRow(p, int(r), bands[r]);
            PaintRowLegend(p, int(r), bands[r]);
        }
    }
    PaintTimeAxis(p, area, t0, t1);
    PaintMarkers(p, area, t0, t1);
    PaintCursors(p, area, t0, t1);
}

void PlotWidget::DecimateTraces(int width, double t0, double t1) {
    const PlotData* data = owner_->Data();
    columns_.resize(owner_->Traces().size());
    if (data == nullptr) {
        for (auto& columns : columns_) {
            columns.clear();
        }
        return;
    }
    PlotColumnSplit split;  // the same for every trace
    SplitColumns(*data, t0, t1, width, split);
    pf::DecimateTraces(*data, split, columns_);
}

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
        const int h = row.digital ? std::max(1, lanes[r]) * kLane + 4
                                  : (weights > 0 ? share * std::max(1, row.weight) / weights : 0);
        bands.emplace_back(area.left(), y, area.width(), h);
        y += h + kRowGap;
    }
    return bands;
}

void PlotWidget::PaintDigitalRow(QPainter& p, int row, const QRect& band) {
    const auto& traces = owner_->Traces();
    QVector<QLineF> lines;
    int lane = 0;
    for (size_t i = 0; i < traces.size(); ++i) {
        if (traces[i].row != row) {
            continue;
        }
        const double low = band.top() + 2 + (lane + 1) * kLane - 2;
        const double high = band.top() + 2 + lane * kLane + 2;
        p.setPen(ToQ(traces[i].color));
        p.drawText(QRect(2, int(high) - 2, kLeft - 6, kLane), Qt::AlignRight | Qt::AlignVCenter,
                   ToQ(traces[i].name));
        lines.clear();
        const auto level = [&](double v) { return v != 0 ? high : low; };
        const PlotColumn* prev = nullptr;
        for (const PlotColumn& c : columns_[i]) {
            const double x = band.left() + c.x + 0.5;
            if (prev != nullptr && !c.gapBefore) {
                const double px = band.left() + prev->x + 0.5;
                lines.append(QLineF(px, level(prev->last), x, level(prev->last)));
                lines.append(QLineF(x, level(prev->last), x, level(c.first)));
            }
            if (c.min != c.max) {
                lines.append(QLineF(x, low, x, high));
            }
            prev = &c;
        }
        if (prev != nullptr && prev == &columns_[i].back() && columns_[i].size() == 1) {
            const double x = band.left() + prev->x + 0.5;
            lines.append(QLineF(x - 1, level(prev->last), x + 1, level(prev->last)));
        }
        p.drawLines(lines);
        ++lane;
    }
}

void PlotWidget::PaintAnalogueRow(QPainter& p, int row, const QRect& band) {
    const auto& traces = owner_->Traces();
    const QFontMetrics fm(font());
    // The value range of everything in view in this row.
    double lo = INFINITY, hi = -INFINITY;
    for (size_t i = 0; i < traces.size(); ++i) {
        if (traces[i].row != row) {
            continue;
        }
        for (const PlotColumn& c : columns_[i]) {
            lo = std::min(lo, c.min);
            hi = std::max(hi, c.max);
        }
    }
    if (!(lo <= hi)) {
        lo = 0;
        hi = 1;
    }
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    const double pad = (hi - lo) * 0.06;
    lo -= pad;
    hi += pad;
    const double top = band.top() + 2, bottom = band.bottom() - 2;
    const auto yOf = [&](double v) { return bottom - (v - lo) * (bottom - top) / (hi - lo); };

    // Value axis: a few round numbers, and the row's name with its unit.
    const double step =
        ValueStep(hi - lo, std::max(1, band.height() / 40), owner_->Rows()[size_t(row)].integral);
    for (double v = std::ceil(lo / step) * step; v <= hi; v += step) {
        const double yy = yOf(v);
        p.setPen(QColor(235, 235, 235));
        p.drawLine(QPointF(band.left() + 1, yy), QPointF(band.right() - 1, yy));
        p.setPen(QColor(90, 90, 90));
        p.drawText(QRectF(0, yy - fm.height() / 2.0, kLeft - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Number(v, step));
    }
    const PlotRow& title = owner_->Rows()[size_t(row)];
    p.setPen(Qt::black);
    p.drawText(band.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop,
               ToQ(title.title) + (title.unit.empty() ? QString() : " (" + ToQ(title.unit) + ")"));

    QVector<QLineF> lines;
    for (size_t i = 0; i < traces.size(); ++i) {
        if (traces[i].row != row) {
            continue;
        }
        QPen pen(ToQ(traces[i].color));
        pen.setStyle(traces[i].dashed ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        lines.clear();
        const PlotColumn* prev = nullptr;
        for (const PlotColumn& c : columns_[i]) {
            const double x = band.left() + c.x + 0.5;
            if (prev != nullptr && !c.gapBefore) {
                lines.append(QLineF(band.left() + prev->x + 0.5, yOf(prev->last), x, yOf(c.first)));
            }
            if (c.min != c.max) {
                lines.append(QLineF(x, yOf(c.min), x, yOf(c.max)));
            } else if (prev == nullptr || c.gapBefore) {
                lines.append(QLineF(x - 0.5, yOf(c.min), x + 0.5, yOf(c.min)));  // a lone point
            }
            prev = &c;
        }
        p.drawLines(lines);
    }
}

void PlotWidget::PaintRowLegend(QPainter& p, int row, const QRect& band) {
    // A line of the row's traces at its top right, each name beside a stroke of its colour,
    // laid out from the right and wrapped when it would reach the row's title.
    const QFontMetrics fm(font());
    constexpr int kStroke = 14, kPad = 4;
    const PlotRow& r = owner_->Rows()[size_t(row)];
    const int titleEnd =
        band.left() + 8 +
        fm.horizontalAdvance(ToQ(r.title) +
                             (r.unit.empty() ? QString() : " (" + ToQ(r.unit) + ")"));
    const auto& traces = owner_->Traces();
    int x = band.right() - kPad, y = band.top() + 2;
    for (size_t i = traces.size(); i-- > 0;) {
        if (traces[i].row != row) {
            continue;
        }
        const QString text = ToQ(LegendText(traces[i]));
        const int w = kStroke + 3 + fm.horizontalAdvance(text);
        if (x - w < titleEnd && x < band.right() - kPad) {
            x = band.right() - kPad;
            y += fm.height();
        }
        if (y + fm.height() > band.bottom()) {
            break;  // a row too low for its legend: the PNG's legend still names every trace
        }
        const QRect box(x - w, y, w, fm.height());
        p.fillRect(box.adjusted(-2, 0, 2, 0), QColor(255, 255, 255, 220));
        QPen pen(ToQ(traces[i].color), 2);
        pen.setStyle(traces[i].dashed ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        const int mid = box.top() + box.height() / 2;
        p.drawLine(box.left(), mid, box.left() + kStroke, mid);
        p.setPen(ToQ(traces[i].color).darker(130));
        p.drawText(QRect(box.left() + kStroke + 3, box.top(), w - kStroke - 3, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
        x -= w + 10;
    }
}

void PlotWidget::PaintMarkers(QPainter& p, const QRect& area, double t0, double t1) {
    const QFontMetrics fm(font());
    std::vector<QRect> labels;  // taken, so a label close to another goes below it
    for (const PlotMarker& m : owner_->Markers()) {
        if (m.t < t0 || m.t > t1) {
            continue;
        }
        const double x = XOfTime(m.t);
        QPen pen(ToQ(m.color));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString text = ToQ(m.label);
        const int w = fm.horizontalAdvance(text) + 4;
        // Right of the line, or left of it where the right edge is too near.
        const int left = x + 2 + w <= area.right() ? int(x) + 2 : int(x) - 2 - w;
        QRect box(left, area.bottom() - fm.height() - 2, w, fm.height());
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

void PlotWidget::PaintXy(QPainter& p) {
    const auto& panels = owner_->XyPanels();
    const int n = int(panels.size());
    const int w = width() / std::max(1, n);
    // With a contour error to show, each panel gives the lower part of its column to it.
    const bool profiles = std::any_of(panels.begin(), panels.end(), [](const PlotXyPanel& panel) {
        return !panel.profile.points.empty();
    });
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
    owner_->UserView(t0, std::max(t1, t0 + 1e-3));
    event->accept();
}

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
    if (!dragged_ && std::abs(dx) < 4) {
        return;
    }
    dragged_ = true;
    const double shift = dx * (pressT1_ - pressT0_) / TimeArea().width();
    owner_->UserView(pressT0_ - shift, pressT1_ - shift);
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (owner_ == nullptr || !pressed_ || event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    if (!dragged_ && TimeArea().contains(event->position().toPoint())) {
        owner_->UserClick(TimeAt(event->position().x()));
    }
}

}  // namespace pf

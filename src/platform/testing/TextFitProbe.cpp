/*
 * Finds the controls of an open dialog whose text has too little room. Check walks the window's
 * controls and passes those that show text to Overflow, which compares the text's size in the
 * widget's font with the room the control or its style leaves for it. A button with a drawer is
 * painted by OwnerDrawnOverflow instead, through a MeasuringDC, into an off-screen picture.
 * Results travel as strings: an empty one means the text fits, a filled one says what is cut and
 * gives the sizes.
 */
#include "platform/testing/TextFitProbe.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>

#include "platform/DeviceContext.h"
#include "platform/DialogWindow.h"
#include "platform/PainterDC.h"
#include "platform/ScrollLabel.h"

namespace pf {

namespace {

// Gives the caption as it is drawn, so that mnemonic marks do not count towards its width. An
// ampersand is dropped and the character after it is kept unexamined: "&Open" gives "Open" and "A
// && B" gives "A & B". One at the very end marks nothing and stays.
QString Shown(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        out += caption[i];
    }
    return out;
}

// What a progress bar shows at its widest: full.
QString FullShare(const QProgressBar& bar) {
    // format() returns a copy, so the replacement leaves the bar itself alone; "%p%" becomes
    // "100%".
    return bar.format().replace(QStringLiteral("%p"), QStringLiteral("100"));
}

std::string Sizes(const char* what, int needed, int room) {
    return std::string(what) + " needs " + std::to_string(needed) + " px, has " +
           std::to_string(room);
}

// The device context the drawer paints with, noting every text that, as the context lays it
// out, is bigger than the room the drawer gives it.
class MeasuringDC : public DC {
public:
    static constexpr int kClear = 2;

    explicit MeasuringDC(DC& dc) : dc_(dc) {}

    std::string overflow;

    void FillSolidRect(const Rect& r, Color c) override { dc_.FillSolidRect(r, c); }
    void Draw3dRect(const Rect& r, Color tl, Color br) override { dc_.Draw3dRect(r, tl, br); }
    void FrameRect(const Rect& r, Color c) override { dc_.FrameRect(r, c); }
    Rect MeasureText(std::string_view text, const Rect& area, uint32_t flags) override {
        // A caption keeps clear of the button's 3-D border and of its own embossed shadow
        // (one pixel each) on either side.
        const Rect laid = dc_.MeasureText(text, area, flags);
        // Only the first overflow is kept; later calls do not overwrite it. The margin counts on
        // both sides: a text laid out 47 wide in an area of 50 needs 47 + 2 * 2 = 51 and is
        // reported. Height is checked only when the width fits.
        if (overflow.empty() && laid.Width() + 2 * kClear > area.Width()) {
            overflow = Sizes("width and its margins", laid.Width() + 2 * kClear, area.Width());
        } else if (overflow.empty() && laid.Height() > area.Height()) {
            overflow = Sizes("wrapped, height", laid.Height(), area.Height());
        }
        // The layout goes back unchanged, so the drawer places its text as it would without the
        // probe.
        return laid;
    }
    // Nothing is measured here: text drawn without a MeasureText call is noticed only through the
    // pixels it leaves in the margin.
    void DrawText(std::string_view text, const Rect& area, Color c, uint32_t flags) override {
        dc_.DrawText(text, area, c, flags);
    }
    void DrawIcon(int x, int y, const Icon& icon) override { dc_.DrawIcon(x, y, icon); }
    void DrawFocusRect(const Rect& r) override { dc_.DrawFocusRect(r); }
    void DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) override {
        dc_.DrawDib(x, y, info, bits);
    }
    void SetTransparentBackground() override { dc_.SetTransparentBackground(); }

private:
    DC& dc_;
};

// Paints the owner-drawn button into a picture with a margin round it: a text laid out bigger
// than its room, or any pixel painted in the margin, is text cut off.
std::string OwnerDrawnOverflow(const DialogWindow::Control& c) {
    QWidget* w = c.widget;
    const int margin = w->height();
    const qreal scale = w->devicePixelRatioF();
    constexpr QRgb kUntouched = 0xffff00ff;
    // The picture is sized in device pixels while the drawer works in logical ones. A 100 x 20
    // button at scale 1.5 has a margin of 20, a picture of 210 x 90, and its own corner at (30,
    // 30).
    QImage image(QSize(w->width() + 2 * margin, w->height() + 2 * margin) * scale,
                 QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(kUntouched);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read below.
        QPainter painter(&image);
        painter.translate(margin, margin);
        // A painter on an image does not start with the widget's font, so it is set by hand;
        // otherwise the wrong text size would be measured.
        painter.setFont(w->font());
        PainterDC painterDc(painter);
        MeasuringDC dc(painterDc);
        DrawItemState state;
        state.rect = {0, 0, w->width(), w->height()};
        state.disabled = !w->isEnabled();
        c.drawer->DrawItem(dc, state);
        if (!dc.overflow.empty()) {
            return dc.overflow;
        }
    }
    const QRect inside(QPoint(margin, margin) * scale, w->size() * scale);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!inside.contains(x, y) && image.pixel(x, y) != kUntouched) {
                // The position is relative to the button's corner, so a pixel to the left of it or
                // above it shows as negative.
                return "drawn text leaves the button at (" + std::to_string(x - inside.left()) +
                       ", " + std::to_string(y - inside.top()) + ") of " +
                       std::to_string(inside.width()) + " x " + std::to_string(inside.height()) +
                       " device pixels";
            }
        }
    }
    return {};
}

// The static casts below rely on c.kind matching the widget's real class.
std::string Overflow(const DialogWindow::Control& c) {
    QWidget* w = c.widget;
    const QFontMetrics metrics = w->fontMetrics();
    switch (c.kind) {
        case ControlKind::Static: {
            const QString text = static_cast<QLabel*>(w)->text();
            // The height of 100000 lets the wrapped text grow downwards freely. Wrapping breaks
            // between words, so a single word wider than the label still gives too large a width.
            const QRect laid =
                metrics.boundingRect(QRect(0, 0, w->width(), 100000), Qt::TextWordWrap, text);
            if (laid.width() > w->width()) {
                return Sizes("width", laid.width(), w->width());
            }
            if (dynamic_cast<const ScrollLabel*>(w) != nullptr) {
                return {};  // whatever is below is a scroll away
            }
            if (laid.height() > w->height()) {
                return Sizes("wrapped, height", laid.height(), w->height());
            }
            return {};
        }
        case ControlKind::Check:
        case ControlKind::Radio: {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = static_cast<QAbstractButton*>(w)->text();
            const QStyle::SubElement element = c.kind == ControlKind::Check
                                                   ? QStyle::SE_CheckBoxContents
                                                   : QStyle::SE_RadioButtonContents;
            // The style takes the indicator and its spacing off the widget's width, so the caption
            // is compared with what is left.
            const QRect room = w->style()->subElementRect(element, &option, w);
            const int needed = metrics.horizontalAdvance(Shown(option.text));
            return needed > room.width() ? Sizes("width", needed, room.width()) : std::string();
        }
        case ControlKind::Group: {
            QStyleOptionGroupBox option;
            option.initFrom(w);
            option.text = static_cast<QGroupBox*>(w)->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label = w->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, w);
            // QRect::right() is the last column inside the rectangle. In a box 100 wide, a label
            // ending at 99 fits; one ending at 100 needs 101.
            return label.right() >= w->width()
                       ? Sizes("caption, right edge", label.right() + 1, w->width())
                       : std::string();
        }
        case ControlKind::Button: {
            if (c.drawer != nullptr) {
                return OwnerDrawnOverflow(c);
            }
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = static_cast<QAbstractButton*>(w)->text();
            const QRect room =
                w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
            const int needed = metrics.horizontalAdvance(Shown(option.text));
            return needed > room.width() ? Sizes("width", needed, room.width()) : std::string();
        }
        case ControlKind::Progress: {
            const auto* bar = static_cast<const QProgressBar*>(w);
            if (!bar->isTextVisible()) {
                return {};
            }
            QStyleOptionProgressBar option;
            option.initFrom(w);
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            // The label's room is asked for with the bar full, to match the text from FullShare.
            option.progress = bar->maximum();
            option.text = FullShare(*bar);
            option.textVisible = true;
            option.textAlignment = bar->alignment();
            const QRect room = w->style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, w);
            const int needed = metrics.horizontalAdvance(option.text);
            if (needed > room.width()) {
                return Sizes("width", needed, room.width());
            }
            return metrics.height() > room.height()
                       ? Sizes("height", metrics.height(), room.height())
                       : std::string();
        }
        default:
            return {};
    }
}

}  // namespace

std::vector<TextOverflow> TextFitProbe::Check(const Dialog& dlg) {
    std::vector<TextOverflow> found;
    const DialogWindow* window = dlg.Window();
    // A dialog without a window has no controls to measure, so the result is empty.
    if (window == nullptr) {
        return found;
    }
    for (const DialogWindow::Control& c : window->Controls()) {
        // A progress bar's text names it; what it draws is its share.
        const bool bar = c.kind == ControlKind::Progress;
        // An empty caption cannot be cut, but a bar is still measured, since it draws its format
        // and not c.text.
        if (c.widget->isHidden() || (c.text.empty() && !bar)) {
            continue;
        }
        const std::string how = Overflow(c);
        if (!how.empty()) {
            found.push_back(
                {c.id,
                 bar ? FullShare(*static_cast<QProgressBar*>(c.widget)).toStdString() : c.text,
                 how});
        }
    }
    return found;
}

}  // namespace pf

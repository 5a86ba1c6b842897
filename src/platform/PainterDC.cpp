/*
 * Draws shapes, text, icons and bitmaps through a QPainter held by reference, which must outlive
 * this object. Rectangles, colours and text flags are first turned into Qt's. Measuring and
 * drawing text share one fitting step, so a rectangle from the first can be handed to the second.
 * Bitmaps are decoded to a QImage before drawing, and one that cannot be decoded draws nothing.
 * Drawing text leaves the painter's pen changed but restores its font.
 */
#include "platform/PainterDC.h"

#include <cstring>

#include "platform/Icon.h"
#include "platform/IconImage.h"

namespace pf {

namespace {

QColor ToQ(Color c) {
    return QColor(c.r, c.g, c.b);
}

QRect ToQ(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int TextFlags(uint32_t flags) {
    int q = (flags & dt::Center) ? Qt::AlignHCenter : Qt::AlignLeft;
    q |= (flags & dt::VCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    if (flags & dt::WordBreak) {
        q |= Qt::TextWordWrap;
    }
    if (flags & dt::SingleLine) {
        q |= Qt::TextSingleLine;
    }
    if (!(flags & dt::NoPrefix)) {
        q |= Qt::TextShowMnemonic;  // "&Load" shows an underlined L, "&&" one ampersand
    }
    return q;
}

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

void PainterDC::FillSolidRect(const Rect& r, Color c) {
    painter_.fillRect(ToQ(r), ToQ(c));
}

void PainterDC::Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) {
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    // The corners go as the classic routine draws them: top-right and bottom-left to the
    // bottom-right colour.
    painter_.fillRect(QRect(r.left, r.top, w - 1, 1), ToQ(topLeft));
    painter_.fillRect(QRect(r.left, r.top, 1, h - 1), ToQ(topLeft));
    // The two lines above stop one pixel short: for {0, 0, 4, 3} they leave (3, 0) and (0, 2) to
    // this colour. A rectangle one pixel wide or high ends up wholly in it.
    painter_.fillRect(QRect(r.right - 1, r.top, 1, h), ToQ(bottomRight));
    painter_.fillRect(QRect(r.left, r.bottom - 1, w, 1), ToQ(bottomRight));
}

void PainterDC::FrameRect(const Rect& r, Color c) {
    Draw3dRect(r, c, c);
}

QFont PainterDC::FittingFont(const QString& text, const QRect& area, int flags) const {
    const QFont base = painter_.font();
    const QRect room = area.adjusted(kTextClear, 0, -kTextClear, 0);
    QFont font = base;
    // Tries 100, 98 and so on down to 70 per cent and takes the first that fits; when none does,
    // the font stays at 70 and the text may overrun. Only the width gives up a margin, the height
    // may fill the area.
    for (int stretch = 100; stretch >= kNarrowest; stretch -= 2) {
        font.setStretch(stretch);
        const QRect bound = QFontMetrics(font, painter_.device()).boundingRect(room, flags, text);
        if (bound.width() <= room.width() && bound.height() <= area.height()) {
            return stretch == 100 ? base : font;
        }
    }
    return font;
}

Rect PainterDC::MeasureText(std::string_view text, const Rect& area, uint32_t flags) {
    const QString s = ToQ(text);
    const QRect bound = QFontMetrics(FittingFont(s, ToQ(area), TextFlags(flags)), painter_.device())
                            .boundingRect(ToQ(area), TextFlags(flags), s);
    // Only the size of the bound is used, so the result starts at the area's top-left corner even
    // for centred text.
    return {area.left, area.top, area.left + bound.width(), area.top + bound.height()};
}

void PainterDC::DrawText(std::string_view text, const Rect& area, Color c, uint32_t flags) {
    const QString s = ToQ(text);
    // The area may be the one MeasureText laid the text out to, which needs no margin again.
    const QRect measured = ToQ(area).adjusted(-kTextClear, 0, kTextClear, 0);
    const QFont saved = painter_.font();
    // The widening by 2 on each side cancels the inset in FittingFont: an area 95 wide is tested
    // as 95, not 91, so measured text is not narrowed again for the margin.
    painter_.setFont(FittingFont(s, measured, TextFlags(flags)));
    if (!transparent_) {
        // Measured after the font is set, so the filled box matches the narrowed text.
        const QRect bound = painter_.fontMetrics().boundingRect(ToQ(area), TextFlags(flags), s);
        painter_.fillRect(bound, ToQ(GetSysColor(SysColor::Window)));
    }
    painter_.setPen(ToQ(c));
    painter_.drawText(ToQ(area), TextFlags(flags), s);
    // Without this the next fit would start from an already narrowed font.
    painter_.setFont(saved);
}

void PainterDC::DrawIcon(int x, int y, const Icon& icon) {
    if (icon.Image() != nullptr) {
        painter_.drawImage(QPoint(x, y), icon.Image()->Image());
    }
}

void PainterDC::DrawFocusRect(const Rect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // Every other pixel of the frame, starting at the top-left corner.
    const QColor dots(0, 0, 0);
    auto dot = [&](int x, int y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0) {
            painter_.fillRect(QRect(x, y, 1, 1), dots);
        }
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 != r.top) {
            dot(x, r.bottom - 1);
        }
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 != r.left) {
            dot(r.right - 1, y);
        }
    }
}

QImage PainterDC::DibToImage(const uint8_t* info, const uint8_t* bits) {
    if (info == nullptr || bits == nullptr) {
        return {};
    }
    // The fields are read before any check, so info must have at least 36 readable bytes.
    const uint32_t headerSize = Le32(info);
    const auto width = static_cast<int32_t>(Le32(info + 4));
    const auto height = static_cast<int32_t>(Le32(info + 8));
    const uint16_t bpp = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t used = Le32(info + 32);
    // Only uncompressed bitmaps pass. A negative height means the top row is stored first, and its
    // lower limit lets it be negated below.
    if (headerSize < 40 || width <= 0 || height == 0 || compression != 0 || width > 32768 ||
        height > 32768 || height < -32768) {
        return {};
    }
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const int lineWidth = ((bpp * width + 31) / 32) * 4;
    const uint8_t* palette = info + headerSize;
    QImage image;
    if (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8) {
        // A zero or too large count means the full table, 16 entries at 4 bits.
        const int entries = used != 0 && used <= (1u << bpp) ? int(used) : 1 << bpp;
        QList<QRgb> table(entries);
        for (int i = 0; i < entries; ++i) {
            const uint8_t* e = palette + 4 * i;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
        image = QImage(width, rows, QImage::Format_Indexed8);
        image.setColorTable(table);
        const int mask = (1 << bpp) - 1;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* line = bits + lineWidth * (bottomUp ? rows - 1 - y : y);
            uchar* out = image.scanLine(y);
            if (bpp == 8) {
                std::memcpy(out, line, width);
                for (int x = 0; x < width; ++x) {
                    // An index past a short table becomes entry 0, as the image has no colour for
                    // it.
                    out[x] = out[x] < entries ? out[x] : 0;
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const int bit = x * bpp;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives bit 4 and
                // shift 0, the low half of byte 0.
                const int v = (line[bit / 8] >> (8 - bpp - bit % 8)) & mask;
                out[x] = static_cast<uchar>(v < entries ? v : 0);
            }
        }
    } else if (bpp == 24 || bpp == 32) {
        image = QImage(width, rows, QImage::Format_RGB32);
        const int step = bpp / 8;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* line = bits + lineWidth * (bottomUp ? rows - 1 - y : y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = line + x * step;
                out[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    // Still null for other depths, such as 16 bits.
    return image;
}

void PainterDC::DrawDib(int x, int y, const uint8_t* info, const uint8_t* bits) {
    const QImage image = DibToImage(info, bits);
    if (!image.isNull()) {
        painter_.drawImage(QPoint(x, y), image);
    }
}

}  // namespace pf

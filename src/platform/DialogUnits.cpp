/*
 * Converts dialog units to pixels from the measured font of a template. The constructor measures
 * the face that Font picks and keeps the result in base_, which the later conversions scale by.
 */
#include "platform/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>

namespace pf {

DialogUnits::DialogUnits(const DialogTemplate& tmpl) {
    const QFontMetrics metrics(Font(tmpl));
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters are averaged with rounding: an advance of 340 gives 340 / 26 = 13, then (13 +
    // 1) / 2 = 7.
    const int avgWidth = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    base_ = QSize(std::max(1, avgWidth), std::max(1, metrics.height()));
}

QFont DialogUnits::Font(const DialogTemplate& tmpl) {
    QString family = QString::fromStdString(tmpl.font);
    // The classic dialog faces are not on Linux; a sans-serif face of similar metrics is.
    const bool classic = family.startsWith(QLatin1String("MS Shell Dlg")) ||
                         family == QLatin1String("MS Sans Serif") || family.isEmpty();
    if (classic || !QFontDatabase::hasFamily(family)) {
        family = QStringLiteral("DejaVu Sans");
    }
    QFont font(family);
    font.setPointSize(tmpl.pointSize > 0 ? tmpl.pointSize : 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QRect DialogUnits::ControlRect(const ControlTemplate& t) const {
    const int left = ToPixelsX(t.x);
    const int top = ToPixelsY(t.y);
    if (t.kind == ControlKind::Icon) {
        return QRect(left, top, kIconSize, kIconSize);
    }
    // The size is the difference of two rounded edges, so neighbours that share an edge in dialog
    // units also meet in pixels.
    return QRect(left, top, ToPixelsX(t.x + t.w) - left, ToPixelsY(t.y + t.h) - top);
}

int DialogUnits::Scale(int dlu, int unit, int div) {
    const int64_t p = int64_t(dlu) * unit;
    return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

}  // namespace pf

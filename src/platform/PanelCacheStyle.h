#pragma once

// Private to the platform: the toolkit's style, except that the sunken panel of a line edit
// is drawn once per look and then copied. A status field is repainted at every tick when its
// number changes, and its rounded, shaded frame costs several times the number itself.
#include <QHash>
#include <QImage>
#include <QProxyStyle>

namespace pf {

class PanelCacheStyle : public QProxyStyle {
public:
    PanelCacheStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    struct Key {
        int width, height;
        int state;
        int lineWidth;
        qint64 palette;
        int direction;
        qreal scale;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);

    mutable QHash<Key, QImage> panels_;
};

}  // namespace pf

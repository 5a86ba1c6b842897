#include "platform/PanelCacheStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QWidget>

namespace pf {

namespace {

// The panels of one window come in a handful of looks; a window whose looks keep changing
// (a size animation, say) must not grow the cache without end.
constexpr qsizetype kMaxPanels = 64;

}  // namespace

size_t qHash(const PanelCacheStyle::Key& key, size_t seed) {
    return qHashMulti(seed, key.width, key.height, key.state, key.lineWidth, key.palette,
                      key.direction, key.scale);
}

// Over a style of the application's own kind (the proxy owns it, so it cannot be the
// application's instance).
PanelCacheStyle::PanelCacheStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void PanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // Only plain panels are kept: a painter that is turned, scaled or faded draws afresh.
    if (element != PE_PanelLineEdit || frame == nullptr ||
        painter->transform().type() > QTransform::TxTranslate || painter->opacity() < 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    const Key key{option->rect.width(),
                  option->rect.height(),
                  static_cast<int>(option->state),
                  frame->lineWidth,
                  option->palette.cacheKey(),
                  static_cast<int>(option->direction),
                  scale};
    auto found = panels_.constFind(key);
    if (found == panels_.constEnd()) {
        if (panels_.size() >= kMaxPanels) {
            panels_.clear();
        }
        QImage panel(option->rect.size() * scale, QImage::Format_ARGB32_Premultiplied);
        panel.setDevicePixelRatio(scale);
        panel.fill(Qt::transparent);
        QPainter onPanel(&panel);
        onPanel.setRenderHints(painter->renderHints());
        QStyleOptionFrame atOrigin(*frame);
        atOrigin.rect.moveTo(0, 0);
        QProxyStyle::drawPrimitive(element, &atOrigin, &onPanel, widget);
        onPanel.end();
        found = panels_.insert(key, panel);
    }
    painter->drawImage(option->rect.topLeft(), *found);
}

}  // namespace pf

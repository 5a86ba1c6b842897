#include "platform/ScrollLabel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace pf {

namespace {
constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

ScrollLabel::ScrollLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

int ScrollLabel::TextWidth() const {
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(1, width() - barWidth);
}

int ScrollLabel::TextHeight() const {
    // Laid out beside the bar always, so the text does not rewrap as the bar comes and goes.
    return fontMetrics().boundingRect(QRect(0, 0, TextWidth(), 1 << 20), kFlags, text()).height();
}

int ScrollLabel::ScrollRange() const {
    return std::max(0, TextHeight() - height());
}

void ScrollLabel::UpdateBar() {
    laidOut_ = text();
    const int range = ScrollRange();
    // Made only while it is needed: a hidden bar would still be offered to screen readers.
    if (range == 0) {
        delete bar_;
        bar_ = nullptr;
        update();
        return;
    }
    if (bar_ == nullptr) {
        bar_ = new QScrollBar(Qt::Vertical, this);
        bar_->setAccessibleName("Scroll the text");
        connect(bar_, &QScrollBar::valueChanged, this, [this] { update(); });
        bar_->show();
    }
    bar_->setRange(0, range);
    bar_->setPageStep(std::max(1, height()));
    bar_->setSingleStep(std::max(1, fontMetrics().lineSpacing()));
    const int barWidth = width() - TextWidth();
    bar_->setGeometry(width() - barWidth, 0, barWidth, height());
}

void ScrollLabel::Sync() {
    if (laidOut_ != text()) {
        UpdateBar();  // the place read stays put, as far as the new text reaches
    }
}

bool ScrollLabel::event(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        Sync();
    }
    return QLabel::event(e);
}

void ScrollLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    UpdateBar();
}

void ScrollLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const int top = bar_ != nullptr ? bar_->value() : 0;
    painter.drawText(QRect(0, -top, TextWidth(), TextHeight()), kFlags, text());
}

void ScrollLabel::wheelEvent(QWheelEvent* e) {
    Sync();
    if (bar_ != nullptr) {
        QCoreApplication::sendEvent(bar_, e);
    } else {
        QLabel::wheelEvent(e);
    }
}

}  // namespace pf

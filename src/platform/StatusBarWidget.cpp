/*
 * Draws a row of sunken text panes across a bar. SetPanes makes the number of labels match the
 * number of widths, and Arrange, which indexes both lists together, turns the widths into geometry
 * then and again on each resize. The bar and its owner point at each other, so whichever goes
 * first has to clear the other's pointer: the destructor does it from this side, Detach serves the
 * owner.
 */
#include "platform/StatusBarWidget.h"

#include <QAccessible>
#include <QLabel>

#include "platform/StatusBar.h"

namespace pf {
namespace {

constexpr int kFrame = 1;   // width of a pane's sunken frame
constexpr int kIndent = 2;  // space between the frame and the text

}  // namespace

StatusBarWidget::StatusBarWidget(QWidget* parent, StatusBar* owner)
    : QWidget(parent), owner_(owner) {
    setAutoFillBackground(true);
}

StatusBarWidget::~StatusBarWidget() {
    if (owner_ != nullptr) {
        owner_->widget_ = nullptr;  // the window went first
    }
}

int StatusBarWidget::BarHeight(const QWidget& window) {
    return window.fontMetrics().height() + 8;
}

// Labels are added and dropped only at the end, so the panes that remain keep their text and
// accessible name.
void StatusBarWidget::SetPanes(const std::vector<int>& widths) {
    widths_ = widths;
    while (panes_.size() > widths_.size()) {
        delete panes_.back();
        panes_.pop_back();
    }
    while (panes_.size() < widths_.size()) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setIndent(kIndent);
        label->setLineWidth(kFrame);
        // A child added to a parent that is already visible stays hidden until it is shown.
        label->show();
        panes_.push_back(label);
    }
    Arrange();
}

void StatusBarWidget::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= PaneCount()) {
        return;
    }
    QLabel* label = panes_[static_cast<size_t>(pane)];
    if (label->text() != text) {
        label->setText(text);
        if (label->isVisible()) {
            // Painted at once, so the text appears even while the caller holds up the event loop.
            label->repaint();
        }
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(label, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
}

void StatusBarWidget::SetPaneName(int pane, const QString& name) {
    if (pane >= 0 && pane < PaneCount()) {
        panes_[static_cast<size_t>(pane)]->setAccessibleName(name);
    }
}

int StatusBarWidget::PaneWidth(int pane) const {
    if (pane < 0 || pane >= PaneCount()) {
        return 0;
    }
    return panes_[static_cast<size_t>(pane)]->width();
}

int StatusBarWidget::WidthFor(const QString& text) const {
    // A pane draws its text after its frame and indent, in the bar's font.
    // One pixel more for a last glyph that reaches past its advance.
    return fontMetrics().horizontalAdvance(text) + 2 * kFrame + kIndent + 1;
}

void StatusBarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void StatusBarWidget::Arrange() {
    int x = 0;
    for (size_t i = 0; i < panes_.size(); ++i) {
        // In a bar 300 wide, widths 100 and 0 give panes of 100 and 200. Widths 200 and 150 give
        // 200 and 100, and a pane after those gets no width.
        const int w = widths_[i] > 0 ? widths_[i] : std::max(0, width() - x);
        panes_[i]->setGeometry(x, 1, std::max(0, std::min(w, width() - x)), height() - 2);
        x += w;
    }
}

}  // namespace pf

#pragma once

#include <QLabel>

class QScrollBar;

namespace pf {

// A label whose text may be longer than its box: a scroll bar at its right edge shows when it
// is, and the wheel over the text scrolls it. Still a QLabel, so its text is read and set as
// any label's.
class ScrollLabel : public QLabel {
public:
    ScrollLabel(const QString& text, QWidget* parent);

    // The height the wrapped text needs, and how far down it can be scrolled (0 when it fits).
    int TextHeight() const;
    int ScrollRange() const;
    // Sizes the bar for the text now, when the text changed since (else at the next paint).
    void Sync();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    int TextWidth() const;
    void UpdateBar();

    QScrollBar* bar_ = nullptr;  // only while the text is longer than the box
    QString laidOut_;            // the text the bar was last sized for
};

}  // namespace pf

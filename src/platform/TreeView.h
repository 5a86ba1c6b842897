#pragma once

// Private to the platform: a tree view whose selection changes only by the user or by code,
// never by merely receiving the focus.
#include <QTreeWidget>

namespace pf {

class TreeView : public QTreeWidget {
public:
    explicit TreeView(QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
};

}  // namespace pf

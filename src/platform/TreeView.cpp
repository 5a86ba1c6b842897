#include "platform/TreeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace pf {

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // Items stay expanded: the tree has no buttons to collapse them.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
}

void TreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    // Dotted lines between items and at the root, and no expand or collapse buttons.
    const int indent = indentation();
    const int midY = rect.top() + rect.height() / 2;
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    painter->save();
    painter->setPen(pen);

    int cellLeft = rect.right() + 1 - indent;
    const int ownX = cellLeft + indent / 2;
    const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
    const bool firstAtRoot = index.row() == 0 && !index.parent().isValid();
    painter->drawLine(ownX, firstAtRoot ? midY : rect.top(), ownX, hasNext ? rect.bottom() : midY);
    painter->drawLine(ownX, midY, cellLeft + indent - 2, midY);

    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        cellLeft -= indent;
        if (ancestor.sibling(ancestor.row() + 1, 0).isValid()) {
            const int x = cellLeft + indent / 2;
            painter->drawLine(x, rect.top(), x, rect.bottom());
        }
    }
    painter->restore();
}

void TreeView::focusInEvent(QFocusEvent* event) {
    // The item view would make its first row current on focus; a tree with nothing selected
    // stays so until the user or the window picks an item.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TreeView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    // A selection handler may have moved the selection elsewhere while the press was being
    // handled; the highlight follows the item that is now current.
    QTreeWidgetItem* current = currentItem();
    if (current != nullptr && !current->isSelected()) {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    }
}

}  // namespace pf

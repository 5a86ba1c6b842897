#include "platform/TreeView.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace pf {

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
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

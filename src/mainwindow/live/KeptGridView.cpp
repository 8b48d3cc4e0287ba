/*
 * Records the sort, scroll position and key cells of each grid under a panel when constructed, and
 * applies them again in restore(). Construct it before the panel loads and call restore() after,
 * since row numbers may differ by then and only the key cells can find the rows again.
 */
#include "KeptGridView.h"

#include "platform/widgets/LynxGrid.h"

#include <QItemSelectionModel>
#include <QScrollBar>

namespace orvane {

namespace {

int rowWithKey(const LynxGrid& grid, int column, const QString& key) {
    if (key.isEmpty())
        return -1;
    // The first match wins, so where a key repeats the topmost row is taken.
    for (int row = 0; row < grid.ItemCount(); ++row)
        if (grid.CellText(row, column) == key)
            return row;
    return -1;
}

} // namespace

int KeptGridView::keyColumn(const LynxGrid& grid) {
    // My Orders lists an order a row; its number names it (the date comes first, shared by many).
    return grid.objectName() == u"Grid1" ? 2 : 0;
}

KeptGridView::KeptGridView(QWidget* panel) {
    if (!panel)
        return;
    for (LynxGrid* grid : panel->findChildren<LynxGrid*>()) {
        Kept kept;
        kept.grid = grid;
        kept.sortColumn = grid->SortColumn();
        kept.sortOrder = grid->SortOrder();
        kept.vertical = grid->verticalScrollBar()->value();
        kept.horizontal = grid->horizontalScrollBar()->value();
        const int key = keyColumn(*grid);
        // The grid scrolls a row at a time: the scroll bar's value is the row at the top.
        if (const int top = kept.vertical; top >= 0 && top < grid->ItemCount())
            kept.topKey = grid->CellText(top, key);
        if (const QModelIndex current = grid->currentIndex();
            current.isValid() && current.row() < grid->ItemCount()) {
            kept.currentKey = grid->CellText(current.row(), key);
            kept.currentColumn = current.column();
        }
        m_kept.append(kept);
    }
}

void KeptGridView::restore() {
    for (const Kept& kept : m_kept) {
        // The pointer has become null if the reload destroyed the grid, which is then skipped.
        LynxGrid* grid = kept.grid;
        if (!grid)
            continue;
        // The sort comes first, as it decides the row numbers looked up below. A column below 0
        // means there was no sort to put back.
        if (kept.sortColumn >= 0)
            grid->sortBy(kept.sortColumn, kept.sortOrder);
        const int key = keyColumn(*grid);
        if (const int current = rowWithKey(*grid, key, kept.currentKey); current >= 0)
            grid->selectionModel()->setCurrentIndex(grid->model()->index(current, kept.currentColumn),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        // Scrolling comes after the current row is set, because setting a current row can itself
        // scroll the grid. If the key at the top was row 40 and is now row 42, the bar goes to 42.
        const int top = rowWithKey(*grid, key, kept.topKey);
        if (top >= 0)
            grid->verticalScrollBar()->setValue(top);
        else
            grid->verticalScrollBar()->setValue(kept.vertical);
        grid->horizontalScrollBar()->setValue(kept.horizontal);
    }
}

} // namespace orvane

#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace orvane {

class LynxGrid;

// How the owner left the grids of a panel (sort, the row at the top, the current row, the sideways
// scroll), taken before the panel loads again and put back afterwards, so that a reload the owner did
// not ask for moves nothing under the eyes. Rows are found again by a key cell (an order's number in My
// Orders, the first column elsewhere); a row that is gone leaves the scroll bar where it was.
class KeptGridView {
public:
    explicit KeptGridView(QWidget* panel);
    void restore();

    // The column that names a grid's rows.
    static int keyColumn(const LynxGrid& grid);

private:
    struct Kept {
        QPointer<LynxGrid> grid;
        int sortColumn = -1;
        Qt::SortOrder sortOrder = Qt::AscendingOrder;
        QString topKey;
        QString currentKey;
        int currentColumn = 0;
        int vertical = 0;
        int horizontal = 0;
    };
    QList<Kept> m_kept;
};

} // namespace orvane

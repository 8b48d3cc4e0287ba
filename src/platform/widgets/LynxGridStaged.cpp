// A load in two stages: the first rows shown at once, the rest taken in whole when they have been read.
#include "LynxGrid.h"
#include "LynxGridFindBar.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace orvane {

// Each call raises the ticket, which makes those given before it stale: once ticket 5 is out, a
// block handed in with ticket 4 is refused by takeRows and ignored by rowsNotComing.
int LynxGrid::expectRows() {
    m_rowsComing = true;
    showComingNote();
    return ++m_ticket;
}

// The label is made once and used again; each call writes the text anew, with the current row
// count and any sort that waits.
void LynxGrid::showComingNote() {
    if (!m_comingNote) {
        m_comingNote = new QLabel(this);
        m_comingNote->setObjectName(objectName() + QStringLiteral("ComingNote"));
        m_comingNote->setAutoFillBackground(true);
        m_comingNote->setStyleSheet(
            QStringLiteral("QLabel { background-color: #FEFF96; color: #000000; padding: 2px 6px; }"));
        m_comingNote->setWordWrap(true);
    }
    QString text = tr("Loading the rest of the list: %L1 rows shown so far. Copy all, export, print and find "
                      "wait until every row is in.")
                       .arg(m_model.itemCount());
    if (m_sortWhenIn >= 0 && m_sortWhenIn < ColumnCount())
        text +=
            QLatin1Char(' ') + tr("The rows will then be sorted by %1.").arg(Column(m_sortWhenIn).caption);
    m_comingNote->setText(text);
    // Across the foot of the rows, above the scroll bar, so the first rows stay readable.
    const QRect area = viewport()->geometry();
    // Asked after setText, since the wrapped text decides the height. QRect::bottom() is the last
    // line inside, hence the + 1: an area from 20 to 319 and a note 40 high put its top at 280.
    const int height = m_comingNote->heightForWidth(area.width());
    m_comingNote->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    m_comingNote->show();
    m_comingNote->raise();
}

void LynxGrid::endComing() {
    m_rowsComing = false;
    m_sortWhenIn = -1;
    if (m_comingNote)
        m_comingNote->hide();
}

// Refuses a block when no rows are awaited, the ticket is stale or the columns' number kinds
// differ from the block's; the grid is then left untouched. A ticket is good for one block, as
// endComing() ends the wait.
bool LynxGrid::takeRows(int ticket, GridRowBlock&& block) {
    if (!m_rowsComing || ticket != m_ticket || block.numberColumns() != numberColumns())
        return false;
    // Read before endComing(), which resets the waiting sort to -1.
    const int sortColumn = m_sortWhenIn;
    const Qt::SortOrder sortOrder = m_sortOrderWhenIn;
    // Place and scroll position are noted before the rows are replaced. Afterwards only the row
    // and column numbers of the old index are used, to ask the model for a new one.
    const QModelIndex current = currentIndex();
    const int scrolled = verticalScrollBar()->value();
    endComing();
    m_model.takeRows(std::move(block));
    if (sortColumn >= 0) {
        sortBy(sortColumn, sortOrder);
    } else {
        // The first rows are the block's first rows: the owner's place among them stays.
        if (current.isValid() && current.row() < m_model.shownItems())
            setCurrentIndex(m_model.index(current.row(), current.column()));
        verticalScrollBar()->setValue(scrolled);
    }
    // A text standing in the open find bar is applied now, over the full list.
    if (m_findBar && m_findBar->isVisible()) {
        m_model.setFindText(m_findBar->textBox()->text());
        m_findBar->updateCount();
    }
    applyRowLayout();
    ColForceFit();
    viewport()->update();
    return true;
}

// The load ended without its block: the rows already shown stay, and a sort that was waiting is
// applied to them.
void LynxGrid::rowsNotComing(int ticket) {
    if (!m_rowsComing || ticket != m_ticket)
        return;
    const int sortColumn = m_sortWhenIn;
    const Qt::SortOrder sortOrder = m_sortOrderWhenIn;
    endComing();
    if (sortColumn >= 0)
        sortBy(sortColumn, sortOrder);
}

} // namespace orvane

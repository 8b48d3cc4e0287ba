#pragma once

#include "GridRowBlock.h"
#include "GridRowStore.h"
#include "GridSearchIndex.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

namespace orvane {

struct LynxGridColumn {
    QString caption;
    double width = 500;         // twips, as shown
    double designedWidth = 500; // twips, as added: what every fit starts from
    bool userSized = false;     // dragged by its caption's edge since the last fill
    int alignment = 4;
    int dataType = 0;
    QString format;
    bool visible = true;
    double total = 0;
};

// The rows and columns behind a LynxGrid. While painting is suspended rows are stored without telling the
// view; the view learns of them all at once when painting resumes, so a load costs one reset.
// A find text narrows the rows in view to those whose shown cells contain it; rows are then numbered in
// view order (row r of the view is stored row viewRowToStored(r)) and the totals are those of the view.
class LynxGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int TypeNumber = 1;
    static constexpr int TypeButton = 6;
    // The format of a column of amounts: its totals line is written "0.00" like its cells.
    static constexpr QLatin1StringView amountFormat{"0.00"};
    // The format of a column of figures without a total (visits, days): numbers to a spreadsheet.
    static constexpr QLatin1StringView figureFormat{"0"};
    // Marks the totals line for the delegate and the header.
    static constexpr int TotalsRole = Qt::UserRole + 1;
    static constexpr int ButtonRole = Qt::UserRole + 2;
    static constexpr int MarkedRole = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int addColumn(const LynxGridColumn& column);
    const QList<LynxGridColumn>& columns() const { return m_columns; }
    void setColumnWidth(int column, double width) { m_columns[column].width = width; }
    void setColumnUserSized(int column, bool on) { m_columns[column].userSized = on; }

    void setColumnVisible(int column, bool visible);

    // Adds a stored row (and ends a find, so the new row shows). Returns its stored index.
    int addRow(const QStringList& cells);
    int addRow(std::span<const QByteArrayView> cells);
    // The same, with the exact number behind each number cell shown rounded (NaN or missing: read the text),
    // so totals add the numbers before rounding once.
    int addRow(const QStringList& cells, std::span<const double> exact);
    // Whether each column is read as numbers: what a GridRowBlock for this model is made with.
    std::vector<bool> numberColumns() const;
    // Every stored row replaced by the block's (made for these columns), as a clear and the block's rows
    // added would leave them, at the cost of a swap. A sort chosen before stays and orders the new rows.
    void takeRows(GridRowBlock&& block);
    // Every stored row, in view or not.
    int itemCount() const { return static_cast<int>(m_rows.rowCount()); }
    // Rows addressed by their place in the view.
    QString cellText(int row, int column) const { return m_rows.cell(viewRowToStored(row), column); }
    QStringList rowTexts(int row) const;
    void setCellText(int row, int column, const QString& text);
    void clear();
    QString totalText(int column) const;
    // The longest text a column's stored rows hold (the first of that length), for sizing the column
    // without reading every row.
    QString longestCell(int column) const;

    // Shows only the rows whose shown cells contain text, ignoring case and accents; an empty text shows
    // every row. A text that extends the previous one searches only the rows already found.
    void setFindText(const QString& text);
    // Readies the search of the rows in view, so the first typed character finds at once.
    void prepareFind();
    QString findText() const { return m_findText; }
    bool isFiltered() const { return m_filtered; }
    int viewRowToStored(int row) const {
        if (m_sortColumn >= 0)
            return m_order[static_cast<size_t>(row)];
        return m_filtered ? m_view[static_cast<size_t>(row)] : row;
    }
    // Orders the rows in view by a column: numbers and "dd-MM-yyyy" days as such, other texts ignoring
    // case; equal cells keep their order and the totals line stays last. Loading rows again ends it.
    void sortByColumn(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Live: every change is announced to the view at once. Not live: changes wait for publish().
    void setLive(bool live);
    bool isLive() const { return m_live; }
    // Rows in view: the published rows, or the rows found.
    int shownItems() const { return m_filtered ? static_cast<int>(m_view.size()) : m_shownItems; }
    // Rows published to the view, found or not.
    int publishedItems() const { return m_shownItems; }

    // Rows whose cell in `column` holds one of `texts` are marked, whatever is loaded later.
    void setMarkedRows(int column, const QSet<QString>& texts);
    bool isMarked(int row) const {
        return !m_marked.isEmpty() && row >= 0 && row < shownItems() && m_markColumn < columnCount() &&
               m_marked.contains(cellText(row, m_markColumn));
    }

    void setTotalsLine(bool on);
    bool totalsLine() const { return m_totalsLine; }
    qsizetype bytesUsed() const { return m_rows.bytesUsed(); }

private:
    void publish();
    void endFind();
    void applySort();
    void dropSort();
    void storedRowsChanged();
    double columnTotal(int column) const;
    void noteLength(int column, qsizetype storedRow, qsizetype length);
    template <typename Cells> int addCells(const Cells& cells, std::span<const double> exact = {});

    QList<LynxGridColumn> m_columns;
    GridRowStore m_rows;
    GridSearchIndex m_index;
    std::vector<int> m_view;          // stored rows in view while filtered
    std::vector<double> m_viewTotals; // per column, over m_view
    // Per column, the number of each stored row's cell (number columns only; others stay empty).
    std::vector<std::vector<double>> m_values;
    std::vector<int> m_order; // stored rows in view order while sorted
    // Per column, the stored row of its longest cell and that cell's length (-1: no cell yet).
    std::vector<qsizetype> m_longestRow;
    std::vector<qsizetype> m_longestLength;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_findText;
    QByteArray m_foundNeedle; // the folded text m_view was found with
    bool m_filtered = false;
    int m_shownItems = 0;
    bool m_live = false;
    bool m_totalsLine = false;
    int m_markColumn = 0;
    QSet<QString> m_marked;
};

} // namespace orvane

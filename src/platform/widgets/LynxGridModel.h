#pragma once

#include "GridRowStore.h"

#include <QAbstractTableModel>
#include <QList>

namespace orvane {

struct LynxGridColumn {
    QString caption;
    double width = 500; // twips
    int alignment = 4;
    int dataType = 0;
    QString format;
    bool visible = true;
    double total = 0;
};

// The rows and columns behind a LynxGrid. While painting is suspended rows are stored without telling the
// view; the view learns of them all at once when painting resumes, so a load costs one reset.
class LynxGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int TypeNumber = 1;
    static constexpr int TypeButton = 6;
    // Marks the totals line for the delegate and the header.
    static constexpr int TotalsRole = Qt::UserRole + 1;
    static constexpr int ButtonRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int addColumn(const LynxGridColumn& column);
    const QList<LynxGridColumn>& columns() const { return m_columns; }
    void setColumnWidth(int column, double width) { m_columns[column].width = width; }

    int addRow(const QStringList& cells);
    int itemCount() const { return static_cast<int>(m_rows.rowCount()); }
    QString cellText(int row, int column) const { return m_rows.cell(row, column); }
    void setCellText(int row, int column, const QString& text);
    void clear();
    QString totalText(int column) const;

    // Live: every change is announced to the view at once. Not live: changes wait for publish().
    void setLive(bool live);
    bool isLive() const { return m_live; }
    int shownItems() const { return m_shownItems; }

    void setTotalsLine(bool on);
    bool totalsLine() const { return m_totalsLine; }
    qsizetype bytesUsed() const { return m_rows.bytesUsed(); }

private:
    void publish();

    QList<LynxGridColumn> m_columns;
    GridRowStore m_rows;
    int m_shownItems = 0;
    bool m_live = false;
    bool m_totalsLine = false;
};

} // namespace orvane

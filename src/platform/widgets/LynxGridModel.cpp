#include "LynxGridModel.h"

#include "platform/base/ValueText.h"

namespace orvane {

namespace {

Qt::Alignment toQt(int alignment) {
    Qt::Alignment result = Qt::AlignLeft;
    if ((alignment & 3) == 1)
        result = Qt::AlignHCenter;
    else if ((alignment & 3) == 2)
        result = Qt::AlignRight;
    return result | ((alignment & 4) ? Qt::AlignVCenter : Qt::AlignTop);
}

} // namespace

int LynxGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownItems + (m_totalsLine ? 1 : 0);
}

int LynxGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant LynxGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const LynxGridColumn& column = m_columns.at(index.column());
    const bool totals = index.row() >= m_shownItems;
    switch (role) {
    case Qt::DisplayRole:
        return totals ? totalText(index.column()) : m_rows.cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(column.alignment));
    case TotalsRole:
        return totals;
    case ButtonRole:
        return !totals && column.dataType == TypeButton;
    default:
        return {};
    }
}

QVariant LynxGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns.at(section).caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(toQt(m_columns.at(section).alignment));
        return {};
    }
    if (role == Qt::DisplayRole)
        return section < m_shownItems ? QVariant(section + 1) : QVariant(QString());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags LynxGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_shownItems)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int LynxGridModel::addColumn(const LynxGridColumn& column) {
    const int index = static_cast<int>(m_columns.size());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.append(column);
    m_columns.last().total = 0;
    endInsertColumns();
    return index;
}

int LynxGridModel::addRow(const QStringList& cells) {
    const int maxCells = static_cast<int>(m_columns.size());
    for (qsizetype i = 0; i < cells.size() && i < maxCells; ++i)
        m_columns[i].total += textToNumber(cells.at(i));
    if (!m_live)
        return static_cast<int>(m_rows.appendRow(cells, maxCells));
    const int row = itemCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.appendRow(cells, maxCells);
    m_shownItems = itemCount();
    endInsertRows();
    if (m_totalsLine)
        emit dataChanged(index(m_shownItems, 0), index(m_shownItems, columnCount() - 1));
    return row;
}

void LynxGridModel::setCellText(int row, int column, const QString& text) {
    const QString old = m_rows.setCell(row, column, text);
    m_columns[column].total += textToNumber(text) - textToNumber(old);
    if (m_live && row < m_shownItems) {
        emit dataChanged(index(row, column), index(row, column));
        if (m_totalsLine)
            emit dataChanged(index(m_shownItems, column), index(m_shownItems, column));
    }
}

void LynxGridModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_shownItems = 0;
    for (LynxGridColumn& column : m_columns)
        column.total = 0;
    endResetModel();
}

QString LynxGridModel::totalText(int column) const {
    const LynxGridColumn& c = m_columns.at(column);
    return c.dataType == TypeNumber ? numberToText(c.total) : QString();
}

void LynxGridModel::setLive(bool live) {
    m_live = live;
    if (live)
        publish();
}

void LynxGridModel::publish() {
    if (m_shownItems == itemCount())
        return;
    beginResetModel();
    m_shownItems = itemCount();
    endResetModel();
}

void LynxGridModel::setTotalsLine(bool on) {
    if (on == m_totalsLine)
        return;
    beginResetModel();
    m_totalsLine = on;
    endResetModel();
}

} // namespace orvane

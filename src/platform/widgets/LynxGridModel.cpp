/*
 * Holds a grid's rows as stored text, with the numbers of number columns alongside, and presents
 * them filtered, sorted and optionally closed by a totals line. Rows have two numberings: the
 * stored one, in order of arrival, and the view one that Qt and most callers use;
 * viewRowToStored() leads from the second to the first. A find fills m_view with stored rows, and
 * a sort then arranges these, or all shown rows, in m_order. Rows added while the model is not
 * live stay unseen until publish() raises m_shownItems. Changes to the stored rows must go through
 * storedRowsChanged(), or a later find would use an outdated index.
 */
#include "LynxGridModel.h"

#include "platform/base/ValueText.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

namespace {

// The two low bits give the horizontal side and bit 4 the vertical one: 5 is centred both ways, 2
// is right and top, 0 is left and top.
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
    // The totals line is an extra row at index shownItems(), right after the last item; data(),
    // headerData() and flags() recognise it by that position.
    return parent.isValid() ? 0 : shownItems() + (m_totalsLine ? 1 : 0);
}

int LynxGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant LynxGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const LynxGridColumn& column = m_columns.at(index.column());
    const bool totals = index.row() >= shownItems();
    switch (role) {
    case Qt::DisplayRole:
        return totals ? totalText(index.column()) : cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(column.alignment));
    case TotalsRole:
        return totals;
    case ButtonRole:
        return !totals && column.dataType == TypeButton;
    case MarkedRole:
        return !totals && isMarked(index.row());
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
    // Shows the stored position plus one, so a row keeps its number when the view is sorted or
    // filtered. The totals line has an empty header.
    if (role == Qt::DisplayRole)
        return section < shownItems() ? QVariant(viewRowToStored(section) + 1) : QVariant(QString());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags LynxGridModel::flags(const QModelIndex& index) const {
    // Without flags the totals line can be neither selected nor made current by the user.
    if (!index.isValid() || index.row() >= shownItems())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int LynxGridModel::addColumn(const LynxGridColumn& column) {
    const int index = static_cast<int>(m_columns.size());
    beginInsertColumns(QModelIndex(), index, index);
    m_columns.append(column);
    // The column passed in may carry a total of its own; the model counts from zero.
    m_columns.last().total = 0;
    m_values.resize(m_columns.size());
    m_longestRow.resize(size_t(m_columns.size()), -1);
    m_longestLength.resize(size_t(m_columns.size()), -1);
    // Number columns keep one value per stored row, so rows already present get 0 for the new
    // column. The vectors of other columns stay empty.
    if (column.dataType == TypeNumber)
        m_values.back().assign(size_t(itemCount()), 0.0);
    endInsertColumns();
    storedRowsChanged();
    return index;
}

void LynxGridModel::setColumnVisible(int column, bool visible) {
    m_columns[column].visible = visible;
    // The search index is built from the columns that show, so a change of visibility makes it
    // outdated.
    storedRowsChanged();
}

void LynxGridModel::storedRowsChanged() {
    // Called for every cell a loader writes: only a built index has anything to drop.
    if (!m_index.isBuilt())
        return;
    m_index.reset();
    // Without the previous needle the next find searches all shown rows instead of just those
    // found before.
    m_foundNeedle.clear();
}

namespace {

// The two overloads let addCells() handle QString and UTF-8 cells with the same code.
double cellNumber(const QString& text) {
    return textToNumber(text);
}
double cellNumber(QByteArrayView utf8) {
    return GridRowBlock::cellNumber(utf8);
}

} // namespace

// Appends one row in stored order and returns its index. Sort and find are ended first, so that
// view and stored numbering agree and the new row really is the last one. For a number column, an
// entry in exact that is not NaN takes precedence over the cell's text: with exact {NaN, 12.345}
// and cells "7" and "12.35", the values are 7 and 12.345. Cells beyond the last column are
// ignored.
template <typename Cells> int LynxGridModel::addCells(const Cells& cells, std::span<const double> exact) {
    dropSort();
    endFind();
    storedRowsChanged();
    const int maxCells = static_cast<int>(m_columns.size());
    // Only number columns show a total; a list of names is not read as numbers.
    for (qsizetype i = 0; i < maxCells; ++i) {
        if (m_columns[i].dataType != TypeNumber)
            continue;
        double value = 0;
        if (size_t(i) < exact.size() && !std::isnan(exact[size_t(i)]))
            value = exact[size_t(i)];
        else if (i < qsizetype(cells.size()))
            value = cellNumber(cells[size_t(i)]);
        // Pushed even when the cell is missing, as 0, because m_values is indexed by stored row
        // and must stay as long as the rows.
        m_values[size_t(i)].push_back(value);
        m_columns[i].total += value;
    }
    // Taken before the append, so it is the index the new row is about to get.
    const qsizetype stored = m_rows.rowCount();
    for (qsizetype i = 0; i < maxCells && i < qsizetype(cells.size()); ++i)
        noteLength(int(i), stored, cells[size_t(i)].size());
    // During loading nothing is announced and m_shownItems stays put; publish() later shows all
    // the new rows with one reset.
    if (!m_live)
        return static_cast<int>(m_rows.appendRow(cells, maxCells));
    const int row = itemCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.appendRow(cells, maxCells);
    // Has to change between beginInsertRows() and endInsertRows(), since rowCount() is derived
    // from it.
    m_shownItems = itemCount();
    endInsertRows();
    if (m_totalsLine)
        emit dataChanged(index(m_shownItems, 0), index(m_shownItems, columnCount() - 1));
    return row;
}

int LynxGridModel::addRow(const QStringList& cells) {
    return addCells(cells);
}

int LynxGridModel::addRow(std::span<const QByteArrayView> cells) {
    return addCells(cells);
}

int LynxGridModel::addRow(const QStringList& cells, std::span<const double> exact) {
    return addCells(cells, exact);
}

std::vector<bool> LynxGridModel::numberColumns() const {
    std::vector<bool> numbers;
    for (const LynxGridColumn& column : m_columns)
        numbers.push_back(column.dataType == TypeNumber);
    return numbers;
}

// Replaces all rows with a block prepared elsewhere, moving its storage instead of copying. The
// block must have the same number columns in the same places as the model; otherwise nothing
// happens and the block keeps its rows. A find is ended, but the chosen sort column stays and is
// applied to the new rows.
void LynxGridModel::takeRows(GridRowBlock&& block) {
    if (block.numberColumns() != numberColumns())
        return;
    beginResetModel();
    m_filtered = false;
    m_view = {};
    m_order = {};
    m_findText.clear();
    storedRowsChanged();
    m_rows = std::move(block.m_rows);
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        m_columns[c].total = block.m_totals[size_t(c)];
        m_values[size_t(c)] = std::move(block.m_values[size_t(c)]);
    }
    m_longestRow = std::move(block.m_longestRow);
    m_longestLength = std::move(block.m_longestLength);
    // The moved-from block is made a valid empty one with the same columns, so the caller can fill
    // it again.
    block = GridRowBlock(numberColumns());
    if (m_live)
        m_shownItems = itemCount();
    // Comes after the values, m_filtered and m_shownItems are settled, because applySort() reads
    // all of them.
    applySort();
    endResetModel();
}

QStringList LynxGridModel::rowTexts(int row) const {
    const QByteArrayView bytes = m_rows.rowBytes(viewRowToStored(row));
    QStringList texts;
    texts.reserve(m_columns.size());
    qsizetype from = 0;
    // The comparison includes the end itself, so a separator in last place still yields a final
    // empty cell: two separators always give three texts. An empty row gives one empty text, and
    // the loop below fills up to the column count.
    while (from <= bytes.size()) {
        qsizetype end = bytes.indexOf(GridRowStore::separator, from);
        if (end < 0)
            end = bytes.size();
        texts.append(QString::fromUtf8(bytes.sliced(from, end - from)));
        from = end + 1;
    }
    while (texts.size() < m_columns.size())
        texts.append(QString());
    return texts;
}

// The row is a view row. Totals are adjusted by the difference, not summed again: changing 20 to
// 25 in a column totalling 100 gives 105. Neither sort nor find is run again, so the row stays
// where it is until the next one.
void LynxGridModel::setCellText(int row, int column, const QString& text) {
    const int stored = viewRowToStored(row);
    m_rows.setCell(stored, column, text);
    noteLength(column, stored, text.size());
    double change = 0;
    if (m_columns[column].dataType == TypeNumber) {
        double& value = m_values[size_t(column)][size_t(stored)];
        change = textToNumber(text) - value;
        value = textToNumber(text);
    }
    m_columns[column].total += change;
    // The row was reached through the view, so it counts towards the filtered total as well.
    if (m_filtered)
        m_viewTotals[static_cast<size_t>(column)] += change;
    storedRowsChanged();
    if (m_live && row < shownItems()) {
        emit dataChanged(index(row, column), index(row, column));
        if (m_totalsLine)
            emit dataChanged(index(shownItems(), column), index(shownItems(), column));
    }
}

// Emits no signal, so a view already on screen shows the new marks only at its next repaint.
void LynxGridModel::setMarkedRows(int column, const QSet<QString>& texts) {
    m_markColumn = column;
    m_marked = texts;
}

// Removes rows, find and sort but keeps the columns; takeRows(), in contrast, keeps the sort.
void LynxGridModel::clear() {
    beginResetModel();
    m_filtered = false;
    m_view = {};
    m_sortColumn = -1;
    m_order = {};
    m_findText.clear();
    storedRowsChanged();
    m_rows.clear();
    m_shownItems = 0;
    for (LynxGridColumn& column : m_columns)
        column.total = 0;
    for (std::vector<double>& values : m_values)
        values.clear();
    std::fill(m_longestRow.begin(), m_longestRow.end(), -1);
    std::fill(m_longestLength.begin(), m_longestLength.end(), -1);
    endResetModel();
}

// Remembers where each column's longest text is, so that longestCell() need not go through all
// rows. On a tie the earlier entry stays.
void LynxGridModel::noteLength(int column, qsizetype storedRow, qsizetype length) {
    if (length <= m_longestLength[size_t(column)])
        return;
    m_longestLength[size_t(column)] = length;
    m_longestRow[size_t(column)] = storedRow;
}

QString LynxGridModel::longestCell(int column) const {
    const qsizetype row = m_longestRow.at(size_t(column));
    return row >= 0 && row < m_rows.rowCount() ? m_rows.cell(row, column) : QString();
}

// During a find this is the sum of the found rows only, otherwise that of all stored rows.
double LynxGridModel::columnTotal(int column) const {
    return m_filtered ? m_viewTotals[static_cast<size_t>(column)] : m_columns.at(column).total;
}

QString LynxGridModel::totalText(int column) const {
    const LynxGridColumn& c = m_columns.at(column);
    if (c.dataType != TypeNumber)
        return QString();
    // The totals line writes its figure in the form of the column's cells, rounded once.
    return c.format == amountFormat ? amountText(columnTotal(column)) : numberToText(columnTotal(column));
}

void LynxGridModel::endFind() {
    if (!m_filtered)
        return;
    const bool announce = m_live;
    if (announce)
        beginResetModel();
    m_filtered = false;
    m_view = {};
    m_findText.clear();
    m_foundNeedle.clear();
    // m_filtered must already be false here: the sort then covers all shown rows again instead of
    // the found ones.
    applySort();
    if (announce)
        endResetModel();
}

void LynxGridModel::prepareFind() {
    // An index is reused only while it covers exactly the rows now shown; its columns are kept
    // current by storedRowsChanged(), which drops it.
    if (m_index.isBuilt() && m_index.rowCount() == m_shownItems)
        return;
    QList<GridSearchIndex::Column> columns;
    for (const LynxGridColumn& column : m_columns)
        columns.append({column.visible && column.width > 0, column.dataType == TypeNumber});
    m_index.build(m_rows, m_shownItems, columns);
    m_foundNeedle.clear();
}

void LynxGridModel::setFindText(const QString& text) {
    const QByteArray needle = GridSearchIndex::fold(text);
    if (needle.isEmpty()) {
        endFind();
        return;
    }
    prepareFind();
    // A longer text matches only rows the shorter one matched: search those alone.
    const bool narrowing = m_filtered && !m_foundNeedle.isEmpty() && needle.contains(m_foundNeedle);
    std::vector<int> found = m_index.find(needle, narrowing ? &m_view : nullptr);

    std::vector<double> totals(static_cast<size_t>(m_columns.size()), 0.0);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).dataType != TypeNumber)
            continue;
        double sum = 0;
        const std::vector<double>& values = m_values[size_t(c)];
        // Found rows are stored indexes, the same ones m_values uses, so no mapping is needed.
        for (const int row : found)
            sum += values[size_t(row)];
        totals[static_cast<size_t>(c)] = sum;
    }

    beginResetModel();
    m_view = std::move(found);
    m_viewTotals = std::move(totals);
    m_filtered = true;
    m_findText = text;
    m_foundNeedle = needle;
    applySort();
    endResetModel();
}

// For a bulk load, switch live off, add the rows and switch it on again: the view gets one reset
// instead of one insertion per row. With 100 rows shown and 5000 added, the view keeps showing 100
// items until then.
void LynxGridModel::setLive(bool live) {
    m_live = live;
    if (live)
        publish();
}

void LynxGridModel::publish() {
    if (m_shownItems == itemCount())
        return;
    beginResetModel();
    m_sortColumn = -1;
    m_order = {};
    m_shownItems = itemCount();
    endResetModel();
    storedRowsChanged();
}

void LynxGridModel::sortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size())
        return;
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
    endResetModel();
}

void LynxGridModel::dropSort() {
    // Returning early matters because addCells() calls this for every row; a reset each time would
    // make the view start over.
    if (m_sortColumn < 0)
        return;
    if (m_live)
        beginResetModel();
    m_sortColumn = -1;
    m_order = {};
    if (m_live)
        endResetModel();
}

// Rebuilds m_order for the current sort column; it emits nothing itself, so callers wrap it in a
// reset where views must know. It starts from m_view or the stored order, never from the previous
// sort, so an earlier sort does not influence the order of equal rows.
void LynxGridModel::applySort() {
    if (m_sortColumn < 0)
        return;
    const int column = m_sortColumn;
    const size_t count = m_filtered ? m_view.size() : size_t(m_shownItems);
    m_order.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_order[i] = m_filtered ? m_view[i] : int(i);

    // A column of days or of numbers kept as texts sorts by what the texts stand for; an empty cell first.
    constexpr double none = -std::numeric_limits<double>::infinity();
    std::vector<double> keys;
    QStringList texts;
    if (m_columns.at(column).dataType == TypeNumber) {
        for (const int row : m_order)
            keys.push_back(m_values[size_t(column)][size_t(row)]);
    } else {
        // One text that fits neither form, such as "n/a", makes the whole column sort as text. As
        // days, 15-01-2024 comes before 01-02-2024, which plain text order would reverse. If all
        // cells are empty, all keys are equal and the order stays.
        bool days = true;
        bool numbers = true;
        for (const int row : m_order) {
            const QString text = m_rows.cell(row, column);
            texts.append(text);
            if (text.isEmpty())
                continue;
            days = days && QDate::fromString(text, QStringLiteral("dd-MM-yyyy")).isValid();
            bool isNumber = false;
            text.toDouble(&isNumber);
            numbers = numbers && isNumber;
        }
        if (days || numbers) {
            for (const QString& text : texts) {
                if (text.isEmpty())
                    keys.push_back(none);
                else
                    keys.push_back(
                        days ? double(QDate::fromString(text, QStringLiteral("dd-MM-yyyy")).toJulianDay())
                             : text.toDouble());
            }
        }
    }
    // Keys and texts are numbered by position in m_order, not by stored row, so positions are
    // sorted and translated back at the end.
    std::vector<size_t> places(count);
    for (size_t i = 0; i < count; ++i)
        places[i] = i;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(places.begin(), places.end(), [&](size_t a, size_t b) {
        // Swapping the operands keeps equal rows in their order when descending too. Negating the
        // result instead would call equal rows less than each other, which std::stable_sort does
        // not allow.
        if (descending)
            std::swap(a, b);
        if (!keys.empty())
            return keys[a] < keys[b];
        return texts.at(qsizetype(a)).compare(texts.at(qsizetype(b)), Qt::CaseInsensitive) < 0;
    });
    std::vector<int> order(count);
    // With m_order 4, 7, 9 and places 2, 0, 1 the result is 9, 4, 7.
    for (size_t i = 0; i < count; ++i)
        order[i] = m_order[places[i]];
    m_order = std::move(order);
}

void LynxGridModel::setTotalsLine(bool on) {
    // A reset makes views drop their selection, so setting the same value again does nothing.
    if (on == m_totalsLine)
        return;
    beginResetModel();
    m_totalsLine = on;
    endResetModel();
}

} // namespace orvane

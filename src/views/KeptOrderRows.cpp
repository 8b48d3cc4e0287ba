#include "KeptOrderRows.h"

#include "MyOrdersView.h"
#include "ViewTexts.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// The cells kept, in the order of the table's text columns; ID and Del. are always empty.
constexpr std::array<MyOrdersView::Column, 11> kKeptCells = {
    MyOrdersView::Date,  MyOrdersView::OrderNo, MyOrdersView::Name,  MyOrdersView::Address,
    MyOrdersView::City,  MyOrdersView::Comment, MyOrdersView::Items, MyOrdersView::Qty,
    MyOrdersView::Value, MyOrdersView::Mobile,  MyOrdersView::Status};

const QString kRowsTable = QStringLiteral("MyOrdersRows");
// Holds one row per kept list that is current; a write to Inventory by anyone else empties it.
const QString kStateTable = QStringLiteral("KeptRows");
// The mark names the rows' layout too: rows kept newest first by an earlier version of the program are
// not current, and are made again at start-up.
const QString kListName = QStringLiteral("MyOrders, oldest first");

const char16_t* const kCellColumns =
    u"\"Date\", OrderNo, Name, Address, City, Comment, Items, Qty, Value, Mobile, Status";

// One trigger per kind of write; SQLite has no trigger for several events.
constexpr std::array<const char16_t*, 3> kWrites = {u"INSERT", u"UPDATE", u"DELETE"};

QString triggerName(const char16_t* write) {
    return QStringLiteral("inventory_%1_ages_kept_rows").arg(QString::fromUtf16(write).toLower());
}

// The rows' tables only: the triggers on Inventory belong to whoever writes Inventory at the time (the
// orders download sets them aside while it writes and makes them again once).
void createTables(Database& db) {
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Seq INTEGER PRIMARY KEY, \"Date\" TEXT,"
                              " OrderNo TEXT, Name TEXT, Address TEXT, City TEXT, Comment TEXT, Items TEXT,"
                              " Qty TEXT, Value TEXT, Mobile TEXT, Status TEXT)")
                   .arg(kRowsTable));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Name TEXT PRIMARY KEY)").arg(kStateTable));
}

QString triggerStatement(const char16_t* write, const QString& ifNotExists = QString()) {
    return QStringLiteral("CREATE TRIGGER %1%2 AFTER %3 ON Inventory BEGIN DELETE FROM %4; END")
        .arg(ifNotExists, triggerName(write), QString::fromUtf16(write), kStateTable);
}

enum class CellKind { Day, Name, Quantity, Amount };

// A cell's text as the list writes it (ViewTexts), in UTF-8. Names and stored days are taken or
// rearranged as the engine holds them; anything else goes through the list's own text functions, with
// `held` keeping the bytes.
QByteArrayView cellText(const Statement& row, int column, CellKind kind, QByteArray& held) {
    const Statement::Type type = row.columnType(column);
    if (kind == CellKind::Name && (type == Statement::Type::Text || type == Statement::Type::Null))
        return row.columnUtf8(column);
    if (kind == CellKind::Day && type == Statement::Type::Text) {
        const QByteArrayView day = row.columnUtf8(column);
        if (isIsoDay(std::string_view(day.data(), size_t(day.size())))) {
            held.resize(10);
            char* out = held.data();
            // yyyy-MM-dd becomes dd-MM-yyyy, as gridDateText writes the day.
            std::copy_n(day.data() + 8, 2, out);
            out[2] = '-';
            std::copy_n(day.data() + 5, 2, out + 3);
            out[5] = '-';
            std::copy_n(day.data(), 4, out + 6);
            return held;
        }
    }
    const QVariant value = row.column(column);
    switch (kind) {
    case CellKind::Day:
        // As the list reads a stored day: a date column's value is a QDate.
        held = dayText(value.isNull() ? value : QVariant(toDate(value))).toUtf8();
        break;
    case CellKind::Name:
        held = nameText(value).toUtf8();
        break;
    case CellKind::Quantity:
        held = quantityText(value).toUtf8();
        break;
    case CellKind::Amount:
        held = amountText(value).toUtf8();
        break;
    }
    return held;
}

} // namespace

bool KeptOrderRows::current(Database& db) {
    if (!db.tableExists(kRowsTable) || !db.tableExists(kStateTable))
        return false;
    QVariantList names;
    for (const char16_t* write : kWrites)
        names << triggerName(write);
    Recordset triggers = db.openRecordset(
        QStringLiteral("SELECT Count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Inventory'"
                       " AND name IN (?, ?, ?)"),
        names);
    if (triggers.value(0).toInt() != static_cast<int>(kWrites.size()))
        return false;
    Recordset state =
        db.openRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE Name = ?").arg(kStateTable), {kListName});
    return !state.eof();
}

namespace {

void startRows(Database& db) {
    createTables(db);
    db.execute(QStringLiteral("DELETE FROM ") + kRowsTable);
}

void markCurrent(Database& db) {
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Name) VALUES (?)").arg(kStateTable), {kListName});
}

// The order numbers of the first and the last group written, where they are whole numbers.
struct GroupSpan {
    bool any = false;
    std::optional<qint64> first;
    std::optional<qint64> last;
};

// Writes the groups of MyOrdersView's statement (oldest first) as kept rows, in the statement's order.
GroupSpan writeGroups(Database& db, Statement& groups) {
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(kRowsTable, QString::fromUtf16(kCellColumns)));
    enum { Date, OrderNo, Status, Name, Address, City, Remarks, Contact, Qty, Value, Lines };
    const std::array<std::pair<int, CellKind>, kKeptCells.size()> sources = {{{Date, CellKind::Day},
                                                                              {OrderNo, CellKind::Quantity},
                                                                              {Name, CellKind::Name},
                                                                              {Address, CellKind::Name},
                                                                              {City, CellKind::Name},
                                                                              {Remarks, CellKind::Name},
                                                                              {Lines, CellKind::Quantity},
                                                                              {Qty, CellKind::Quantity},
                                                                              {Value, CellKind::Amount},
                                                                              {Contact, CellKind::Name},
                                                                              {Status, CellKind::Name}}};
    std::array<QByteArray, kKeptCells.size()> texts;
    GroupSpan span;
    while (groups.step()) {
        const std::optional<qint64> number = groups.columnType(OrderNo) == Statement::Type::Integer
                                                 ? std::optional<qint64>(groups.columnInt64(OrderNo))
                                                 : std::nullopt;
        if (!span.any)
            span.first = number;
        span.last = number;
        span.any = true;
        for (size_t i = 0; i < sources.size(); ++i) {
            const QByteArrayView text = cellText(groups, sources[i].first, sources[i].second, texts[i]);
            insert.bindText(static_cast<int>(i) + 1, text.data(), text.size());
        }
        insert.step();
        insert.reset();
    }
    return span;
}

// Every row made again from all the lines, without touching the triggers.
void rebuildRows(Database& db) {
    startRows(db);
    // Oldest first, as the engine's grouping gives them, so that no second sort is needed; the list
    // reads them back from the last.
    Statement groups = db.prepare(MyOrdersView::statement(MyOrdersView::StatementOrder::OldestFirst));
    writeGroups(db, groups);
    markCurrent(db);
}

} // namespace

QList<std::pair<QString, QString>> KeptOrderRows::triggers() {
    QList<std::pair<QString, QString>> out;
    for (const char16_t* write : kWrites)
        out.append({triggerName(write), triggerStatement(write)});
    return out;
}

void KeptOrderRows::rebuild(Database& db) {
    // Nothing else writes Inventory here: the triggers a file lacks (an earlier version's, a repaired
    // one) are made with the rows.
    for (const char16_t* write : kWrites)
        db.execute(triggerStatement(write, QStringLiteral("IF NOT EXISTS ")));
    rebuildRows(db);
}

void KeptOrderRows::Builder::linesWritten(Database& db, qsizetype written) {
    if (!m_inOrder || written % m_partLines != 0)
        return;
    if (!m_started) {
        startRows(db);
        m_started = true;
    }
    // The part ends before the lines of the last order number written, which may go on.
    Recordset last = db.openRecordset(
        QStringLiteral("SELECT VchNo FROM Inventory WHERE rowid = (SELECT max(rowid) FROM Inventory)"));
    if (last.eof() || last.value(0).typeId() != QMetaType::LongLong) {
        m_inOrder = false;
        return;
    }
    Recordset lastOrder =
        db.openRecordset(QStringLiteral("SELECT min(rowid) FROM Inventory WHERE rowid > ?1 AND VchNo = ?2"),
                         {m_done, last.value(0)});
    if (lastOrder.value(0).isNull())
        return;
    const qint64 end = lastOrder.value(0).toLongLong() - 1;
    // One order longer than a part waits for the next.
    if (end > m_done)
        m_inOrder = addPart(db, end);
}

bool KeptOrderRows::Builder::addPart(Database& db, qint64 last) {
    Statement groups = db.prepare(MyOrdersView::statement(MyOrdersView::StatementOrder::OldestFirst,
                                                          QStringLiteral("rowid > ?1 AND rowid <= ?2")));
    groups.bind(1, m_done);
    groups.bind(2, last);
    const GroupSpan span = writeGroups(db, groups);
    m_done = last;
    if (!span.any)
        return true;
    // The parts put together are in the list's order only when every order number of a part is above
    // every one before it: then no group is split and no group of a part sorts before an earlier part's.
    if (!span.first || !span.last || (m_high && *span.first <= *m_high))
        return false;
    m_high = span.last;
    return true;
}

void KeptOrderRows::Builder::finish(Database& db) {
    if (m_started && m_inOrder) {
        Recordset last = db.openRecordset(QStringLiteral("SELECT max(rowid) FROM Inventory"));
        if (!last.value(0).isNull() && last.value(0).toLongLong() > m_done)
            m_inOrder = addPart(db, last.value(0).toLongLong());
        if (m_inOrder) {
            markCurrent(db);
            return;
        }
    }
    rebuildRows(db);
}

bool KeptOrderRows::ensureCurrent(Database& db) {
    try {
        if (current(db))
            return true;
        Transaction transaction(db);
        rebuild(db);
        transaction.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool KeptOrderRows::forEachRowUtf8(Database& db,
                                   const std::function<void(std::span<const QByteArrayView>)>& take) {
    if (!current(db))
        return false;
    Statement rows = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY Seq DESC")
                                    .arg(QString::fromUtf16(kCellColumns), kRowsTable));
    std::array<QByteArrayView, MyOrdersView::Count> row{};
    while (rows.step()) {
        for (size_t i = 0; i < kKeptCells.size(); ++i)
            row[kKeptCells[i]] = rows.columnUtf8(static_cast<int>(i));
        take(row);
    }
    return true;
}

bool KeptOrderRows::forEachRow(Database& db, const std::function<void(const QStringList&)>& take) {
    QStringList texts(MyOrdersView::Count);
    return forEachRowUtf8(db, [&](std::span<const QByteArrayView> row) {
        for (size_t i = 0; i < row.size(); ++i)
            texts[qsizetype(i)] = QString::fromUtf8(row[i]);
        take(texts);
    });
}

} // namespace orvane

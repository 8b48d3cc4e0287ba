#include "KeptOrderRows.h"

#include "MyOrdersView.h"
#include "platform/db/Database.h"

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
const QString kListName = QStringLiteral("MyOrders");

const char16_t* const kCellColumns =
    u"\"Date\", OrderNo, Name, Address, City, Comment, Items, Qty, Value, Mobile, Status";

// One trigger per kind of write; SQLite has no trigger for several events.
constexpr std::array<const char16_t*, 3> kWrites = {u"INSERT", u"UPDATE", u"DELETE"};

QString triggerName(const char16_t* write) {
    return QStringLiteral("inventory_%1_ages_kept_rows").arg(QString::fromUtf16(write).toLower());
}

void createTables(Database& db) {
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Seq INTEGER PRIMARY KEY, \"Date\" TEXT,"
                              " OrderNo TEXT, Name TEXT, Address TEXT, City TEXT, Comment TEXT, Items TEXT,"
                              " Qty TEXT, Value TEXT, Mobile TEXT, Status TEXT)")
                   .arg(kRowsTable));
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Name TEXT PRIMARY KEY)").arg(kStateTable));
    for (const char16_t* write : kWrites)
        db.execute(
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON Inventory BEGIN DELETE FROM %3; END")
                .arg(triggerName(write), QString::fromUtf16(write), kStateTable));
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

void KeptOrderRows::rebuild(Database& db) {
    createTables(db);
    db.execute(QStringLiteral("DELETE FROM ") + kRowsTable);
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(kRowsTable, QString::fromUtf16(kCellColumns)));
    std::array<QByteArray, kKeptCells.size()> texts;
    MyOrdersView(db).forEachRowFromLines([&](const QStringList& row) {
        for (size_t i = 0; i < kKeptCells.size(); ++i) {
            texts[i] = row.at(kKeptCells[i]).toUtf8();
            insert.bindText(static_cast<int>(i) + 1, texts[i].constData(), texts[i].size());
        }
        insert.step();
        insert.reset();
    });
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Name) VALUES (?)").arg(kStateTable), {kListName});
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
    Statement rows = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY Seq").arg(QString::fromUtf16(kCellColumns), kRowsTable));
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

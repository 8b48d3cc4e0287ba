#include "KeptOrderRows.h"

#include "MyOrdersView.h"
#include "ViewTexts.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "store/RowBatch.h"
#include "store/Schema.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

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

QString insertStatement() {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .arg(kRowsTable, QString::fromUtf16(kCellColumns));
}

// With the row's place: NULL for the place after the last row.
QString insertAtStatement() {
    return QStringLiteral("INSERT INTO %1 (%2, Seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .arg(kRowsTable, QString::fromUtf16(kCellColumns));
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

// Writes the groups of MyOrdersView's statement (oldest first) as kept rows, in the statement's order.
void writeGroups(Database& db, Statement& groups) {
    Statement insert = db.prepare(insertStatement());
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
    while (groups.step()) {
        for (size_t i = 0; i < sources.size(); ++i) {
            const QByteArrayView text = cellText(groups, sources[i].first, sources[i].second, texts[i]);
            insert.bindText(static_cast<int>(i) + 1, text.data(), text.size());
        }
        insert.step();
        insert.reset();
    }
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

namespace {

// Inventory's fields the rows are made from.
enum LineField {
    LineDate,
    LineOrder,
    LineName,
    LineAddress,
    LineCity,
    LineRemarks,
    LineContact,
    LineStatus,
    LineQty,
    LineAmount,
    LineFieldCount
};
constexpr std::array<const char16_t*, LineFieldCount> kLineFields = {
    u"Date", u"VchNo",      u"FarmerName", u"Address", u"OT1",
    u"OM1",  u"ContactNo1", u"SubType",    u"Qty",     u"BasicAmount"};
// The names, in the order the list's statement groups and sorts them (without regard to ASCII case).
constexpr std::array<LineField, 6> kNameFields = {LineName,    LineAddress, LineCity,
                                                  LineRemarks, LineContact, LineStatus};

// A text cell as the engine holds it; nothing for NULL.
using Held = std::optional<std::string>;

// The engine's NOCASE comparison: ASCII letters folded, every other byte as it is, then the length.
int compareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
        const int d = fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A text cell as read from a line still in memory; nothing for NULL.
using Seen = std::optional<std::string_view>;

Seen seen(const Held& held) {
    return held ? Seen(*held) : std::nullopt;
}

// NULL sorts before any text, as in the engine.
int compareSeen(const Seen& a, const Seen& b, bool noCase) {
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    if (noCase)
        return compareNoCase(*a, *b);
    const int c = a->compare(*b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool sameBytes(const Held& a, const Seen& b) {
    return bool(a) == bool(b) && (!a || *a == *b);
}

} // namespace

struct KeptOrderRows::Builder::Private {
    // The lines of one order that the statement groups together: the day and names they share, their sums.
    struct Group {
        Held day;
        std::array<Held, kNameFields.size()> names;
        double qty = 0;
        double amount = 0;
        qint64 lines = 0;
    };

    std::array<int, LineFieldCount> fields{};
    Mode mode = Mode::Fresh;
    Database* db = nullptr;
    // Where the next order's rows go, in a refresh: (first seq, rows it had).
    std::optional<std::pair<qint64, qint64>> place;
    std::optional<Placed> placed;
    std::unique_ptr<Statement> removeRange;
    bool started = false;
    bool inOrder = true;
    std::optional<qint64> order; // the order whose lines are being read
    std::vector<Group> groups;   // its groups
    std::unique_ptr<Statement> insert;
    std::string scratch;
    // Texts converted for reading (a cell held as a value rather than UTF-8): the day, then the names.
    std::array<std::string, 1 + kNameFields.size()> held;

    // The statement's order within one order number: day, then the names.
    template <class Day, class Names>
    static int compare(const Day& aDay, const Names& aNames, const Day& bDay, const Names& bNames) {
        if (const int c = compareSeen(aDay, bDay, false))
            return c;
        for (size_t i = 0; i < aNames.size(); ++i)
            if (const int c = compareSeen(aNames[i], bNames[i], true))
                return c;
        return 0;
    }
    static int compare(const Group& a, const Group& b) {
        std::array<Seen, kNameFields.size()> aNames;
        std::array<Seen, kNameFields.size()> bNames;
        for (size_t i = 0; i < aNames.size(); ++i) {
            aNames[i] = seen(a.names[i]);
            bNames[i] = seen(b.names[i]);
        }
        return compare(seen(a.day), aNames, seen(b.day), bNames);
    }

    // A text cell of the line, or false when the line holds something the rows are not made from here.
    bool text(const RowBatch& lines, qsizetype row, LineField field, std::string& held, Seen& out) const {
        const RowBatch::Bound b = lines.bound(row, fields[field], held);
        if (b.type == RowBatch::Bound::Type::Null) {
            out.reset();
            return true;
        }
        if (b.type != RowBatch::Bound::Type::Text)
            return false;
        out = b.text;
        return true;
    }

    bool number(const RowBatch& lines, qsizetype row, LineField field, double& out) {
        const RowBatch::Bound b = lines.bound(row, fields[field], scratch);
        if (b.type == RowBatch::Bound::Type::Real)
            out = b.real;
        else if (b.type == RowBatch::Bound::Type::Integer)
            out = double(b.integer); // a REAL column holds it as a real
        else
            return false;
        return true;
    }

    bool add(const RowBatch& lines, qsizetype row) {
        Seen day;
        std::array<Seen, kNameFields.size()> names;
        double qty = 0;
        double amount = 0;
        if (!text(lines, row, LineDate, held[0], day) || !number(lines, row, LineQty, qty) ||
            !number(lines, row, LineAmount, amount))
            return false;
        for (size_t i = 0; i < kNameFields.size(); ++i)
            if (!text(lines, row, kNameFields[i], held[i + 1], names[i]))
                return false;
        Group* group = nullptr;
        for (Group& g : groups) {
            bool same = sameBytes(g.day, day);
            for (size_t i = 0; same && i < names.size(); ++i)
                same = sameBytes(g.names[i], names[i]);
            if (same) {
                group = &g;
                break;
            }
            std::array<Seen, kNameFields.size()> gNames;
            for (size_t i = 0; i < gNames.size(); ++i)
                gNames[i] = seen(g.names[i]);
            // The statement would take both as one group and show one of their spellings.
            if (compare(seen(g.day), gNames, day, names) == 0)
                return false;
        }
        if (!group) {
            Group& made = groups.emplace_back();
            if (day)
                made.day.emplace(*day);
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i])
                    made.names[i].emplace(*names[i]);
            group = &made;
        }
        // Summed in the order the lines were written, as the engine sums a group's lines.
        group->qty += qty;
        group->amount += amount;
        ++group->lines;
        return true;
    }

    void writeOrder() {
        if (groups.empty())
            return;
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return compare(a, b) < 0; });
        std::optional<qint64> seq;
        if (place) {
            const auto [first, had] = *place;
            place.reset();
            if (qint64(groups.size()) > had) {
                inOrder = false;
                groups.clear();
                return;
            }
            remove(first, had);
            seq = first;
        }
        const qint64 firstSeq = seq.value_or(0);
        const QByteArray number = quantityText(QVariant(qlonglong(*order))).toUtf8();
        std::array<QByteArray, kKeptCells.size()> held;
        for (const Group& g : groups) {
            std::array<std::string_view, kKeptCells.size()> cells{};
            const auto name = [&](LineField f) {
                const size_t i =
                    size_t(std::find(kNameFields.begin(), kNameFields.end(), f) - kNameFields.begin());
                return g.names[i] ? std::string_view(*g.names[i]) : std::string_view();
            };
            const auto view = [](const QByteArray& b) {
                return std::string_view(b.constData(), size_t(b.size()));
            };
            // The day as the list writes it (cellText's Day): yyyy-MM-dd becomes dd-MM-yyyy.
            if (g.day && isIsoDay(*g.day)) {
                const std::string& d = *g.day;
                held[0] = QByteArray(d.data() + 8, 2) + '-' + QByteArray(d.data() + 5, 2) + '-' +
                          QByteArray(d.data(), 4);
            } else {
                held[0] =
                    dayText(g.day ? QVariant(toDate(QVariant(QString::fromStdString(*g.day)))) : QVariant())
                        .toUtf8();
            }
            held[6] = quantityText(QVariant(qlonglong(g.lines))).toUtf8();
            held[7] = quantityText(QVariant(g.qty)).toUtf8();
            held[8] = amountText(QVariant(g.amount)).toUtf8();
            cells = {view(held[0]),  view(number),      name(LineName),  name(LineAddress),
                     name(LineCity), name(LineRemarks), view(held[6]),   view(held[7]),
                     view(held[8]),  name(LineContact), name(LineStatus)};
            for (size_t i = 0; i < cells.size(); ++i)
                insert->bindText(int(i) + 1, cells[i].data(), qsizetype(cells[i].size()));
            if (seq)
                insert->bindInt64(int(cells.size()) + 1, (*seq)++);
            else
                insert->bindNull(int(cells.size()) + 1);
            insert->step();
            insert->reset();
            if (!placed || placed->order != *order || placed->rows == 0)
                placed = Placed{*order, firstSeq ? firstSeq : db->lastInsertRowId(), 0};
            ++placed->rows;
        }
        groups.clear();
    }

    void remove(qint64 first, qint64 rows) {
        if (!removeRange)
            removeRange = std::make_unique<Statement>(db->prepare(
                QStringLiteral("DELETE FROM %1 WHERE Seq >= ?1 AND Seq < ?1 + ?2").arg(kRowsTable)));
        removeRange->bindInt64(1, first);
        removeRange->bindInt64(2, rows);
        removeRange->step();
        removeRange->reset();
    }
};

KeptOrderRows::Builder::Builder(Mode mode) : d(std::make_unique<Private>()) {
    d->mode = mode;
    for (size_t i = 0; i < kLineFields.size(); ++i)
        d->fields[i] = fieldPosition(QStringLiteral("Inventory"), QString::fromUtf16(kLineFields[i]));
}

KeptOrderRows::Builder::~Builder() = default;

void KeptOrderRows::Builder::lineWritten(Database& db, const RowBatch& lines, qsizetype row) {
    if (!d->inOrder)
        return;
    if (!d->started) {
        if (d->mode == Mode::Fresh)
            startRows(db);
        d->db = &db;
        d->insert = std::make_unique<Statement>(db.prepare(insertAtStatement()));
        d->started = true;
    }
    const RowBatch::Bound number = lines.bound(row, d->fields[LineOrder], d->scratch);
    // Numbers must rise from one order to the next: an order seen again later, or one without a
    // number, is grouped with lines far apart.
    if (number.type != RowBatch::Bound::Type::Integer || (d->order && number.integer < *d->order)) {
        d->inOrder = false;
        return;
    }
    if (d->order && number.integer != *d->order) {
        d->writeOrder();
        if (!d->inOrder)
            return;
    }
    d->order = number.integer;
    d->inOrder = d->add(lines, row);
}

void KeptOrderRows::Builder::placeNext(qint64 firstSeq, qint64 rows) {
    d->place = {firstSeq, rows};
}

void KeptOrderRows::Builder::endOrder() {
    if (d->inOrder)
        d->writeOrder();
}

void KeptOrderRows::Builder::giveUp() {
    d->inOrder = false;
}

bool KeptOrderRows::Builder::givenUp() const {
    return !d->inOrder;
}

std::optional<KeptOrderRows::Builder::Placed> KeptOrderRows::Builder::takePlaced() {
    return std::exchange(d->placed, std::nullopt);
}

void KeptOrderRows::Builder::finish(Database& db) {
    if (d->inOrder)
        d->writeOrder();
    d->insert.reset();
    d->removeRange.reset();
    // A refresh that wrote no line keeps the rows as they are.
    if (d->inOrder && (d->started || d->mode == Mode::Refresh)) {
        markCurrent(db);
        return;
    }
    rebuildRows(db);
}

qsizetype KeptOrderRows::rowCountBound(Database& db) {
    // Each of min() and max() alone is one step down the table's tree.
    Recordset last = db.openRecordset(QStringLiteral("SELECT max(Seq) FROM ") + kRowsTable);
    Recordset first = db.openRecordset(QStringLiteral("SELECT min(Seq) FROM ") + kRowsTable);
    if (last.value(0).isNull() || first.value(0).isNull())
        return 0;
    return qsizetype(last.value(0).toLongLong() - first.value(0).toLongLong() + 1);
}

void KeptOrderRows::removeRows(Database& db, qint64 firstSeq, qint64 rows) {
    db.execute(QStringLiteral("DELETE FROM %1 WHERE Seq >= ?1 AND Seq < ?1 + ?2").arg(kRowsTable),
               {firstSeq, rows});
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

namespace {

// The kept rows newest first, at most `limit` of them (none: every row); whether the limit cut them short.
bool readKept(Database& db, std::optional<qsizetype> limit,
              const std::function<void(std::span<const QByteArrayView>)>& take) {
    Statement rows = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY Seq DESC LIMIT ?")
                                    .arg(QString::fromUtf16(kCellColumns), kRowsTable));
    // One row past the limit tells whether more follow.
    rows.bindInt64(1, limit ? *limit + 1 : -1);
    std::array<QByteArrayView, MyOrdersView::Count> row{};
    qsizetype handed = 0;
    while (rows.step()) {
        if (limit && handed == *limit)
            return true;
        for (size_t i = 0; i < kKeptCells.size(); ++i)
            row[kKeptCells[i]] = rows.columnUtf8(static_cast<int>(i));
        take(row);
        ++handed;
    }
    return false;
}

} // namespace

bool KeptOrderRows::forEachRowUtf8(Database& db,
                                   const std::function<void(std::span<const QByteArrayView>)>& take) {
    if (!current(db))
        return false;
    readKept(db, std::nullopt, take);
    return true;
}

std::optional<bool>
KeptOrderRows::forFirstRowsUtf8(Database& db, qsizetype count,
                                const std::function<void(std::span<const QByteArrayView>)>& take) {
    if (!current(db))
        return std::nullopt;
    return readKept(db, count, take);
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

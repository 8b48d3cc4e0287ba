#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

#include <functional>
#include <optional>
#include <span>

namespace orvane {

class Database;

// Every downloaded order, one row per order (lines that share date, number, customer, address, city,
// remarks, contact and status, the texts compared without regard to case), newest order number first. The
// date range plays no part.
class MyOrdersView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    explicit MyOrdersView(Database& db) : m_db(db) {}

    // The cells of a row by position; `columns` below follows this order.
    enum Column {
        Date,
        Id,
        OrderNo,
        Name,
        Address,
        City,
        Comment,
        Items,
        Qty,
        Value,
        Mobile,
        Status,
        Delete,
        Count
    };
    static constexpr GridColumn columns[Count] = {{u"Date", 1000},
                                                  {u"ID", 0},
                                                  {u"Order No.", 1120, Align::Center},
                                                  {u"Name", 1500},
                                                  {u"Address", 1450},
                                                  {u"City", 1100},
                                                  {u"Comment", 1000},
                                                  {u"Items", 0, Align::Left, Type::Figure},
                                                  {u"Qty", 700, Align::Center, Type::Figure},
                                                  {u"Value", 1200, Align::Right, Type::Figure},
                                                  {u"Mobile", 1200},
                                                  {u"O.Status", 1200},
                                                  {u"Del.", 0, Align::Center, Type::Button, false}};

    // ID and Del. stay empty; Items is the order's line count.
    GridRows rows();
    // The same rows handed over one at a time, newest order first, so that a long list is never held
    // whole as texts (a million order lines make hundreds of thousands of orders). The statement runs
    // before the first row is handed over, so a failing statement hands over nothing. The rows come from
    // those kept at download time (KeptOrderRows) while they are current, else from the order lines.
    void forEachRow(const std::function<void(const QStringList&)>& take);
    // The same rows as UTF-8 cells, valid during the call only: what the grid stores, without a round
    // trip through QString for a list read from the kept rows.
    void forEachRowUtf8(const std::function<void(std::span<const QByteArrayView>)>& take);
    // The first `count` rows alone, read from the kept rows without grouping any line: whether more
    // follow. Nothing, and no row handed over, when the kept rows are not current.
    std::optional<bool> firstRowsUtf8(qsizetype count,
                                      const std::function<void(std::span<const QByteArrayView>)>& take);
    // The same rows grouped from the order lines by the list's statement, whatever is kept.
    void forEachRowFromLines(const std::function<void(const QStringList&)>& take);

    // The list's statement over the order lines. Its order runs over every term that groups the lines, so
    // that no two rows tie and the oldest-first order is the exact reverse of the list's: the engine
    // returns the oldest-first order straight from its grouping, without sorting the rows again.
    enum class StatementOrder { NewestFirst, OldestFirst };
    // `lines`, when given, is a further condition on the lines grouped (a range of rowids), which are then
    // read without the table's indexes.
    static QString statement(StatementOrder order, const QString& lines = {});

private:
    Database& m_db;
};

} // namespace orvane

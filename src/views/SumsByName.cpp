#include "SumsByName.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows sumsByName(Database& db, const QString& field, SumsOrder order, const QDate& from, const QDate& to) {
    // The field name is one of ours, never outside input. Names group and sort without regard to case,
    // as the stores' earlier engine compared texts; the range test uses the (type, day) index.
    const QString name = QLatin1Char('"') + field + QLatin1Char('"');
    const QString orderBy = order == SumsOrder::ByName ? name + QStringLiteral(" COLLATE NOCASE")
                                                       : QStringLiteral("Sum(Qty) DESC");
    const QString sql = QStringLiteral("SELECT ") + name +
                        QStringLiteral(", Sum(Qty) AS a, Sum(BasicAmount) AS b FROM Inventory"
                                       " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"
                                       " GROUP BY ") +
                        name + QStringLiteral(" COLLATE NOCASE ORDER BY ") + orderBy;
    Recordset rs = db.openRecordset(sql, {from, to});
    const int nameColumn = rs.fieldIndex(field);
    const int qtyColumn = rs.fieldIndex(QStringLiteral("A"));
    const int amountColumn = rs.fieldIndex(QStringLiteral("B"));
    GridRows rows;
    for (; !rs.eof(); rs.moveNext()) {
        rows.append({nameText(rs.value(nameColumn)), quantityText(rs.value(qtyColumn)),
                     amountText(rs.value(amountColumn))});
    }
    return rows;
}

} // namespace orvane

/*
 * Flips the stored state of an item or item group and reports the new state.
 */
#include "SwitchRecord.h"

#include "ItemLists.h"
#include "platform/db/Database.h"

namespace orvane {

std::optional<QString> recordSwitch(Database& db, SwitchTarget target, const QString& id) {
    const bool item = target == SwitchTarget::Item;
    const QString table = item ? QStringLiteral("Batch") : QStringLiteral("ItemGroup");
    const QString key = item ? QStringLiteral("BatchID") : QStringLiteral("ItemGroupId");
    // Reading and writing share a transaction, so the flag cannot change between them; the early
    // return leaves without a commit.
    Transaction transaction(db);
    QString now;
    {
        // The inner block ends the recordset's life before the update runs.
        Recordset rs =
            db.openRecordset(QStringLiteral("Select ON1 From %1 Where %2 = ?1").arg(table, key), {id});
        if (rs.eof())
            return std::nullopt;
        now = switchedStateText(activeStateText(rs.value(0)));
    }
    // An empty ON1 reads as Active, so the new state is Inactive and 1 is written; the next call
    // writes 0.
    db.execute(QStringLiteral("Update %1 Set ON1 = ?1 Where %2 = ?2").arg(table, key),
               {now == u"Active" ? 0.0 : 1.0, id});
    transaction.commit();
    return now;
}

QString switchedStateText(const QString& shown) {
    return shown == u"Active" ? QStringLiteral("Inactive") : QStringLiteral("Active");
}

} // namespace orvane

#include "TableReplacement.h"

#include "DownloadErrors.h"
#include "platform/db/Database.h"
#include "platform/net/Json.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/Requests.h"

#include <QJsonArray>

namespace orvane {

DownloadResult replaceTable(Database& db, const QString& table, HttpReply reply, const QString& whatItHolds,
                            const RecordWriter& writeRecord) {
    // "null" is looked at before the status: it is the service's way of saying it has nothing.
    if (isNothingReply(reply)) {
        Transaction transaction(db);
        emptyTable(db, table);
        transaction.commit();
        return {DownloadResult::Kind::Emptied, 0};
    }
    if (!isSuccessStatus(reply))
        throw ServiceStatusError(reply.status, whatItHolds);

    const std::optional<QJsonValue> parsed = ParseJson(reply.body);
    // The reader keeps its own copy: the reply text need not stay in memory while the rows are written.
    reply.body = QByteArray();
    if (!parsed)
        throw ReplyError::unreadable();
    if (!parsed->isArray())
        throw ReplyError::notAList();
    const QJsonArray records = parsed->toArray();

    Transaction transaction(db);
    emptyTable(db, table);
    RowWriter row(db, table);
    qsizetype number = 0;
    for (const QJsonValue& record : records) {
        ++number;
        if (!record.isObject())
            throw ReplyError::recordNotAnObject(number);
        row.addNew();
        writeRecord(row, record.toObject(), number);
        row.update();
    }
    transaction.commit();
    return {DownloadResult::Kind::Replaced, number};
}

} // namespace orvane

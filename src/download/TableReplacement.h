#pragma once

#include "platform/net/HttpClient.h"
#include "store/Schema.h"

#include <QJsonObject>
#include <QString>
#include <array>
#include <functional>

namespace orvane {

class Database;
class RowWriter;

struct DownloadResult {
    enum class Kind {
        Replaced, // the table holds the reply's records (none for an empty list)
        Emptied,  // the service has nothing ("null"): the table is empty
    };
    Kind kind = Kind::Replaced;
    qsizetype rows = 0;
};

// Sets the fields of one new row from one record of the reply; record counts from 1 for messages.
using RecordWriter = std::function<void(RowWriter& row, const QJsonObject& record, qsizetype recordNumber)>;

// Replaces a table with what one reply holds, all or nothing: the old rows go and the new ones are
// written in one transaction through one prepared statement, so a reply that fails part way, or a
// database error, leaves the previous copy whole. A body of exactly "null" empties the table.
// Throws ServiceStatusError for a status other than 200, ReplyError for an unusable reply, DbError.
DownloadResult replaceTable(Database& db, const QString& table, HttpReply reply, const QString& whatItHolds,
                            const RecordWriter& writeRecord);

// Positions of fields in a table's rows (RowWriter::set(int, ...)), looked up once per download.
template <size_t N>
std::array<int, N> fieldIndexes(const QString& table, const std::array<const char16_t*, N>& names) {
    std::array<int, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = fieldPosition(table, QString::fromUtf16(names[i]));
    return out;
}

} // namespace orvane

#pragma once

#include "TableDownload.h"
#include "TableDownloadPlan.h"
#include "platform/net/HttpClient.h"
#include "store/Schema.h"

#include <QString>
#include <array>

namespace orvane {

class Database;

// The reply as one piece, through the same path (the body is read as if it had arrived at once).
DownloadResult replaceTable(Database& db, TableDownloadPlan plan, const HttpReply& reply);
// A request whose reply goes through a TableDownload as it arrives. Every error says the local copy
// was kept.
DownloadResult downloadTable(Database& db, HttpClient& client, const QByteArray& url, TableDownloadPlan plan);

// Positions of fields in a table's rows (RowWriter::set(int, ...)), looked up once per download.
template <size_t N>
std::array<int, N> fieldIndexes(const QString& table, const std::array<const char16_t*, N>& names) {
    std::array<int, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = fieldPosition(table, QString::fromUtf16(names[i]));
    return out;
}

} // namespace orvane

#pragma once

#include "TableReplacement.h"

#include <QVariant>
#include <chrono>

namespace orvane {

class Database;
class HttpClient;
class ServiceAddress;

// Replaces Inventory, the local copy of the store's order lines, with what the web service returns.
class OrdersDownload {
public:
    OrdersDownload(Database& db, HttpClient& client, const ServiceAddress& address)
        : m_db(db), m_client(client), m_address(address) {}

    // Throws HttpError, ServiceStatusError, ReplyError or DbError; Inventory is then as it was.
    DownloadResult run(const QVariant& userId);

    // The store id as the orders address takes it: its numeric form ("0012" -> "12", empty -> "0").
    static QString idText(const QVariant& userId);
    // Writes the reply into Inventory (all or nothing), without a request.
    static DownloadResult store(Database& db, const HttpReply& reply);
    // What the orders download writes and how.
    static TableDownloadPlan plan();

    static constexpr qint64 kMaximumReplySize = qint64(1) << 30;
    // Lines written before the indexes are made again and kept up for the rest of the reply.
    static constexpr qsizetype kRebuildIndexesUpTo = qsizetype(1) << 18;
    static constexpr std::chrono::milliseconds kFirstByteTimeout{5 * 60 * 1000};

private:
    Database& m_db;
    HttpClient& m_client;
    const ServiceAddress& m_address;
};

} // namespace orvane

#pragma once

#include "TableReplacement.h"
#include "views/KeptOrderRows.h"

#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>

namespace orvane {

class Database;
class HttpClient;
class ServiceAddress;
class OrderChanges;

// Where the orders download changes its way of writing; tests lower them to pass them with small replies.
struct OrdersDownloadThresholds {
    // Lines written before the indexes are made again and kept up for the rest of the reply; 0: made
    // once every line is in.
    qsizetype rebuildIndexesUpTo = 0;
    // A file that holds the download before (OrderChanges) gets only the orders that changed; false
    // replaces every line.
    bool changesOnly = true;
};

// Replaces Inventory, the local copy of the store's order lines, with what the web service returns: in a
// file that holds the download before, only the orders that changed are written (OrderChanges).
class OrdersDownload {
public:
    OrdersDownload(Database& db, HttpClient& client, const ServiceAddress& address)
        : m_db(db), m_client(client), m_address(address) {}

    // Throws HttpError, ServiceStatusError, ReplyError or DbError; Inventory is then as it was. A
    // Refresh that wrote only the changes tells how many orders were new (DownloadResult::newOrders).
    DownloadResult run(const QVariant& userId);

    // The store id as the orders address takes it: its numeric form ("0012" -> "12", empty -> "0").
    static QString idText(const QVariant& userId);
    static constexpr qint64 kMaximumReplySize = qint64(1) << 30;
    using Thresholds = OrdersDownloadThresholds;

    // Writes the reply into Inventory (all or nothing), without a request.
    static DownloadResult store(Database& db, const HttpReply& reply, Thresholds thresholds = {});
    // What the orders download writes and how.
    static TableDownloadPlan plan(Thresholds thresholds = {});
    // The same, with what finds the changes, which tells afterwards what it found.
    static TableDownloadPlan plan(Thresholds thresholds, std::shared_ptr<OrderChanges>& changes);
    static constexpr std::chrono::milliseconds kFirstByteTimeout{5 * 60 * 1000};

    // What run() uses in place of the defaults, for a window test that passes every threshold with a
    // small store and stops the download at each phase; an empty phase function and {} put them back.
    static void setForTests(Thresholds thresholds, std::function<void(DownloadPhase)> phaseReached);

private:
    Database& m_db;
    HttpClient& m_client;
    const ServiceAddress& m_address;
};

} // namespace orvane

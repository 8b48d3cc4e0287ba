#pragma once

#include "TableReplacement.h"

#include <QVariant>

namespace orvane {

class Database;
class HttpClient;
class ServiceAddress;

// Replaces Batch, the local copy of the store's items, with what the web service returns.
class ItemsDownload {
public:
    ItemsDownload(Database& db, HttpClient& client, const ServiceAddress& address)
        : m_db(db), m_client(client), m_address(address) {}

    // Throws HttpError, ServiceStatusError, ReplyError or DbError; Batch is then as it was.
    DownloadResult run(const QVariant& userId);

    // The store id as the items and groups addresses take it: its text form, unchanged ("0012" stays).
    static QString idText(const QVariant& userId);
    static DownloadResult store(Database& db, const HttpReply& reply);
    static TableDownloadPlan plan();

private:
    Database& m_db;
    HttpClient& m_client;
    const ServiceAddress& m_address;
};

} // namespace orvane

#pragma once

#include "TableReplacement.h"

#include <QVariant>

namespace orvane {

class Database;
class HttpClient;
class ServiceAddress;

// Replaces ItemGroup, the local copy of the store's item groups, with what the web service returns.
class ItemGroupsDownload {
public:
    ItemGroupsDownload(Database& db, HttpClient& client, const ServiceAddress& address)
        : m_db(db), m_client(client), m_address(address) {}

    // Throws HttpError, ServiceStatusError, ReplyError or DbError; ItemGroup is then as it was.
    DownloadResult run(const QVariant& userId);

    static DownloadResult store(Database& db, const HttpReply& reply);
    static TableDownloadPlan plan();

private:
    Database& m_db;
    HttpClient& m_client;
    const ServiceAddress& m_address;
};

} // namespace orvane

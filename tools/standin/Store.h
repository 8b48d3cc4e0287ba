#pragma once

#include "SampleStore.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace standin {

// Orders too many to hold as JSON values: written afresh from the seed for every download.
struct GeneratedOrders {
    quint32 seed = 1;
    qint64 lines = 0;
    QDate today;
    Spread spread = Spread::Sample;
};

// The store the stand-in serves. Rows are kept as the JSON objects they are sent as, so a data file
// can hold any oddity (numbers as texts, nulls, missing members) and it reaches the client unchanged.
struct Store {
    QString appId;
    QString cloudPassword;
    QString serverKey;
    QJsonObject company; // the sign-in object: companyid, appname, companyname, minimumorder, deliverycharges
    QJsonArray items;
    QJsonArray groups;
    QJsonArray orders;
    std::optional<GeneratedOrders> generatedOrders; // when set, orders are streamed from it instead
    // Lines added by the control after a generated store's lines (a held store takes them into orders).
    QJsonArray addedOrders;
    // When set, the orders reply is this file's bytes as they stand, read a piece at a time while sent:
    // a reply made before, so that timing a download times no writing of it.
    QString ordersReplyFile;
    QJsonArray pushes; // messages the push endpoint accepted

    static QString defaultServerKey();
    // A data file's object: {"appid", "cloudpassword", "serverkey", "company", "items", "groups", "orders"}.
    static Store fromJson(const QJsonObject& data);
    static Store fromFile(const QString& path);
    // The generated sample store; order lines beyond a few tens of thousands are streamed.
    static Store generated(quint32 seed, qint64 orderLines, const QDate& today,
                           Spread spread = Spread::Sample);

    QJsonObject toJson() const;
    // Whether an id text names this store: the same text, or the same number ("0105" and "105").
    bool isCompany(const QString& idText) const;
    // Switches the "sFlag" of the item or group with this id; false when there is none.
    bool switchItem(const QString& batchId);
    bool switchGroup(const QString& groupId);
    // New order lines, served after those there are from the next orders download on.
    void addOrders(const QJsonArray& lines);
};

} // namespace standin

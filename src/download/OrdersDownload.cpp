#include "OrdersDownload.h"

#include "JsonValues.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <array>

namespace orvane {

namespace {

// Inventory's fields in the order they are set, each with the reply member that fills it.
enum Field {
    Date,
    Type,
    VchNo,
    Name,
    Address,
    Village,
    City,
    Mobile,
    Remarks,
    ItemId,
    ItemName,
    BatchId,
    BatchNo,
    GroupId,
    GroupName,
    Qty,
    Price,
    SalePrice,
    Amount,
    Mrp,
    Status,
    FieldCount
};

constexpr std::array<const char16_t*, FieldCount> kFieldNames = {
    u"Date",    u"TransactionType", u"VchNo",         u"FarmerName",
    u"Address", u"VillageName",     u"OT1",           u"ContactNo1",
    u"OM1",     u"ItemId",          u"ItemName",      u"BatchID",
    u"BatchNo", u"ItemGroupId",     u"ItemGroupName", u"Qty",
    u"Price",   u"SalePrice",       u"BasicAmount",   u"MRP",
    u"SubType"};

} // namespace

QString OrdersDownload::idText(const QVariant& userId) {
    return numberToText(textToNumber(valueAsText(userId)));
}

DownloadResult OrdersDownload::run(const QVariant& userId) {
    // All of a store's order lines come in one reply, with no paging: a million lines is about 400 MiB.
    m_client.setMaximumReplySize(kMaximumReplySize);
    HttpReply reply = jsonDownload(m_client, m_address.allOrders(idText(userId)));
    return store(m_db, std::move(reply));
}

DownloadResult OrdersDownload::store(Database& db, HttpReply reply) {
    const QString entryDate = QStringLiteral("entrydate");
    const QString vchno = QStringLiteral("vchno");
    const QString name = QStringLiteral("name");
    const QString address1 = QStringLiteral("address1");
    const QString address2 = QStringLiteral("address2");
    const QString city = QStringLiteral("city");
    const QString mobile = QStringLiteral("mobile");
    const QString remarks = QStringLiteral("remarks");
    const QString itemid = QStringLiteral("itemid");
    const QString itemname = QStringLiteral("itemname");
    const QString batchid = QStringLiteral("batchid");
    const QString batchno = QStringLiteral("batchno");
    const QString itemgroupid = QStringLiteral("itemgroupid");
    const QString itemgroupname = QStringLiteral("itemgroupname");
    const QString qty = QStringLiteral("qty");
    const QString saleprice = QStringLiteral("saleprice");
    const QString mrp = QStringLiteral("mrp");
    const QString status = QStringLiteral("status");
    const QVariant order = QStringLiteral("Order");

    const std::array<int, FieldCount> index = fieldIndexes(QStringLiteral("Inventory"), kFieldNames);
    auto write = [&](RowWriter& row, const QJsonObject& r, qsizetype n) {
        row.set(index[Date], unchangedValue(r.value(entryDate), n, entryDate));
        row.set(index[Type], order);
        row.set(index[VchNo], unchangedValue(r.value(vchno), n, vchno));
        row.set(index[Name], unchangedValue(r.value(name), n, name));
        row.set(index[Address], unchangedValue(r.value(address1), n, address1));
        row.set(index[Village], unchangedValue(r.value(address2), n, address2));
        row.set(index[City], unchangedValue(r.value(city), n, city));
        row.set(index[Mobile], unchangedValue(r.value(mobile), n, mobile));
        row.set(index[Remarks], textOrEmpty(r.value(remarks)));
        row.set(index[ItemId], numberValue(r.value(itemid), n, itemid));
        row.set(index[ItemName], unchangedValue(r.value(itemname), n, itemname));
        row.set(index[BatchId], numberValue(r.value(batchid), n, batchid));
        row.set(index[BatchNo], unchangedValue(r.value(batchno), n, batchno));
        row.set(index[GroupId], numberValue(r.value(itemgroupid), n, itemgroupid));
        row.set(index[GroupName], unchangedValue(r.value(itemgroupname), n, itemgroupname));
        const double quantity = numberValue(r.value(qty), n, qty);
        const double price = numberValue(r.value(saleprice), n, saleprice);
        row.set(index[Qty], quantity);
        row.set(index[Price], price);
        row.set(index[SalePrice], price);
        // The line amount is kept to 15 significant digits, as its text form has them.
        row.set(index[Amount], textToNumber(numberToText(price * quantity)));
        row.set(index[Mrp], numberValue(r.value(mrp), n, mrp));
        row.set(index[Status], unchangedValue(r.value(status), n, status));
    };
    return replaceTable(db, QStringLiteral("Inventory"), std::move(reply), QStringLiteral("orders"), write);
}

} // namespace orvane

#include "OrdersDownload.h"

#include "JsonValues.h"
#include "OrderChanges.h"
#include "OrdersDownloadedAt.h"
#include "TableReplacement.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "store/RowBatch.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <array>
#include <memory>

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

struct TestSettings {
    OrdersDownloadThresholds thresholds;
    std::function<void(DownloadPhase)> phaseReached;
};

TestSettings& testSettings() {
    static TestSettings settings;
    return settings;
}

} // namespace

void OrdersDownload::setForTests(Thresholds thresholds, std::function<void(DownloadPhase)> phaseReached) {
    testSettings() = {thresholds, std::move(phaseReached)};
}

QString OrdersDownload::idText(const QVariant& userId) {
    return numberToText(textToNumber(valueAsText(userId)));
}

TableDownloadPlan OrdersDownload::plan(Thresholds thresholds) {
    std::shared_ptr<OrderChanges> changes;
    return plan(thresholds, changes);
}

TableDownloadPlan OrdersDownload::plan(Thresholds thresholds, std::shared_ptr<OrderChanges>& changes) {
    // The reply member of each field read from it, in the order of Field (Type is always "Order").
    static const QList<QByteArray> keys = {
        "entrydate",     "",        "vchno",     "name",     "address1", "address2", "city",
        "mobile",        "remarks", "itemid",    "itemname", "batchid",  "batchno",  "itemgroupid",
        "itemgroupname", "qty",     "saleprice", "",         "",         "mrp",      "status"};
    const std::array<int, FieldCount> index = fieldIndexes(QStringLiteral("Inventory"), kFieldNames);
    static const QString amountField = QStringLiteral("BasicAmount");
    auto write = [index](RowBatch& row, const JsonScalar* m, qsizetype n) {
        auto unchanged = [&](Field f) { setUnchanged(row, index[f], m[f], n, keys[f].constData()); };
        auto number = [&](Field f) { return numberValue(m[f], n, keys[f].constData()); };
        unchanged(Date);
        row.setText(index[Type], "Order");
        unchanged(VchNo);
        unchanged(Name);
        unchanged(Address);
        unchanged(Village);
        unchanged(City);
        unchanged(Mobile);
        setTextOrEmpty(row, index[Remarks], m[Remarks], n, keys[Remarks].constData());
        row.setNumber(index[ItemId], number(ItemId));
        unchanged(ItemName);
        row.setNumber(index[BatchId], number(BatchId));
        unchanged(BatchNo);
        row.setNumber(index[GroupId], number(GroupId));
        unchanged(GroupName);
        const double quantity = number(Qty);
        const double price = number(Price);
        row.setNumber(index[Qty], quantity);
        row.setNumber(index[Price], price);
        row.setNumber(index[SalePrice], price);
        // The line amount is kept to 15 significant digits, as its text form has them.
        row.setNumber(index[Amount], keptResult(price * quantity, n, amountField));
        row.setNumber(index[Mrp], number(Mrp));
        unchanged(Status);
    };
    TableDownloadPlan plan{QStringLiteral("Inventory"), QStringLiteral("orders"),
                           QStringLiteral("order lines"), keys, write};
    // The lines written without indexes, which are made once every line is in: the engine's fastest way to
    // the same file at a million lines (about half the time of keeping them up), within a run's noise of
    // the fastest at 100,000, and within the download's memory since the sorts spill to encrypted
    // temporary files (bench/store/README.md).
    plan.rebuildIndexes = true;
    plan.rebuildIndexesUpTo = thresholds.rebuildIndexesUpTo;
    // My Orders' ready rows and the orders' digests change with the lines, in the same transaction, made
    // from the lines while they are in memory.
    plan.triggers = KeptOrderRows::triggers();
    changes = std::make_shared<OrderChanges>(thresholds.changesOnly);
    plan.refreshes = [changes](Database& db) { return changes->begin(db); };
    plan.refreshRow = [changes](Database& db, const RowBatch& lines, qsizetype row) {
        changes->take(db, lines, row);
    };
    plan.afterWrite = [changes](Database& db, const RowBatch& lines, qsizetype row, qsizetype) {
        changes->lineWritten(db, lines, row);
    };
    // The time of the download commits with its lines, so the header never claims a download that failed.
    plan.beforeCommit = [changes](Database& db) {
        changes->finish(db);
        OrdersDownloadedAt::record(db, Clock::now());
    };
    return plan;
}

DownloadResult OrdersDownload::run(const QVariant& userId) {
    // All of a store's order lines come in one reply, with no paging: a million lines is about 400 MiB,
    // read while it arrives. A service that builds the whole reply before sending may take minutes to start.
    m_client.setMaximumReplySize(kMaximumReplySize);
    m_client.setFirstByteTimeout(kFirstByteTimeout);
    std::shared_ptr<OrderChanges> changes;
    TableDownloadPlan orders = plan(testSettings().thresholds, changes);
    orders.phaseReached = testSettings().phaseReached;
    DownloadResult result =
        downloadTable(m_db, m_client, m_address.allOrders(idText(userId)), std::move(orders));
    result.newOrders = changes->newOrders();
    return result;
}

DownloadResult OrdersDownload::store(Database& db, const HttpReply& reply, Thresholds thresholds) {
    std::shared_ptr<OrderChanges> changes;
    DownloadResult result = replaceTable(db, plan(thresholds, changes), reply);
    result.newOrders = changes->newOrders();
    return result;
}

} // namespace orvane

/*
 * Maps the service's items to rows of Batch. Both run, which fetches the reply, and store, which
 * is given one, use the plan made here, so a reply gives the same rows either way. One record that
 * write refuses ends the whole replacement with an exception.
 */
#include "ItemsDownload.h"

#include "JsonValues.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "store/RowBatch.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

namespace {

// These positions index kFieldNames, the plan's keys and the members of a record alike, so the
// three lists must keep this order.
enum Field { Name, BatchNo, BatchId, GroupName, SalePrice, Mrp, Flag, Photo, FieldCount };

constexpr std::array<const char16_t*, FieldCount> kFieldNames = {
    u"ItemName", u"BatchNo", u"BatchID", u"ItemGroupName", u"SalePrice", u"MRP", u"ON1", u"OT10"};

} // namespace

QString ItemsDownload::idText(const QVariant& userId) {
    return valueAsText(userId);
}

TableDownloadPlan ItemsDownload::plan() {
    static const QList<QByteArray> keys = {"itemname",  "batchno", "batchid", "itemgroupname",
                                           "saleprice", "mrp",     "sFlag",   "imagename"};
    const std::array<int, FieldCount> index = fieldIndexes(QStringLiteral("Batch"), kFieldNames);
    auto write = [index](RowBatch& row, const JsonScalar* m, qsizetype n) {
        // Both helpers take the field number and the key from the same position, so an error names
        // the member that was read.
        auto unchanged = [&](Field f) { setUnchanged(row, index[f], m[f], n, keys[f].constData()); };
        auto number = [&](Field f) { return numberValue(m[f], n, keys[f].constData()); };
        unchanged(Name);
        unchanged(BatchNo);
        row.setNumber(index[BatchId], number(BatchId));
        // An item without a group keeps one blank, so that it still lists under a group name.
        if (isEmptyText(m[GroupName]))
            row.setText(index[GroupName], " ");
        else
            unchanged(GroupName);
        // A missing price is stored as 0, but a null one throws.
        row.setNumber(index[SalePrice], number(SalePrice));
        row.setNumber(index[Mrp], number(Mrp));
        row.setNumber(index[Flag], number(Flag));
        // Only whether there is an image name is kept, not the name itself.
        row.setText(index[Photo], isEmptyText(m[Photo]) ? "N" : "Y");
    };
    return {QStringLiteral("Batch"), QStringLiteral("items"), QStringLiteral("items"), keys, write};
}

DownloadResult ItemsDownload::run(const QVariant& userId) {
    return downloadTable(m_db, m_client, m_address.allItems(idText(userId)), plan());
}

DownloadResult ItemsDownload::store(Database& db, const HttpReply& reply) {
    return replaceTable(db, plan(), reply);
}

} // namespace orvane

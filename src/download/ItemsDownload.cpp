#include "ItemsDownload.h"

#include "JsonValues.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "store/RowWriter.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

namespace {

enum Field { Name, BatchNo, BatchId, GroupName, SalePrice, Mrp, Flag, Photo, FieldCount };

constexpr std::array<const char16_t*, FieldCount> kFieldNames = {
    u"ItemName", u"BatchNo", u"BatchID", u"ItemGroupName", u"SalePrice", u"MRP", u"ON1", u"OT10"};

} // namespace

QString ItemsDownload::idText(const QVariant& userId) {
    return valueAsText(userId);
}

DownloadResult ItemsDownload::run(const QVariant& userId) {
    HttpReply reply = jsonDownload(m_client, m_address.allItems(idText(userId)));
    return store(m_db, std::move(reply));
}

DownloadResult ItemsDownload::store(Database& db, HttpReply reply) {
    const QString itemname = QStringLiteral("itemname");
    const QString batchno = QStringLiteral("batchno");
    const QString batchid = QStringLiteral("batchid");
    const QString itemgroupname = QStringLiteral("itemgroupname");
    const QString saleprice = QStringLiteral("saleprice");
    const QString mrp = QStringLiteral("mrp");
    const QString sflag = QStringLiteral("sFlag");
    const QString imagename = QStringLiteral("imagename");
    const QVariant blank = QStringLiteral(" ");
    const QVariant yes = QStringLiteral("Y");
    const QVariant no = QStringLiteral("N");

    const std::array<int, FieldCount> index = fieldIndexes(QStringLiteral("Batch"), kFieldNames);
    auto write = [&](RowWriter& row, const QJsonObject& r, qsizetype n) {
        row.set(index[Name], unchangedValue(r.value(itemname), n, itemname));
        row.set(index[BatchNo], unchangedValue(r.value(batchno), n, batchno));
        row.set(index[BatchId], numberValue(r.value(batchid), n, batchid));
        const QJsonValue group = r.value(itemgroupname);
        // An item without a group keeps one blank, so that it still lists under a group name.
        row.set(index[GroupName], isEmptyText(group) ? blank : unchangedValue(group, n, itemgroupname));
        row.set(index[SalePrice], numberValue(r.value(saleprice), n, saleprice));
        row.set(index[Mrp], numberValue(r.value(mrp), n, mrp));
        row.set(index[Flag], numberValue(r.value(sflag), n, sflag));
        row.set(index[Photo], isEmptyText(r.value(imagename)) ? no : yes);
    };
    return replaceTable(db, QStringLiteral("Batch"), std::move(reply), QStringLiteral("items"), write);
}

} // namespace orvane

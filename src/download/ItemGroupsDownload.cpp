/*
 * Turns the service's item groups into ItemGroup rows. The plan joins the table, the reply's keys
 * and a function that fills one row; run fetches the reply and store takes one already received,
 * and both go through the same plan.
 */
#include "ItemGroupsDownload.h"

#include "ItemsDownload.h"
#include "JsonValues.h"
#include "platform/db/Database.h"
#include "store/RowBatch.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

namespace {

// The order ties kFieldNames, the plan's keys and the members handed to write together; a new
// field needs the same position in each.
enum Field { GroupId, GroupName, Flag, Photo, FieldCount };

constexpr std::array<const char16_t*, FieldCount> kFieldNames = {u"ItemGroupId", u"ItemGroupName", u"ON1",
                                                                 u"OT10"};

} // namespace

TableDownloadPlan ItemGroupsDownload::plan() {
    // Static, because write uses the list after plan has returned and does not capture it.
    static const QList<QByteArray> keys = {"itemgroupid", "itemgroupname", "sFlag", "imagename"};
    const std::array<int, FieldCount> index = fieldIndexes(QStringLiteral("ItemGroup"), kFieldNames);
    auto write = [index](RowBatch& row, const JsonScalar* m, qsizetype n) {
        row.setNumber(index[GroupId], numberValue(m[GroupId], n, keys[GroupId].constData()));
        setUnchanged(row, index[GroupName], m[GroupName], n, keys[GroupName].constData());
        row.setNumber(index[Flag], numberValue(m[Flag], n, keys[Flag].constData()));
        row.setText(index[Photo], isEmptyText(m[Photo]) ? "N" : "Y");
    };
    return {QStringLiteral("ItemGroup"), QStringLiteral("item groups"), QStringLiteral("item groups"), keys,
            write};
}

DownloadResult ItemGroupsDownload::run(const QVariant& userId) {
    return downloadTable(m_db, m_client, m_address.allItemGroups(ItemsDownload::idText(userId)), plan());
}

DownloadResult ItemGroupsDownload::store(Database& db, const HttpReply& reply) {
    return replaceTable(db, plan(), reply);
}

} // namespace orvane

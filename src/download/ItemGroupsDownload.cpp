#include "ItemGroupsDownload.h"

#include "ItemsDownload.h"
#include "JsonValues.h"
#include "platform/db/Database.h"
#include "store/RowWriter.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

namespace {

enum Field { GroupId, GroupName, Flag, Photo, FieldCount };

constexpr std::array<const char16_t*, FieldCount> kFieldNames = {u"ItemGroupId", u"ItemGroupName", u"ON1",
                                                                 u"OT10"};

} // namespace

DownloadResult ItemGroupsDownload::run(const QVariant& userId) {
    HttpReply reply = jsonDownload(m_client, m_address.allItemGroups(ItemsDownload::idText(userId)));
    return store(m_db, std::move(reply));
}

DownloadResult ItemGroupsDownload::store(Database& db, HttpReply reply) {
    const QString itemgroupid = QStringLiteral("itemgroupid");
    const QString itemgroupname = QStringLiteral("itemgroupname");
    const QString sflag = QStringLiteral("sFlag");
    const QString imagename = QStringLiteral("imagename");
    const QVariant yes = QStringLiteral("Y");
    const QVariant no = QStringLiteral("N");

    const std::array<int, FieldCount> index = fieldIndexes(QStringLiteral("ItemGroup"), kFieldNames);
    auto write = [&](RowWriter& row, const QJsonObject& r, qsizetype n) {
        row.set(index[GroupId], numberValue(r.value(itemgroupid), n, itemgroupid));
        row.set(index[GroupName], unchangedValue(r.value(itemgroupname), n, itemgroupname));
        row.set(index[Flag], numberValue(r.value(sflag), n, sflag));
        row.set(index[Photo], isEmptyText(r.value(imagename)) ? no : yes);
    };
    return replaceTable(db, QStringLiteral("ItemGroup"), std::move(reply), QStringLiteral("item groups"),
                        write);
}

} // namespace orvane

// The streamed downloads store the same cells as the reading they replaced (the whole reply through
// ParseJson, then each member through QVariant and the field's conversion), for a generated reply with
// every tricky value: the old reading is kept here as the reference.
#include "StandInService.h"
#include "TestDatabase.h"
#include "download/ItemGroupsDownload.h"
#include "download/ItemsDownload.h"
#include "download/OrdersDownload.h"
#include "download/TableReplacement.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/Json.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/ServiceAddress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <random>

using namespace orvane;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

// ---- The reference: the reading before streaming ----

QVariant refUnchanged(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Array:
    case QJsonValue::Object:
        throw std::runtime_error("member not a value");
    default:
        return QVariant();
    }
}

double refNumber(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return textToNumber(v.toString());
    case QJsonValue::Double:
        return textToNumber(numberToText(v.toDouble()));
    case QJsonValue::Null:
        throw std::runtime_error("null number");
    case QJsonValue::Array:
    case QJsonValue::Object:
        throw std::runtime_error("member not a value");
    default:
        return 0.0;
    }
}

QString refTextOrEmpty(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return numberToText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QString();
    }
}

bool refIsEmptyText(const QJsonValue& v) {
    return v.isUndefined() || (v.isString() && v.toString().isEmpty());
}

using RefWriter = std::function<void(RowWriter&, const QJsonObject&)>;

// Throws for any reply the old reading refused.
void referenceStore(Database& db, const QString& table, const QByteArray& body, const RefWriter& write) {
    const auto parsed = ParseJson(body);
    if (!parsed || !parsed->isArray())
        throw std::runtime_error("unreadable");
    Transaction transaction(db);
    emptyTable(db, table);
    RowWriter row(db, table);
    for (const auto& record : parsed->toArray()) {
        if (!record.isObject())
            throw std::runtime_error("not an object");
        row.addNew();
        write(row, record.toObject());
        row.update();
    }
    transaction.commit();
}

void referenceOrders(Database& db, const QByteArray& body) {
    referenceStore(db, u"Inventory"_qs, body, [](RowWriter& row, const QJsonObject& r) {
        auto un = [&](const char* field, const char* key) {
            row.set(QString::fromLatin1(field), refUnchanged(r.value(QLatin1StringView(key))));
        };
        auto num = [&](const char* key) { return refNumber(r.value(QLatin1StringView(key))); };
        un("Date", "entrydate");
        row.set(u"TransactionType"_qs, u"Order"_qs);
        un("VchNo", "vchno");
        un("FarmerName", "name");
        un("Address", "address1");
        un("VillageName", "address2");
        un("OT1", "city");
        un("ContactNo1", "mobile");
        row.set(u"OM1"_qs, refTextOrEmpty(r.value(u"remarks")));
        row.set(u"ItemId"_qs, num("itemid"));
        un("ItemName", "itemname");
        row.set(u"BatchID"_qs, num("batchid"));
        un("BatchNo", "batchno");
        row.set(u"ItemGroupId"_qs, num("itemgroupid"));
        un("ItemGroupName", "itemgroupname");
        const double q = num("qty");
        const double p = num("saleprice");
        row.set(u"Qty"_qs, q);
        row.set(u"Price"_qs, p);
        row.set(u"SalePrice"_qs, p);
        row.set(u"BasicAmount"_qs, textToNumber(numberToText(p * q)));
        row.set(u"MRP"_qs, num("mrp"));
        un("SubType", "status");
    });
}

void referenceItems(Database& db, const QByteArray& body) {
    referenceStore(db, u"Batch"_qs, body, [](RowWriter& row, const QJsonObject& r) {
        row.set(u"ItemName"_qs, refUnchanged(r.value(u"itemname")));
        row.set(u"BatchNo"_qs, refUnchanged(r.value(u"batchno")));
        row.set(u"BatchID"_qs, refNumber(r.value(u"batchid")));
        const QJsonValue group = r.value(u"itemgroupname");
        row.set(u"ItemGroupName"_qs, refIsEmptyText(group) ? QVariant(u" "_qs) : refUnchanged(group));
        row.set(u"SalePrice"_qs, refNumber(r.value(u"saleprice")));
        row.set(u"MRP"_qs, refNumber(r.value(u"mrp")));
        row.set(u"ON1"_qs, refNumber(r.value(u"sFlag")));
        row.set(u"OT10"_qs, refIsEmptyText(r.value(u"imagename")) ? u"N"_qs : u"Y"_qs);
    });
}

void referenceGroups(Database& db, const QByteArray& body) {
    referenceStore(db, u"ItemGroup"_qs, body, [](RowWriter& row, const QJsonObject& r) {
        row.set(u"ItemGroupId"_qs, refNumber(r.value(u"itemgroupid")));
        row.set(u"ItemGroupName"_qs, refUnchanged(r.value(u"itemgroupname")));
        row.set(u"ON1"_qs, refNumber(r.value(u"sFlag")));
        row.set(u"OT10"_qs, refIsEmptyText(r.value(u"imagename")) ? u"N"_qs : u"Y"_qs);
    });
}

// ---- The tricky values ----

const QList<QByteArray> kTexts = {R"("Asha")",
                                  R"("")",
                                  "null",
                                  "-",
                                  R"("  spaced  ")",
                                  R"("Ünïcödé ✓")",
                                  R"("emoji 😀")",
                                  "\"tab\\tquote\\\"back\\\\slash\"",
                                  R"("\u0000nul")",
                                  R"("\u00e9scaped \ud83d\ude00")",
                                  "12.5",
                                  "9845012345",
                                  "true",
                                  "false",
                                  "-0",
                                  "1e21",
                                  "0.1",
                                  R"("Pending")",
                                  R"("pending")",
                                  R"("a,]}{[")",
                                  R"("/\/")",
                                  R"("dup")"};
const QList<QByteArray> kNumbers = {R"("5")",
                                    "5",
                                    R"("12.50")",
                                    R"("12,50")",
                                    R"("Rs 10")",
                                    R"("")",
                                    "-",
                                    "true",
                                    "false",
                                    "1.5",
                                    "-3",
                                    R"("1e3")",
                                    R"("  7 ")",
                                    "0.1",
                                    "1e-320",
                                    "123456789012345678901234",
                                    R"("-0")",
                                    "2.5e10",
                                    "0.30000000000000004",
                                    "1E2",
                                    R"("1 000")",
                                    R"(" -4.25e-2x")",
                                    "0",
                                    "-0.0",
                                    "9007199254740993",
                                    "18446744073709551615",
                                    R"("٣")",
                                    "1e100"};
const QList<QByteArray> kDates = {R"("2021-01-05")",
                                  R"("2021-01-05 18:45:10")",
                                  R"("31-12-2020")",
                                  R"("05/07/2020")",
                                  R"("05-Jul-20")",
                                  R"("2020-02-29")",
                                  R"("2021-01-05T10:00:00")",
                                  "null",
                                  "-",
                                  "44000",
                                  "44000.75",
                                  R"("")"};
const QList<QByteArray> kOrderNumbers = {R"("17")", "17",       R"(" 18 ")", "1.5", "2.5",  "null",
                                         "-",       R"("1e3")", "true",      "-0",  R"("")"};

// The candidates the reference takes on their own, so that the reply as a whole stays readable.
QList<QByteArray> acceptedBy(const QList<QByteArray>& candidates, const QByteArray& key,
                             const std::function<void(Database&, const QByteArray&)>& reference) {
    QList<QByteArray> out;
    TestDatabase t;
    for (const QByteArray& c : candidates) {
        try {
            reference(t.db(), "[{" + (c == "-" ? QByteArray() : '"' + key + "\":" + c) + "}]");
            out << c;
        } catch (...) {
        }
    }
    return out;
}

struct Member {
    QByteArray key;
    QList<QByteArray> values;
};

QByteArray generate(const QList<Member>& members, int records, quint32 seed) {
    std::mt19937 random(seed);
    QByteArrayList lines;
    for (int r = 0; r < records; ++r) {
        QByteArrayList parts;
        for (const Member& m : members) {
            const QByteArray& v = m.values[int(random() % quint32(m.values.size()))];
            if (v == "-")
                continue;
            QByteArray key = m.key;
            // Now and then a key written with an escape, or named twice (the last one counts).
            if (random() % 23 == 0)
                key.replace(0, 1, QByteArray("\\u00" + QByteArray::number(key.at(0), 16)));
            // Parts are shuffled, so either may come last: both readings must take the same one.
            if (random() % 29 == 0) {
                const QByteArray& other = m.values[int(random() % quint32(m.values.size()))];
                if (other != "-")
                    parts << '"' + m.key + "\":" + other;
            }
            parts << '"' + key + "\":" + v;
        }
        if (random() % 7 == 0)
            parts << R"("extra":{"a":[1,{"b":null}],"c":"x"})";
        std::shuffle(parts.begin(), parts.end(), random);
        lines << "{" + parts.join(random() % 2 ? "," : " , ") + "}";
    }
    return "\xEF\xBB\xBF \n[" + lines.join(",\n") + "]\r\n";
}

// Every cell with its storage class, row by row.
QStringList contents(Database& db, const QString& table) {
    const TableDef& def = tableDef(table);
    QStringList columns;
    for (const FieldDef& f : def.fields)
        columns << u"typeof(\""_qs + f.name + u"\"), \""_qs + f.name + u'"';
    Recordset rs = db.openRecordset(u"SELECT "_qs + columns.join(u", "_qs) + u" FROM \""_qs + def.name +
                                    u"\" ORDER BY rowid"_qs);
    QStringList rows;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); i += 2) {
            const QVariant v = rs.value(i + 1);
            const QString type = rs.value(i).toString();
            cells << type + u':' + (type == u"real" ? QString::number(v.toDouble(), 'g', 17) : v.toString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

void compareTables(const QStringList& streamed, const QStringList& reference) {
    QCOMPARE(streamed.size(), reference.size());
    for (qsizetype i = 0; i < streamed.size(); ++i)
        QVERIFY2(streamed[i] == reference[i],
                 qPrintable(
                     u"row %1\n streamed:  %2\n reference: %3"_qs.arg(i + 1).arg(streamed[i], reference[i])));
}

QByteArray trickyOrders(int records) {
    const auto un = [](const QList<QByteArray>& values, const QByteArray& key) {
        return Member{key, acceptedBy(values, key, referenceOrders)};
    };
    const QList<Member> members = {un(kDates, "entrydate"),
                                   un(kOrderNumbers, "vchno"),
                                   un(kTexts, "name"),
                                   un(kTexts, "address1"),
                                   un(kTexts, "address2"),
                                   un(kTexts, "city"),
                                   un(kTexts + kNumbers, "mobile"),
                                   un(kTexts + kNumbers, "remarks"),
                                   un(kNumbers, "itemid"),
                                   un(kTexts, "itemname"),
                                   un(kNumbers, "batchid"),
                                   un(kTexts, "batchno"),
                                   un(kNumbers, "itemgroupid"),
                                   un(kTexts, "itemgroupname"),
                                   un(kNumbers, "qty"),
                                   un(kNumbers, "saleprice"),
                                   un(kNumbers, "mrp"),
                                   un(kTexts, "status")};
    for (const Member& m : members)
        if (m.values.size() < 3)
            qFatal("too few values the reference takes for %s", m.key.constData());
    return generate(members, records, 7);
}

} // namespace

class TestDownloadCompare : public QObject {
    Q_OBJECT

private slots:
    void orders_sameCellsAsTheReference_data() {
        QTest::addColumn<qsizetype>("batchBytes");
        QTest::addColumn<qsizetype>("indexesUpTo");
        QTest::newRow("batches of one element") << qsizetype(1) << qsizetype(0);
        QTest::newRow("batches of 4 KiB") << qsizetype(4096) << qsizetype(0);
        QTest::newRow("batches of 1 MiB") << (qsizetype(1) << 20) << qsizetype(0);
        QTest::newRow("indexes made again after 1,000 lines") << qsizetype(4096) << qsizetype(1000);
    }
    void orders_sameCellsAsTheReference() {
        QFETCH(qsizetype, batchBytes);
        QFETCH(qsizetype, indexesUpTo);
        const QByteArray body = trickyOrders(3000);
        TestDatabase reference;
        referenceOrders(reference.db(), body);
        TestDatabase streamed;
        TableDownloadPlan plan = OrdersDownload::plan();
        if (indexesUpTo > 0)
            plan.rebuildIndexesUpTo = indexesUpTo;
        TableDownload download(streamed.db(), plan);
        download.setBatchBytes(batchBytes);
        download.replyStarted(200);
        // In uneven pieces, as a network hands them over.
        for (qsizetype i = 0, piece = 1; i < body.size(); i += piece, piece = piece * 3 % 8191 + 1)
            download.replyData(body.constData() + i, std::min(piece, body.size() - i));
        QCOMPARE(download.finish().rows, 3000);
        compareTables(contents(streamed.db(), u"Inventory"_qs), contents(reference.db(), u"Inventory"_qs));
        // Made again whenever they were: the table keeps its indexes.
        const QString indexes =
            u"SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE type = 'index'"
            " AND tbl_name = 'Inventory' AND sql IS NOT NULL ORDER BY name)"_qs;
        QCOMPARE(streamed.db().openRecordset(indexes).value(0).toString(),
                 reference.db().openRecordset(indexes).value(0).toString());
    }

    void ordersOverHttps_sameCellsAsTheReference() {
        const QByteArray body = trickyOrders(2000);
        TestDatabase reference;
        referenceOrders(reference.db(), body);
        StandInService service;
        service.replyWithBody(StandInEndpoint::Orders, body);
        TestDatabase streamed;
        const Settings settings = service.settings();
        HttpClient client(settings.trustedCertificates);
        const ServiceAddress address(settings);
        QCOMPARE(OrdersDownload(streamed.db(), client, address).run(service.companyId()).rows, 2000);
        compareTables(contents(streamed.db(), u"Inventory"_qs), contents(reference.db(), u"Inventory"_qs));
    }

    void itemsAndGroups_sameCellsAsTheReference() {
        const auto items = [](const QList<QByteArray>& values, const QByteArray& key) {
            return Member{key, acceptedBy(values, key, referenceItems)};
        };
        const QByteArray itemsBody =
            generate({items(kTexts, "itemname"), items(kTexts, "batchno"), items(kNumbers, "batchid"),
                      items(kTexts, "itemgroupname"), items(kNumbers, "saleprice"), items(kNumbers, "mrp"),
                      items(kNumbers, "sFlag"), items(kTexts + kNumbers, "imagename")},
                     800, 11);
        TestDatabase reference;
        referenceItems(reference.db(), itemsBody);
        TestDatabase streamed;
        QCOMPARE(ItemsDownload::store(streamed.db(), {200, itemsBody}).rows, 800);
        compareTables(contents(streamed.db(), u"Batch"_qs), contents(reference.db(), u"Batch"_qs));

        const auto groups = [](const QList<QByteArray>& values, const QByteArray& key) {
            return Member{key, acceptedBy(values, key, referenceGroups)};
        };
        const QByteArray groupsBody =
            generate({groups(kNumbers, "itemgroupid"), groups(kTexts, "itemgroupname"),
                      groups(kNumbers, "sFlag"), groups(kTexts + kNumbers, "imagename")},
                     500, 13);
        referenceGroups(reference.db(), groupsBody);
        QCOMPARE(ItemGroupsDownload::store(streamed.db(), {200, groupsBody}).rows, 500);
        compareTables(contents(streamed.db(), u"ItemGroup"_qs), contents(reference.db(), u"ItemGroup"_qs));
    }
};

QTEST_GUILESS_MAIN(TestDownloadCompare)
#include "tst_download_compare.moc"

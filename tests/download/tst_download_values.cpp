/*
 * Hands ready-made replies to the downloads without any HTTP and checks the stored values, the
 * errors and the state of the connection afterwards. Most tests go through store() with a whole
 * reply; those about cutting, batches or leaving early drive a TableDownload themselves, in the
 * order replyStarted, replyData, finish. The helpers build a complete order line and lists in
 * which the last record is the odd one. Throughout, a reply that fails or is abandoned must leave
 * the earlier rows in place, and the connection settings a download changes must be given back.
 */
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "download/DownloadErrors.h"
#include "download/ItemGroupsDownload.h"
#include "download/ItemsDownload.h"
#include "download/OrdersDownload.h"
#include "platform/db/Database.h"
#include "store/Schema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

// Lets an HttpReply be a test data column, as in replies_data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(orvane::HttpReply)

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

// Reads up to the terminating zero, so the argument must be a u"" literal or otherwise end in one.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

HttpReply ok(const QByteArray& body) {
    return {200, body};
}

// The reply handed over in pieces of `piece` bytes (0: whole), then finished.
DownloadResult feedInPieces(TableDownload& download, const QByteArray& body, qsizetype piece) {
    // The status goes in before any body bytes, and finish() comes last because it yields the
    // result. Errors from any of these calls pass to the caller.
    download.replyStarted(200);
    // An empty body with piece 0 gives a step of 0, which is harmless because the loop below then
    // does not run at all.
    const qsizetype step = piece > 0 ? piece : body.size();
    // The last piece is shortened to what is left: 10 bytes in pieces of 4 go over as 4, 4 and 2.
    for (qsizetype i = 0; i < body.size(); i += step)
        download.replyData(body.constData() + i, std::min(step, body.size() - i));
    return download.finish();
}

// One order line with every member; "changes" (a JSON object text) replaces or adds members, and a
// member whose new value is the string "-" is removed.
QByteArray orderLine(const QByteArray& changes = {}) {
    QJsonObject line =
        QJsonDocument::fromJson(
            R"({"entrydate":"2021-01-05","vchno":"17","name":"Asha","address1":"1 Main St",)"
            R"("address2":"Near park","city":"Pune","mobile":"98450","remarks":"ring twice",)"
            R"("itemid":"5","itemname":"Tea","batchid":"51","batchno":"B-1","itemgroupid":"3",)"
            R"("itemgroupname":"Drinks","qty":"2","saleprice":"12.50","mrp":"15","status":"Pending"})")
            .object();
    // Text that QJsonDocument cannot parse turns into an empty object here, so the line comes out
    // unchanged and nothing is reported. Values it cannot carry are therefore put in by replacing
    // bytes in the finished line.
    const QJsonObject changed = QJsonDocument::fromJson(changes.isEmpty() ? "{}" : changes).object();
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        // Removing a member and setting it to null are separate cases, because the downloads treat
        // them differently; a JSON null goes through insert() like any other value.
        if (it.value() == QJsonValue(u"-"_qs))
            line.remove(it.key());
        else
            line.insert(it.key(), it.value());
    }
    // Compact output has no blanks around colons, which the tests rely on when they search for
    // text such as "qty":"2" and replace it.
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

QVariant firstValue(Database& db, const QString& table, const QString& field) {
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM \"") + table + QLatin1Char('"'));
    // A marker text instead of a null, so that a missing row cannot pass for a field expected to
    // be null.
    if (rs.eof())
        return QStringLiteral("<no row>");
    return rs.value(field);
}

int rowCount(Database& db, const QString& table) {
    return db.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM \"") + table + QLatin1Char('"'))
        .value(0)
        .toInt();
}

// The connection's settings that a download changes while it writes and gives back: the engine's page
// cache, whether freed pages are overwritten, and where temporary data is kept.
QString connectionSettings(Database& db) {
    // Reads the setting from the connection passed in. That matters because these settings belong
    // to a connection, not to the file.
    const auto pragma = [&](const QString& name) {
        return db.openRecordset(u"PRAGMA "_qs + name).value(0).toString();
    };
    // Joined into one text so that a single comparison covers all three, for example "cache_size
    // -8192, secure_delete 1, temp_store 2".
    return u"cache_size %1, secure_delete %2, temp_store %3"_qs.arg(
        pragma(u"cache_size"_qs), pragma(u"secure_delete"_qs), pragma(u"temp_store"_qs));
}

// Counts from 1 and changes the last record alone: lines(3, changes) is two ordinary lines
// followed by the changed one. Errors therefore show up after good records. A count of 0 gives
// "[]".
QByteArray lines(int count, const QByteArray& changesOfLast = {}) {
    QByteArrayList out;
    for (int i = 1; i <= count; ++i)
        out << orderLine(i == count ? changesOfLast : QByteArray());
    return "[" + out.join(',') + "]";
}

} // namespace

class TestDownloadValues : public QObject {
    Q_OBJECT

private slots:
    void orderLine_allFieldsWritten() {
        TestDatabase t;
        const DownloadResult result = OrdersDownload::store(t.db(), ok("[" + orderLine() + "]"));
        QCOMPARE(result.rows, 1);
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT * FROM Inventory"));
        QCOMPARE(rs.value(QStringLiteral("Date")).toDate(), QDate(2021, 1, 5));
        QCOMPARE(rs.value(QStringLiteral("TransactionType")).toString(), s(u"Order"));
        QCOMPARE(rs.value(QStringLiteral("VchNo")).toInt(), 17);
        QCOMPARE(rs.value(QStringLiteral("FarmerName")).toString(), s(u"Asha"));
        QCOMPARE(rs.value(QStringLiteral("Address")).toString(), s(u"1 Main St"));
        // The member names do not match the field names here: address2 goes to VillageName, city
        // to OT1, mobile to ContactNo1 and remarks to OM1.
        QCOMPARE(rs.value(QStringLiteral("VillageName")).toString(), s(u"Near park"));
        QCOMPARE(rs.value(QStringLiteral("OT1")).toString(), s(u"Pune"));
        QCOMPARE(rs.value(QStringLiteral("ContactNo1")).toString(), s(u"98450"));
        QCOMPARE(rs.value(QStringLiteral("OM1")).toString(), s(u"ring twice"));
        QCOMPARE(rs.value(QStringLiteral("ItemId")).toDouble(), 5.0);
        QCOMPARE(rs.value(QStringLiteral("ItemName")).toString(), s(u"Tea"));
        QCOMPARE(rs.value(QStringLiteral("BatchID")).toDouble(), 51.0);
        QCOMPARE(rs.value(QStringLiteral("BatchNo")).toString(), s(u"B-1"));
        QCOMPARE(rs.value(QStringLiteral("ItemGroupId")).toDouble(), 3.0);
        QCOMPARE(rs.value(QStringLiteral("ItemGroupName")).toString(), s(u"Drinks"));
        QCOMPARE(rs.value(QStringLiteral("Qty")).toDouble(), 2.0);
        // One member, saleprice, fills both Price and SalePrice.
        QCOMPARE(rs.value(QStringLiteral("Price")).toDouble(), 12.5);
        QCOMPARE(rs.value(QStringLiteral("SalePrice")).toDouble(), 12.5);
        // Not sent by the service but worked out: qty 2 times saleprice 12.50 is 25.
        QCOMPARE(rs.value(QStringLiteral("BasicAmount")).toDouble(), 25.0);
        QCOMPARE(rs.value(QStringLiteral("MRP")).toDouble(), 15.0);
        QCOMPARE(rs.value(QStringLiteral("SubType")).toString(), s(u"Pending"));
    }

    void orderValues_data() {
        // The members are written without the surrounding braces, which orderValues() adds. An
        // invalid QVariant as the expected value stands for a null field.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("qty 2 x saleprice 12.50") << QByteArray() << s(u"BasicAmount") << QVariant(25.0);
        QTest::newRow("qty as JSON number 1.5 x saleprice 10")
            << QByteArray(R"("qty":1.5,"saleprice":"10")") << s(u"BasicAmount") << QVariant(15.0);
        // A price text that does not begin with a number reads as 0 without an error, and the
        // amount worked out from it is 0 as well.
        QTest::newRow("Rs 10 reads 0 as price")
            << QByteArray(R"("saleprice":"Rs 10")") << s(u"Price") << QVariant(0.0);
        QTest::newRow("Rs 10 reads 0 as sale price")
            << QByteArray(R"("saleprice":"Rs 10")") << s(u"SalePrice") << QVariant(0.0);
        QTest::newRow("Rs 10 gives amount 0")
            << QByteArray(R"("saleprice":"Rs 10")") << s(u"BasicAmount") << QVariant(0.0);
        // Reading stops at the first character that does not belong to the number. The comma is no
        // decimal sign, so the 50 after it is dropped.
        QTest::newRow("12,50 reads 12")
            << QByteArray(R"("saleprice":"12,50")") << s(u"SalePrice") << QVariant(12.0);
        // In doubles 3 times 0.1 is 0.30000000000000004; rounding to 15 digits brings it back to
        // 0.3.
        QTest::newRow("amount rounded to 15 digits")
            << QByteArray(R"("qty":"3","saleprice":"0.1")") << s(u"BasicAmount") << QVariant(0.3);
        // Remarks become empty text whether missing or null, unlike city and name further down,
        // which stay null in the table.
        QTest::newRow("missing remarks is empty text")
            << QByteArray(R"("remarks":"-")") << s(u"OM1") << QVariant(QString(u""_qs));
        QTest::newRow("null remarks is empty text")
            << QByteArray(R"("remarks":null)") << s(u"OM1") << QVariant(QString(u""_qs));
        // The text is made from the parsed number, not copied from the reply, so the trailing zero
        // of 2.50 is lost.
        QTest::newRow("number remarks is its text")
            << QByteArray(R"("remarks":2.50)") << s(u"OM1") << QVariant(s(u"2.5"));
        QTest::newRow("missing city stays empty") << QByteArray(R"("city":"-")") << s(u"OT1") << QVariant();
        QTest::newRow("null name stays empty")
            << QByteArray(R"("name":null)") << s(u"FarmerName") << QVariant();
        QTest::newRow("number mobile stored as its text")
            << QByteArray(R"("mobile":9845012345)") << s(u"ContactNo1") << QVariant(s(u"9845012345"));
        // A numeric member that is missing reads as 0. One that is present but null is an error
        // instead, as the replies below show for qty.
        QTest::newRow("missing itemid reads 0")
            << QByteArray(R"("itemid":"-")") << s(u"ItemId") << QVariant(0.0);
        QTest::newRow("boolean mrp reads 0") << QByteArray(R"("mrp":true)") << s(u"MRP") << QVariant(0.0);
        QTest::newRow("entrydate with a time keeps the day")
            << QByteArray(R"("entrydate":"2021-01-05 18:45:10")") << s(u"Date")
            << QVariant(QDate(2021, 1, 5));
        // Day numbers count from 30 December 1899, which makes 44201 the 5th of January 2021.
        QTest::newRow("entrydate as a day number")
            << QByteArray(R"("entrydate":44201)") << s(u"Date") << QVariant(QDate(2021, 1, 5));
        // The sale price is set to 1 so that the amount stays within range; with the usual 12.50
        // the product would overflow and the line would be refused.
        QTest::newRow("largest double as a number is kept")
            << QByteArray(R"("qty":1.7976931348623157e308,"saleprice":"1")") << s(u"Qty")
            << QVariant(1.7976931348623157e308);
        QTest::newRow("largest double as a text is kept")
            << QByteArray(R"("qty":"1.7976931348623157e308","saleprice":"1")") << s(u"Qty")
            << QVariant(1.7976931348623157e308);
        QTest::newRow("largest double as a number gives the same amount")
            << QByteArray(R"("qty":1.7976931348623157e308,"saleprice":"1")") << s(u"BasicAmount")
            << QVariant(1.7976931348623157e308);
        // A surrogate without its partner becomes one U+FFFD, and the x after the third one is
        // kept. The last two escapes form a proper pair and read as a single character.
        QTest::newRow("lone surrogate escapes read as U+FFFD")
            << QByteArray(R"("name":"\ud800 \udc00 \ud83dx \ud83d\ude00")") << s(u"FarmerName")
            << QVariant(QString::fromUtf8("\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBDx \xF0\x9F\x98\x80"));
        // 31 cannot be a month, so this value can only be read with the day first.
        QTest::newRow("entrydate dd-MM-yyyy")
            << QByteArray(R"("entrydate":"31-12-2020")") << s(u"Date") << QVariant(QDate(2020, 12, 31));
    }
    void orderValues() {
        QFETCH(QByteArray, members);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        TestDatabase t;
        OrdersDownload::store(
            t.db(), ok("[" + orderLine(members.isEmpty() ? QByteArray() : "{" + members + "}") + "]"));
        const QVariant got = firstValue(t.db(), QStringLiteral("Inventory"), field);
        // isNull() tells a null field from one that holds empty text, which a comparison by text
        // would not.
        if (!expected.isValid())
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
        else
            QCOMPARE(got, expected);
    }

    void replies_data() {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<int>("errorNumber"); // 0: no error
        QTest::addColumn<int>("rowsAfter");   // the previous copy holds 3 rows
        QTest::newRow("complete reply replaces") << ok(lines(2)) << 0 << 2;
        QTest::newRow("null empties") << ok("null") << 0 << 0;
        // The status is judged first. With 200 the same body would empty the table; with 500 or
        // 404 the rows stay and the status becomes the error number.
        QTest::newRow("null with status 500 keeps") << HttpReply{500, "null"} << 500 << 3;
        QTest::newRow("null with status 404 keeps") << HttpReply{404, "null"} << 404 << 3;
        QTest::newRow("byte-order mark before the list replaces") << ok("\xEF\xBB\xBF" + lines(2)) << 0 << 2;
        QTest::newRow("byte-order mark before null empties") << ok("\xEF\xBB\xBFnull") << 0 << 0;
        // One byte-order mark at the start is skipped. A second one is no longer a mark but a
        // stray character, so the reply cannot be read.
        QTest::newRow("two byte-order marks keep")
            << ok("\xEF\xBB\xBF\xEF\xBB\xBF" + lines(2)) << int(ReplyError::Unreadable) << 3;
        // In these rows 3421 is the number reported when a value cannot be stored in its field;
        // faults in the shape of the reply carry ReplyError numbers.
        QTest::newRow("qty beyond a double keeps") << ok(lines(3, R"({"qty":"1e400"})")) << 3421 << 3;
        // A number literal beyond a double reads as infinity, which no field keeps.
        QTest::newRow("JSON number beyond a double keeps")
            << ok(lines(3).replace(R"("mrp":"15")", R"("mrp":1e400)")) << 3421 << 3;
        // Each factor fits a double, but 1e200 times 1e200 is 1e400, beyond the limit of about
        // 1.8e308. The product has to be checked as well as the members.
        QTest::newRow("price times qty beyond a double keeps")
            << ok(lines(3, R"({"qty":1e200,"saleprice":"1e200"})")) << 3421 << 3;
        // The largest double is kept whether written as a number or as a text; one beyond it is refused both
        // ways.
        const auto qtyWritten = [](const QByteArray& qty) {
            return ok(lines(3)
                          .replace(R"("qty":"2")", QByteArray("\"qty\":" + qty))
                          .replace(R"("saleprice":"12.50")", R"("saleprice":"1")"));
        };
        QTest::newRow("largest double as a number replaces")
            << qtyWritten("1.7976931348623157e308") << 0 << 3;
        QTest::newRow("largest double as a text replaces")
            << qtyWritten(R"("1.7976931348623157e308")") << 0 << 3;
        // This literal lies more than half a step above the largest double and so rounds to
        // infinity. One ending in 158e308 would still round down to the largest double and be
        // accepted.
        QTest::newRow("beyond the largest double as a number keeps")
            << qtyWritten("1.7976931348623159e308") << 3421 << 3;
        QTest::newRow("beyond the largest double as a text keeps")
            << qtyWritten(R"("1.7976931348623159e308")") << 3421 << 3;
        // The price fits, but the quantity of 2 in the standard line doubles it past the range
        // when the amount is worked out.
        QTest::newRow("largest double times two keeps")
            << ok(lines(3, R"({"saleprice":1.7976931348623157e308})")) << 3421 << 3;
        // The mobile number ends up in a text field, yet an infinite number is refused there too
        // instead of being stored as a word.
        QTest::newRow("infinite mobile keeps")
            << ok(lines(3).replace(R"("mobile":"98450")", R"("mobile":-1e999)")) << 3421 << 3;
        // Too small is treated differently from too large: the value reads as 0 and the reply is
        // accepted.
        QTest::newRow("JSON number too small for a double reads as 0 and replaces")
            << ok(lines(3).replace(R"("mrp":"15")", R"("mrp":-1e-400)")) << 0 << 3;
        QTest::newRow("empty list empties") << ok("[]") << 0 << 0;
        QTest::newRow("status 500 with a valid list keeps") << HttpReply{500, lines(2)} << 500 << 3;
        // The body is not JSON at all, yet the error is 404 and not Unreadable, because the status
        // is judged first.
        QTest::newRow("status 404 keeps") << HttpReply{404, "Not found"} << 404 << 3;
        QTest::newRow("empty body keeps") << ok("") << int(ReplyError::Unreadable) << 3;
        // The cut removes the closing bracket and the end of the fourth record. Three whole
        // records came before it and still must not replace the copy.
        QTest::newRow("cut reply keeps") << ok(lines(4).chopped(7)) << int(ReplyError::Unreadable) << 3;
        QTest::newRow("NULL in capitals is no JSON") << ok("NULL") << int(ReplyError::Unreadable) << 3;
        // Blanks, tabs and line breaks around null are JSON white space and change nothing; any
        // other text next to it makes the reply unreadable.
        QTest::newRow("null with a line feed empties") << ok("null\n") << 0 << 0;
        QTest::newRow("null after a blank empties") << ok(" null") << 0 << 0;
        QTest::newRow("null between blanks empties") << ok("\r\n\t null \r\n") << 0 << 0;
        QTest::newRow("null and more keeps") << ok("null x") << int(ReplyError::Unreadable) << 3;
        // From here on the replies are valid JSON of the wrong kind, which gives NotAList. 042 is
        // the exception: JSON allows no leading zero, so it is Unreadable.
        QTest::newRow("object instead of a list keeps") << ok(orderLine()) << int(ReplyError::NotAList) << 3;
        QTest::newRow("number instead of a list keeps") << ok("42") << int(ReplyError::NotAList) << 3;
        QTest::newRow("false instead of a list keeps") << ok("false") << int(ReplyError::NotAList) << 3;
        QTest::newRow("text instead of a list keeps") << ok("\" \"") << int(ReplyError::NotAList) << 3;
        QTest::newRow("bad number instead of a list keeps") << ok("042") << int(ReplyError::Unreadable) << 3;
        QTest::newRow("element not an object keeps")
            << ok("[" + orderLine() + ",17]") << int(ReplyError::RecordNotAnObject) << 3;
        // Null is refused where a missing qty would read as 0, so the two must not be folded into
        // one case.
        QTest::newRow("null qty in the fifth record keeps")
            << ok(lines(5, R"({"qty":null})")) << int(ReplyError::InvalidUseOfNull) << 3;
        QTest::newRow("object as a member keeps")
            << ok(lines(2, R"({"name":{"first":"A"}})")) << int(ReplyError::MemberNotAValue) << 3;
        QTest::newRow("unreadable date keeps") << ok(lines(4, R"({"entrydate":"soon"})")) << 3421 << 3;
        // Order numbers are read strictly: "A-17" is an error, while a price text like "Rs 10"
        // quietly reads as 0.
        QTest::newRow("order number that is no number keeps")
            << ok(lines(2, R"({"vchno":"A-17"})")) << 3421 << 3;
    }
    void replies() {
        QFETCH(HttpReply, reply);
        QFETCH(int, errorNumber);
        QFETCH(int, rowsAfter);
        TestDatabase t;
        // The rows to be kept or replaced. When the new reply also has three lines the count is 3
        // either way, and the error number tells the two outcomes apart.
        OrdersDownload::store(t.db(), ok(lines(3)));
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 3);
        int got = 0;
        try {
            OrdersDownload::store(t.db(), reply);
        } catch (const AppError& error) {
            got = error.number();
            QVERIFY(!error.description().isEmpty());
        }
        QCOMPARE(got, errorNumber);
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), rowsAfter);
    }

    void nullQtyInFifthRecord_messageNamesRecordAndMember() {
        TestDatabase t;
        try {
            OrdersDownload::store(t.db(), ok(lines(5, R"({"qty":null})")));
            QFAIL("no error");
        } catch (const ReplyError& error) {
            // Records are numbered from 1 in messages, so the changed last line of five is record
            // 5.
            QVERIFY(error.description().contains(u"record 5"_qs));
            QVERIFY(error.description().contains(u"\"qty\""_qs));
        }
    }

    // Whichever reader reads the batch that holds it (the fast one refuses 1e400), the infinite quantity is
    // refused with the same message.
    void infiniteQtyInSecondRecord_messageNamesRecordAndMember_howeverCut() {
        QByteArray second = orderLine();
        QVERIFY(second.contains(R"("qty":"2")"));
        // Done on the bytes, because orderLine() would lose a number that QJsonDocument cannot
        // represent.
        second.replace(R"("qty":"2")", R"("qty":1e400)");
        const QByteArray body = "[" + orderLine() + "," + second + "," + orderLine() + "]";
        // Piece 0 hands the body over whole and piece 1 byte by byte, so the cuts fall inside
        // names, numbers and escapes. The batch sizes run from a single byte to 1048576, more than
        // the whole body.
        for (const qsizetype piece : {0, 1, 7, 4096})
            for (const qsizetype batch : {1, 300, 4096, 1 << 20}) {
                const QByteArray context =
                    "piece " + QByteArray::number(piece) + ", batch " + QByteArray::number(batch);
                TestDatabase t;
                TableDownload download(t.db(), OrdersDownload::plan());
                // Set before feedInPieces() starts the reply, so that the whole body is read with
                // this batch size.
                download.setBatchBytes(batch);
                try {
                    feedInPieces(download, body, piece);
                    QFAIL(context.constData());
                } catch (const DbError& error) {
                    QVERIFY2(error.number() == 3421, context.constData());
                    // The blank after the 2 matters: without it "record 20" would match as well.
                    for (const QString& part :
                         {u"record 2 "_qs, u"\"qty\""_qs, u"inf"_qs, u"local copy was kept"_qs})
                        QVERIFY2(error.description().contains(part),
                                 qPrintable(QString::fromLatin1(context) + u": "_qs + error.description()));
                }
            }
    }

    // A reply with a conversion error and a break: the one that comes first in the reply is reported,
    // whether the reply arrives at once or in pieces, read in batches of one record or of all.
    void brokenReplyWithConversionError_firstInReplyOrderIsReported_howeverCut_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("errorNumber");
        // A conversion error that is sound JSON: the order number field cannot take "A-17". It is
        // the second record in the bodies where it comes first, so a good record precedes it.
        QByteArray bad = orderLine();
        bad.replace(R"("vchno":"17")", R"("vchno":"A-17")");
        const QByteArray good = orderLine();
        QTest::newRow("conversion error, then a bad element")
            << "[" + good + "," + bad + "," + good + ",x]" << 3421;
        // Dropping 9 bytes cuts the third record open, after the bad one has arrived complete.
        QTest::newRow("conversion error, then cut off")
            << "[" + good + "," + bad + "," + good.chopped(9) << 3421;
        QTest::newRow("conversion error, then a closing brace")
            << "[" + good + "," + bad + "," + good + "}" << 3421;
        QTest::newRow("conversion error, then a trailing comma") << "[" + good + "," + bad + ",]" << 3421;
        // The byte C3 announces a second byte of a particular form, and 28 is not one, so the text
        // is not valid UTF-8. The literal is split before the "a" because a hex escape would
        // otherwise take that letter as another digit.
        QTest::newRow("conversion error, then invalid UTF-8")
            << "[" + good + "," + bad + "," +
                   QByteArray(good).replace("Tea", "T\xC3\x28"
                                                   "a") +
                   "]"
            << 3421;
        // Now the break comes first. The reader must report it as Unreadable and not look ahead to
        // the conversion error behind it.
        QTest::newRow("a bad element, then a conversion error")
            << "[" + orderLine() + ",{x}," + bad + "]" << int(ReplyError::Unreadable);
        QTest::newRow("a double comma, then a conversion error")
            << "[" + orderLine() + ",," + bad + "]" << int(ReplyError::Unreadable);
    }
    void brokenReplyWithConversionError_firstInReplyOrderIsReported_howeverCut() {
        QFETCH(QByteArray, body);
        QFETCH(int, errorNumber);
        for (const qsizetype piece : {0, 1, 7, 4096})
            for (const qsizetype batch : {1, 300, 4096, 1 << 20}) {
                const QByteArray context =
                    "piece " + QByteArray::number(piece) + ", batch " + QByteArray::number(batch);
                TestDatabase t;
                // Puts three rows in place, so that the count at the end shows whether the broken
                // reply touched them.
                OrdersDownload::store(t.db(), ok(lines(3)));
                int got = 0;
                {
                    // Lives in its own block so that it is destroyed, and its changes rolled back,
                    // before the rows are counted on the same connection.
                    TableDownload download(t.db(), OrdersDownload::plan());
                    download.setBatchBytes(batch);
                    try {
                        feedInPieces(download, body, piece);
                    } catch (const AppError& error) {
                        got = error.number();
                    }
                }
                QVERIFY2(got == errorNumber,
                         QByteArray(context + ": " + QByteArray::number(got)).constData());
                QVERIFY2(rowCount(t.db(), u"Inventory"_qs) == 3, context.constData());
            }
    }

    void conversionErrors_nameRecordFieldAndValue_andSayTheCopyWasKept_data() {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("unreadable date") << QByteArray(R"({"entrydate":"soon"})")
                                         << QStringList{u"'Date'"_qs, u"record 4"_qs, u"\"soon\""_qs,
                                                        u"\"entrydate\""_qs, u"local copy was kept"_qs};
        // Found by fuzz/orders_stream: a day number beyond 64 bits of days.
        QTest::newRow("day number beyond 64 bits")
            << QByteArray(R"({"entrydate":1e300})")
            << QStringList{u"'Date'"_qs, u"record 4"_qs, u"\"entrydate\""_qs, u"local copy was kept"_qs};
        // 2958465 is 31 December 9999, the last day a date can have here; one more is refused.
        QTest::newRow("day number after the year 9999")
            << QByteArray(R"({"entrydate":2958466})")
            << QStringList{u"'Date'"_qs, u"record 4"_qs, u"local copy was kept"_qs};
        QTest::newRow("order number")
            << QByteArray(R"({"vchno":"A-17"})")
            << QStringList{u"'VchNo'"_qs, u"record 4"_qs, u"\"A-17\""_qs, u"local copy was kept"_qs};
        // The message has to quote the text as it was sent, not the infinity it would read as.
        QTest::newRow("overflowing qty")
            << QByteArray(R"({"qty":"1e400"})")
            << QStringList{u"record 4"_qs, u"\"1e400\""_qs, u"\"qty\""_qs, u"local copy was kept"_qs};
        // Both members are in range and the fault lies in their product, so the check asks for the
        // name of the computed field and for no member.
        QTest::newRow("overflowing amount")
            << QByteArray(R"({"qty":1e200,"saleprice":"1e200"})")
            << QStringList{u"'BasicAmount'"_qs, u"record 4"_qs, u"local copy was kept"_qs};
    }
    void conversionErrors_nameRecordFieldAndValue_andSayTheCopyWasKept() {
        QFETCH(QByteArray, changes);
        QFETCH(QStringList, parts);
        TestDatabase t;
        try {
            OrdersDownload::store(t.db(), ok(lines(4, changes)));
            QFAIL("no error");
        } catch (const DbError& error) {
            QCOMPARE(error.number(), 3421);
            for (const QString& part : parts)
                QVERIFY2(error.description().contains(part), qPrintable(error.description()));
        }
    }

    void statusError_saysStatusAndThatTheCopyWasKept() {
        TestDatabase t;
        try {
            // The body is a valid empty list that would clear the table with status 200, so the
            // status has to win here. The message is compared whole, wording included.
            ItemsDownload::store(t.db(), {503, "[]"});
            QFAIL("no error");
        } catch (const ServiceStatusError& error) {
            QCOMPARE(error.number(), 503);
            QCOMPARE(error.description(),
                     u"The store service answered with status 503. The local copy of the items was kept."_qs);
        }
    }

    void twoDownloadsOfTheSameReply_holdTheRowsOnce() {
        TestDatabase t;
        OrdersDownload::store(t.db(), ok(lines(3)));
        // The second download replaces the rows instead of adding to them. The three lines are
        // identical and still count as three, so lines are not merged by content.
        OrdersDownload::store(t.db(), ok(lines(3)));
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 3);
    }

    // The file fills up part way through a reply of several batches, while the reply is still being read:
    // the error of the writing side stops the reading side too, and the copy before it stays whole and
    // writable. The whole reply is handed over at once, so the reading side runs ahead into full queues.
    void fileFullPartWay_stopsBothSides_andKeepsTheCopy() {
        TestDatabase t;
        // Only the last of the 50 lines bears the name Earlier, which is why the count further
        // down is 1 and not 50.
        const QByteArray earlier = lines(50, R"({"vchno":"99","name":"Earlier"})");
        OrdersDownload::store(t.db(), ok(earlier));
        // Read before the failure, to check later that the error path gives the settings back as
        // well.
        const QString settings = connectionSettings(t.db());
        const int pages = t.db().openRecordset(u"PRAGMA page_count"_qs).value(0).toInt();
        // Allows the file to grow by 40 pages and no more. The page count has to be read after the
        // first download, or the limit would leave out the pages it used.
        t.db().execute(u"PRAGMA max_page_count = %1"_qs.arg(pages + 40));
        try {
            OrdersDownload::store(t.db(), ok(lines(30000)));
            QFAIL("a full file was not reported");
        } catch (const DbError& error) {
            QVERIFY2(!error.description().isEmpty(), "no message");
        }
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 50);
        QCOMPARE(connectionSettings(t.db()), settings);
        QCOMPARE(t.db()
                     .openRecordset(u"SELECT Count(*) FROM Inventory WHERE FarmerName = 'Earlier'"_qs)
                     .value(0)
                     .toInt(),
                 1);
        // Lifts the limit again. The download after it shows that the failed one left no open
        // transaction or lock behind on this connection.
        t.db().execute(u"PRAGMA max_page_count = 1073741823"_qs);
        QCOMPARE(OrdersDownload::store(t.db(), ok(lines(7))).rows, 7);
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 7);
    }

    // A download that fills a real disk names the folder, the room the reply needs and what is free, and
    // keeps the copy that was there.
    void fullDisk_messageNamesFolderAndRoom_andKeepsTheCopy() {
        // 384 times 1024 is 393216 bytes. The disk is declared before the database and so
        // destroyed after it, which closes the file before its disk goes away.
        test::SmallDisk disk(qint64(384) * 1024);
        // Where such a disk cannot be set up, the test is skipped with the reason instead of
        // failing.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath(u"Ferrow12.mdb"_qs);
        auto db = Database::open(path, test::testDbPassword(), Database::OpenMode::CreateNew);
        // The file is new and empty, so the tables have to be made before anything can be stored.
        createSchema(*db);
        OrdersDownload::store(*db, ok(lines(3)));
        const QByteArray reply = lines(3000);
        try {
            OrdersDownload::store(*db, ok(reply));
            QFAIL("the full disk was not reported");
        } catch (const DbError& error) {
            const QString& message = error.description();
            // SQLite keeps the basic result code in the low byte and puts finer detail above it.
            // 13 is its code for a full database or disk.
            QCOMPARE(error.number() & 0xff, 13);
            // Formatted as the message is expected to do it: C locale, one decimal and units of
            // 1024, so 1048576 bytes read as 1.0 MB.
            const QString size =
                QLocale::c().formattedDataSize(reply.size(), 1, QLocale::DataSizeTraditionalFormat);
            // The room left is checked by its wording alone, since the amount depends on how far
            // the writing got.
            const QStringList parts = {u"The disk is full"_qs, u"in the folder "_qs + disk.path(),
                                       u"The reply is "_qs + size, u"is free there now"_qs,
                                       u"The local copy of the orders was kept."_qs};
            for (const QString& part : parts)
                QVERIFY2(message.contains(part), qPrintable(message + u"\nlacks: "_qs + part));
        }
        QCOMPARE(rowCount(*db, u"Inventory"_qs), 3);
    }

    // While the indexes are made: a whole replacement sorts through (encrypted) temporary files and
    // leaves freed pages as they are; a refresh keeps the connection's own settings. Both give them back.
    void settingsWhileWriting_wholeReplacementSortsThroughFiles_refreshKeepsTheConnections_data() {
        QTest::addColumn<int>("downloadsBefore");
        QTest::addColumn<QString>("whileWriting");
        // In SQLite a negative cache_size is in KiB, so -8192 is 8 MiB. temp_store 1 means files,
        // and secure_delete 0 leaves freed pages without overwriting them.
        QTest::newRow("first download: whole replacement")
            << 0 << u"cache_size -8192, secure_delete 0, temp_store 1"_qs;
        // With rows already in the table the download refreshes them. Temporary data then stays in
        // memory, which is temp_store 2, and freed pages are overwritten.
        QTest::newRow("second download: refresh")
            << 1 << u"cache_size -8192, secure_delete 1, temp_store 2"_qs;
    }
    void settingsWhileWriting_wholeReplacementSortsThroughFiles_refreshKeepsTheConnections() {
        QFETCH(int, downloadsBefore);
        QFETCH(QString, whileWriting);
        TestDatabase t;
        const QByteArray body = lines(300);
        for (int i = 0; i < downloadsBefore; ++i)
            OrdersDownload::store(t.db(), ok(body));
        const QString before = connectionSettings(t.db());
        QString seen;
        TableDownloadPlan plan = OrdersDownload::plan();
        // Set before the plan is given to the download. The lambda refers to t and seen, both
        // declared earlier than the download, so they are still there when it is called.
        plan.phaseReached = [&](DownloadPhase phase) {
            if (phase == DownloadPhase::ReadyRows)
                seen = connectionSettings(t.db());
        };
        TableDownload download(t.db(), plan);
        download.replyStarted(200);
        download.replyData(body.constData(), body.size());
        QCOMPARE(download.finish().rows, 300);
        // If the phase were never reached, seen would still be empty and this comparison would
        // fail.
        QCOMPARE(seen, whileWriting);
        QCOMPARE(connectionSettings(t.db()), before);
    }

    // Left without finish() (Cancel, a failed request) after batches were handed over, or before the
    // reply came, the download stops and rolls back; the file is usable at once.
    void downloadLeftPartWay_rollsBack() {
        TestDatabase t;
        const QString settings = connectionSettings(t.db());
        OrdersDownload::store(t.db(), ok(lines(5)));
        QCOMPARE(connectionSettings(t.db()), settings);
        const QByteArray body = lines(20000);
        {
            // Half of the body goes in and the block ends without finish(), so the destructor has
            // to stop the work and roll back. The row count after the block runs on the same
            // connection and needs that to be done.
            TableDownload download(t.db(), OrdersDownload::plan());
            download.replyStarted(200);
            download.replyData(body.constData(), body.size() / 2);
        }
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 5);
        QCOMPARE(connectionSettings(t.db()), settings);
        {
            // Left once the request went out, before the reply's head, while the old lines are set aside.
            TableDownload download(t.db(), OrdersDownload::plan());
            download.requestSent();
        }
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 5);
        QCOMPARE(connectionSettings(t.db()), settings);
        // A complete download straight afterwards shows that neither abandoned one left the table
        // locked or half changed.
        QCOMPARE(OrdersDownload::store(t.db(), ok(lines(3))).rows, 3);
    }

    void itemValues_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QByteArray full = R"("itemname":"Tea","batchno":"B1","batchid":"51","itemgroupname":"Drinks",)"
                                R"("saleprice":"45.5","mrp":"50","sFlag":"1","imagename":"tea.png")";
        QTest::newRow("name") << full << s(u"ItemName") << QVariant(s(u"Tea"));
        QTest::newRow("batch no") << full << s(u"BatchNo") << QVariant(s(u"B1"));
        QTest::newRow("batch id") << full << s(u"BatchID") << QVariant(51.0);
        QTest::newRow("group") << full << s(u"ItemGroupName") << QVariant(s(u"Drinks"));
        QTest::newRow("sale price 45.5") << full << s(u"SalePrice") << QVariant(45.5);
        QTest::newRow("mrp") << full << s(u"MRP") << QVariant(50.0);
        QTest::newRow("sFlag 1") << full << s(u"ON1") << QVariant(1.0);
        QTest::newRow("photo Y") << full << s(u"OT10") << QVariant(s(u"Y"));
        // An empty or missing group is stored as one blank, while a null one stays null. Code that
        // looks for items without a group meets both forms.
        QTest::newRow("empty group is one blank")
            << QByteArray(R"("itemgroupname":"")") << s(u"ItemGroupName") << QVariant(s(u" "));
        QTest::newRow("missing group is one blank")
            << QByteArray(R"("itemname":"x")") << s(u"ItemGroupName") << QVariant(s(u" "));
        QTest::newRow("null group stays empty")
            << QByteArray(R"("itemgroupname":null)") << s(u"ItemGroupName") << QVariant();
        QTest::newRow("Rs 45 reads 0")
            << QByteArray(R"("saleprice":"Rs 45")") << s(u"SalePrice") << QVariant(0.0);
        // The flag ends up in ON1 whether it is sent as a text or as a number, and a missing one
        // counts as 0.
        QTest::newRow("sFlag number 0") << QByteArray(R"("sFlag":0)") << s(u"ON1") << QVariant(0.0);
        QTest::newRow("sFlag absent is 0") << QByteArray(R"("itemname":"x")") << s(u"ON1") << QVariant(0.0);
        // OT10 tells whether there is a picture: N for an empty or missing name, Y for anything
        // else, which includes null and the number 0.
        QTest::newRow("image empty N") << QByteArray(R"("imagename":"")") << s(u"OT10") << QVariant(s(u"N"));
        QTest::newRow("image absent N") << QByteArray(R"("itemname":"x")") << s(u"OT10") << QVariant(s(u"N"));
        QTest::newRow("image null Y") << QByteArray(R"("imagename":null)") << s(u"OT10") << QVariant(s(u"Y"));
        QTest::newRow("image number Y") << QByteArray(R"("imagename":0)") << s(u"OT10") << QVariant(s(u"Y"));
    }
    void itemValues() {
        QFETCH(QByteArray, item);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        TestDatabase t;
        // The item holds just the members of its row, so the reply also shows that an item with a
        // single member is accepted.
        ItemsDownload::store(t.db(), ok("[{" + item + "}]"));
        const QVariant got = firstValue(t.db(), QStringLiteral("Batch"), field);
        if (!expected.isValid())
            QVERIFY2(got.isNull(), qPrintable(got.toString()));
        else
            QCOMPARE(got, expected);
    }

    void groupValues_data() {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QByteArray full =
            R"("itemgroupid":"3","itemgroupname":"Drinks","sFlag":"1","imagename":"d.png")";
        QTest::newRow("id") << full << s(u"ItemGroupId") << QVariant(3.0);
        QTest::newRow("name") << full << s(u"ItemGroupName") << QVariant(s(u"Drinks"));
        QTest::newRow("flag") << full << s(u"ON1") << QVariant(1.0);
        QTest::newRow("photo") << full << s(u"OT10") << QVariant(s(u"Y"));
        // Unlike the items, where an empty group name turns into a blank, the groups table keeps
        // it as empty text.
        QTest::newRow("empty name stays empty")
            << QByteArray(R"("itemgroupname":"")") << s(u"ItemGroupName") << QVariant(QString(u""_qs));
        QTest::newRow("image absent N")
            << QByteArray(R"("itemgroupid":1)") << s(u"OT10") << QVariant(s(u"N"));
    }
    void groupValues() {
        QFETCH(QByteArray, group);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        TestDatabase t;
        ItemGroupsDownload::store(t.db(), ok("[{" + group + "}]"));
        // A plain comparison is enough because no row here expects a null field.
        QCOMPARE(firstValue(t.db(), QStringLiteral("ItemGroup"), field), expected);
    }

    void nullBatchIdInThirdItem_keepsPreviousItems() {
        TestDatabase t;
        // The old item has a name that the new reply lacks, so the checks below can tell that it
        // is the old row that stayed and not one of the new ones.
        ItemsDownload::store(t.db(), ok(R"([{"itemname":"old"}])"));
        const QByteArray reply = R"([{"itemname":"a","batchid":"1"},{"itemname":"b","batchid":"2"},)"
                                 R"({"itemname":"c","batchid":null}])";
        QVERIFY_THROWS_EXCEPTION(ReplyError, ItemsDownload::store(t.db(), ok(reply)));
        QCOMPARE(rowCount(t.db(), u"Batch"_qs), 1);
        QCOMPARE(firstValue(t.db(), u"Batch"_qs, u"ItemName"_qs), QVariant(u"old"_qs));
    }

    void idTexts_itemsKeepText_ordersSendNumber_data() {
        QTest::addColumn<QVariant>("userId");
        QTest::addColumn<QString>("ordersId");
        QTest::addColumn<QString>("itemsId");
        QTest::newRow("0012") << QVariant(u"0012"_qs) << s(u"12") << s(u"0012");
        // A null text becomes 0 in the orders request, whereas items send nothing for it.
        QTest::newRow("empty") << QVariant(QString()) << s(u"0") << QString();
        // An id held as a double goes out without a decimal part in both requests: 42.0 gives 42.
        QTest::newRow("number") << QVariant(42.0) << s(u"42") << s(u"42");
        // The number is read up to the first letter, so orders send 12 and items keep the whole
        // 12ab.
        QTest::newRow("text with letters") << QVariant(u"12ab"_qs) << s(u"12") << s(u"12ab");
    }
    void idTexts_itemsKeepText_ordersSendNumber() {
        QFETCH(QVariant, userId);
        QFETCH(QString, ordersId);
        QFETCH(QString, itemsId);
        QCOMPARE(OrdersDownload::idText(userId), ordersId);
        QCOMPARE(ItemsDownload::idText(userId), itemsId);
    }
};

// Builds a main() that needs no display. The generated code of the test class is included right
// after it, because the class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDownloadValues)
#include "tst_download_values.moc"

#include "JsonSuite.h"
#include "platform/net/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// y_ texts must be read, n_ texts refused; i_ texts may go either way but must end.
void addSuiteRows(const QString& folder) {
    for (const test::JsonSuiteFile& file : test::jsonSuiteFiles(folder)) {
        const QByteArray& text = file.text;
        const QString& name = file.name;
        // Our contract reads only a leading object or array; top-level scalars give nothing.
        qsizetype i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        const bool container = i < text.size() && (text[i] == '[' || text[i] == '{');
        const QChar kind = name.at(0);
        const int expected = kind == u'y' ? (container ? 1 : 0) : kind == u'n' ? 0 : -1;
        QTest::newRow(qPrintable(name)) << text << expected;
    }
}

} // namespace

class TestParseJson : public QObject {
    Q_OBJECT

private slots:
    void contract_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty text") << QByteArray() << false;
        QTest::newRow("starts with a letter") << QByteArray("null") << false;
        QTest::newRow("a bare number") << QByteArray("12") << false;
        QTest::newRow("a bare string") << QByteArray("\"x\"") << false;
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("leading CR LF TAB blank") << QByteArray("\r\n\t [1]") << true;
        QTest::newRow("trailing blanks") << QByteArray("[1] \r\n") << true;
        QTest::newRow("trailing garbage") << QByteArray("[1]x") << false;
        QTest::newRow("two values") << QByteArray("[1][2]") << false;
        QTest::newRow("cut off") << QByteArray("[{\"a\":1},") << false;
        QTest::newRow("leading form feed") << QByteArray("\f[1]") << false;
        QTest::newRow("byte order mark is skipped") << QByteArray("\xEF\xBB\xBF[1]") << true;
        QTest::newRow("only one byte order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[1]") << false;
        QTest::newRow("byte order mark after a blank") << QByteArray(" \xEF\xBB\xBF[1]") << false;
        QTest::newRow("single quotes") << QByteArray("['a']") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]") << false;
        QTest::newRow("deep but allowed") << QByteArray(500, '[') + QByteArray(500, ']') << true;
    }
    void contract() {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QCOMPARE(ParseJson(text).has_value(), readable);
    }

    void numbers_areDoubles() {
        const auto value = ParseJson("[12, 1.5, -0, 1e3, 12345678901234567890]");
        QVERIFY(value && value->isArray());
        const QJsonArray a = value->toArray();
        for (const auto& v : a)
            QVERIFY(v.isDouble());
        QCOMPARE(a.at(0).toDouble(), 12.0);
        QCOMPARE(a.at(1).toDouble(), 1.5);
        QCOMPARE(a.at(3).toDouble(), 1000.0);
        QCOMPARE(a.at(4).toDouble(), 12345678901234567890.0);
    }

    void absentMember_readsAsAnEmptyValue() {
        const auto value = ParseJson(R"([{"qty":"2","remarks":null}])");
        QVERIFY(value);
        const QJsonObject o = value->toArray().at(0).toObject();
        QVERIFY(o.value(u"city"_s).isUndefined());
        QCOMPARE(o.value(u"city"_s).toString(), QString());
        QCOMPARE(o.value(u"city"_s).toDouble(), 0.0);
        QVERIFY(o.value(u"remarks"_s).isNull());
    }

    void membersAreMatchedWithCase() {
        const auto value = ParseJson(R"({"sFlag":"1"})");
        QVERIFY(value);
        QCOMPARE(value->toObject().value(u"sFlag"_s).toString(), u"1"_s);
        QVERIFY(value->toObject().value(u"sflag"_s).isUndefined());
    }

    void escapes_areRead() {
        const auto value = ParseJson("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"]");
        QVERIFY(value);
        QCOMPARE(value->toArray().at(0).toString(), u"\"\\/\b\f\n\r\té😀"_s);
    }

    void arrayOrder_isKept() {
        const auto value = ParseJson("[3,1,2]");
        QVERIFY(value);
        QCOMPARE(value->toArray(), QJsonArray({3, 1, 2}));
    }

    void hundredThousandOpeningBrackets_giveNothing() {
        QVERIFY(!ParseJson(QByteArray(100000, '[')));
        QVERIFY(!ParseJson(QByteArray(100000, '[') + QByteArray(100000, ']')));
        QVERIFY(!ParseJson(QByteArray("[") + QByteArray(100000, '{')));
    }

    void keptSuiteFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        addSuiteRows(QStringLiteral(ORVANE_JSON_FIXTURES));
    }
    void keptSuiteFiles() { checkSuiteFile(); }

    void wholeSuite_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        const QString folder = test::sharedJsonSuiteFolder();
        if (folder.isEmpty())
            QTest::newRow("no suite") << QByteArray() << -2;
        else
            addSuiteRows(folder);
    }
    void wholeSuite() { checkSuiteFile(); }

private:
    void checkSuiteFile() {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        if (expected == -2)
            QSKIP("the JSONTestSuite files are not present");
        const bool read = ParseJson(text).has_value();
        if (expected >= 0)
            QCOMPARE(read, expected == 1);
    }
};

QTEST_GUILESS_MAIN(TestParseJson)
#include "tst_parsejson.moc"

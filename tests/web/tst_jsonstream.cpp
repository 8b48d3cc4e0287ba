#include "JsonSuite.h"
#include "platform/net/Json.h"
#include "platform/net/JsonStream.h"

#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

namespace {

using Outcome = JsonArrayStream::Outcome;

struct Read {
    Outcome outcome = Outcome::Unreadable;
    QList<QByteArray> cells; // per record: "qty|name" as the members were found
};

QByteArray cellText(const JsonScalar& m) {
    switch (m.kind) {
    case JsonScalar::Kind::Missing:
        return "-";
    case JsonScalar::Kind::Null:
        return "null";
    case JsonScalar::Kind::Bool:
        return m.boolean ? "true" : "false";
    case JsonScalar::Kind::Number:
        return QByteArray::number(m.number, 'g', 17);
    case JsonScalar::Kind::String:
        return '"' + QByteArray(m.text.data(), qsizetype(m.text.size())) + '"';
    case JsonScalar::Kind::Container:
        return "{}";
    }
    return {};
}

// Feeds the text in pieces of `piece` bytes (0: at once) with batches of about `batch` bytes.
Read readStreamed(const QByteArray& text, qsizetype piece, qsizetype batch) {
    Read read;
    JsonArrayStream stream({"qty", "name"}, [&](qsizetype number, bool isObject, const JsonScalar* m) {
        if (number != read.cells.size() + 1)
            qFatal("records out of order");
        read.cells << (isObject ? cellText(m[0]) + '|' + cellText(m[1]) : QByteArray("not an object"));
    });
    stream.setBatchBytes(batch);
    bool going = true;
    if (piece <= 0) {
        going = stream.feed(text);
    } else {
        for (qsizetype i = 0; going && i < text.size(); i += piece)
            going = stream.feed(text.constData() + i, std::min(piece, text.size() - i));
    }
    read.outcome = stream.finish();
    return read;
}

// ParseJson's verdict in the stream's terms: an array is read, an object is no list, the rest unreadable.
Outcome parseJsonVerdict(const QByteArray& text) {
    if (text == "null" || text == "\xEF\xBB\xBFnull")
        return Outcome::Nothing;
    const auto parsed = ParseJson(text);
    if (!parsed)
        return Outcome::Unreadable;
    return parsed->isArray() ? Outcome::Array : Outcome::NotAnArray;
}

void addSuiteRows(const QString& folder) {
    for (const test::JsonSuiteFile& file : test::jsonSuiteFiles(folder))
        QTest::newRow(qPrintable(file.name)) << file.text << file.name;
}

} // namespace

class TestJsonStream : public QObject {
    Q_OBJECT

private slots:
    void records_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("cells"); // records joined by ";"
        QTest::newRow("two records") << QByteArray(R"([{"qty":"2","name":"Tea"},{"qty":1.5}])")
                                     << int(Outcome::Array) << QByteArray(R"("2"|"Tea";1.5|-)");
        QTest::newRow("empty list") << QByteArray(" [ ] ") << int(Outcome::Array) << QByteArray();
        QTest::newRow("null") << QByteArray("null") << int(Outcome::Nothing) << QByteArray();
        QTest::newRow("null after a byte-order mark")
            << QByteArray("\xEF\xBB\xBFnull") << int(Outcome::Nothing) << QByteArray();
        QTest::newRow("null with a blank") << QByteArray(" null") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[{\"qty\":1}]") << int(Outcome::Array) << QByteArray("1|-");
        QTest::newRow("two byte-order marks")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[1]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("mark after a blank")
            << QByteArray(" \xEF\xBB\xBF[1]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("object") << QByteArray(R"({"qty":1})") << int(Outcome::NotAnArray) << QByteArray();
        QTest::newRow("bare number") << QByteArray("12") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("element not an object") << QByteArray(R"([17,{"qty":null}])") << int(Outcome::Array)
                                               << QByteArray("not an object;null|-");
        QTest::newRow("last of a repeated member counts")
            << QByteArray(R"([{"qty":1,"qty":2}])") << int(Outcome::Array) << QByteArray("2|-");
        QTest::newRow("member matched with case")
            << QByteArray(R"([{"QTY":1,"name":{"a":[1]}}])") << int(Outcome::Array) << QByteArray("-|{}");
        QTest::newRow("escaped key") << QByteArray(R"([{"q\u0074y":"\u00e9\n"}])") << int(Outcome::Array)
                                     << QByteArray("\"\xC3\xA9\n\"|-");
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"([{"qty":123456789012345678901234567890}])") << int(Outcome::Array)
            << QByteArray("1.2345678901234568e+29|-");
        QTest::newRow("trailing comma") << QByteArray("[1,]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("leading comma") << QByteArray("[,1]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("double comma") << QByteArray("[1,,2]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("closed by a brace") << QByteArray("[1}") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("text after the array")
            << QByteArray("[1] x") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("second array") << QByteArray("[1][2]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("cut off") << QByteArray(R"([{"qty":1},{"qty")") << int(Outcome::Unreadable)
                                 << QByteArray();
        QTest::newRow("invalid UTF-8 in a member we do not read")
            << QByteArray("[{\"qty\":1,\"other\":\"\xC3\x28\"}]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("bad number in a member we do not read")
            << QByteArray(R"([{"qty":1,"other":01}])") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("comma and bracket inside strings")
            << QByteArray("[{\"name\":\"a,]\\\"}\"},{\"name\":\"b\"}]") << int(Outcome::Array)
            << QByteArray("-|\"a,]\"}\";-|\"b\"");
        // A quote after an even number of backslashes ends the text; after an odd number it is part of it.
        QTest::newRow("backslashes before quotes")
            << QByteArray("[{\"name\":\"x\\\\\"},{\"name\":\"\\\\\\\"],\"},{\"name\":\"\\\\\\\\\"}]")
            << int(Outcome::Array)
            << QByteArray("-|\"x\\\";-|\"\\\"],\";-|\"\\\\\"");
        QTest::newRow("members in another order from record to record")
            << QByteArray(R"([{"qty":1,"name":"a"},{"name":"b","qty":2},{"qt":0,"other":1,"qty":3},{"name":"c"}])")
            << int(Outcome::Array) << QByteArray(R"(1|"a";2|"b";3|-;-|"c")");
    }
    // Fed at once and byte by byte, in batches of one element and of a megabyte: the same records.
    void records() {
        QFETCH(QByteArray, text);
        QFETCH(int, outcome);
        QFETCH(QByteArray, cells);
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
            for (const qsizetype batch : {qsizetype(1), qsizetype(1) << 20}) {
                const Read read = readStreamed(text, piece, batch);
                const QByteArray context =
                    "piece " + QByteArray::number(piece) + ", batch " + QByteArray::number(batch);
                QVERIFY2(int(read.outcome) == outcome, context.constData());
                if (outcome == int(Outcome::Array))
                    QVERIFY2(read.cells.join(';') == cells,
                             QByteArray(context + ": " + read.cells.join(';')).constData());
            }
        }
    }

    void largeArray_readInManyBatches() {
        QByteArray text = "[";
        for (int i = 0; i < 20000; ++i)
            text += (i ? "," : "") + QByteArray(R"({"qty":)") + QByteArray::number(i) + R"(,"name":"n"})";
        text += "]";
        const Read read = readStreamed(text, 4096, 10000);
        QCOMPARE(read.outcome, Outcome::Array);
        QCOMPARE(read.cells.size(), 20000);
        QCOMPARE(read.cells.last(), QByteArray(R"(19999|"n")"));
    }

    void hundredThousandOpeningBrackets_areUnreadable() {
        QCOMPARE(readStreamed(QByteArray(100000, '['), 0, 1 << 20).outcome, Outcome::Unreadable);
        QCOMPARE(readStreamed(QByteArray(100000, '[') + QByteArray(100000, ']'), 0, 1 << 20).outcome,
                 Outcome::Unreadable);
    }

    // Every JSONTestSuite parsing file: the streamed reading gives ParseJson's verdict for y_ and n_ texts
    // (so y_ texts are read, n_ refused), whatever the pieces and batches; i_ texts end either way.
    void wholeSuite_sameVerdictAsParseJson_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        const QString folder = test::sharedJsonSuiteFolder();
        if (folder.isEmpty())
            QTest::newRow("no suite") << QByteArray() << QString();
        else
            addSuiteRows(folder);
        addSuiteRows(QStringLiteral(ORVANE_JSON_FIXTURES));
    }
    void wholeSuite_sameVerdictAsParseJson() {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        if (name.isEmpty())
            QSKIP("the JSONTestSuite files are not present");
        const Outcome expected = parseJsonVerdict(text);
        if (name.startsWith(u'y'))
            QVERIFY(expected != Outcome::Unreadable ||
                    !(text.trimmed().startsWith('[') || text.trimmed().startsWith('{')));
        if (name.startsWith(u'n'))
            QCOMPARE(expected, Outcome::Unreadable);
        // An i_ text is the reader's choice: it must only end. The streamed reader takes a number too
        // small for a double as 0 where ParseJson refuses it (i_number_real_underflow and its kin).
        const bool readersMayDiffer = name.startsWith(u'i');
        for (const qsizetype piece : {qsizetype(0), qsizetype(1)})
            for (const qsizetype batch : {qsizetype(1), qsizetype(1) << 20})
                if (const Outcome got = readStreamed(text, piece, batch).outcome; !readersMayDiffer)
                    QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TestJsonStream)
#include "tst_jsonstream.moc"

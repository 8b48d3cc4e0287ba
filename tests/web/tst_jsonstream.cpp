/*
 * Compares two ways of reading a reply: JsonArrayStream, fed in pieces and handing on records in
 * batches, and ParseJson, which takes the whole text. readStreamed turns a streamed reading into
 * an outcome and a line of text per record, and parseJsonVerdict puts ParseJson's result in the
 * same terms. The tests then demand that neither the cut of the input nor the batch size changes a
 * verdict or the records of a readable array. Their texts come from fixed rows, the JSON suite
 * files, generated replies with awkward values, and random numbers.
 */
#include "JsonSuite.h"
#include "platform/net/Json.h"
#include "platform/net/JsonStream.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

namespace {

using Outcome = JsonArrayStream::Outcome;

struct Read {
    Outcome outcome = Outcome::Unreadable;
    QList<QByteArray> cells; // per record: "qty|name" as the members were found
};

// 17 digits tell every double apart; Qt writes -0 as "0", so its sign is added here.
QByteArray numberText(double d) {
    return d == 0 && std::signbit(d) ? QByteArray("-0") : QByteArray::number(d, 'g', 17);
}

// Keeps apart what a careless comparison would merge: a missing member is -, a null one null, and
// strings stand in quotes, so the text "2" differs from the number 2. Strings are not escaped
// again, and an array or object of whatever content shows as {}.
QByteArray cellText(const JsonScalar& m) {
    switch (m.kind) {
    case JsonScalar::Kind::Missing:
        return "-";
    case JsonScalar::Kind::Null:
        return "null";
    case JsonScalar::Kind::Bool:
        return m.boolean ? "true" : "false";
    case JsonScalar::Kind::Number:
        return numberText(m.number);
    case JsonScalar::Kind::String:
        return '"' + QByteArray(m.text.data(), qsizetype(m.text.size())) + '"';
    case JsonScalar::Kind::Container:
        return "{}";
    }
    return {};
}

// Feeds the text in pieces of `piece` bytes (0: at once; below 0: of 1 to -piece bytes at random, from
// `seed`) with batches of about `batch` bytes.
Read readStreamed(const QByteArray& text, qsizetype piece, qsizetype batch, quint32 seed = 1) {
    Read read;
    // The members of m stand in the order asked for, so m[0] is qty and m[1] is name; they are
    // looked at for objects only. Record numbers start at 1, and the count has to match the cells
    // gathered so far, so a lost, repeated or swapped record stops the program at once.
    JsonArrayStream stream({"qty", "name"}, [&](qsizetype number, bool isObject, const JsonScalar* m) {
        if (number != read.cells.size() + 1)
            qFatal("records out of order");
        read.cells << (isObject ? cellText(m[0]) + '|' + cellText(m[1]) : QByteArray("not an object"));
    });
    stream.setBatchBytes(batch);
    // When feed returns false the loops stop feeding, but finish() is still called, as it gives
    // the outcome for broken and whole texts alike.
    bool going = true;
    if (piece == 0) {
        going = stream.feed(text);
    } else if (piece < 0) {
        QRandomGenerator random(seed);
        for (qsizetype i = 0, size = 0; going && i < text.size(); i += size) {
            // For piece = -64, bounded(64) gives 0 to 63 and the added 1 makes it 1 to 64, so the
            // loop moves on each time; min keeps the last piece inside the text.
            size = std::min(text.size() - i, qsizetype(random.bounded(quint32(-piece))) + 1);
            going = stream.feed(text.constData() + i, size);
        }
    } else {
        for (qsizetype i = 0; going && i < text.size(); i += piece)
            going = stream.feed(text.constData() + i, std::min(piece, text.size() - i));
    }
    read.outcome = stream.finish();
    return read;
}

// ParseJson's verdict in the stream's terms: an array is read, any other valid value is no list (null
// empties), the rest unreadable.
Outcome parseJsonVerdict(const QByteArray& text) {
    const QByteArray value = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    // Asked first because ParseJson gives no value for a bare scalar and null would end up as
    // NotAnArray. IsJsonText is needed beside trimmed(), which also strips characters that JSON
    // does not allow as blanks, such as a form feed.
    if (IsJsonText(text) && value.trimmed() == "null")
        return Outcome::Nothing;
    const auto parsed = ParseJson(text);
    // ParseJson refuses valid scalars such as 42 as well as broken text; IsJsonText separates the
    // two, giving NotAnArray for 42 and Unreadable for 042.
    if (!parsed)
        return IsJsonText(text) ? Outcome::NotAnArray : Outcome::Unreadable;
    return parsed->isArray() ? Outcome::Array : Outcome::NotAnArray;
}

// mustRead: 1 the text must be read, 0 it must be refused, -1 either. cells: the records the text holds
// ("qty|name" joined by ";"), or empty when only the readings are compared with each other.
void addRow(const QString& name, const QByteArray& text, int mustRead, const QByteArray& cells = {}) {
    // The values must follow the column order of everyText_sameVerdictAndRecordsHoweverCut_data.
    // The name is stored as a column too, since the test seeds its random cuts from it and takes
    // an empty one as the sign to skip.
    QTest::newRow(qPrintable(name)) << text << name << mustRead << cells;
}

void addSuiteRows(const QString& folder) {
    for (const test::JsonSuiteFile& file : test::jsonSuiteFiles(folder)) {
        // y_ texts must be read (but a bare scalar is no reply), n_ refused, i_ either way.
        const QByteArray trimmed = file.text.trimmed();
        // A y_ file holding [1] gets 1, one holding 42 gets -1, and an n_ file gets 0 whatever it
        // starts with.
        const bool container = trimmed.startsWith('[') || trimmed.startsWith('{');
        const int mustRead = file.name.startsWith(u'y')   ? (container ? 1 : -1)
                             : file.name.startsWith(u'n') ? 0
                                                          : -1;
        addRow(file.name, file.text, mustRead);
    }
}

// A member's value as JSON, and as cellText shows it once read.
struct MemberValue {
    QByteArray json;
    QByteArray cell;
};

// Members of every kind, among them the numbers and strings the fast reader refuses.
QList<MemberValue> memberValues() {
    // Numbers out of a double's range become infinities or zeros that keep their sign.
    // 18446744073709551616 is 2^64 and -9223372036854775809 lies one below the smallest signed
    // 64-bit integer, so both go beyond the integer types. -0 reads as plain 0 while -0.0 keeps
    // its sign. A surrogate without its partner becomes U+FFFD, written EF BF BD. The literal
    // before "A" is split because a hex escape would otherwise take the A as a further digit.
    return {
        {"1e-400", "0"},
        {"-1e-400", "-0"},
        {"1e400", "inf"},
        {"-1e400", "-inf"},
        {"18446744073709551616", "1.8446744073709552e+19"},
        {"-9223372036854775809", "-9.2233720368547758e+18"},
        {"9223372036854775807", "9.2233720368547758e+18"},
        {"1e-310", "9.9999999999999694e-311"},
        {"4.9406564584124654e-324", "4.9406564584124654e-324"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"-0", "0"},
        {"-0.0", "-0"},
        {"0", "0"},
        {"12", "12"},
        {"-1.5E2", "-150"},
        {R"("\ud800")", "\"\xEF\xBF\xBD\""},
        {R"("\udc00")", "\"\xEF\xBF\xBD\""},
        {R"("\ud800x")", "\"\xEF\xBF\xBDx\""},
        {R"("\ud800\u0041")", "\"\xEF\xBF\xBD"
                              "A\""},
        {R"("\ud83dx\ud800\ud800")", "\"\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {R"("\ud83d\ude00\u00e9")", "\"\xF0\x9F\x98\x80\xC3\xA9\""},
        {R"("a,]\"}\\")", R"("a,]"}\")"},
        {R"("")", R"("")"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {"[]", "{}"},
        {"{}", "{}"},
        {R"({"qty":[1e400,{"name":"\ud800"}],"b":",]"})", "{}"},
        {R"([[],[[-1e-400]],"]",18446744073709551616])", "{}"},
    };
}

// A long text with escapes, a lone surrogate and a comma on the way, as JSON and as read.
MemberValue longString(int size) {
    MemberValue v{"\"", "\""};
    for (int i = 0; i < size; ++i) {
        const int kind = i % 997;
        v.json += kind == 100   ? R"(\n)"
                  : kind == 200 ? R"(\ud800)"
                  : kind == 300 ? R"(\u00e9)"
                  : kind == 400 ? ","
                                : "x";
        v.cell += kind == 100   ? "\n"
                  : kind == 200 ? "\xEF\xBF\xBD"
                  : kind == 300 ? "\xC3\xA9"
                  : kind == 400 ? ","
                                : "x";
    }
    v.json += '"';
    v.cell += '"';
    return v;
}

// Replies made here: arrays of records with members of every kind, and a few broken ones.
void addGeneratedRows() {
    const QList<MemberValue> values = memberValues();
    QByteArrayList texts;
    QByteArrayList cells;
    for (int i = 0; i < values.size(); ++i) {
        // The name carries the index, so a record in the wrong place shows up in the comparison.
        // Value 13 is 12, which gives {"qty":12,"name":"r13"} and the cell 12|"r13".
        const QByteArray n = QByteArray::number(i);
        texts << R"({"qty":)" + values[i].json + R"(,"name":"r)" + n + R"("})";
        cells << values[i].cell + "|\"r" + n + '"';
    }
    addRow(u"generated: every kind as qty"_s, '[' + texts.join(',') + ']', 1, cells.join(';'));
    texts.clear();
    cells.clear();
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        texts << R"({"other":)" + values[i].json + R"(,"name":)" + values[i].json + R"(,"qty":)" + n + '}';
        cells << n + '|' + values[i].cell;
    }
    addRow(u"generated: every kind as name"_s, '[' + texts.join(',') + ']', 1, cells.join(';'));
    texts.clear();
    for (const MemberValue& v : values)
        texts << v.json;
    addRow(u"generated: every kind as an element"_s, '[' + texts.join(',') + ']', 1);
    // Small replies, cut at every position.
    for (int i = 0; i < values.size(); ++i)
        addRow(u"generated: alone %1"_s.arg(QString::fromUtf8(values[i].json)),
               R"([{"qty":)" + values[i].json + R"(},{"name":)" + values[i].json + R"(,"qty":1,"x":)" +
                   values[i].json + "}]",
               1, values[i].cell + "|-;1|" + values[i].cell);
    texts.clear();
    cells.clear();
    for (int i = 0; i < 400; ++i) {
        const MemberValue& a = values[i % values.size()];
        // i = 0 pairs values 0 and 3, i = 1 values 1 and 10. As 7 has no factor in common with the
        // 30 values, each value also comes up once as a name in any 30 records running.
        const MemberValue& b = values[(i * 7 + 3) % values.size()];
        texts << R"({"qty":)" + a.json + R"(,"name":)" + b.json + '}';
        cells << a.cell + '|' + b.cell;
    }
    addRow(u"generated: many records"_s, '[' + texts.join(',') + ']', 1, cells.join(';'));
    const MemberValue l1 = longString(6000);
    const MemberValue l2 = longString(9000);
    addRow(u"generated: long strings"_s,
           R"([{"name":)" + l1.json + R"(,"qty":1e400},{"name":)" + l2.json + R"(},{"x":)" + l2.json + "}]",
           1, "inf|" + l1.cell + ";-|" + l2.cell + ";-|-");
    // The last of a repeated member counts, also when one of the two is of a kind the fast reader
    // refuses: 1e400 gives way to 2, and 1 to -1e-400, read as -0.
    addRow(u"generated: repeated members"_s,
           R"([{"qty":1e400,"qty":2,"name":"\ud800","name":"b"},{"qty":1,"qty":-1e-400}])", 1,
           R"(2|"b";-0|-)");
    addRow(u"generated: blanks everywhere"_s,
           "\xEF\xBB\xBF \r\n[ {\"qty\" : 1e400 ,\"name\":\"\\ud800\"} ,\t{ } , 1e-400 ] \n", 1,
           "inf|\"\xEF\xBF\xBD\";-|-;not an object");
    // The nesting limit is the same on both readers, and wherever the batches end.
    const auto nested = [](int depth, const QByteArray& inner) -> QByteArray {
        // depth counts the outermost array, so depth - 1 brackets are added on each side of inner.
        // The record behind the nest shows that reading went on: for 1000 levels the cells are
        // "not an object" and then -0|-.
        return '[' + QByteArray(depth - 1, '[') + inner + QByteArray(depth - 1, ']') + R"(,{"qty":-0.0}])";
    };
    addRow(u"generated: nested to the limit"_s, nested(1000, "1"), 1, "not an object;-0|-");
    addRow(u"generated: nested to the limit around a huge number"_s, nested(1000, "1e400"), 1,
           "not an object;-0|-");
    addRow(u"generated: nested beyond the limit"_s, nested(1001, "1"), 0);
    addRow(u"generated: nested beyond the limit around a huge number"_s, nested(1001, "1e400"), 0);
    // Each break from here to the invalid UTF-8 comes with a huge or tiny number or a lone
    // surrogate, which the fast reader refuses, so the other reader has to refuse the text as well
    // and not read past the break.
    addRow(u"generated: cut off after a lone surrogate"_s, R"([{"qty":1e400},{"name":"\ud800)", 0);
    addRow(u"generated: trailing comma after a huge number"_s, R"([{"qty":1e400},])", 0);
    addRow(u"generated: bad number after a tiny one"_s, R"([{"qty":1e-400},{"qty":01}])", 0);
    addRow(u"generated: invalid UTF-8 beside a huge number"_s, "[{\"qty\":1e400,\"x\":\"\xC3\x28\"}]", 0);
    // mustRead 1 means not Unreadable: an object is valid JSON, so the verdict here is NotAnArray
    // and there are no cells to give.
    addRow(u"generated: object with a huge number"_s, R"({"qty":1e400})", 1);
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
        // The stream takes blanks around null, whereas isNothingReply in tst_httpclient.cpp turns
        // down the same body, so the two tests for nothing are not interchangeable.
        QTest::newRow("null after a blank") << QByteArray(" null") << int(Outcome::Nothing) << QByteArray();
        QTest::newRow("null before a blank") << QByteArray("null ") << int(Outcome::Nothing) << QByteArray();
        QTest::newRow("null between line ends")
            << QByteArray("\xEF\xBB\xBF\r\n null\t\n") << int(Outcome::Nothing) << QByteArray();
        QTest::newRow("null twice") << QByteArray("null null") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[{\"qty\":1}]") << int(Outcome::Array) << QByteArray("1|-");
        // One mark at the very start is skipped. A second one, or one behind a blank, is a stray
        // character outside a string and breaks the text.
        QTest::newRow("two byte-order marks")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[1]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("mark after a blank")
            << QByteArray(" \xEF\xBB\xBF[1]") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("object") << QByteArray(R"({"qty":1})") << int(Outcome::NotAnArray) << QByteArray();
        QTest::newRow("bare number") << QByteArray("42") << int(Outcome::NotAnArray) << QByteArray();
        QTest::newRow("false") << QByteArray("false") << int(Outcome::NotAnArray) << QByteArray();
        QTest::newRow("a text of one blank")
            << QByteArray("\" \"") << int(Outcome::NotAnArray) << QByteArray();
        QTest::newRow("bad number") << QByteArray("042") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("text cut off") << QByteArray("\" ") << int(Outcome::Unreadable) << QByteArray();
        QTest::newRow("element not an object") << QByteArray(R"([17,{"qty":null}])") << int(Outcome::Array)
                                               << QByteArray("not an object;null|-");
        QTest::newRow("last of a repeated member counts")
            << QByteArray(R"([{"qty":1,"qty":2}])") << int(Outcome::Array) << QByteArray("2|-");
        // Keys are compared with case, so QTY leaves qty missing; name holds an object and shows
        // as {}.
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
        // Skipped members still have to be valid: C3 opens a two-byte UTF-8 sequence and 28 cannot
        // continue it, and the next row does the same with a number that has a leading zero.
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
            << int(Outcome::Array) << QByteArray("-|\"x\\\";-|\"\\\"],\";-|\"\\\\\"");
        // 1e-310 is still in range, but as a denormal it has fewer bits, so printed with 17 digits
        // it shows as 9.9999999999999694e-311.
        QTest::newRow("numbers beyond a double's range and below it")
            << QByteArray(R"([{"qty":1e400},{"qty":-1e400},{"qty":1e-400},{"qty":-1e-400},{"qty":1e-310}])")
            << int(Outcome::Array) << QByteArray("inf|-;-inf|-;0|-;-0|-;9.9999999999999694e-311|-");
        QTest::newRow("minus zero") << QByteArray(R"([{"qty":-0},{"qty":-0.0},{"qty":-0e3}])")
                                    << int(Outcome::Array) << QByteArray("0|-;-0|-;-0|-");
        QTest::newRow("lone surrogate escapes")
            << QByteArray(
                   R"([{"name":"\ud800"},{"name":"\udc00x"},{"name":"\ud800\u0041"},{"name":"\ud83d\ude00"}])")
            << int(Outcome::Array)
            << QByteArray("-|\"\xEF\xBF\xBD\";-|\"\xEF\xBF\xBDx\";-|\"\xEF\xBF\xBD"
                          "A\";-|\"\xF0\x9F\x98\x80\"");
        QTest::newRow("key with a lone surrogate is none of ours")
            << QByteArray(R"([{"q\ud800":1,"qty":2,"?":3}])") << int(Outcome::Array) << QByteArray("2|-");
        // The order of members can change between records, and a key that is merely the beginning
        // of another, such as qt, must not pass for qty.
        QTest::newRow("members in another order from record to record")
            << QByteArray(
                   R"([{"qty":1,"name":"a"},{"name":"b","qty":2},{"qt":0,"other":1,"qty":3},{"name":"c"}])")
            << int(Outcome::Array) << QByteArray(R"(1|"a";2|"b";3|-;-|"c")");
    }
    // Fed at once and byte by byte, in batches of one element and of a megabyte: the same records.
    void records() {
        QFETCH(QByteArray, text);
        QFETCH(int, outcome);
        QFETCH(QByteArray, cells);
        // Pieces of 1 and 3 bytes split multi-byte characters, escapes and numbers; a batch limit
        // of 1 makes batches as small as they get, while a megabyte holds each of these texts
        // whole.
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

    // A broken reply hands on its records up to the break, in every batch size, so that an error in one of
    // them comes before the break, as it does in the reply.
    void brokenReply_recordsBeforeTheBreakHandedOn_whateverTheBatch_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cells");
        QTest::newRow("bad element") << QByteArray(R"([{"qty":1},{"qty":2},x,{"qty":3}])")
                                     << QByteArray("1|-;2|-");
        QTest::newRow("bad member") << QByteArray(R"([{"qty":1},{"qty":2},{"qty":01}])")
                                    << QByteArray("1|-;2|-");
        QTest::newRow("cut off") << QByteArray(R"([{"qty":1},{"qty":2},{"qty")") << QByteArray("1|-;2|-");
        // The second record is complete but not handed on, because nothing behind it shows that
        // the element has ended. In the next row a stray brace follows it, and there it is handed
        // on.
        QTest::newRow("cut off after a whole element")
            << QByteArray(R"([{"qty":1},{"qty":2})") << QByteArray("1|-");
        QTest::newRow("closed by a brace") << QByteArray(R"([{"qty":1},{"qty":2}})") << QByteArray("1|-;2|-");
        QTest::newRow("trailing comma") << QByteArray(R"([{"qty":1},{"qty":2},])") << QByteArray("1|-;2|-");
        QTest::newRow("double comma") << QByteArray(R"([{"qty":1},,{"qty":2}])") << QByteArray("1|-");
        QTest::newRow("invalid UTF-8")
            << QByteArray("[{\"qty\":1},{\"name\":\"\xC3\x28\"}]") << QByteArray("1|-");
        QTest::newRow("lone surrogate, then a break")
            << QByteArray(R"([{"name":"\ud800"},{"qty":1e400},{"qty":-}])")
            << QByteArray("-|\"\xEF\xBF\xBD\";inf|-");
    }
    void brokenReply_recordsBeforeTheBreakHandedOn_whateverTheBatch() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cells);
        // Nine bytes is the length of {"qty":1}, so with that limit batches end close to the ends
        // of records; the other two limits give the smallest batches and a single one.
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(5)})
            for (const qsizetype batch : {qsizetype(1), qsizetype(9), qsizetype(1) << 20}) {
                const Read read = readStreamed(text, piece, batch);
                const QByteArray context = "piece " + QByteArray::number(piece) + ", batch " +
                                           QByteArray::number(batch) + ": " + read.cells.join(';');
                QVERIFY2(read.outcome == Outcome::Unreadable, context.constData());
                QVERIFY2(read.cells.join(';') == cells, context.constData());
            }
    }

    void largeArray_readInManyBatches() {
        QByteArray text = "[";
        for (int i = 0; i < 20000; ++i)
            text += (i ? "," : "") + QByteArray(R"({"qty":)") + QByteArray::number(i) + R"(,"name":"n"})";
        text += "]";
        // The text is about 489,000 bytes, which makes 120 pieces and some 49 batches, and the
        // record numbers have to run on across their edges.
        const Read read = readStreamed(text, 4096, 10000);
        QCOMPARE(read.outcome, Outcome::Array);
        QCOMPARE(read.cells.size(), 20000);
        QCOMPARE(read.cells.last(), QByteArray(R"(19999|"n")"));
    }

    void hundredThousandOpeningBrackets_areUnreadable() {
        // A reader that called itself for each bracket without a limit could run out of stack
        // here. The second text is balanced, so its depth alone makes it unreadable.
        QCOMPARE(readStreamed(QByteArray(100000, '['), 0, 1 << 20).outcome, Outcome::Unreadable);
        QCOMPARE(readStreamed(QByteArray(100000, '[') + QByteArray(100000, ']'), 0, 1 << 20).outcome,
                 Outcome::Unreadable);
    }

    // Found by fuzz/orders_stream: 1001 levels are one too many for both readers, an empty innermost
    // array too.
    void nestedBeyondTheLimitAroundAnEmptyArray_isUnreadable() {
        const QByteArray text = QByteArray(1001, '[') + QByteArray(1001, ']');
        QCOMPARE(parseJsonVerdict(text), Outcome::Unreadable);
        QCOMPARE(readStreamed(text, 0, qsizetype(1) << 20).outcome, Outcome::Unreadable);
    }

    // Found by fuzz/orders_stream: U+FEFF at the start of a string or a key is a character like any other,
    // kept by both readers.
    void byteOrderMarkInsideStrings_isKeptByBothReaders() {
        const QByteArray text = "[{\"name\":\"\xEF\xBB\xBFRavi\",\"\xEF\xBB\xBFqty\":2}]";
        QCOMPARE(readStreamed(text, 0, qsizetype(1) << 20).cells.join(';'),
                 QByteArray("-|\"\xEF\xBB\xBFRavi\""));
        const QJsonValue record = (*ParseJson(text))[0];
        QCOMPARE(record[u"name"_s].toString(), QStringLiteral("\uFEFFRavi"));
        QVERIFY(record[u"qty"_s].isUndefined());
    }

    // Every JSONTestSuite parsing file, the project's kept ones and replies made here: the streamed reading
    // gives ParseJson's verdict, and the same records, fed at once, in pieces of 1 byte, 7 bytes, 4 KiB and
    // at random, in batches of every size (batch edges at every position of a small reply).
    void everyText_sameVerdictAndRecordsHoweverCut_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mustRead");
        QTest::addColumn<QByteArray>("cells");
        const QString folder = test::sharedJsonSuiteFolder();
        // With no suite folder the row has an empty name, which the test skips; the project's own
        // files and the generated rows are added either way.
        if (folder.isEmpty())
            QTest::newRow("no suite") << QByteArray() << QString() << -1 << QByteArray();
        else
            addSuiteRows(folder);
        addSuiteRows(QStringLiteral(ORVANE_JSON_FIXTURES));
        addGeneratedRows();
    }
    void everyText_sameVerdictAndRecordsHoweverCut() {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(int, mustRead);
        QFETCH(QByteArray, cells);
        if (name.isEmpty())
            QSKIP("the JSONTestSuite files are not present");
        const Outcome expected = parseJsonVerdict(text);
        // Checks the label of the text against ParseJson first; the stream is then measured
        // against that same verdict, so a mistake shared by both readers would show in the rows
        // with a known answer.
        if (mustRead >= 0)
            QCOMPARE(expected != Outcome::Unreadable, mustRead == 1);
        const Read whole = readStreamed(text, 0, qsizetype(1) << 20);
        QCOMPARE(whole.outcome, expected);
        if (!cells.isEmpty())
            QCOMPARE(whole.cells.join(';'), cells);

        struct Cut {
            qsizetype piece;
            qsizetype batch;
        };
        QList<Cut> cuts;
        for (const qsizetype piece : {0, 1, 7, 4096, -64, -9000})
            for (const qsizetype batch : {1, 7, 4096, 1 << 20})
                cuts.append({piece, batch});
        // For a text of 512 bytes this adds 511 readings to the 24 above, so longer texts are left
        // with those.
        if (text.size() <= 512)
            for (qsizetype batch = 2; batch <= text.size(); ++batch)
                cuts.append({0, batch});
        // The seed depends on the name, so that texts are cut in different places, and it is
        // printed with a failure so that the cut can be repeated.
        const quint32 seed = quint32(qHash(name));
        for (const Cut& cut : cuts) {
            const Read read = readStreamed(text, cut.piece, cut.batch, seed);
            const QByteArray context = "piece " + QByteArray::number(cut.piece) + ", batch " +
                                       QByteArray::number(cut.batch) + ", seed " + QByteArray::number(seed);
            QVERIFY2(read.outcome == whole.outcome, context.constData());
            if (whole.outcome == Outcome::Array)
                QVERIFY2(read.cells == whole.cells,
                         QByteArray(context + ": " + read.cells.join(';').left(2000)).constData());
        }
    }

    // Both readers give the same double for every number: the fast one for each number it takes (each
    // record is a batch of its own, so a number it refuses sends only its own record to the other reader).
    void numbers_sameOnBothReaders() {
        // The fixed numbers sit at the edges: the limits of signed and unsigned 64-bit integers,
        // 2^53 + 1, which no double holds, the smallest normal double, two numbers on either side
        // of half the smallest denormal, one of which rounds to 0, and the largest double with a
        // neighbour that overflows to infinity.
        QByteArrayList numbers = {"0",
                                  "-0",
                                  "0.0",
                                  "-0.0",
                                  "0e5",
                                  "-0e5",
                                  "0E-5",
                                  "1",
                                  "-1",
                                  "9223372036854775807",
                                  "9223372036854775808",
                                  "-9223372036854775808",
                                  "18446744073709551615",
                                  "18446744073709551616",
                                  "-18446744073709551616",
                                  "9007199254740993",
                                  "1e-400",
                                  "-1e-400",
                                  "1e400",
                                  "-1e400",
                                  "1e-310",
                                  "2.2250738585072011e-308",
                                  "2.2250738585072014e-308",
                                  "4.9406564584124654e-324",
                                  "2.4703282292062327e-324",
                                  "2.4703282292062328e-324",
                                  "1.7976931348623157e308",
                                  "1.7976931348623158e308",
                                  "1.7976931348623159e308",
                                  "0.1",
                                  "1e23",
                                  "8.98846567431158e307",
                                  "123456789012345678901234567890e-30"};
        QRandomGenerator random(20240611);
        const auto digits = [&random](int count) {
            QByteArray out;
            // bounded excludes its upper end, so the first digit is 1 to 9 and the rest 0 to 9; a
            // leading zero would make the integers invalid JSON.
            for (int i = 0; i < count; ++i)
                out += char('0' + random.bounded(i == 0 ? 1 : 0, 10));
            return out;
        };
        for (int i = 0; i < 6000; ++i) {
            double d = 0;
            // Random bits used as a double spread over the whole range of exponents; infinities
            // and NaN are left out because JSON cannot write them. Printing with as little as one
            // digit rounds the value, so the text may lie well away from the double it came from.
            const quint64 bits = random.generate64();
            std::memcpy(&d, &bits, sizeof d);
            if (std::isfinite(d))
                numbers << QByteArray::number(d, 'g', int(random.bounded(1, 18)));
            // A denormal.
            const quint64 small = bits & 0x800FFFFFFFFFFFFFull;
            // The mask keeps the sign and the 52 fraction bits and clears the 11 exponent bits,
            // which makes the value a denormal or zero.
            std::memcpy(&d, &small, sizeof d);
            numbers << QByteArray::number(d, 'g', int(random.bounded(1, 18)));
            numbers << (random.bounded(2) ? "-" : "") + digits(int(random.bounded(1, 23)));
            // Up to 799 digits and exponents from -330 to 319 make rounding hard and reach past
            // both ends of a double's range.
            numbers << (random.bounded(2) ? "-0." : "0.") + digits(int(random.bounded(15, 800))) + 'e' +
                           QByteArray::number(int(random.bounded(-330, 320)));
        }
        QByteArray text = "[";
        for (qsizetype i = 0; i < numbers.size(); ++i)
            text += (i ? "," : "") + QByteArray(R"({"qty":)") + numbers[i] + '}';
        text += ']';
        const Read read = readStreamed(text, 0, 1);
        QCOMPARE(read.outcome, Outcome::Array);
        QCOMPARE(read.cells.size(), numbers.size());
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            // Comparing the 17-digit texts is as strict as comparing the doubles and also tells 0
            // from -0, which == does not; |- stands for the name that these records lack.
            const double value =
                JsonNumberValue(std::string_view(numbers[i].constData(), size_t(numbers[i].size())));
            QVERIFY2(read.cells[i] == numberText(value) + "|-",
                     QByteArray(numbers[i] + " read as " + read.cells[i]).constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonStream)
#include "tst_jsonstream.moc"

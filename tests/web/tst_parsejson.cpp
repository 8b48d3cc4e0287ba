/*
 * Runs JSON texts through ParseJson, JsonNumberValue, JsonStringToUtf8 and ReadJsonTokens and
 * compares what comes back with fixed expectations. Qt Test calls each private slot; where a slot
 * has a partner ending in _data, the partner first fills a table, and the slot then runs once per
 * row and fetches its columns by name. The two suite tests take their rows from files on disk and
 * share one checking helper. The test class holds no fields, so the slots do not depend on each
 * other's order.
 */
#include "JsonSuite.h"
#include "platform/net/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <limits>
#include <string>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// 17 digits tell every double apart; Qt writes -0 as "0", so its sign is added here.
QByteArray numberText(double d) {
    // Negative zero compares equal to 0, so signbit is what separates the two. Without the added
    // sign, the rows expecting "-0" could not be told from those expecting "0".
    return d == 0 && std::signbit(d) ? QByteArray("-0") : QByteArray::number(d, 'g', 17);
}

// y_ texts must be read, n_ texts refused; i_ texts may go either way but must end.
void addSuiteRows(const QString& folder) {
    // The calling _data slot must already have added the columns text and expected, in that order,
    // because each row streams its values in by position.
    for (const test::JsonSuiteFile& file : test::jsonSuiteFiles(folder)) {
        const QByteArray& text = file.text;
        const QString& name = file.name;
        // Our contract reads only a leading object or array; top-level scalars give nothing.
        qsizetype i = 0;
        // These are the four blanks JSON knows; any other byte ends the scan. The bound is tested
        // first, so an empty or all-blank text stops at its end without being indexed there.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        const bool container = i < text.size() && (text[i] == '[' || text[i] == '{');
        const QChar kind = name.at(0);
        // A y_ file holding [1] expects 1, while a y_ file holding "x" expects 0 because its top
        // level is a scalar. An n_ file expects 0 whatever it starts with. Any other first letter
        // gives -1, which checkSuiteFile takes as no demand on the result. The name must not be
        // empty, since at(0) reads its first letter.
        const int expected = kind == u'y' ? (container ? 1 : 0) : kind == u'n' ? 0 : -1;
        QTest::newRow(qPrintable(name)) << text << expected;
    }
}

} // namespace

class TestParseJson : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a text with whether ParseJson gives a value for it; what that value contains
    // is left to the later slots.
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
        // The inner object is complete, but the outer array is never closed, so a readable
        // beginning is not enough.
        QTest::newRow("cut off") << QByteArray("[{\"a\":1},") << false;
        // C's isspace counts a form feed as blank, JSON does not.
        QTest::newRow("leading form feed") << QByteArray("\f[1]") << false;
        // A hex escape in a C++ literal runs on for as long as hex digits follow. Here the bracket
        // ends \xBF; a digit or a letter from a to f in its place would be swallowed into the
        // escape.
        QTest::newRow("byte order mark is skipped") << QByteArray("\xEF\xBB\xBF[1]") << true;
        QTest::newRow("only one byte order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[1]") << false;
        QTest::newRow("byte order mark after a blank") << QByteArray(" \xEF\xBB\xBF[1]") << false;
        QTest::newRow("single quotes") << QByteArray("['a']") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false;
        // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte, which would have to
        // lie between 80 and BF.
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]") << false;
        QTest::newRow("deep but allowed") << QByteArray(500, '[') + QByteArray(500, ']') << true;
        // This row and the next pin the limit from both sides: 1000 open containers are read, 1001
        // are refused although the brackets balance.
        QTest::newRow("at the nesting limit") << QByteArray(1000, '[') + QByteArray(1000, ']') << true;
        QTest::newRow("beyond the nesting limit") << QByteArray(1001, '[') + QByteArray(1001, ']') << false;
        // From here on, values that a double, a 64-bit integer or UTF-16 pairing cannot hold
        // exactly must still leave the text readable.
        QTest::newRow("number too small for a double") << QByteArray("[1e-400]") << true;
        QTest::newRow("number beyond a double") << QByteArray("{\"a\":-1e400}") << true;
        QTest::newRow("integer beyond 64 bits") << QByteArray("[18446744073709551616]") << true;
        QTest::newRow("lone surrogate escape") << QByteArray("[\"\\ud800\"]") << true;
    }
    void contract() {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QCOMPARE(ParseJson(text).has_value(), readable);
    }

    // isDouble is true for every JSON number, also for one QJsonValue stores as an integer.
    // QCOMPARE on doubles allows a small relative difference, so exact rounding is checked in the
    // next test, through numberText.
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

    // The nearest double, as JavaScript reads a number: the numbers simdjson refuses read too.
    void numbers_readAsTheNearestDouble_data() {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QByteArray>("value"); // as JsonNumberValue gives it, in numberText
        QTest::newRow("too small") << QByteArray("1e-400") << QByteArray("0");
        QTest::newRow("too small, negative") << QByteArray("-1e-400") << QByteArray("-0");
        QTest::newRow("too large") << QByteArray("1e400") << QByteArray("inf");
        QTest::newRow("too large, negative") << QByteArray("-1e400") << QByteArray("-inf");
        // This is 2^64, one more than the largest unsigned 64-bit integer. The negative row after
        // it is one below -2^63 and rounds to -2^63.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray("18446744073709551616") << QByteArray("1.8446744073709552e+19");
        QTest::newRow("negative integer beyond 64 bits")
            << QByteArray("-9223372036854775809") << QByteArray("-9.2233720368547758e+18");
        // Denormals have fewer significant bits, so the nearest double to 1e-310 already differs
        // from it in the 15th digit.
        QTest::newRow("denormal") << QByteArray("1e-310") << QByteArray("9.9999999999999694e-311");
        QTest::newRow("smallest denormal")
            << QByteArray("4.9406564584124654e-324") << QByteArray("4.9406564584124654e-324");
        // Half the smallest denormal is where rounding turns: just below it the result is zero,
        // just above it the smallest denormal itself. The second row is negative, so it also shows
        // that the sign survives.
        QTest::newRow("just below half the smallest denormal")
            << QByteArray("2.4703282292062327e-324") << QByteArray("0");
        QTest::newRow("just above half the smallest denormal")
            << QByteArray("-2.4703282292062328e-324") << QByteArray("-4.9406564584124654e-324");
        // The last digit decides here: ...158e308 is still nearer to the largest double, while
        // ...159e308 lies past the halfway point and becomes infinite.
        QTest::newRow("largest double")
            << QByteArray("1.7976931348623158e308") << QByteArray("1.7976931348623157e+308");
        QTest::newRow("rounds beyond the largest double")
            << QByteArray("1.7976931348623159e308") << QByteArray("inf");
        // Written as a plain integer, minus zero loses its sign; with a fraction or an exponent,
        // as in the next two rows, it keeps it.
        QTest::newRow("integer minus zero") << QByteArray("-0") << QByteArray("0");
        QTest::newRow("minus zero with a fraction") << QByteArray("-0.0") << QByteArray("-0");
        QTest::newRow("minus zero with an exponent") << QByteArray("-0e5") << QByteArray("-0");
        // The exponent itself is beyond 64 bits in these three rows, so it cannot be held in an
        // integer as it stands. A zero mantissa must win over it; otherwise the exponent's sign
        // decides between infinity and zero.
        QTest::newRow("zero with a huge exponent") << QByteArray("0e99999999999999999999") << QByteArray("0");
        QTest::newRow("huge exponent") << QByteArray("1E+99999999999999999999") << QByteArray("inf");
        QTest::newRow("huge negative exponent") << QByteArray("-1e-99999999999999999999") << QByteArray("-0");
        // Digits and exponent count together in this row and those up to "plain": 12345e305 is
        // 1.2345e309 and too large, though 1e305 would fit. Likewise 0.0000001e310 is 1e303 and in
        // range, though 1e310 would not be.
        QTest::newRow("many digits, far below") << QByteArray("123456789e-400") << QByteArray("0");
        QTest::newRow("many digits, far above") << QByteArray("12345e305") << QByteArray("inf");
        QTest::newRow("leading zeros of a fraction, far below")
            << QByteArray("0.00001e-320") << QByteArray("0");
        QTest::newRow("leading zeros of a fraction, in range")
            << QByteArray("0.0000001e310") << QByteArray("1e+303");
        QTest::newRow("a fraction below one, far above") << QByteArray("0.5e400") << QByteArray("inf");
        QTest::newRow("plain") << QByteArray("1.5") << QByteArray("1.5");
    }
    void numbers_readAsTheNearestDouble() {
        QFETCH(QByteArray, number);
        QFETCH(QByteArray, value);
        // The view borrows the bytes of number, which must stay unchanged until the last use of
        // text below.
        const std::string_view text(number.constData(), size_t(number.size()));
        QCOMPARE(numberText(JsonNumberValue(text)), value);
        const auto parsed = ParseJson("[" + number + "]");
        QVERIFY(parsed && parsed->isArray());
        const QJsonValue read = parsed->toArray().at(0);
        QVERIFY(read.isDouble());
        // QJsonValue keeps a whole double as an integer, so it has no negative zero.
        const double expected = JsonNumberValue(text);
        // The comparison with 0 also holds for -0, so both become plain zero: for -1e-400,
        // JsonNumberValue gives -0 but the value from ParseJson must print as "0".
        QCOMPARE(numberText(read.toDouble()), numberText(expected == 0 ? 0.0 : expected));
    }

    // As Qt's reader kept them: an integer in 64 bits whole, a whole double within 64 bits as an integer.
    void numbers_keptAsBefore() {
        const auto value = ParseJson("[9007199254740993, 1.5, 1e2, 9223372036854775808, 1e400]");
        QVERIFY(value);
        const QJsonArray a = value->toArray();
        // 9007199254740993 is 2^53 + 1, which no double can hold; a detour through double would
        // end in 992.
        QCOMPARE(a.at(0).toInteger(), Q_INT64_C(9007199254740993));
        QCOMPARE(a.at(0).toVariant().typeId(), int(QMetaType::LongLong));
        QCOMPARE(a.at(1).toVariant().typeId(), int(QMetaType::Double));
        // 1e2 is written with an exponent but is the whole number 100, so it is stored as an
        // integer.
        QCOMPARE(a.at(2).toVariant().typeId(), int(QMetaType::LongLong));
        // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold, so it stays
        // a double.
        QCOMPARE(a.at(3).toVariant().typeId(), int(QMetaType::Double));
        QCOMPARE(a.at(4).toDouble(), std::numeric_limits<double>::infinity());
    }

    // An escaped surrogate that is not part of a pair reads as U+FFFD, in the QJsonValue and in UTF-8 alike.
    void loneSurrogates_readAsReplacementCharacter_data() {
        // The raw string literals keep the backslashes, so each row holds the escape as it would
        // stand in JSON. EF BF BD is U+FFFD in UTF-8.
        QTest::addColumn<QByteArray>("escaped");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QByteArray>("utf8");
        const QString r(QChar(0xFFFD));
        const QByteArray u = "\xEF\xBF\xBD";
        QTest::newRow("high") << QByteArray(R"(\ud800)") << r << u;
        QTest::newRow("low") << QByteArray(R"(\udc00)") << r << u;
        QTest::newRow("high, then a letter") << QByteArray(R"(\ud83dx)") << r + u'x' << u + "x";
        QTest::newRow("high, then an escaped letter") << QByteArray(R"(\ud800\u0041)") << r + u'A' << u + "A";
        QTest::newRow("two highs") << QByteArray(R"(\uD800\uDBFF)") << r + r << u + u;
        // The low surrogate stands alone, and the pair behind it must still be joined: one
        // replacement must not eat the following escape.
        QTest::newRow("low, then a pair")
            << QByteArray(R"(\udc00\ud83d\ude00)") << r + u"😀"_s << u + "\xF0\x9F\x98\x80";
        QTest::newRow("high at the end after a letter") << QByteArray(R"(a\ud83d)") << u'a' + r << "a" + u;
        QTest::newRow("pair") << QByteArray(R"(\ud83d\ude00)") << u"😀"_s << QByteArray("\xF0\x9F\x98\x80");
        QTest::newRow("U+FFFD itself") << QByteArray(R"(\ufffd)") << r << u;
    }
    void loneSurrogates_readAsReplacementCharacter() {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, read);
        QFETCH(QByteArray, utf8);
        const auto value = ParseJson("[\"" + escaped + "\"]");
        QVERIFY(value);
        QCOMPARE(value->toArray().at(0).toString(), read);
        std::string out;
        const bool whole =
            JsonStringToUtf8(std::string_view(escaped.constData(), size_t(escaped.size())), out);
        QCOMPARE(QByteArray::fromStdString(out), utf8);
        // JsonStringToUtf8 tells a lone surrogate from an escaped U+FFFD.
        QCOMPARE(whole, escaped == "\\ufffd" || !QString(read).remove(u"😀"_s).contains(QChar(0xFFFD)));
    }

    void repeatedMember_lastOneCounts() {
        // The later a also changes type, from number to string, so the whole value must be
        // replaced.
        const auto value = ParseJson(R"({"b":1,"a":2,"b":3,"a":"x"})");
        QVERIFY(value);
        QCOMPARE(value->toObject(), QJsonObject({{u"a"_s, u"x"_s}, {u"b"_s, 3}}));
    }

    // Containers inside containers keep their own keys and values, however deep.
    void nestedContainers_keepTheirMembers() {
        const auto value = ParseJson(R"({"a":{"b":[1,{"c":2,"d":[]}],"e":"x"},"f":[{"g":{}},[[3]]],"h":4})");
        QVERIFY(value);
        const QJsonObject expected{
            {u"a"_s, QJsonObject{{u"b"_s, QJsonArray{1, QJsonObject{{u"c"_s, 2}, {u"d"_s, QJsonArray()}}}},
                                 {u"e"_s, u"x"_s}}},
            {u"f"_s, QJsonArray{QJsonObject{{u"g"_s, QJsonObject()}}, QJsonArray{QJsonArray{3}}}},
            {u"h"_s, 4}};
        QCOMPARE(value->toObject(), expected);
        // Records that name their members in the same order, some of them holding containers.
        const auto records = ParseJson(R"([{"a":1,"b":{"a":2}},{"a":3,"b":[4]},{"b":5,"a":{"b":6}}])");
        QVERIFY(records);
        // The third record turns the order round and names b before a. Values assigned by their
        // position in the earlier records, not by name, would land under the wrong key.
        QCOMPARE(records->toArray(),
                 QJsonArray({QJsonObject{{u"a"_s, 1}, {u"b"_s, QJsonObject{{u"a"_s, 2}}}},
                             QJsonObject{{u"a"_s, 3}, {u"b"_s, QJsonArray{4}}},
                             QJsonObject{{u"b"_s, 5}, {u"a"_s, QJsonObject{{u"b"_s, 6}}}}}));
    }

    // A large object, with members named twice: the last one counts.
    void largeObject_lastOfARepeatedMemberCounts() {
        QByteArray text = "{";
        // With i running to 499 and names taken modulo 300, k0 to k199 come twice and k200 to k299
        // once. So k1 is first 1, then 301, while k299 stays 299. The comma left by the last round
        // is followed by a third k0 holding a string.
        for (int i = 0; i < 500; ++i)
            text += "\"k" + QByteArray::number(i % 300) + "\":" + QByteArray::number(i) + ',';
        text += R"("k0":"last"})";
        const auto value = ParseJson(text);
        QVERIFY(value);
        const QJsonObject object = value->toObject();
        QCOMPARE(object.size(), 300);
        QCOMPARE(object.value(u"k0"_s).toString(), u"last"_s);
        QCOMPARE(object.value(u"k1"_s).toInteger(), 301);
        QCOMPARE(object.value(u"k299"_s).toInteger(), 299);
    }

    // The tokens of a readable text in order; nothing at all for a text ParseJson refuses.
    void tokens_handedOnInOrder() {
        // Records each token as its enum number, a colon and its text, such as a key's name. The
        // bytes are copied, so the record does not depend on how long the view stays valid.
        struct Tokens final : JsonTokenSink {
            QByteArrayList seen;
            void take(Token token, std::string_view text) override {
                seen << QByteArray::number(int(token)) + ':' +
                            QByteArray(text.data(), qsizetype(text.size()));
            }
        };
        Tokens tokens;
        // Keys and numbers arrive as written: the key keeps its backslash and n unresolved, and
        // 1e400 is not turned into infinity. The byte order mark and the blanks yield no token.
        QVERIFY(ReadJsonTokens("\xEF\xBB\xBF {\"a\\n\": [1e400, \"x\", true, false, null, {}]}", tokens));
        using T = JsonTokenSink::Token;
        // Must build the same form as Tokens::take. Brackets, true, false and null carry an empty
        // text, and arrays and objects share one Close.
        const auto t = [](T token, const char* text = "") -> QByteArray {
            return QByteArray::number(int(token)) + ':' + text;
        };
        QCOMPARE(tokens.seen,
                 QByteArrayList({t(T::OpenObject), t(T::Key, "a\\n"), t(T::OpenArray), t(T::Number, "1e400"),
                                 t(T::String, "x"), t(T::True), t(T::False), t(T::Null), t(T::OpenObject),
                                 t(T::Close), t(T::Close), t(T::Close)}));
        // One sink serves all three refused texts and must stay empty. In the first text the
        // error, 01, comes after three good numbers, so tokens may not be handed on before the
        // whole text has proved readable.
        Tokens refused;
        QVERIFY(!ReadJsonTokens("[1, 2, 3, 01]", refused));
        QVERIFY(!ReadJsonTokens("[1, \"\xC3\x28\"]", refused));
        QVERIFY(!ReadJsonTokens("\"x\"", refused));
        QVERIFY(refused.seen.isEmpty());
    }

    void absentMember_readsAsAnEmptyValue() {
        const auto value = ParseJson(R"([{"qty":"2","remarks":null}])");
        QVERIFY(value);
        const QJsonObject o = value->toArray().at(0).toObject();
        // An absent member is Undefined, while one present with the value null is Null. Converting
        // the absent one gives an empty string or 0, so callers that need the difference must ask
        // isUndefined.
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
        // This text is balanced, so depth alone is the reason to refuse it. Unlimited recursion
        // per level could exhaust the stack on such input.
        QVERIFY(!ParseJson(QByteArray(100000, '[') + QByteArray(100000, ']')));
        // Here the text is also malformed from the second brace on, since an object must begin
        // with a key or close.
        QVERIFY(!ParseJson(QByteArray("[") + QByteArray(100000, '{')));
    }

    void keptSuiteFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        // ORVANE_JSON_FIXTURES must expand to a string literal, because QStringLiteral joins a u
        // prefix to it.
        addSuiteRows(QStringLiteral(ORVANE_JSON_FIXTURES));
    }
    void keptSuiteFiles() { checkSuiteFile(); }

    void wholeSuite_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        const QString folder = test::sharedJsonSuiteFolder();
        // The placeholder row carries -2, which checkSuiteFile turns into a skip, so a missing
        // folder shows in the results as skipped, not as passed.
        if (folder.isEmpty())
            QTest::newRow("no suite") << QByteArray() << -2;
        else
            addSuiteRows(folder);
    }
    void wholeSuite() { checkSuiteFile(); }

private:
    // Being no slot, this is not run as a test itself, yet QFETCH works here because it reads the
    // row of the test now running. QSKIP and QCOMPARE return from this helper alone, so nothing
    // that relies on them may follow the call in a slot.
    void checkSuiteFile() {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        if (expected == -2)
            QSKIP("the JSONTestSuite files are not present");
        // Parsed even when expected is -1: the answer is then ignored, but the call must still
        // return.
        const bool read = ParseJson(text).has_value();
        if (expected >= 0)
            QCOMPARE(read, expected == 1);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include below belongs
// to it, as the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestParseJson)
#include "tst_parsejson.moc"

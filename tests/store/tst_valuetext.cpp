#include "platform/base/ValueText.h"

#include <QTest>

using namespace orvane;

class TestValueText : public QObject {
    Q_OBJECT

private slots:
    void textToNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("decimal") << "12.50" << 12.5;
        QTest::newRow("comma ends the number") << "12,50" << 12.0;
        QTest::newRow("blanks inside are skipped") << "1 000" << 1000.0;
        QTest::newRow("tabs and line feeds skipped") << "\t1\n2" << 12.0;
        QTest::newRow("leading blanks") << "   7.5" << 7.5;
        QTest::newRow("negative") << "-3.25" << -3.25;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("trailing letters") << "12abc" << 12.0;
        QTest::newRow("letters first") << "abc" << 0.0;
        QTest::newRow("currency first") << "Rs 10" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("exponent") << "1.5E3" << 1500.0;
        QTest::newRow("exponent lower case negative") << "25e-1" << 2.5;
        QTest::newRow("letter e without digits") << "3e" << 3.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("carriage return is not skipped") << "\r5" << 0.0;
        QTest::newRow("exponent out of range") << "1e999" << 0.0;
    }
    void textToNumber() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(orvane::textToNumber(text), expected);
    }

    void numberToText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 150.0 << "150";
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("large without exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("sum with binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -7.25 << "-7.25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("small") << 0.000125 << "0.000125";
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("sixteen digits rounded") << 1234567890123456.0 << "1234567890123460";
        QTest::newRow("one third") << 1.0 / 3.0 << "0.333333333333333";
    }
    void numberToText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(orvane::numberToText(value), expected);
    }

    void textToNumberThenText_roundTrips() {
        QCOMPARE(orvane::numberToText(orvane::textToNumber(u"150.00")), u"150");
    }

    void amountText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 130.5 << "130.50";
        QTest::newRow("half up") << 2.675 << "2.68";
        QTest::newRow("binary below half") << 1.005 << "1.01";
        QTest::newRow("negative half away") << -0.005 << "-0.01";
        QTest::newRow("tiny") << 0.004 << "0.00";
        QTest::newRow("carry") << 9.995 << "10.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("sum") << 10.50 + 2.25 << "12.75";
        QTest::newRow("no thousands separator") << 1234567.891 << "1234567.89";
        QTest::newRow("below one") << 0.5 << "0.50";
    }
    void amountText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(orvane::amountText(value), expected);
    }

    void amountText_emptyValueIsZero() {
        QCOMPARE(orvane::amountText(QVariant()), u"0.00");
        QCOMPARE(orvane::amountText(QVariant(QStringLiteral("12.5"))), u"12.50");
    }

    void valueAsText_numbersAndNull() {
        QCOMPARE(valueAsText(QVariant(150.0)), u"150");
        QCOMPARE(valueAsText(QVariant()), QString());
        QCOMPARE(valueAsText(QVariant(QStringLiteral("150.00"))), u"150.00");
    }

    void dateTexts_useEnglishMonthsWhateverTheLocale() {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(shortMonthDateText(QDate(2020, 7, 5)), u"05-Jul-20");
        QCOMPARE(shortMonthDateText(QDate(2009, 12, 31)), u"31-Dec-09");
        QCOMPARE(gridDateText(QDate(2020, 7, 5)), u"05-07-2020");
        QLocale::setDefault(QLocale::c());
    }

    void parseDateText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2026, 3, 4);
        QTest::newRow("iso date") << "2026-03-04" << QDateTime(d, QTime(0, 0));
        QTest::newRow("iso with blank time") << "2026-03-04 17:45:10" << QDateTime(d, QTime(17, 45, 10));
        QTest::newRow("iso with T time") << "2026-03-04T17:45:10" << QDateTime(d, QTime(17, 45, 10));
        QTest::newRow("iso with zone") << "2026-03-04T17:45:10Z" << QDateTime(d, QTime(17, 45, 10));
        QTest::newRow("iso with fraction")
            << "2026-03-04 17:45:10.250" << QDateTime(d, QTime(17, 45, 10, 250));
        QTest::newRow("day first hyphens") << "04-03-2026" << QDateTime(d, QTime(0, 0));
        QTest::newRow("day first slashes") << "04/03/2026" << QDateTime(d, QTime(0, 0));
        QTest::newRow("short month two-digit year") << "04-Mar-26" << QDateTime(d, QTime(0, 0));
        QTest::newRow("short month four-digit year") << "04-Mar-2026" << QDateTime(d, QTime(0, 0));
        QTest::newRow("month name any case") << "04-MAR-26" << QDateTime(d, QTime(0, 0));
        QTest::newRow("two-digit year last century")
            << "05-Jul-45" << QDateTime(QDate(1945, 7, 5), QTime(0, 0));
        QTest::newRow("day first with time") << "04-03-2026 09:05 PM" << QDateTime(d, QTime(21, 5));
        QTest::newRow("single digit day") << "4/3/2026" << QDateTime(d, QTime(0, 0));
    }
    void parseDateText() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = orvane::parseDateText(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, expected);
    }

    void parseDateText_refusesWhatIsNoDate_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "yesterday";
        QTest::newRow("month 13") << "2026-13-01";
        QTest::newRow("31 February") << "31-02-2026";
        QTest::newRow("unknown month") << "04-Foo-26";
        QTest::newRow("two parts") << "04-03";
        QTest::newRow("bad time") << "2026-03-04 25:00";
        QTest::newRow("three-digit year") << "04-03-202";
    }
    void parseDateText_refusesWhatIsNoDate() {
        QFETCH(QString, text);
        QVERIFY(!orvane::parseDateText(text).has_value());
    }

    // Found by fuzz/value_text: a whole number beyond a double's range, written without point or exponent.
    void textToFiniteNumber_wholeNumberBeyondRange_readsNothing() {
        const QString digits = QStringLiteral("1") + QString(309, u'0');
        QVERIFY(!orvane::textToFiniteNumber(digits).has_value());
        const QString largest = orvane::numberToText(1.7976931348623157e308);
        QVERIFY(!orvane::textToFiniteNumber(largest).has_value());
    }

    // Found by fuzz/value_text: a printable character of two UTF-16 units stays in a message text.
    void oneLineText_keepsPrintableCharactersOfTwoUnits() {
        const QString text = QStringLiteral("Ramesh \U0001F64F Kumar");
        QCOMPARE(oneLineText(text, 40), text);
        // A cut never leaves half a pair, and a lone half is no character.
        QCOMPARE(oneLineText(text, 8), QStringLiteral("Ramesh ..."));
        QCOMPARE(oneLineText(text, 9), text.left(9) + QStringLiteral("..."));
        QCOMPARE(oneLineText(QString(QChar(0xD83D)) + u"x", 40), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_valuetext.moc"

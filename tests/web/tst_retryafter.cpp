/*
 * Checks the sentence built from a Retry-After header and the present time. Each table row pairs
 * header bytes with the expected text, covering second counts, three date forms and unusable
 * values. The test function runs once per row against a fixed clock, so results don't depend on
 * the day of the run.
 */
#include "platform/net/RetryAfter.h"

#include <QTest>
#include <QTimeZone>

using namespace orvane;

class TestRetryAfter : public QObject {
    Q_OBJECT

private slots:
    void whenToTryAgain_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("said");
        QTest::newRow("none") << QByteArray() << u"Try again later."_qs;
        QTest::newRow("zero seconds") << QByteArray("0") << u"Try again in a second."_qs;
        QTest::newRow("seconds") << QByteArray(" 30 ") << u"Try again in 30 seconds."_qs;
        // 301 seconds is five minutes and one second, and rounding up to 6 keeps the user from
        // coming back too early.
        QTest::newRow("minutes, rounded up") << QByteArray("301") << u"Try again in 6 minutes."_qs;
        // 10800 seconds is three hours, and 14:05 plus three hours gives 17:05 on the same day.
        QTest::newRow("hours: a time") << QByteArray("10800") << u"Try again after 17-12-2026 17:05."_qs;
        // The number doesn't fit in 64 bits, so it must not wrap round to a short wait.
        QTest::newRow("beyond a year") << QByteArray("99999999999999999999") << u"Try again later."_qs;
        QTest::newRow("negative") << QByteArray("-5") << u"Try again later."_qs;
        QTest::newRow("fraction") << QByteArray("1.5") << u"Try again later."_qs;
        // 14:06:30 less the fixed 14:05:00 leaves 90 seconds.
        QTest::newRow("HTTP date, near")
            << QByteArray("Thu, 17 Dec 2026 14:06:30 GMT") << u"Try again in 90 seconds."_qs;
        QTest::newRow("HTTP date, later")
            << QByteArray("Fri, 18 Dec 2026 09:00:00 GMT") << u"Try again after 18-12-2026 09:00."_qs;
        QTest::newRow("obsolete date form")
            << QByteArray("Friday, 18-Dec-26 09:00:00 GMT") << u"Try again after 18-12-2026 09:00."_qs;
        QTest::newRow("asctime form")
            << QByteArray("Fri Dec 18 09:00:00 2026") << u"Try again after 18-12-2026 09:00."_qs;
        QTest::newRow("date in the past")
            << QByteArray("Wed, 16 Dec 2026 09:00:00 GMT") << u"Try again later."_qs;
        QTest::newRow("not a date") << QByteArray("soon, please") << u"Try again later."_qs;
        QTest::newRow("control characters") << QByteArray("3\r\n0") << u"Try again later."_qs;
    }
    void whenToTryAgain() {
        QFETCH(QByteArray, header);
        QFETCH(QString, said);
        // Tests run with TZ=UTC, so local times read as the header's.
        const QDateTime now(QDate(2026, 12, 17), QTime(14, 5), QTimeZone::utc());
        QCOMPARE(orvane::whenToTryAgain(header, now), said);
    }
};

QTEST_GUILESS_MAIN(TestRetryAfter)

#include "tst_retryafter.moc"

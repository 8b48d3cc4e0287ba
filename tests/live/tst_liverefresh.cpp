/*
 * Checks how live refreshing picks its next time, words its texts and decides which orders are
 * new. The current time is passed in, so the schedule and the texts are tested without waiting.
 * The last test takes one KnownOrders through a sequence against a database: a first copy,
 * comparisons that also renew the copy, then a forgotten copy that must be learnt again before
 * anything counts as new.
 */
#include "../views/OrderLines.h"
#include "TestDatabase.h"
#include "live/KnownOrders.h"
#include "live/LiveTexts.h"
#include "live/RefreshSchedule.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

const QDateTime kNow(QDate(2026, 12, 18), QTime(10, 5));

} // namespace

class TestLiveRefresh : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without _data once per row. After failures the
    // wait is everyMinutes, doubled for each failure beyond the first, up to an hour: 5 minutes
    // and 4 failures give 5 × 8 = 40, while a fifth would give 80 and is held at 60.
    void nextRefresh_backsOffAndHonoursRetryAfter_data() {
        QTest::addColumn<int>("everyMinutes");
        QTest::addColumn<int>("failures"); // 0: after one that worked
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QDateTime>("next");
        QTest::newRow("worked") << 5 << 0 << QByteArray() << kNow.addSecs(qint64(5) * 60);
        QTest::newRow("first failure") << 5 << 1 << QByteArray() << kNow.addSecs(qint64(5) * 60);
        QTest::newRow("second") << 5 << 2 << QByteArray() << kNow.addSecs(qint64(10) * 60);
        QTest::newRow("fourth") << 5 << 4 << QByteArray() << kNow.addSecs(qint64(40) * 60);
        QTest::newRow("fifth, an hour at most") << 5 << 5 << QByteArray() << kNow.addSecs(qint64(60) * 60);
        QTest::newRow("twentieth") << 1 << 20 << QByteArray() << kNow.addSecs(qint64(60) * 60);
        QTest::newRow("every hour") << 60 << 3 << QByteArray() << kNow.addSecs(qint64(60) * 60);
        // 1200 seconds is 20 minutes, later than the 5-minute wait, so it wins; the 30 seconds of
        // the next row would come sooner and leaves the wait as it was.
        QTest::newRow("Retry-After later") << 5 << 1 << QByteArray("1200") << kNow.addSecs(1200);
        QTest::newRow("Retry-After sooner") << 5 << 1 << QByteArray("30") << kNow.addSecs(qint64(5) * 60);
        QTest::newRow("Retry-After a date")
            << 5 << 1 << QByteArray("Fri, 18 Dec 2026 11:00:00 GMT")
            << QDateTime(QDate(2026, 12, 18), QTime(11, 0), Qt::UTC).toLocalTime();
        QTest::newRow("Retry-After malformed")
            << 5 << 1 << QByteArray("soon") << kNow.addSecs(qint64(5) * 60);
        QTest::newRow("Retry-After past") << 5 << 1 << QByteArray("-5") << kNow.addSecs(qint64(5) * 60);
        // 999999 seconds is over eleven days. Retry-After may go past the hour that bounds the
        // doubling, but not past six hours.
        QTest::newRow("Retry-After of days, six hours at most")
            << 5 << 1 << QByteArray("999999") << kNow.addSecs(qint64(6) * 3600);
    }
    void nextRefresh_backsOffAndHonoursRetryAfter() {
        QFETCH(int, everyMinutes);
        QFETCH(int, failures);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QDateTime, next);
        const RefreshSchedule schedule(everyMinutes);
        QCOMPARE(failures == 0 ? schedule.afterSuccess(kNow)
                               : schedule.afterFailure(kNow, failures, retryAfter),
                 next);
    }

    void headerTexts_nameTheTimes() {
        QCOMPARE(LiveTexts::updated(kNow, kNow), u"Orders updated 10:05"_qs);
        QCOMPARE(LiveTexts::newOrders(1, kNow, kNow), u"1 new order since 10:05"_qs);
        QCOMPARE(LiveTexts::newOrders(3, kNow.addSecs(-3600), kNow), u"3 new orders since 09:05"_qs);
        // A time on another day carries its date; the hour-old one above is from the same day and
        // shows the time alone.
        QCOMPARE(LiveTexts::newOrders(2, kNow.addDays(-1), kNow), u"2 new orders since 17-12-2026 10:05"_qs);
        QCOMPARE(LiveTexts::failed(kNow, u"The service is down"_qs, kNow.addSecs(600), kNow),
                 u"Orders not updated at 10:05: The service is down. Trying again at 10:15."_qs);
    }

    void notices_onePerOrder_orOneSummaryForMany() {
        QList<NewOrder> orders{{u"1003"_qs, u"Asha"_qs, 250}, {u"1002"_qs, QString(), 12.5}};
        QList<LiveTexts::Notice> notices = LiveTexts::notices(orders);
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[0].summary, u"New order 1003"_qs);
        QCOMPARE(notices[0].body, u"Asha · 250.00"_qs);
        QCOMPARE(notices[1].body, u"(no name) · 12.50"_qs);
        orders.append(NewOrder{u"1001"_qs, u"Ravi"_qs, 10});
        orders.append(NewOrder{u"1000"_qs, u"Meena"_qs, 7.5});
        notices = LiveTexts::notices(orders);
        // Two orders gave a notice apiece, four give a single one: 250 + 12.5 + 10 + 7.5 = 280.00,
        // with the first three orders named and an ellipsis for the fourth.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0].summary, u"4 new orders"_qs);
        QCOMPARE(notices[0].body, u"280.00 in all. Newest: 1003 Asha, 1002 , 1001 Ravi…"_qs);
        QVERIFY(LiveTexts::notices({}).isEmpty());
    }

    // In a real encrypted file: orders whose number was not in the copy are new (their lines summed),
    // newest number first; orders already there, or gone, are not; a copy not followed teaches only.
    void knownOrders_newAreThoseNotInTheCopyBefore() {
        TestDatabase store;
        Database& db = store.db();
        const QDate d = day(2026, 12, 18);
        addLines(db, {{d, 999, u"Old"_qs, {}, {}, 1, 10}, {d, 1000, u"Older"_qs, {}, {}, 1, 20}});
        KnownOrders known;
        QVERIFY(!known.taken());
        known.take(db);
        QCOMPARE(known.size(), 2);
        QVERIFY(known.takeNew(db).isEmpty());

        db.execute(u"DELETE FROM Inventory WHERE VchNo = ?"_qs, {999});
        // Order 1000 gains a line, but its number was in the copy, and the Receipt row does not
        // count as an order, so 1001 and 1002 alone are new.
        addLines(db, {{d, 1001, u"Asha"_qs, {}, {}, 2, 100},
                      {d, 1001, u"Asha"_qs, {}, {}, 1, 25.5},
                      {d, 1002, u"Ravi"_qs, {}, {}, 1, 40},
                      {d, 1000, u"Older"_qs, {}, {}, 1, 5},
                      {d, 55, u"Cash"_qs, {}, {}, 1, 1, {}, {}, {}, {}, {}, u"Receipt"_qs}});
        const QList<NewOrder> fresh = known.takeNew(db);
        QCOMPARE(fresh.size(), 2);
        QCOMPARE(fresh[0].number, u"1002"_qs);
        QCOMPARE(fresh[0].name, u"Ravi"_qs);
        QCOMPARE(fresh[1].number, u"1001"_qs);
        // The amounts of the two lines are added, 100 + 25.5; the 2 in the first line does not
        // multiply its 100.
        QCOMPARE(fresh[1].amount, 125.5);
        // takeNew also renewed the copy, so the same orders are not reported twice.
        QVERIFY(known.takeNew(db).isEmpty());

        known.forget();
        addLines(db, {{d, 1003, u"Meena"_qs, {}, {}, 1, 9}});
        QVERIFY(known.takeNew(db).isEmpty());
        // The copy learnt after forget holds 1000, 1001, 1002 and 1003; the deleted 999 and
        // receipt 55 are not in it.
        QCOMPARE(known.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestLiveRefresh)
#include "tst_liverefresh.moc"

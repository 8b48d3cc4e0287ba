/*
 * Runs the notification history functions against a new TestDatabase in each test, so ids and rows
 * never carry over. The listing and id tests fill the Rack table through RowWriter instead of
 * recordNotification, so they check the reading side on its own. The last test turns this round:
 * it writes with recordNotification and reads the row back with plain SQL.
 */
#include "TestDatabase.h"
#include "notify/NotificationHistory.h"
#include "store/RowWriter.h"

#include <QTest>

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

// The texts are QVariants so that a test can store a null, which a QString parameter could not
// express.
void addRecord(Database& db, double id, const QVariant& title, const QVariant& message, QDate day) {
    RowWriter writer(db, QStringLiteral("Rack"));
    writer.addNew();
    writer.set(QStringLiteral("RackID"), id);
    writer.set(QStringLiteral("RackName"), title);
    writer.set(QStringLiteral("OM1"), message);
    writer.set(QStringLiteral("OD1"), day);
    writer.update();
}

// The id is the first cell of a history row. Keeping the rows' order lets one comparison check
// both which records were listed and how they were sorted.
QStringList ids(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.value(0);
    return out;
}

} // namespace

class TestNotificationHistory : public QObject {
    Q_OBJECT

private slots:
    void oneDay_listsOnlyThatDay() {
        TestDatabase t;
        addRecord(t.db(), 0, u"Before"_qs, u"m"_qs, QDate(2026, 7, 18));
        addRecord(t.db(), 1, u"Sale"_qs, u"10% off"_qs, QDate(2026, 7, 19));
        addRecord(t.db(), 2, u"After"_qs, u"m"_qs, QDate(2026, 7, 20));
        // From and to are the same day, so both ends of the range have to be inclusive for the
        // 19th to appear.
        const auto rows = loadNotificationHistoryRows(t.db(), QDate(2026, 7, 19), QDate(2026, 7, 19));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (QStringList{u"1"_qs, u"19-07-2026"_qs, u"Sale"_qs, u"10% off"_qs}));
    }

    void range_includesToDateAndNotTheNextDay() {
        TestDatabase t;
        addRecord(t.db(), 0, u"a"_qs, u"m"_qs, QDate(2026, 7, 1));
        addRecord(t.db(), 1, u"b"_qs, u"m"_qs, QDate(2026, 7, 10));
        addRecord(t.db(), 2, u"c"_qs, u"m"_qs, QDate(2026, 7, 11));
        const auto rows = loadNotificationHistoryRows(t.db(), QDate(2026, 7, 1), QDate(2026, 7, 10));
        // Id 1 (10 July) comes before id 0 (1 July), and id 2 (11 July) falls just outside.
        QCOMPARE(ids(rows), (QStringList{u"1"_qs, u"0"_qs}));
    }

    void range_newestDayFirst() {
        TestDatabase t;
        addRecord(t.db(), 0, u"a"_qs, u"m"_qs, QDate(2026, 1, 5));
        addRecord(t.db(), 1, u"b"_qs, u"m"_qs, QDate(2026, 3, 2));
        addRecord(t.db(), 2, u"c"_qs, u"m"_qs, QDate(2025, 12, 31));
        addRecord(t.db(), 3, u"d"_qs, u"m"_qs, QDate(2026, 2, 14));
        const auto rows = loadNotificationHistoryRows(t.db(), QDate(2025, 1, 1), QDate(2026, 12, 31));
        // Sorting the displayed day-first text in descending order would give 2, 3, 0, 1, because
        // 31-12-2025 starts with the highest digits. The expected order holds only when real dates
        // are compared.
        QCOMPARE(ids(rows), (QStringList{u"1"_qs, u"3"_qs, u"0"_qs, u"2"_qs}));
        QCOMPARE(rows[2].value(1), u"05-01-2026"_qs);
    }

    void emptyRange_givesNoRows() {
        TestDatabase t;
        addRecord(t.db(), 0, u"a"_qs, u"m"_qs, QDate(2026, 1, 5));
        QVERIFY(loadNotificationHistoryRows(t.db(), QDate(2026, 2, 1), QDate(2026, 2, 28)).isEmpty());
    }

    void nullTexts_areEmptyCells() {
        TestDatabase t;
        addRecord(t.db(), 4, QVariant(), QVariant(), QDate(2026, 7, 19));
        const auto rows = loadNotificationHistoryRows(t.db(), QDate(2026, 7, 19), QDate(2026, 7, 19));
        QCOMPARE(rows.size(), 1);
        // QString compares null and empty as equal, so this accepts either kind for the two text
        // cells.
        QCOMPARE(rows[0], (QStringList{u"4"_qs, u"19-07-2026"_qs, QString(), QString()}));
    }

    void nextId_emptyRackLeavesTheHeldId() { // an empty id box reads 0, so the first record gets 0
        TestDatabase t;
        QCOMPARE(nextNotificationId(t.db()), std::nullopt);
    }

    void nextId_countsOnFromTheHighest() {
        TestDatabase t;
        addRecord(t.db(), 0, u"a"_qs, u"m"_qs, QDate(2026, 1, 5));
        QCOMPARE(nextNotificationId(t.db()), std::optional<QString>(u"1"_qs));
        addRecord(t.db(), 1, u"b"_qs, u"m"_qs, QDate(2026, 1, 5));
        // The gap separates highest plus one from a row count, which would give 3 here. The value
        // also lies beyond a signed 16-bit integer.
        addRecord(t.db(), 40000, u"c"_qs, u"m"_qs, QDate(2026, 1, 5));
        QCOMPARE(nextNotificationId(t.db()), std::optional<QString>(u"40001"_qs));
    }

    void record_storesTextsUnchangedAndTheCalendarDay() {
        TestDatabase t;
        const QString title = u"Say \"hi\" — Café"_qs;
        const QString message = u"one\r\ntwo\nthree"_qs;
        recordNotification(t.db(), {7, title, message, QDate(2026, 7, 19)});
        Recordset rs = t.db().openRecordset(u"Select * From Rack"_qs);
        QVERIFY(!rs.eof());
        QCOMPARE(rs.value(u"RackID"_qs).toDouble(), 7.0);
        QCOMPARE(rs.value(u"RackName"_qs).toString(), title);
        QCOMPARE(rs.value(u"OM1"_qs).toString(), message);
        QCOMPARE(rs.value(u"OD1"_qs), QVariant(QDate(2026, 7, 19)));
        // The cast shows the text as stored, a bare year-month-day with no time part, which a
        // conversion to QDate could hide.
        Recordset raw = t.db().openRecordset(u"Select CAST(OD1 AS TEXT) AS day From Rack"_qs);
        QCOMPARE(raw.value(u"day"_qs).toString(), u"2026-07-19"_qs);
    }
};

QTEST_GUILESS_MAIN(TestNotificationHistory)
#include "tst_notificationhistory.moc"

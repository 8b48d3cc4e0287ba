/*
 * Checks the manage lists end to end: rows are written to a TestDatabase, read back as lists of
 * display text, and compared cell by cell. The tests that need a database build their own, so no
 * rows carry over from one test to the next. Items live in the Batch table and groups in
 * ItemGroup, and both show an ON1 flag as Active or Inactive through the same rule. The switch
 * tests change that flag and read the lists again, while the last tests cover the recorded
 * download times and the count of items in a group.
 */
#include "TestDatabase.h"
#include "download/OrdersDownloadedAt.h"
#include "manage/ItemLists.h"
#include "manage/ListDownloadedAt.h"
#include "manage/SwitchRecord.h"
#include "store/RowWriter.h"

#include <QTest>

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

// Writes one Batch row. The values are QVariant so that a test can pass QVariant() to store a
// null. The batch number is built from the name, so Tea gets B-Tea, and the group name is fixed to
// Snacks, which the group counting test relies on.
void addItem(Database& db, const QVariant& id, const QVariant& name, const QVariant& salePrice,
             const QVariant& mrp, const QVariant& on1, const QVariant& photo = QStringLiteral("N")) {
    RowWriter writer(db, QStringLiteral("Batch"));
    writer.addNew();
    writer.set(QStringLiteral("BatchID"), id);
    writer.set(QStringLiteral("ItemName"), name);
    // The outer QString makes a finished string: with Qt's string builder enabled, the + yields a
    // builder object that does not convert to QVariant by itself.
    writer.set(QStringLiteral("BatchNo"), QString(QStringLiteral("B-") + name.toString()));
    writer.set(QStringLiteral("ItemGroupName"), QStringLiteral("Snacks"));
    writer.set(QStringLiteral("SalePrice"), salePrice);
    writer.set(QStringLiteral("MRP"), mrp);
    writer.set(QStringLiteral("ON1"), on1);
    writer.set(QStringLiteral("OT10"), photo);
    writer.update();
}

// Writes one ItemGroup row. ON1 and OT10 carry the same meaning here as in Batch, so both lists
// can be checked against the same flag values.
void addGroup(Database& db, const QVariant& id, const QVariant& name, const QVariant& on1,
              const QVariant& photo) {
    RowWriter writer(db, QStringLiteral("ItemGroup"));
    writer.addNew();
    writer.set(QStringLiteral("ItemGroupId"), id);
    writer.set(QStringLiteral("ItemGroupName"), name);
    writer.set(QStringLiteral("ON1"), on1);
    writer.set(QStringLiteral("OT10"), photo);
    writer.update();
}

} // namespace

class TestManageLists : public QObject {
    Q_OBJECT

private slots:
    // Null and zero both mean Active. Any other number means Inactive, including 2 and -1, so the
    // flag must not be tested for being equal to 1 or greater than 0.
    void activeState_data() {
        QTest::addColumn<QVariant>("on1");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << QStringLiteral("Active");
        QTest::newRow("zero") << QVariant(0.0) << QStringLiteral("Active");
        QTest::newRow("one") << QVariant(1.0) << QStringLiteral("Inactive");
        QTest::newRow("two") << QVariant(2.0) << QStringLiteral("Inactive");
        QTest::newRow("minus one") << QVariant(-1.0) << QStringLiteral("Inactive");
    }
    void activeState() {
        QFETCH(QVariant, on1);
        QFETCH(QString, expected);
        QCOMPARE(activeStateText(on1), expected);
    }

    // The rows go in as Tea, Biscuit, Coffee and must come out by name, so insertion order cannot
    // pass. The cells are id, name, batch number, group, sale price, MRP, photo and state. The id
    // 40000 does not fit a signed 16-bit integer and must still come back whole.
    void items_rowsSortedByNameWithAmountsAndState() {
        TestDatabase t;
        addItem(t.db(), 40000, QStringLiteral("Tea"), 7, 12.5, 1, QStringLiteral("Y"));
        addItem(t.db(), 12, QStringLiteral("Biscuit"), QVariant(), QVariant(), QVariant());
        // Amounts are shown with two decimals and rounded, so 99.999 becomes 100.00. The null
        // prices of Biscuit must read 0.00, just like the stored 0 here.
        addItem(t.db(), 105, QStringLiteral("Coffee"), 0, 99.999, 0);
        const QList<QStringList> rows = loadAllItemRows(t.db());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (QStringList{u"12"_qs, u"Biscuit"_qs, u"B-Biscuit"_qs, u"Snacks"_qs, u"0.00"_qs,
                                       u"0.00"_qs, u"N"_qs, u"Active"_qs}));
        QCOMPARE(rows[1], (QStringList{u"105"_qs, u"Coffee"_qs, u"B-Coffee"_qs, u"Snacks"_qs, u"0.00"_qs,
                                       u"100.00"_qs, u"N"_qs, u"Active"_qs}));
        QCOMPARE(rows[2], (QStringList{u"40000"_qs, u"Tea"_qs, u"B-Tea"_qs, u"Snacks"_qs, u"7.00"_qs,
                                       u"12.50"_qs, u"Y"_qs, u"Inactive"_qs}));
    }

    // Only the id is set, leaving the other columns without a value. Texts then give empty cells,
    // amounts give 0.00 and the state is Active. QString compares null and empty as equal, so
    // either kind of empty cell passes.
    void items_nullTextsAreEmptyCells() {
        TestDatabase t;
        RowWriter writer(t.db(), QStringLiteral("Batch"));
        writer.addNew();
        writer.set(QStringLiteral("BatchID"), 3);
        writer.update();
        const QList<QStringList> rows = loadAllItemRows(t.db());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (QStringList{u"3"_qs, QString(), QString(), QString(), u"0.00"_qs, u"0.00"_qs,
                                       QString(), u"Active"_qs}));
    }

    // An existing table without rows gives an empty list, not an error; a table that is gone is
    // the case that throws, as missingTable_throwsDbError shows.
    void emptyTables_giveNoRows() {
        TestDatabase t;
        QVERIFY(loadAllItemRows(t.db()).isEmpty());
        QVERIFY(loadAllItemGroupRows(t.db()).isEmpty());
    }

    // Bakery has the higher id, 40001, yet must come before Drinks with id 7, which rules out
    // sorting by id. The flag value 2 must read Inactive.
    void groups_rowsSortedByNameWithPhotoAndState() {
        TestDatabase t;
        addGroup(t.db(), 7, QStringLiteral("Drinks"), 2, QStringLiteral("Y"));
        addGroup(t.db(), 40001, QStringLiteral("Bakery"), QVariant(), QStringLiteral("N"));
        const QList<QStringList> rows = loadAllItemGroupRows(t.db());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (QStringList{u"40001"_qs, u"Bakery"_qs, u"N"_qs, u"Active"_qs}));
        QCOMPARE(rows[1], (QStringList{u"7"_qs, u"Drinks"_qs, u"Y"_qs, u"Inactive"_qs}));
    }

    void lists_sortNamesWithoutRegardToCase() {
        TestDatabase t;
        // Sorting by character code would put capitals first and give Banana, Cherry, apple,
        // zucchini. The ids follow the order of this list, so sorting by id would fail as well.
        const QStringList names{u"Cherry"_qs, u"zucchini"_qs, u"apple"_qs, u"Banana"_qs};
        for (int i = 0; i < names.size(); ++i) {
            addItem(t.db(), i + 1, names[i], 1, 1, 0);
            addGroup(t.db(), i + 1, names[i], 0, QStringLiteral("N"));
        }
        const QStringList expected{u"apple"_qs, u"Banana"_qs, u"Cherry"_qs, u"zucchini"_qs};
        QStringList itemNames;
        for (const QStringList& row : loadAllItemRows(t.db()))
            itemNames.append(row[1]);
        QStringList groupNames;
        for (const QStringList& row : loadAllItemGroupRows(t.db()))
            groupNames.append(row[1]);
        QCOMPARE(itemNames, expected);
        QCOMPARE(groupNames, expected);
    }

    // A switch the service accepted turns the row's flag over, so the list shows the new state at once.
    void recordSwitch_turnsTheLocalRowOver_data() {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QVariant>("on1");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("state"); // empty: no such row
        // A null flag counts as Active, so the first switch must turn it off, the same as for a
        // stored 0.
        QTest::newRow("item null -> off") << false << QVariant() << u"201"_qs << u"Inactive"_qs;
        QTest::newRow("item 0 -> off") << false << QVariant(0.0) << u"201"_qs << u"Inactive"_qs;
        QTest::newRow("item 1 -> on") << false << QVariant(1.0) << u"201"_qs << u"Active"_qs;
        QTest::newRow("item 2 -> on") << false << QVariant(2.0) << u"201"_qs << u"Active"_qs;
        QTest::newRow("group 0 -> off") << true << QVariant(0.0) << u"17"_qs << u"Inactive"_qs;
        QTest::newRow("group 1 -> on") << true << QVariant(1.0) << u"17"_qs << u"Active"_qs;
        // No row has id 999, so the switch must report no state and leave both stored rows as they
        // were.
        QTest::newRow("item not in the copy") << false << QVariant(0.0) << u"999"_qs << QString();
    }
    void recordSwitch_turnsTheLocalRowOver() {
        QFETCH(bool, group);
        QFETCH(QVariant, on1);
        QFETCH(QString, id);
        QFETCH(QString, state);
        TestDatabase t;
        if (group) {
            addGroup(t.db(), 17, QStringLiteral("Drinks"), on1, QStringLiteral("Y"));
            // The second row is a bystander with flag 0. It must still read Active afterwards,
            // which catches an update that touches more than the given id.
            addGroup(t.db(), 18, QStringLiteral("Bakery"), 0, QStringLiteral("Y"));
        } else {
            addItem(t.db(), 201, QStringLiteral("Tea"), 7, 8, on1);
            addItem(t.db(), 202, QStringLiteral("Biscuit"), 7, 8, 0);
        }
        const std::optional<QString> now =
            recordSwitch(t.db(), group ? SwitchTarget::ItemGroup : SwitchTarget::Item, id);
        // A missing row gives nullopt, which value_or turns into the empty string that the data
        // row expects.
        QCOMPARE(now.value_or(QString()), state);
        const QList<QStringList> rows = group ? loadAllItemGroupRows(t.db()) : loadAllItemRows(t.db());
        const int stateColumn = group ? itemGroupStateColumn : itemStateColumn;
        for (const QStringList& row : rows) {
            const bool switched = row[0] == id;
            // The first row started with on1 and the bystander with 0, so this is the state each
            // row had before the switch. With id 999 no row counts as switched, and both are held
            // to it.
            const QString before = activeStateText(row[0] == (group ? u"17"_qs : u"201"_qs) ? on1 : 0);
            QCOMPARE(row[stateColumn], switched ? state : before);
        }
        // A second switch must lead back to the starting state. Only the text is compared: a flag
        // of 2 goes from Inactive to Active and back to Inactive, whatever number is stored at the
        // end.
        if (now)
            QCOMPARE(recordSwitch(t.db(), group ? SwitchTarget::ItemGroup : SwitchTarget::Item, id),
                     std::optional<QString>(activeStateText(on1)));
    }

    void missingTable_throwsDbError() {
        TestDatabase t;
        t.db().execute(QStringLiteral("DROP TABLE ItemGroup"));
        QVERIFY_THROWS_EXCEPTION(DbError, loadAllItemGroupRows(t.db()));
    }

    // Each list's time is its own, kept apart from the orders', read back as recorded; the line says
    // which list, and a copy without a time says so.
    void listDownloadedAt_keptPerListAndSaid() {
        TestDatabase store;
        Database& db = store.db();
        QCOMPARE(ListDownloadedAt::read(db, SwitchTarget::Item), std::nullopt);
        const QDateTime at(QDate(2026, 5, 14), QTime(14, 5));
        ListDownloadedAt::record(db, SwitchTarget::Item, at);
        // Recorded after the item time and one day earlier: if both shared one place, the next
        // read would return 13 May instead of 14 May.
        OrdersDownloadedAt::record(db, at.addDays(-1));
        QCOMPARE(ListDownloadedAt::read(db, SwitchTarget::Item), std::optional<QDateTime>(at));
        QCOMPARE(ListDownloadedAt::read(db, SwitchTarget::ItemGroup), std::nullopt);
        QCOMPARE(ListDownloadedAt::line(SwitchTarget::Item, at, true),
                 u"Items downloaded 14-05-2026 14:05"_qs);
        // Without a time, the last argument picks the wording: false says the list was never
        // downloaded, true says the time was not recorded.
        QCOMPARE(ListDownloadedAt::line(SwitchTarget::ItemGroup, std::nullopt, false),
                 u"Item groups never downloaded: press Refresh"_qs);
        QVERIFY(ListDownloadedAt::line(SwitchTarget::Item, std::nullopt, true)
                    .startsWith(u"Items downloaded at a time not recorded"_qs));
    }

    // A group's items are counted by the name the items carry, whatever its case.
    void itemsInGroup_countsByNameIgnoringCase() {
        TestDatabase store;
        Database& db = store.db();
        // Both items get the group name Snacks from addItem, and no ItemGroup row is added, so the
        // count has to come from the items themselves.
        addItem(db, 1, u"Chips"_qs, 10, 12, QVariant());
        addItem(db, 2, u"Nuts"_qs, 10, 12, QVariant());
        QCOMPARE(itemsInGroup(db, u"snacks"_qs), 2);
        QCOMPARE(itemsInGroup(db, u"Drinks"_qs), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestManageLists)
#include "tst_managelists.moc"

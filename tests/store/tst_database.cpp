#include "TestDatabase.h"
#include "platform/base/ValueText.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void addOrderLine(Database& db, const QVariant& date, double qty, double amount) {
    RowWriter writer(db, QStringLiteral("Inventory"));
    writer.addNew();
    writer.set(QStringLiteral("Date"), date);
    writer.set(QStringLiteral("TransactionType"), QStringLiteral("Order"));
    writer.set(QStringLiteral("Qty"), qty);
    writer.set(QStringLiteral("BasicAmount"), amount);
    writer.update();
}

int countInRange(Database& db, QDate from, QDate to) {
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Count(*) AS n FROM Inventory WHERE \"Date\" BETWEEN ?1 AND ?2"), {from, to});
    return rs.value(QStringLiteral("n")).toInt();
}

} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT

private slots:
    void createdFile_reopensWithItsPasswordAndKeepsRows() {
        TestDatabase t;
        addOrderLine(t.db(), QDate(2026, 1, 2), 2, 25);
        t.reopen();
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT * FROM Inventory"));
        QVERIFY(!rs.eof());
        QCOMPARE(rs.value(QStringLiteral("Date")).toDate(), QDate(2026, 1, 2));
        QCOMPARE(rs.value(QStringLiteral("qty")).toDouble(), 2.0);
    }

    void fileIsEncrypted_noPlainSqliteHeader() {
        TestDatabase t;
        QFile file(t.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    }

    void wrongPassword_failsAndLeavesFileUnchanged() {
        TestDatabase t;
        const QString path = t.path();
        const QByteArray before = fileHash(path);
        try {
            Database::open(path, QStringLiteral("not-the-password"));
            QFAIL("opened with a wrong password");
        } catch (const DbError& error) {
            QVERIFY(error.description().contains(QStringLiteral("not a database")));
            QVERIFY(!error.description().contains(QStringLiteral("not-the-password")));
        }
        QCOMPARE(fileHash(path), before);
    }

    void missingFile_isErrorAndNotCreated() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Ferrow12.mdb"));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::open(path, orvane::test::testDbPassword()));
        QVERIFY(!QFile::exists(path));
    }

    void fileThatIsNoDatabase_isErrorAndUnchanged() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Ferrow12.mdb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        const QByteArray before = fileHash(path);
        QVERIFY_THROWS_EXCEPTION(DbError, Database::open(path, orvane::test::testDbPassword()));
        QCOMPARE(fileHash(path), before);
    }

    void createNew_refusesToOverwrite() {
        TestDatabase t;
        QVERIFY_THROWS_EXCEPTION(
            DbError, Database::open(t.path(), orvane::test::testDbPassword(), Database::OpenMode::CreateNew));
        t.reopen();
        QVERIFY(t.db().tableExists(QStringLiteral("Rack")));
    }

    void aliasLookup_ignoresCase() {
        TestDatabase t;
        addOrderLine(t.db(), QDate(2026, 1, 2), 3, 10);
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT Sum(Qty) AS a FROM Inventory"));
        QCOMPARE(rs.value(QStringLiteral("A")).toDouble(), 3.0);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("b")));
    }

    void sumOverNoRows_isNullAndShowsZero() {
        TestDatabase t;
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT Sum(BasicAmount) AS b FROM Inventory"));
        QVERIFY(!rs.eof());
        QVERIFY(rs.value(QStringLiteral("b")).isNull());
        QCOMPARE(amountText(rs.value(QStringLiteral("b"))), u"0.00");
        QCOMPARE(numberToText(valueAsNumber(rs.value(QStringLiteral("b")))), u"0");
    }

    void between_keepsBothEndDaysAndNothingElse() {
        TestDatabase t;
        for (int day = 1; day <= 5; ++day)
            addOrderLine(t.db(), QDate(2026, 1, day), 1, 1);
        QCOMPARE(countInRange(t.db(), QDate(2026, 1, 2), QDate(2026, 1, 4)), 3);
        QCOMPARE(countInRange(t.db(), QDate(2026, 1, 3), QDate(2026, 1, 3)), 1);
        QCOMPARE(countInRange(t.db(), QDate(2026, 1, 4), QDate(2026, 1, 2)), 0);
    }

    void emptyTable_isAtEofAtOnce_andEmptyingItAgainSucceeds() {
        TestDatabase t;
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT * FROM Batch"));
        QVERIFY(rs.eof());
        emptyTable(t.db(), QStringLiteral("Batch"));
        emptyTable(t.db(), QStringLiteral("Batch"));
        QVERIFY_THROWS_EXCEPTION(DbError, emptyTable(t.db(), QStringLiteral("Batch; DROP TABLE Rack")));
    }

    void dateTextsOfEveryForm_landOnTheRightDay_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("iso") << "2026-03-04";
        QTest::newRow("iso with time") << "2026-03-04 23:59:59";
        QTest::newRow("iso T") << "2026-03-04T00:00:01";
        QTest::newRow("dd-MM-yyyy") << "04-03-2026";
        QTest::newRow("dd/MM/yyyy") << "04/03/2026";
        QTest::newRow("dd-MMM-yy") << "04-Mar-26";
        QTest::newRow("dd-MMM-yyyy") << "04-Mar-2026";
    }
    void dateTextsOfEveryForm_landOnTheRightDay() {
        QFETCH(QString, text);
        TestDatabase t;
        addOrderLine(t.db(), text, 1, 1);
        QCOMPARE(countInRange(t.db(), QDate(2026, 3, 4), QDate(2026, 3, 4)), 1);
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT Max(\"Date\") AS a FROM Inventory"));
        QCOMPARE(toDate(rs.value(QStringLiteral("a"))), QDate(2026, 3, 4));
    }

    void badDate_isErrorAndNothingStored() {
        TestDatabase t;
        QVERIFY_THROWS_EXCEPTION(DbError, addOrderLine(t.db(), QStringLiteral("31-02-2026"), 1, 1));
        QVERIFY_THROWS_EXCEPTION(DbError, addOrderLine(t.db(), QStringLiteral("soon"), 1, 1));
        QVERIFY(t.db().openRecordset(QStringLiteral("SELECT * FROM Inventory")).eof());
    }

    void loginTime_keepsTimeOfDay() {
        TestDatabase t;
        RowWriter writer(t.db(), QStringLiteral("Login"));
        writer.set(QStringLiteral("LoginTime"), QDateTime(QDate(2026, 5, 6), QTime(14, 30, 5)));
        writer.update();
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT * FROM Login"));
        QCOMPARE(rs.value(QStringLiteral("LoginTime")).toDateTime(),
                 QDateTime(QDate(2026, 5, 6), QTime(14, 30, 5)));
    }

    void fieldConversion_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("number into text stores its text")
            << "FarmerName" << QVariant(12.5) << QVariant(QStringLiteral("12.5"));
        QTest::newRow("text number into number")
            << "Qty" << QVariant(QStringLiteral(" 2.5 ")) << QVariant(2.5);
        QTest::newRow("whole number rounds half to even")
            << "VchNo" << QVariant(2.5) << QVariant(qlonglong(2));
        QTest::newRow("text into whole number")
            << "VchNo" << QVariant(QStringLiteral("17")) << QVariant(qlonglong(17));
        QTest::newRow("null stays null") << "Qty" << QVariant() << QVariant();
        QTest::newRow("empty text stays empty text") << "OM1" << QVariant(QString()) << QVariant(QString());
    }
    void fieldConversion() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        TestDatabase t;
        RowWriter writer(t.db(), QStringLiteral("Inventory"));
        writer.set(field, value);
        writer.update();
        Recordset rs = t.db().openRecordset(QStringLiteral("SELECT * FROM Inventory"));
        const QVariant read = rs.value(field);
        QCOMPARE(read.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(read, stored);
    }

    void textThatIsNoNumber_intoNumberField_isError_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "Qty"
                                 << "abc";
        QTest::newRow("trailing letters") << "Qty"
                                          << "12abc";
        QTest::newRow("empty") << "Qty"
                               << "";
        QTest::newRow("comma") << "Qty"
                               << "12,50";
        QTest::newRow("not a number word") << "Qty"
                                           << "nan";
        QTest::newRow("whole number overflow") << "VchNo"
                                               << "3000000000";
    }
    void textThatIsNoNumber_intoNumberField_isError() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        TestDatabase t;
        RowWriter writer(t.db(), QStringLiteral("Inventory"));
        QVERIFY_THROWS_EXCEPTION(DbError, writer.set(field, text));
    }

    void transactionNotCommitted_leavesPreviousRows() {
        TestDatabase t;
        addOrderLine(t.db(), QDate(2026, 1, 1), 1, 1);
        try {
            Transaction transaction(t.db());
            emptyTable(t.db(), QStringLiteral("Inventory"));
            addOrderLine(t.db(), QStringLiteral("no date"), 1, 1);
            transaction.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(countInRange(t.db(), QDate(2026, 1, 1), QDate(2026, 1, 1)), 1);
    }

    // A view's reads made as one never end a transaction around them: what it has written still
    // commits or rolls back as a whole.
    void readTransaction_insideAWrite_leavesTheWriteToItsOwner() {
        TestDatabase t;
        addOrderLine(t.db(), QDate(2026, 1, 1), 1, 1);
        {
            Transaction transaction(t.db());
            addOrderLine(t.db(), QDate(2026, 1, 2), 1, 1);
            { const ReadTransaction reading(t.db()); }
            addOrderLine(t.db(), QDate(2026, 1, 3), 1, 1);
        }
        QCOMPARE(countInRange(t.db(), QDate(2026, 1, 1), QDate(2026, 1, 3)), 1);
        {
            const ReadTransaction reading(t.db());
            QCOMPARE(countInRange(t.db(), QDate(2026, 1, 1), QDate(2026, 1, 3)), 1);
        }
        // Ended: a write after it is a transaction of its own again, kept at once.
        addOrderLine(t.db(), QDate(2026, 1, 2), 1, 1);
        t.reopen();
        QCOMPARE(countInRange(t.db(), QDate(2026, 1, 1), QDate(2026, 1, 3)), 2);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_database.moc"

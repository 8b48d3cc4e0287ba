#include "DamagedFile.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "platform/db/Database.h"
#include "store/LocalCopyRepair.h"
#include "store/RowWriter.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

const QDateTime kSignIn(QDate(2026, 5, 13), QTime(9, 30, 15));
const QDateTime kNow(QDate(2026, 5, 14), QTime(14, 5, 9));
constexpr int kNotifications = 40;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file with a sign-in time, a few order lines and many notifications, whose fifth page from the end (a
// page of notifications) is damaged.
void makeDamagedFile(TestDatabase& t) {
    RowWriter login(t.db(), QStringLiteral("Login"));
    login.addNew();
    login.set(QStringLiteral("LoginTime"), kSignIn);
    login.update();
    for (int vchNo = 1; vchNo <= 3; ++vchNo) {
        t.db().execute(
            QStringLiteral("INSERT INTO Inventory (\"Date\", TransactionType, VchNo, ItemName, Qty) "
                           "VALUES ('2026-05-01', 'Order', ?1, 'Tea', 1)"),
            {vchNo});
    }
    test::addLongNotifications(t.db(), kNotifications, QDate(2026, 5, 1));
    const qint64 pages = test::pageCount(t.path());
    QVERIFY(pages > 20);
    t.reopen(); // no page of the file stays cached across the damage
    test::flipByteInPage(t.path(), pages - 4);
    t.reopen();
}

// While it lives, no file of this process grows past `bytes`: writes beyond fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_earlier);
        m_signal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit limit = m_earlier;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_earlier);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_earlier{};
    void (*m_signal)(int) = nullptr;
};

mode_t accessRights(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

void readAllNotifications(Database& db) {
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Rack")); !rs.eof(); rs.moveNext()) {
    }
}

} // namespace

class TestRepair : public QObject {
    Q_OBJECT

private slots:
    void flippedDataPage_isReportedAsDamaged() {
        TestDatabase t;
        makeDamagedFile(t);
        QVERIFY(!t.db().isDamaged());
        try {
            readAllNotifications(t.db());
            QFAIL("the damaged page was read");
        } catch (const DbError& error) {
            QVERIFY2(isDamagedFileError(error.number()), qPrintable(error.description()));
        }
        QVERIFY(t.db().isDamaged());
    }

    void repair_keepsTheDamagedFileAndCopiesEveryReadableRow() {
        TestDatabase t;
        makeDamagedFile(t);
        QFile::setPermissions(t.path(), QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray damaged = contentOf(t.path());

        const RepairResult result = LocalCopyRepair(t.db(), test::testDbPassword()).run(kNow);
        QCOMPARE(accessRights(t.path()), mode_t(0600)); // a file for its owner alone stays so

        QCOMPARE(result.damagedCopyPath, t.path() + u".damaged-20260514-140509"_qs);
        QCOMPARE(contentOf(result.damagedCopyPath), damaged);
        QCOMPARE(QDir(t.folder()).entryList(QDir::Files),
                 (QStringList{u"Ferrow12.mdb"_qs, u"Ferrow12.mdb.damaged-20260514-140509"_qs}));

        // The shared handle now reads the new file under the old name.
        QCOMPARE(t.db().path(), t.path());
        QVERIFY(!t.db().isDamaged());
        QList<int> kept;
        for (Recordset rs = t.db().openRecordset(QStringLiteral("SELECT * FROM Rack ORDER BY RackID"));
             !rs.eof(); rs.moveNext()) {
            const int id = rs.value(QStringLiteral("RackID")).toInt();
            QCOMPARE(rs.value(QStringLiteral("RackName")).toString(), QStringLiteral("Title %1").arg(id));
            QCOMPARE(rs.value(QStringLiteral("OM1")).toString(), test::longNotificationMessage(id));
            QCOMPARE(rs.value(QStringLiteral("OD1")).toDate(), QDate(2026, 5, 1));
            kept.append(id);
        }
        QCOMPARE(kept.size(), result.rackRows);
        QVERIFY(result.rowsLost);
        // One page of about two notifications is lost; those before and after it are kept.
        QVERIFY2(kept.size() >= kNotifications - 4 && kept.size() < kNotifications,
                 qPrintable(QString::number(kept.size())));
        QCOMPARE(kept.first(), 1);
        QCOMPARE(kept.last(), kNotifications);

        Recordset login = t.db().openRecordset(QStringLiteral("SELECT LoginTime FROM Login"));
        QVERIFY(!login.eof());
        QCOMPARE(login.value(0).toDateTime(), kSignIn);
        QCOMPARE(result.loginRows, 1);
        QVERIFY(t.db().openRecordset(QStringLiteral("SELECT * FROM Inventory")).eof());

        // The next run opens the new file with the same password, and every page reads.
        t.reopen();
        Recordset check = t.db().openRecordset(QStringLiteral("PRAGMA integrity_check"));
        QCOMPARE(check.value(0).toString(), u"ok"_qs);
    }

    void repair_ofAReadableFile_losesNothing() {
        TestDatabase t;
        test::addLongNotifications(t.db(), 5, QDate(2026, 5, 1));
        const RepairResult result = LocalCopyRepair(t.db(), test::testDbPassword()).run(kNow);
        QCOMPARE(result.rackRows, 5);
        QVERIFY(!result.rowsLost);
        QCOMPARE(t.db().openRecordset(QStringLiteral("SELECT count(*) FROM Rack")).value(0).toInt(), 5);
    }

    // A copy that cannot be written (a full disk) is removed and named; the damaged file stays in use as
    // it was.
    void copyCannotBeWritten_damagedFileStaysAndTheCopyIsNamed_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("writes past a file size limit fail") << "limit";
        QTest::newRow("a small disk runs full") << "small disk";
    }
    void copyCannotBeWritten_damagedFileStaysAndTheCopyIsNamed() {
        QFETCH(QString, how);
        TestDatabase t;
        makeDamagedFile(t);
        const QByteArray damaged = contentOf(t.path());
        std::unique_ptr<test::SmallDisk> disk;
        std::unique_ptr<Database> onDisk;
        Database* db = &t.db();
        if (how == u"small disk") {
            // Room for the damaged file and a few pages more.
            disk = std::make_unique<test::SmallDisk>(damaged.size() + 4 * test::kPageSize);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->why() + u"; the file size limit row covers the same checks"_qs));
            QVERIFY(QFile::copy(t.path(), disk->filePath(u"Ferrow12.mdb"_qs)));
            onDisk = Database::open(disk->filePath(u"Ferrow12.mdb"_qs), test::testDbPassword());
            db = onDisk.get();
        }
        const QString path = db->path();
        const QString copy = path + u".repair-20260514-140509"_qs;
        try {
            std::optional<FileSizeLimit> limit;
            if (how == u"limit")
                limit.emplace(4 * test::kPageSize);
            LocalCopyRepair(*db, test::testDbPassword()).run(kNow);
            QFAIL("the repair wrote its copy");
        } catch (const DbError& error) {
            QVERIFY2(
                error.description().contains(u"The repaired copy "_qs + copy + u" could not be written"_qs),
                qPrintable(error.description()));
        }
        QCOMPARE(contentOf(path), damaged);
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"Ferrow12.mdb"_qs});
        QCOMPARE(db->openRecordset(QStringLiteral("SELECT count(*) FROM Login")).value(0).toInt(), 1);
    }

    void damagedCopyNameTaken_refusesAndKeepsUsingTheFile() {
        TestDatabase t;
        makeDamagedFile(t);
        const QString taken = LocalCopyRepair::damagedCopyPath(t.path(), kNow);
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's");
        other.close();
        const QByteArray damaged = contentOf(t.path());

        QVERIFY_THROWS_EXCEPTION(DbError, LocalCopyRepair(t.db(), test::testDbPassword()).run(kNow));
        QCOMPARE(contentOf(taken), QByteArray("someone else's"));
        QCOMPARE(contentOf(t.path()), damaged);
        QCOMPARE(t.db().openRecordset(QStringLiteral("SELECT count(*) FROM Login")).value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRepair)
#include "tst_repair.moc"

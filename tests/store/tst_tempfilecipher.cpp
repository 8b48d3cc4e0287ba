#include "TestDatabase.h"
#include "platform/db/TempFileCipher.h"

#include <QHash>
#include <QTest>
#include <sqlcipher/sqlite3.h>

#include <cstddef>
#include <vector>

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

// Text that stands for an index key (a phone number, a day) in the temporary files' plain bytes.
constexpr char kMarker[] = "PLAIN-KEY-9137-";

// The bytes of every temporary file as the engine wrote them and as they went to the disk.
class TempFileImages {
public:
    TempFileImages() {
        TempFileCipher::observeWritesForTests([this](const TempFileCipher::Written& w) {
            place(m_plain[w.file], w.offset, w.plain);
            place(m_stored[w.file], w.offset, w.stored);
        });
    }
    ~TempFileImages() { TempFileCipher::observeWritesForTests({}); }
    TempFileImages(const TempFileImages&) = delete;
    TempFileImages& operator=(const TempFileImages&) = delete;

    qint64 storedBytes() const {
        qint64 total = 0;
        for (const QByteArray& image : m_stored)
            total += image.size();
        return total;
    }
    bool plainHolds(const QByteArray& text) const { return anyHolds(m_plain, text); }
    bool storedHolds(const QByteArray& text) const { return anyHolds(m_stored, text); }

private:
    static void place(QByteArray& image, qint64 offset, QByteArrayView bytes) {
        if (image.size() < offset + bytes.size())
            image.resize(offset + bytes.size(), '\0');
        std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    }
    static bool anyHolds(const QHash<quint64, QByteArray>& images, const QByteArray& text) {
        for (const QByteArray& image : images)
            if (image.contains(text))
                return true;
        return false;
    }

    QHash<quint64, QByteArray> m_plain;
    QHash<quint64, QByteArray> m_stored;
};

// A temporary file opened through the program's file layer, as the engine opens its sort files.
class TempFile {
public:
    TempFile() : m_vfs(sqlite3_vfs_find(TempFileCipher::vfsName())) {
        m_memory.resize((std::size_t(m_vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
                        sizeof(std::max_align_t));
        const int flags = SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                          SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE;
        int out = 0;
        m_opened = m_vfs->xOpen(m_vfs, nullptr, file(), flags, &out) == SQLITE_OK;
    }
    ~TempFile() {
        if (m_opened)
            file()->pMethods->xClose(file());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool opened() const { return m_opened; }
    int write(const QByteArray& bytes, qint64 offset) {
        return file()->pMethods->xWrite(file(), bytes.constData(), int(bytes.size()), offset);
    }
    int read(QByteArray& into, qint64 offset) {
        return file()->pMethods->xRead(file(), into.data(), int(into.size()), offset);
    }

private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(m_memory.data()); }

    sqlite3_vfs* m_vfs;
    std::vector<std::max_align_t> m_memory;
    bool m_opened = false;
};

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

} // namespace

class TestTempFileCipher : public QObject {
    Q_OBJECT

private slots:
    void tempFile_readsBackAnySpanWrittenInAnyPieces_data() {
        QTest::addColumn<int>("piece");
        QTest::newRow("one byte at a time") << 1;
        QTest::newRow("pieces inside a block") << 7;
        QTest::newRow("whole blocks") << 16;
        QTest::newRow("a block and a byte") << 17;
        QTest::newRow("engine pages") << 4096;
        QTest::newRow("pages and a few bytes") << 4099;
    }
    void tempFile_readsBackAnySpanWrittenInAnyPieces() {
        QFETCH(int, piece);
        const QByteArray content = pattern(3 * 4096 + 123);
        TempFileImages images;
        TempFile file;
        QVERIFY(file.opened());
        for (qsizetype at = 0; at < content.size(); at += piece)
            QCOMPARE(file.write(content.mid(at, piece), at), SQLITE_OK);
        for (const qint64 offset : {0, 1, 15, 16, 17, 4095, 5000, 12000})
            for (const qsizetype length : {1, 15, 16, 17, 4096}) {
                if (offset + length > content.size())
                    continue;
                QByteArray read(length, '\0');
                QCOMPARE(file.read(read, offset), SQLITE_OK);
                QCOMPARE(read, content.mid(offset, length));
            }
        // Past the end: the bytes the file has, then zeros, as the engine expects of a short read.
        QByteArray tail(200, 'x');
        QCOMPARE(file.read(tail, content.size() - 50), SQLITE_IOERR_SHORT_READ);
        QCOMPARE(tail, content.right(50) + QByteArray(150, '\0'));
        QVERIFY(images.plainHolds(content.mid(8000, 64)));
        QVERIFY(!images.storedHolds(content.mid(8000, 64)));
    }

    void sameBytesInTwoTempFiles_areStoredDifferently() {
        const QByteArray content = QByteArray(kMarker).repeated(100);
        QList<QByteArray> stored;
        TempFileCipher::observeWritesForTests(
            [&](const TempFileCipher::Written& w) { stored << w.stored.toByteArray(); });
        {
            TempFile first;
            TempFile second;
            QVERIFY(first.opened() && second.opened());
            QCOMPARE(first.write(content, 0), SQLITE_OK);
            QCOMPARE(second.write(content, 0), SQLITE_OK);
        }
        TempFileCipher::observeWritesForTests({});
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored[0] != stored[1]);
        QVERIFY(!stored[0].contains(kMarker) && !stored[1].contains(kMarker));
    }

    void indexBuiltThroughSpilledSorts_isRightAndKeepsKeysOffTheDisk() {
        TestDatabase t;
        Database& db = t.db();
        db.execute(QStringLiteral("PRAGMA temp_store = FILE"));
        db.execute(QStringLiteral("PRAGMA cache_size = -1024"));
        db.execute(QStringLiteral("CREATE TABLE Spill (Phone TEXT, Day TEXT, Line INTEGER)"));
        constexpr qint64 kRows = 200'000;
        {
            Transaction transaction(db);
            Statement insert = db.prepare(QStringLiteral("INSERT INTO Spill VALUES (?1, ?2, ?3)"));
            for (qint64 i = 0; i < kRows; ++i) {
                // Every key once, in an order far from sorted.
                const qint64 key = (i * 7919) % kRows;
                const QByteArray phone = kMarker + QByteArray::number(key).rightJustified(7, '0');
                const QByteArray day =
                    "2026-" + QByteArray::number(1 + key % 12).rightJustified(2, '0') + "-01";
                insert.bindText(1, phone.constData(), phone.size());
                insert.bindText(2, day.constData(), day.size());
                insert.bindInt64(3, i);
                insert.step();
                insert.reset();
            }
            transaction.commit();
        }
        TempFileImages images;
        db.execute(QStringLiteral("CREATE INDEX SpillPhone ON Spill (Phone)"));
        db.execute(QStringLiteral("CREATE INDEX SpillDay ON Spill (Day, Line)"));

        // The sorts went to temporary files, whose plain bytes held the keys; the disk got none of them.
        QVERIFY2(images.storedBytes() > qint64(4) * 1024 * 1024,
                 qPrintable(QString::number(images.storedBytes())));
        QVERIFY(images.plainHolds(kMarker));
        QVERIFY(!images.storedHolds(kMarker));

        QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
        Statement walk =
            db.prepare(QStringLiteral("SELECT Phone FROM Spill INDEXED BY SpillPhone ORDER BY Phone"));
        qint64 expected = 0;
        while (walk.step()) {
            const QByteArray phone = kMarker + QByteArray::number(expected).rightJustified(7, '0');
            if (walk.columnUtf8(0) != QByteArrayView(phone))
                QFAIL(qPrintable(QStringLiteral("entry %1 out of place").arg(expected)));
            ++expected;
        }
        QCOMPARE(expected, kRows);
        Recordset months = db.openRecordset(QStringLiteral(
            "SELECT count(*), count(DISTINCT Day) FROM Spill INDEXED BY SpillDay WHERE Day >= '2026-07-01'"));
        qint64 secondHalf = 0;
        for (qint64 key = 0; key < kRows; ++key)
            secondHalf += key % 12 >= 6;
        QCOMPARE(months.value(0).toLongLong(), secondHalf);
        QCOMPARE(months.value(1).toLongLong(), 6);
    }

    void savepointRolledBackPastTheStatementJournalsMemory_restoresEveryRow() {
        TestDatabase t;
        Database& db = t.db();
        db.execute(QStringLiteral("PRAGMA temp_store = FILE"));
        db.execute(QStringLiteral("CREATE TABLE Kept (Phone TEXT)"));
        Transaction transaction(db);
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "INSERT INTO Kept SELECT ?1 || i FROM n"),
            {QString::fromLatin1(kMarker)});
        TempFileImages images;
        db.execute(QStringLiteral("SAVEPOINT changing"));
        db.execute(QStringLiteral("UPDATE Kept SET Phone = 'changed'"));
        db.execute(QStringLiteral("ROLLBACK TO changing"));
        db.execute(QStringLiteral("RELEASE changing"));
        transaction.commit();

        QVERIFY(images.storedBytes() > 0);
        QVERIFY(!images.storedHolds(kMarker));
        Recordset rs =
            db.openRecordset(QStringLiteral("SELECT count(*), min(Phone), max(Phone) FROM Kept WHERE Phone "
                                            "LIKE ?1"),
                             {QString(QString::fromLatin1(kMarker) + u'%')});
        QCOMPARE(rs.value(0).toLongLong(), 20000);
        QCOMPARE(rs.value(1).toString(), QString::fromLatin1(kMarker) + u'1');
        QCOMPARE(rs.value(2).toString(), QString::fromLatin1(kMarker) + QStringLiteral("9999"));
    }
};

QTEST_GUILESS_MAIN(TestTempFileCipher)
#include "tst_tempfilecipher.moc"

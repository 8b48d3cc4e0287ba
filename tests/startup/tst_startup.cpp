/*
 * Runs the start of the panel against real files in temporary folders: settings are read, the
 * encrypted database beside them is opened, its lock file is taken, and a file that cannot be
 * opened is refused or repaired. Helpers first bring a folder into a known state, with settings, a
 * damaged or cut-short database, or a lock naming a chosen process. The tests then call
 * Settings::load or openLocalStore on it and check the result, the error text, the questions asked
 * and what is left on disk. Clock, lock file reader, message box recording and umask belong to the
 * whole process, so a test that changes one puts it back right after the call it was needed for.
 */
#include "DamagedFile.h"
#include "TestDatabase.h"
#include "firstrun/StartQuestions.h"
#include "platform/base/Clock.h"
#include "platform/widgets/MessageBox.h"
#include "startup/AppPaths.h"
#include "startup/Settings.h"
#include "startup/Startup.h"
#include "store/RowWriter.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvane;

namespace {

// Replaces whatever the path held. The file is closed when the helper returns, so the text is on
// disk before the code under test looks at it. A failed QVERIFY here marks the test as failed but
// returns only from this helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A default-made QProcessEnvironment holds no variables, unlike systemEnvironment(). ORVANE_
// variables set in the shell that runs the tests therefore cannot override the settings file a
// test has written.
QProcessEnvironment emptyEnv() {
    return QProcessEnvironment();
}

// Writes just the three settings a start needs without a service account, so a test that uses this
// differs from a working setup only in the password or in the state of the database file.
void writeSettings(const QString& folder, const QString& password) {
    writeFile(settingsPathIn(folder),
              "ServiceHost=h\nFcmServerKey=k\nDbPassword=" + password.toUtf8() + "\n");
}

// A file whose list of tables runs past the first page (a view with a long text), with a byte of that
// part flipped: the key opens the first page, the rest of the schema fails its check.
void damageTheListOfTables(test::TestDatabase& t) {
    // SQLite keeps the text of a view in its schema table. 12000 characters do not fit in the
    // first page and go on to pages at the end of the file, which is why the last page is the one
    // to damage.
    t.db().execute(QStringLiteral("CREATE VIEW LongView AS SELECT '") + QString(12000, u'x') +
                   QStringLiteral("' AS a"));
    // Must come before the flip: the pages of the new view have to be in the file for pageCount to
    // include them, and a page written out later would overwrite the damaged byte.
    t.reopen();
    test::flipByteInPage(t.path(), test::pageCount(t.path()));
}

// Damages the test file as a row of a table names it.
void damageFile(test::TestDatabase& t, const QString& how) {
    // The names tested here are the values of the "damage" column in the tests below. A name that
    // matches no branch, such as "password", leaves the file sound; the test then makes the
    // opening fail through the settings instead.
    if (how == u"foreign") {
        writeFile(t.path(), QByteArray(8192, 'Z'));
    } else if (how == u"empty") {
        writeFile(t.path(), QByteArray());
    } else if (how == u"schema") {
        damageTheListOfTables(t);
    } else if (how == u"first page") {
        t.reopen(); // every page of the file written out
        test::flipByteInPage(t.path(), 1);
    } else if (how == u"salt") {
        // The first bytes of the file, from which the key is made with the password.
        QFile file(t.path());
        // ReadWrite without Truncate keeps the rest of the file. Only the first eight bytes
        // change, so the right password now yields another key and no page can be read with it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(8, '\0'));
    } else if (how == u"one-page file") {
        // A file of one page has no second page on which the key could be tried. If page 1 fails
        // its check, a wrong password and damage look alike, and the error has to say so.
        QFile::remove(t.path());
        auto db = Database::open(t.path(), test::testDbPassword(), Database::OpenMode::CreateNew);
        // SQLite leaves a new file at zero bytes until something is written. Setting user_version
        // writes page 1 and no more, and the reset that follows closes the file before its pages
        // are counted and the byte is flipped.
        db->execute(QStringLiteral("PRAGMA user_version = 7"));
        db.reset();
        QCOMPARE(test::pageCount(t.path()), 1);
        test::flipByteInPage(t.path(), 1);
    }
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a panel's lock file holds, written by a lock taken and let go at lockPath.
QByteArray lockAsWritten(const QString& lockPath) {
    // QLockFile removes its file when it is unlocked, which happens when this function returns.
    // The content is therefore read while the lock is held, and afterwards there is no file at
    // lockPath until the caller writes one. tryLock(0) does not wait, and the result is empty if
    // the lock cannot be had.
    QLockFile lock(lockPath);
    if (!lock.tryLock(0))
        return {};
    QFile file(lockPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lock file as a panel writes it, naming a process that has ended.
QByteArray lockOfAnEndedPanel(const QString& lockPath) {
    const QByteArray content = lockAsWritten(lockPath);
    if (content.isEmpty())
        return {};
    // A short-lived process supplies a number that was really given out by the system. Waiting for
    // its end matters: only then does the number name no running process, which is what makes the
    // lock stale.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForStarted();
    const qint64 pid = ended.processId(); // known only while it runs
    ended.waitForFinished();
    // The first line of a QLockFile's file is the process number. Program name and host stay as
    // genuinely written, so the ended process is the only thing that sets this lock apart from a
    // live one.
    QList<QByteArray> lines = content.split('\n');
    lines[0] = QByteArray::number(pid);
    return lines.join('\n');
}

// A lock file as a panel writes it, naming `host` and process `pid` (of this program).
QByteArray lockNaming(const QString& lockPath, const QByteArray& host, qint64 pid) {
    const QByteArray content = lockAsWritten(lockPath);
    if (content.isEmpty())
        return {};
    QList<QByteArray> lines = content.split('\n');
    lines[0] = QByteArray::number(pid);
    lines[2] = host;
    // Another computer has another machine id, when the lock names one.
    if (host != QSysInfo::machineHostName().toUtf8() && lines.size() > 3 && !lines[3].isEmpty())
        lines[3] = QByteArray(lines[3].size(), 'f');
    return lines.join('\n');
}

// A file of notifications, a sign-in time and, after them, pages of other rows; then its last page cut off,
// as a copy that stopped part way leaves it.
struct CutShortFile {
    // The rows get the RackIDs 1 to 3; the repair test counts them off one by one.
    int notifications = 3;
    // Number of pages before the cut. The first page still states this number afterwards, while
    // the file itself has one page less.
    qint64 namedPages = 0;
    QDateTime signIn{QDate(2026, 5, 10), QTime(9, 30)};

    // The order of the writes decides what the cut destroys: the rows to be rescued come first and
    // the filler last.
    explicit CutShortFile(test::TestDatabase& t) {
        test::addLongNotifications(t.db(), notifications, QDate(2026, 5, 1));
        {
            Transaction transaction(t.db());
            RowWriter login(t.db(), QStringLiteral("Login"));
            login.addNew();
            login.set(QStringLiteral("LoginTime"), signIn);
            login.update();
            transaction.commit();
        }
        // Six rows of 3000 characters add some 18000 bytes behind the notifications and the
        // sign-in time. The page at the end then belongs to Filler, and cutting it off costs none
        // of the rows the repair is expected to carry over.
        t.db().execute(QStringLiteral("CREATE TABLE Filler (x)"));
        for (int i = 0; i < 6; ++i)
            t.db().execute(QStringLiteral("INSERT INTO Filler VALUES (?1)"), {QString(3000, u'f')});
        // Closing first puts all pages into the file, so the count is final and no open connection
        // can write after the cut. With 20 pages, for example, the file is shortened to 19 times
        // kPageSize bytes while its first page still says 20.
        t.db().close();
        namedPages = test::pageCount(t.path());
        QFile file(t.path());
        if (!file.resize((namedPages - 1) * test::kPageSize))
            qFatal("cannot cut the file short");
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row. Every test works
// in a temporary folder or test database of its own, so none relies on files left by another.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // The comment line and the section header are passed over, and blanks around a name and its
    // equals sign are dropped. Comma, semicolon and percent sign stay in the value as typed, where
    // a general ini reader might split the value or start a comment. Quotes keep the blanks at
    // both ends of a value. Settings the file does not name get their defaults.
    void settingsFile_isReadLiterally() {
        QTemporaryDir dir;
        const QString ini = settingsPathIn(dir.path());
        writeFile(ini, "# comment\n[General]\nServiceHost = 127.0.0.1:8443\nDbPassword=a,b;c%20\n"
                       "FcmServerKey=\" key with blanks \"\n");
        const Settings s = Settings::load(ini, emptyEnv());
        QCOMPARE(s.serviceHost, u"127.0.0.1:8443");
        QCOMPARE(s.dbPassword, u"a,b;c%20");
        QCOMPARE(s.fcmServerKey, u" key with blanks ");
        QCOMPARE(s.pushEndpoint, Settings::defaultPushEndpoint());
        QVERIFY(s.trustedCertificates.isEmpty());
    }

    // The override works setting by setting: the host comes from the environment while the
    // password, which has no variable here, still comes from the file. PushEndpoint shows that a
    // variable counts even if the file has no such line. The variable is the setting's name in
    // capitals after ORVANE_.
    void environment_overridesFile() {
        QTemporaryDir dir;
        const QString ini = settingsPathIn(dir.path());
        writeFile(ini, "ServiceHost=file-host\nDbPassword=file-pw\nFcmServerKey=file-key\n");
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVANE_SERVICEHOST"), QStringLiteral("env-host"));
        env.insert(QStringLiteral("ORVANE_PUSHENDPOINT"), QStringLiteral("https://127.0.0.1:1/fcm/send"));
        const Settings s = Settings::load(ini, env);
        QCOMPARE(s.serviceHost, u"env-host");
        QCOMPARE(s.dbPassword, u"file-pw");
        QCOMPARE(s.pushEndpoint, u"https://127.0.0.1:1/fcm/send");
    }

    // Neither the setting's name nor its value depends on upper or lower case. A word that is not
    // understood, such as "sometimes", counts as off and does not stop the start.
    void downloadAtSignIn_isOffUnlessSaidYes_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("1") << QByteArray("DownloadAtSignIn=1") << true;
        QTest::newRow("True") << QByteArray("DownloadAtSignIn = True") << true;
        QTest::newRow("yes") << QByteArray("DownloadAtSignIn=yes") << true;
        QTest::newRow("on") << QByteArray("downloadatsignin=ON") << true;
        QTest::newRow("0") << QByteArray("DownloadAtSignIn=0") << false;
        QTest::newRow("no") << QByteArray("DownloadAtSignIn=no") << false;
        QTest::newRow("empty") << QByteArray("DownloadAtSignIn=") << false;
        QTest::newRow("unreadable") << QByteArray("DownloadAtSignIn=sometimes") << false;
    }
    void downloadAtSignIn_isOffUnlessSaidYes() {
        QFETCH(QByteArray, line);
        QFETCH(bool, on);
        QTemporaryDir dir;
        const QString ini = settingsPathIn(dir.path());
        writeFile(ini, "ServiceHost=h\nDbPassword=p\nFcmServerKey=k\n" + line + "\n");
        QCOMPARE(Settings::load(ini, emptyEnv()).downloadAtSignIn, on);
        // The variable says the opposite of what the file gave. For the row "yes" the file turns
        // the setting on and the variable "0" turns it off; for "absent" the variable "1" turns it
        // on. So the environment is seen to win in both directions.
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVANE_DOWNLOADATSIGNIN"), on ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(Settings::load(ini, env).downloadAtSignIn, !on);
    }

    // 0 stands for off. The rows lie on both sides of each limit: 1 and 60 are taken, 0 and 61 are
    // not. A bad value is neither moved to the nearest limit nor rounded: 61 gives 0 and not 60,
    // and 2.5 gives 0 and not 2.
    void refreshEveryMinutes_isOnFrom1To60Only_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("minutes");
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("5") << QByteArray("RefreshEveryMinutes=5") << 5;
        QTest::newRow("1, blanks") << QByteArray("refresheveryminutes = 1 ") << 1;
        QTest::newRow("60") << QByteArray("RefreshEveryMinutes=60") << 60;
        QTest::newRow("0") << QByteArray("RefreshEveryMinutes=0") << 0;
        QTest::newRow("61") << QByteArray("RefreshEveryMinutes=61") << 0;
        QTest::newRow("negative") << QByteArray("RefreshEveryMinutes=-5") << 0;
        QTest::newRow("fraction") << QByteArray("RefreshEveryMinutes=2.5") << 0;
        QTest::newRow("text") << QByteArray("RefreshEveryMinutes=often") << 0;
    }
    void refreshEveryMinutes_isOnFrom1To60Only() {
        QFETCH(QByteArray, line);
        QFETCH(int, minutes);
        QTemporaryDir dir;
        const QString ini = settingsPathIn(dir.path());
        writeFile(ini, "ServiceHost=h\nDbPassword=p\nFcmServerKey=k\n" + line + "\n");
        const Settings s = Settings::load(ini, emptyEnv());
        QCOMPARE(s.refreshEveryMinutes, minutes);
        QVERIFY(!s.newOrderSound);
        // Whatever the row's line says, even an unreadable one, the variable's 7 replaces it. The
        // sound is off in each row until its own variable turns it on.
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVANE_REFRESHEVERYMINUTES"), QStringLiteral("7"));
        env.insert(QStringLiteral("ORVANE_NEWORDERSOUND"), QStringLiteral("yes"));
        QCOMPARE(Settings::load(ini, env).refreshEveryMinutes, 7);
        QVERIFY(Settings::load(ini, env).newOrderSound);
    }

    // A setting that is present but empty counts as missing, as the password row shows. The secret
    // values all contain "sekrit", so a single search of the message finds any of them.
    void missingSetting_namesItAndShowsNoSecret_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("missing");
        QTest::newRow("host") << QByteArray("DbPassword=sekrit-pw\nFcmServerKey=sekrit-key\n")
                              << "ServiceHost";
        QTest::newRow("password empty")
            << QByteArray("ServiceHost=h\nDbPassword=\nFcmServerKey=sekrit-key\n") << "DbPassword";
        QTest::newRow("key") << QByteArray("ServiceHost=h\nDbPassword=sekrit-pw\n") << "FcmServerKey";
    }
    void missingSetting_namesItAndShowsNoSecret() {
        QFETCH(QByteArray, content);
        QFETCH(QString, missing);
        QTemporaryDir dir;
        const QString ini = settingsPathIn(dir.path());
        writeFile(ini, content);
        try {
            Settings::load(ini, emptyEnv());
            QFAIL("incomplete settings accepted");
        } catch (const SettingsError& error) {
            QVERIFY(error.message().contains(missing));
            QVERIFY(!error.message().contains(QStringLiteral("sekrit")));
        }
    }

    // Host, password and a service account are enough, and the server key then stays empty. The
    // first load has the account in both places and must take the environment's; the second, with
    // no variables, must fall back to the file's path and to the default V1 endpoint.
    void serviceAccount_makesTheServerKeyOptional() {
        QTemporaryDir dir;
        const QString ini = settingsPathIn(dir.path());
        writeFile(ini, "ServiceHost=h\nDbPassword=pw\nPushServiceAccount=/file/key.json\n"
                       "PushTokenEndpoint=https://127.0.0.1:1/token\n");
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVANE_PUSHSERVICEACCOUNT"), QStringLiteral("/env/key.json"));
        env.insert(QStringLiteral("ORVANE_PUSHV1ENDPOINT"), QStringLiteral("https://127.0.0.1:2"));
        const Settings s = Settings::load(ini, env);
        QVERIFY(s.fcmServerKey.isEmpty());
        QCOMPARE(s.pushServiceAccount, u"/env/key.json");
        QCOMPARE(s.pushTokenEndpoint, u"https://127.0.0.1:1/token");
        QCOMPARE(s.pushV1Endpoint, u"https://127.0.0.1:2");
        const Settings fromFile = Settings::load(ini, emptyEnv());
        QCOMPARE(fromFile.pushServiceAccount, u"/file/key.json");
        QCOMPARE(fromFile.pushV1Endpoint, Settings::defaultPushV1Endpoint());
    }

    // Reading from Login proves more than that the file could be opened: the key has to fit and
    // the tables have to be there. A fresh test database has no row in it, hence eof.
    void openLocalStore_opensTheFileBesideTheProgram() {
        orvane::test::TestDatabase t;
        writeFile(settingsPathIn(t.folder()), "ServiceHost=h\nFcmServerKey=k\nDbPassword=" +
                                                  orvane::test::testDbPassword().toUtf8() + "\n");
        const StartupResult result = openLocalStore(t.folder(), emptyEnv());
        QVERIFY(result.localDb);
        QVERIFY(result.localDb->openRecordset(QStringLiteral("SELECT * FROM Login")).eof());
    }

    // SQLite can create a file that is not there. Had that happened here, an empty database would
    // take the place of the missing one, so the test also checks that the path is still free.
    void openLocalStore_missingFile_isErrorAndCreatesNothing() {
        QTemporaryDir dir;
        writeFile(settingsPathIn(dir.path()), "ServiceHost=h\nDbPassword=pw\nFcmServerKey=k\n");
        QVERIFY_THROWS_EXCEPTION(DbError, openLocalStore(dir.path(), emptyEnv()));
        QVERIFY(!QFile::exists(databasePathIn(dir.path())));
    }

    void openLocalStore_wrongPassword_isErrorWithoutThePassword() {
        orvane::test::TestDatabase t;
        writeFile(settingsPathIn(t.folder()), "ServiceHost=h\nDbPassword=wrong-secret\nFcmServerKey=k\n");
        try {
            openLocalStore(t.folder(), emptyEnv());
            QFAIL("opened with a wrong password");
        } catch (const DbError& error) {
            QVERIFY(!error.description().contains(QStringLiteral("wrong-secret")));
        }
    }

    // The column "damage" is a name for damageFile, "told" is a part of the message to expect, and
    // "damaged" says whether the error is a DamagedDatabaseError with a repair on offer. Where a
    // wrong password cannot be ruled out, as with the salt or a single page, no repair is offered,
    // since the file may be sound and only the password mistyped.
    void openFailure_namesTheFileAndTellsPasswordFromDamage_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("damaged"); // a repair is offered
        const QString password = u"does not open it"_qs;
        const QString notApart = u"in this file the two cannot be told apart"_qs;
        QTest::newRow("wrong password") << "password" << password << false;
        QTest::newRow("not a database") << "foreign" << password << false;
        QTest::newRow("empty file") << "empty"
                                    << "is not a database of this program" << false;
        QTest::newRow("damaged list of tables") << "schema"
                                                << "is damaged: its list of tables" << true;
        QTest::newRow("damaged first page") << "first page"
                                            << "is damaged: its first page cannot be read" << true;
        QTest::newRow("damaged key salt looks like a wrong password")
            << "salt" << u"where the key's salt lies, would look the same"_qs << false;
        QTest::newRow("one page only: cannot be told apart") << "one-page file" << notApart << false;
    }
    void openFailure_namesTheFileAndTellsPasswordFromDamage() {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        QFETCH(bool, damaged);
        test::TestDatabase t;
        const QString password = damage == u"password" ? u"wrong-secret"_qs : test::testDbPassword();
        damageFile(t, damage);
        writeSettings(t.folder(), password);
        // Taken after the damage and before the opening, so the comparison at the end shows that a
        // refused repair, or none on offer, changes no byte of the file.
        const QByteArray before = contentOf(t.path());
        QStringList asked;
        try {
            // Notes each question and answers no. The count afterwards must be one for a damaged
            // file and zero for the rest.
            openLocalStore(t.folder(), emptyEnv(), [&asked](const QString& question) {
                asked.append(question);
                return false;
            });
            QFAIL("the file was opened");
        } catch (const DbError& error) {
            QVERIFY2(error.description().contains(t.path()), qPrintable(error.description()));
            QVERIFY2(error.description().contains(told), qPrintable(error.description()));
            QVERIFY(!error.description().contains(QStringLiteral("wrong-secret")));
            // DamagedDatabaseError is a kind of DbError, so one catch takes both and the cast
            // tells which was thrown.
            QCOMPARE(dynamic_cast<const DamagedDatabaseError*>(&error) != nullptr, damaged);
        }
        QCOMPARE(asked.size(), damaged ? 1 : 0);
        QCOMPARE(contentOf(t.path()), before);
        QCOMPARE(QDir(t.folder()).entryList({u"*.damaged-*"_qs}, QDir::Files), QStringList());
    }

    // Agreeing to the repair keeps the damaged file and starts on a new one with the same password.
    void damagedAtStart_repairedOnRequest_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("first page") << "first page";
        QTest::newRow("list of tables") << "schema";
    }
    void damagedAtStart_repairedOnRequest() {
        QFETCH(QString, damage);
        test::TestDatabase t;
        damageFile(t, damage);
        writeSettings(t.folder(), test::testDbPassword());
        const QByteArray damagedBytes = contentOf(t.path());
        // The name of the kept file contains the time of the repair. With the clock fixed at 14
        // May 2026, 14:05:09 the ending is exactly .damaged-20260514-140509 and can be compared
        // literally.
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5, 9)));
        QString question;
        const StartupResult result = openLocalStore(t.folder(), emptyEnv(), [&question](const QString& text) {
            question = text;
            return true;
        });
        Clock::setForTests(std::nullopt);
        // The question gives the name as a pattern, with <date> and <time> in place of the real
        // values.
        QVERIFY2(question.contains(u"is damaged"_qs) && question.contains(u"Repair the local copy?"_qs) &&
                     question.contains(u"Ferrow12.mdb.damaged-<date>-<time>"_qs),
                 qPrintable(question));
        QVERIFY(!question.contains(test::testDbPassword()));
        const QString kept = t.path() + u".damaged-20260514-140509"_qs;
        QCOMPARE(contentOf(kept), damagedBytes);
        QVERIFY(result.localDb && result.lock);
        // The new file has the tables and no notifications, and it opened with the password
        // already in the settings.
        QVERIFY(result.localDb->openRecordset(QStringLiteral("SELECT * FROM Rack")).eof());
        // Listing by wildcard finds leftovers as well as the expected names. The lock file belongs
        // in the list because result still holds the lock.
        QCOMPARE(QDir(t.folder()).entryList({u"Ferrow12.mdb*"_qs}, QDir::Files),
                 (QStringList{u"Ferrow12.mdb"_qs, u"Ferrow12.mdb.damaged-20260514-140509"_qs,
                              u"Ferrow12.mdb.lock"_qs}));
    }

    // The wrong-key message names where the key came from: settings.ini (its path) or the environment.
    void wrongKey_messageNamesWhereTheKeyCameFrom_data() {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("settings.ini") << false;
        QTest::newRow("environment variable") << true;
    }
    void wrongKey_messageNamesWhereTheKeyCameFrom() {
        QFETCH(bool, fromEnvironment);
        test::TestDatabase t;
        QProcessEnvironment env;
        // Here the settings file has no DbPassword at all, so the key can only have come from the
        // variable. The message must then name the variable and leave settings.ini out, or the
        // user would look in the wrong place.
        if (fromEnvironment) {
            writeFile(settingsPathIn(t.folder()), "ServiceHost=h\nFcmServerKey=k\n");
            env.insert(u"ORVANE_DBPASSWORD"_qs, u"wrong-secret"_qs);
        } else {
            writeSettings(t.folder(), u"wrong-secret"_qs);
        }
        try {
            openLocalStore(t.folder(), env);
            QFAIL("opened with a wrong key");
        } catch (const DbError& error) {
            const QString told =
                fromEnvironment
                    ? u"the environment variable ORVANE_DBPASSWORD does not open it"_qs
                    : u"the DbPassword in "_qs + settingsPathIn(t.folder()) + u" does not open it"_qs;
            QVERIFY2(error.description().contains(told), qPrintable(error.description()));
            QVERIFY(!error.description().contains(u"wrong-secret"_qs));
            if (fromEnvironment)
                QVERIFY(!error.description().contains(u"settings.ini"_qs));
        }
    }

    // A file shorter than its first page says is told apart from a damaged first page and a wrong key.
    void cutShortFile_isToldApartWithItsPages() {
        test::TestDatabase t;
        const CutShortFile cut(t);
        writeSettings(t.folder(), test::testDbPassword());
        const QByteArray before = contentOf(t.path());
        QStringList asked;
        // Only CutShortDatabaseError is caught, so any other error leaves the test and fails it.
        // If the first page names 20 pages, the message has to say "19 of 20 pages" and the error
        // has to carry both numbers.
        try {
            openLocalStore(t.folder(), emptyEnv(), [&asked](const QString& question) {
                asked.append(question);
                return false;
            });
            QFAIL("the file was opened");
        } catch (const CutShortDatabaseError& error) {
            const QString told =
                u"the file is cut short: %1 of %2 pages"_qs.arg(cut.namedPages - 1).arg(cut.namedPages);
            QVERIFY2(error.description().contains(told), qPrintable(error.description()));
            QVERIFY(error.description().contains(t.path()));
            QCOMPARE(error.pages(), cut.namedPages - 1);
            QCOMPARE(error.namedPages(), cut.namedPages);
        }
        QCOMPARE(asked.size(), 1);
        // Unlike a file with a damaged first page, this one can still be read in part, so the
        // question must promise the rows of the remaining pages and not say that all is lost.
        QVERIFY2(!asked[0].contains(u"Nothing of the damaged file can be read"_qs), qPrintable(asked[0]));
        QVERIFY2(asked[0].contains(u"as far as the %1 pages the file has"_qs.arg(cut.namedPages - 1)),
                 qPrintable(asked[0]));
        QCOMPARE(contentOf(t.path()), before);
        // This pattern also matches Ferrow12.mdb.lock, so the empty list shows that the refused
        // start gave its lock back and set no copy aside.
        QCOMPARE(QDir(t.folder()).entryList({u"Ferrow12.mdb.*"_qs}, QDir::Files), QStringList());
    }

    // The repair of a cut-short file carries over every notification and the sign-in time its pages hold.
    void cutShortFile_repairCarriesOverEveryReadablePage() {
        test::TestDatabase t;
        const CutShortFile cut(t);
        writeSettings(t.folder(), test::testDbPassword());
        const QByteArray cutBytes = contentOf(t.path());
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5, 9)));
        const StartupResult result =
            openLocalStore(t.folder(), emptyEnv(), [](const QString&) { return true; });
        Clock::setForTests(std::nullopt);
        QVERIFY(result.localDb && result.lock);
        // The rows are read in the order of their ids and the long texts compared in full, so a
        // message that lost its end would be noticed. The eof after the last id rules out rows
        // carried over twice.
        Recordset rack = result.localDb->openRecordset(u"SELECT RackID, OM1 FROM Rack ORDER BY RackID"_qs);
        for (int id = 1; id <= cut.notifications; ++id) {
            QVERIFY(!rack.eof());
            QCOMPARE(rack.value(0).toInt(), id);
            QCOMPARE(rack.value(1).toString(), test::longNotificationMessage(id));
            rack.moveNext();
        }
        QVERIFY(rack.eof());
        QCOMPARE(result.localDb->openRecordset(u"SELECT LoginTime FROM Login"_qs).value(0).toDateTime(),
                 cut.signIn);
        QCOMPARE(contentOf(t.path() + u".damaged-20260514-140509"_qs), cutBytes);
        QCOMPARE(QDir(t.folder()).entryList({u"Ferrow12.mdb*"_qs}, QDir::Files),
                 (QStringList{u"Ferrow12.mdb"_qs, u"Ferrow12.mdb.damaged-20260514-140509"_qs,
                              u"Ferrow12.mdb.lock"_qs}));
    }

    // A lock that no panel on this computer can be seen to hold asks, through the message box, naming the
    // file, the computer and the time; "Open anyway" takes it over, "Quit" leaves it as it was.
    void lockNoPanelHereHolds_asksOpenAnywayOrQuit_data() {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("openAnyway");
        QTest::newRow("another computer, open anyway") << "another computer" << true;
        QTest::newRow("another computer, quit") << "another computer" << false;
        QTest::newRow("mode 000, open anyway") << "mode 000" << true;
        QTest::newRow("mode 000, quit") << "mode 000" << false;
    }
    // The lock is prepared by hand, the answer is queued beforehand, and openLocalStore asks
    // through askOpenAnyway. The repair callback is left empty, so the one question recorded can
    // only be about the lock.
    void lockNoPanelHereHolds_asksOpenAnywayOrQuit() {
        QFETCH(QString, lock);
        QFETCH(bool, openAnyway);
        test::TestDatabase t;
        writeSettings(t.folder(), test::testDbPassword());
        const QString lockPath = lockPathFor(t.path());
        const bool otherComputer = lock == u"another computer";
        // Mode 000 over a lock naming this very process: only whoever can read it could tell it is ours.
        const QByteArray content = otherComputer ? lockNaming(lockPath, "till-2.orvane.example", 4242)
                                                 : lockNaming(lockPath, QSysInfo::machineHostName().toUtf8(),
                                                              QCoreApplication::applicationPid());
        QVERIFY(!content.isEmpty());
        writeFile(lockPath, content);
        // Set after the content, because writing would change the modification time again. The
        // question has to show it as 02-03-2026 07:45:12.
        const QDateTime taken(QDate(2026, 3, 2), QTime(7, 45, 12));
        {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(taken, QFileDevice::FileModificationTime));
        }
        // Comes last in the preparation: with the permissions gone, an ordinary user could no
        // longer open the file to set its time.
        if (!otherComputer) {
            QVERIFY(QFile::setPermissions(lockPath, QFileDevice::Permissions()));
            // Root reads every file: the reader then refuses as the file's mode tells a user it would.
            if (::geteuid() == 0)
                setLockFileReaderForTests([](const QString& path, QString* why) {
                    if (QFile::permissions(path) & QFileDevice::ReadOwner)
                        return true;
                    *why = u"Permission denied"_qs;
                    return false;
                });
        }
        // While recording is on, the message box takes the queued answer and keeps the text, so
        // the test can run without a display. The answer has to be queued before the start that
        // asks for it.
        MessageBox::setRecording(true);
        MessageBox::queueAnswer(openAnyway);
        std::optional<StartupResult> result;
        QString refusal;
        try {
            result = openLocalStore(t.folder(), emptyEnv(), {}, askOpenAnyway);
        } catch (const AlreadyOpenError& error) {
            refusal = error.description();
        }
        // Done before the first check, because a failing QVERIFY leaves the test at once and the
        // replaced reader and the recording would then carry over into the tests that follow.
        setLockFileReaderForTests({});
        const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
        MessageBox::setRecording(false);
        QCOMPARE(shown.size(), 1);
        const QString& question = shown[0].text;
        for (const QString& part : {t.path(), lockPath, taken.toString(u"dd-MM-yyyy HH:mm:ss"_qs),
                                    otherComputer ? u"till-2.orvane.example"_qs : u"cannot be read"_qs})
            QVERIFY2(question.contains(part), qPrintable(question + u"\nlacks: "_qs + part));
        if (openAnyway) {
            QVERIFY2(result && result->localDb, qPrintable(refusal));
            QVERIFY(result->lock && result->lock->isLocked());
            // Taking over means more than going past the old file: the lock has to name this
            // process now, where the other computer's lock named 4242.
            qint64 pid = 0;
            QVERIFY(result->lock->getLockInfo(&pid, nullptr, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
        } else {
            QVERIFY(!result);
            QVERIFY2(refusal.startsWith(u"The panel is already open on "_qs + t.path()), qPrintable(refusal));
            // The file may still have no permissions, and contentOf would then give an empty
            // array. Giving the owner access back changes the mode only, so the comparison still
            // shows whether the content was left alone.
            QVERIFY(QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(contentOf(lockPath), content);
        }
    }

    // A lock held by a running panel on this computer is refused without a question.
    void lockOfARunningPanelHere_isRefusedWithoutAsking() {
        test::TestDatabase t;
        writeSettings(t.folder(), test::testDbPassword());
        // Keeping the result keeps the lock. If it were dropped, the second start would find the
        // file free.
        std::optional<StartupResult> first = openLocalStore(t.folder(), emptyEnv());
        int asked = 0;
        // The callback would agree to open anyway, so a start that wrongly asked would also
        // succeed. Both the refusal and the count of zero are needed to show that a running panel
        // is never put to the user as a choice.
        QVERIFY_THROWS_EXCEPTION(AlreadyOpenError,
                                 openLocalStore(t.folder(), emptyEnv(), {}, [&asked](const QString&) {
                                     ++asked;
                                     return true;
                                 }));
        QCOMPARE(asked, 0);
    }

    void fileLockedForAMoment_isWaitedFor() {
        test::TestDatabase t;
        writeSettings(t.folder(), test::testDbPassword());
        // Set by the other thread once it holds the exclusive lock. Without this wait the start
        // might come first and find nothing locked, and the test would pass without having tried
        // anything.
        std::promise<void> locked;
        std::thread other([&] {
            // Another program holds the file, then lets it go.
            auto db = Database::open(t.path(), test::testDbPassword());
            db->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            db->execute(QStringLiteral("COMMIT"));
        });
        locked.get_future().wait();
        // The failure is only noted here and checked after the join. Leaving the function while
        // the thread is still joinable would end the whole program through std::terminate.
        QString failure;
        try {
            openLocalStore(t.folder(), emptyEnv());
        } catch (const AppError& error) {
            failure = error.description();
        }
        other.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void secondPanelOnTheSameFile_isRefused() {
        test::TestDatabase t;
        writeSettings(t.folder(), test::testDbPassword());
        std::optional<StartupResult> first = openLocalStore(t.folder(), emptyEnv());
        try {
            openLocalStore(t.folder(), emptyEnv());
            QFAIL("a second panel opened the file");
        } catch (const AlreadyOpenError& error) {
            QCOMPARE(error.description(), QStringLiteral("The panel is already open on ") + t.path());
        }
        // Destroying the result lets go of the database and the lock, and the same folder can be
        // opened again at once.
        first.reset();
        QVERIFY(openLocalStore(t.folder(), emptyEnv()).localDb);
    }

    // A lock file that names no running process, or whose content cannot be read, is stale; one that a
    // running panel holds open is not, even before the panel has written it.
    void staleLockFile_isTakenOver_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("empty: a crash while it was written") << "" << false << true;
        QTest::newRow("no process in it: a copy tool's bytes") << "\x01\x02 not a number\n" << false << true;
        QTest::newRow("a panel that has ended") << "ended" << false << true;
        QTest::newRow("empty while a starting panel holds it") << "" << true << false;
    }
    void staleLockFile_isTakenOver() {
        QFETCH(QString, content);
        QFETCH(bool, heldOpen);
        QFETCH(bool, takenOver);
        test::TestDatabase t;
        writeSettings(t.folder(), test::testDbPassword());
        const QString lockPath = lockPathFor(t.path());
        // lockOfAnEndedPanel takes and releases a lock at this same path. It is done before
        // writeFile opens the path, so its content is not removed again.
        writeFile(lockPath, content == u"ended" ? lockOfAnEndedPanel(lockPath) : content.toLatin1());
        int holder = -1;
        // Stands for a panel that has created and locked its file but not yet written its number.
        // An flock belongs to the opened file and not to the process, so it blocks a second
        // opening even from within this program. Closing the descriptor at the end releases it.
        if (heldOpen) {
            holder = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0);
        }
        try {
            const StartupResult result = openLocalStore(t.folder(), emptyEnv());
            QVERIFY(takenOver);
            QVERIFY(result.localDb);
            QVERIFY(result.lock && result.lock->isLocked());
            qint64 pid = 0;
            QVERIFY(result.lock->getLockInfo(&pid, nullptr, nullptr));
            QCOMPARE(pid, QCoreApplication::applicationPid());
        } catch (const AlreadyOpenError& error) {
            QVERIFY2(!takenOver, qPrintable(error.description()));
            QCOMPARE(error.description(), QStringLiteral("The panel is already open on ") + t.path());
            QCOMPARE(contentOf(lockPath), content.toLatin1());
        }
        if (holder >= 0)
            ::close(holder);
    }

    // orvane-createdb makes the file for its owner alone, whatever the umask of the shell that runs it.
    void createdb_fileIsReadableByItsOwnerOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"new.mdb"_qs);
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ORVANE_DBPASSWORD"_qs, test::testDbPassword());
        tool.setProcessEnvironment(env);
        // The tool inherits the mask at its start. Under 022 a file made with the usual mode 0666
        // would end up as 0644, readable by others, so the 0600 found below must come from the
        // tool itself. The test's own mask is put back once the tool has ended.
        const mode_t earlier = ::umask(022);
        tool.start(QCoreApplication::applicationDirPath() + u"/orvane-createdb"_qs, {path});
        const bool finished = tool.waitForFinished(60000);
        ::umask(earlier);
        QVERIFY2(finished && tool.exitCode() == 0, tool.readAllStandardError().constData());
        QVERIFY(!tool.readAllStandardOutput().contains(test::testDbPassword().toUtf8()));
        // The mask 0777 drops the bits for the file type and keeps the permissions. Opening the
        // file afterwards shows that the narrow mode did not come at the cost of a usable
        // database.
        struct stat made {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &made), 0);
        QCOMPARE(made.st_mode & 0777, mode_t(0600));
        QVERIFY(Database::open(path, test::testDbPassword())->tableExists(u"Rack"_qs));
    }

    // SQLite takes a file of zero bytes for an empty database whatever the key, so the password
    // cannot be what fails. The error comes from the look for the tables and names Users, and the
    // size afterwards shows that the start wrote nothing into the file.
    void openLocalStore_emptyFile_isReportedAsMissingTables() {
        QTemporaryDir dir;
        writeFile(settingsPathIn(dir.path()), "ServiceHost=h\nDbPassword=pw\nFcmServerKey=k\n");
        writeFile(databasePathIn(dir.path()), QByteArray());
        try {
            openLocalStore(dir.path(), emptyEnv());
            QFAIL("an empty file was accepted");
        } catch (const DbError& error) {
            QVERIFY(error.description().contains(QStringLiteral("Users")));
        }
        QCOMPARE(QFileInfo(databasePathIn(dir.path())).size(), 0);
    }
};

// The guiless main makes a QCoreApplication, which the tests need for the program's folder and
// process number, and asks for no display. The moc file is included because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

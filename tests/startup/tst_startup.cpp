#include "TestDatabase.h"
#include "startup/AppPaths.h"
#include "startup/Settings.h"
#include "startup/Startup.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace orvane;

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QProcessEnvironment emptyEnv() {
    return QProcessEnvironment();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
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

    void openLocalStore_opensTheFileBesideTheProgram() {
        orvane::test::TestDatabase t;
        writeFile(settingsPathIn(t.folder()), "ServiceHost=h\nFcmServerKey=k\nDbPassword=" +
                                                  orvane::test::testDbPassword().toUtf8() + "\n");
        const StartupResult result = openLocalStore(t.folder(), emptyEnv());
        QVERIFY(result.localDb);
        QVERIFY(result.localDb->openRecordset(QStringLiteral("SELECT * FROM Login")).eof());
    }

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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

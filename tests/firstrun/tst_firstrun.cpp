// The first start of an installed panel and the key of its local file: the first-run dialog against the
// stand-in service on loopback, the system keyring (a real Secret Service in a private session, see
// tests/support/with-keyring.sh) and the start-ups after it. ORVANE_TEST_KEYRING tells which keyring the run
// has: "session" (the private one) or "none" (unreachable); tests for the other kind skip.
#include "StandInService.h"
#include "firstrun/FirstRunDialog.h"
#include "platform/db/Database.h"
#include "startup/AppPaths.h"
#include "startup/KeyStore.h"
#include "startup/Startup.h"
#include "store/Schema.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using orvane::test::StandInService;

namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// A keyring of its own per test run, so that entries of one test never meet another's.
QString testService() {
    return QStringLiteral("org.orvane.AdminPanel.tests");
}

QString keyringKind() {
    return qEnvironmentVariable("ORVANE_TEST_KEYRING");
}

// The user's folders of an installed panel, below a temporary folder; the program folder holds nothing.
struct InstalledPanel {
    QTemporaryDir root;
    AppLocations where;
    InstalledPanel() {
        const QString program = root.filePath(QStringLiteral("usr/bin"));
        QDir().mkpath(program);
        where = locate(program, root.filePath(QStringLiteral("config/orvane/orvane-admin")),
                       root.filePath(QStringLiteral("data/orvane/orvane-admin")));
    }
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool isOwnerOnly(const QString& path) {
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return (permissions & kOthers) == 0 && permissions.testFlag(QFileDevice::ReadOwner) &&
           permissions.testFlag(QFileDevice::WriteOwner) && !permissions.testFlag(QFileDevice::ExeOwner);
}

bool isNewKey(const QString& key) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(key).hasMatch();
}

// Counts the keyring's reads, so that a test can tell it was not asked.
class CountingKeyStore : public KeyStore {
public:
    using KeyStore::KeyStore;
    Answer read(const QString& key) override {
        ++reads;
        return KeyStore::read(key);
    }
    int reads = 0;
};

void fillIn(FirstRunDialog& dialog, const StandInService& service) {
    dialog.addressEdit()->setText(service.host());
    dialog.certificatesEdit()->setText(service.caPemPath());
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT
private slots:
    void newKey_is256BitsInHexAndNeverTheSame() {
        const QString one = FirstRunDialog::newKey();
        const QString two = FirstRunDialog::newKey();
        QVERIFY(isNewKey(one));
        QVERIFY(isNewKey(two));
        QVERIFY(one != two);
    }

    void unreachableService_isShownAndNothingIsMade() {
        InstalledPanel panel;
        KeyStore keys(testService(), std::chrono::seconds(20));
        FirstRunDialog dialog(panel.where, keys);
        dialog.show();
        // Port 1 on loopback: nothing listens there, the connection is refused.
        dialog.addressEdit()->setText(QStringLiteral("127.0.0.1:1"));
        dialog.setUp();
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!dialog.problemLabel()->isHidden());
        QVERIFY(dialog.problemLabel()->text().contains(QStringLiteral("127.0.0.1:1")));
        QVERIFY(!QFile::exists(panel.where.databasePath));
        QVERIFY(!QFile::exists(panel.where.settingsPath));
    }

    void badAddress_isRefusedBeforeAnyRequest() {
        InstalledPanel panel;
        KeyStore keys(testService(), std::chrono::seconds(20));
        FirstRunDialog dialog(panel.where, keys);
        dialog.addressEdit()->setText(QStringLiteral("host/path?x=1"));
        dialog.setUp();
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!dialog.problemLabel()->isHidden());
        QVERIFY(!QFile::exists(panel.where.settingsPath));
    }

    // The keyring round trip through our own wrapper.
    void keyStore_writesReadsAndRemoves() {
        if (keyringKind() != u"session")
            QSKIP("needs the private keyring session (tests/support/with-keyring.sh)");
        KeyStore keys(testService(), std::chrono::seconds(20));
        const QString entry = QStringLiteral("/tmp/orvane-keystore-test/Ferrow12.mdb");
        QCOMPARE(keys.read(entry).status, KeyStore::Status::NotFound);
        QCOMPARE(keys.write(entry, QStringLiteral("k1")).status, KeyStore::Status::Ok);
        const KeyStore::Answer answer = keys.read(entry);
        QCOMPARE(answer.status, KeyStore::Status::Ok);
        QVERIFY(answer.secret == u"k1");
        QCOMPARE(keys.remove(entry).status, KeyStore::Status::Ok);
        QCOMPARE(keys.read(entry).status, KeyStore::Status::NotFound);
    }

    // First start: the service checked, the file made with a new key kept in the keyring, settings.ini for
    // its owner only and without the key. Then a second start opens the file with the key from the keyring.
    void firstStart_keepsTheKeyInTheKeyring_andTheSecondStartOpensTheFile() {
        if (keyringKind() != u"session")
            QSKIP("needs the private keyring session (tests/support/with-keyring.sh)");
        StandInService service;
        InstalledPanel panel;
        KeyStore keys(testService(), std::chrono::seconds(20));
        {
            FirstRunDialog dialog(panel.where, keys);
            dialog.show();
            fillIn(dialog, service);
            dialog.downloadAtSignInBox()->setChecked(true);
            dialog.setUp();
            QVERIFY2(dialog.result() == QDialog::Accepted, qPrintable(dialog.problemLabel()->text()));
            QVERIFY(dialog.keepKeyInSettingsBox()->isHidden());
        }
        // One request to the service, over TLS, carrying nothing of a sign-in.
        const test::RecordedRequest check = service.lastRequest();
        QCOMPARE(check.method, QByteArray("GET"));
        QVERIFY(check.tls);
        QVERIFY(!check.target.contains("password"));

        QVERIFY(QFile::exists(panel.where.databasePath));
        QVERIFY(isOwnerOnly(panel.where.databasePath));
        QVERIFY(isOwnerOnly(panel.where.settingsPath));
        const KeyStore::Answer stored = keys.read(panel.where.databasePath);
        QCOMPARE(stored.status, KeyStore::Status::Ok);
        QVERIFY(isNewKey(stored.secret));
        const QByteArray ini = readAll(panel.where.settingsPath);
        QVERIFY(!ini.contains(stored.secret.toLatin1()));
        QVERIFY(!ini.contains("DbPassword"));
        const Settings written = Settings::read(panel.where.settingsPath, QProcessEnvironment());
        QCOMPARE(written.serviceHost, service.host());
        QCOMPARE(written.trustedCertificates, QFileInfo(service.caPemPath()).absoluteFilePath());
        QVERIFY(written.downloadAtSignIn);
        QCOMPARE(written.refreshEveryMinutes, 5);
        QVERIFY(written.dbPassword.isEmpty());

        // The second start: no dialog, the key from the keyring.
        const AppLocations again =
            locate(QFileInfo(panel.where.settingsPath).dir().path() + QStringLiteral("/nothing"),
                   panel.where.settingsFolder(), panel.where.databaseFolder());
        QCOMPARE(again.settingsPath, panel.where.settingsPath);
        CountingKeyStore counting(testService(), std::chrono::seconds(20));
        const StartupResult started = openLocalStore(again, QProcessEnvironment(), {}, &counting);
        QVERIFY(started.localDb);
        QCOMPARE(counting.reads, 1);
        QVERIFY(started.settings.dbPassword == stored.secret);
        QVERIFY(started.localDb->tableExists(tableDefs().front().name));
        QVERIFY(QFile::exists(lockPathFor(panel.where.databasePath)));

        keys.remove(panel.where.databasePath);
    }

    // A key in the keyring that does not open the file is reported as the keyring's, naming its service and
    // entry, never as a DbPassword.
    void wrongKeyInTheKeyring_messageNamesTheKeyringEntry() {
        if (keyringKind() != u"session")
            QSKIP("needs the private keyring session (tests/support/with-keyring.sh)");
        InstalledPanel panel;
        QVERIFY(QDir().mkpath(panel.where.settingsFolder()));
        QVERIFY(QDir().mkpath(panel.where.databaseFolder()));
        {
            auto db = Database::open(panel.where.databasePath, QStringLiteral("the-files-own-key"),
                                     Database::OpenMode::CreateNew);
            createSchema(*db);
        }
        QFile ini(panel.where.settingsPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("ServiceHost=127.0.0.1:1\n");
        ini.close();
        KeyStore keys(testService(), std::chrono::seconds(20));
        QCOMPARE(keys.write(panel.where.databasePath, QStringLiteral("another-key")).status,
                 KeyStore::Status::Ok);
        QString message;
        try {
            openLocalStore(panel.where, QProcessEnvironment(), {}, &keys);
        } catch (const DbError& error) {
            message = error.description();
        }
        keys.remove(panel.where.databasePath);
        QVERIFY2(
            message.contains(QStringLiteral("the key in the system keyring (service %1, entry %2) does not "
                                            "open it")
                                 .arg(testService(), panel.where.databasePath)),
            qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("DbPassword")));
        QVERIFY(!message.contains(QStringLiteral("another-key")));
    }

    // Settings that still hold DbPassword (today's installs) win: the keyring is not asked, even when it
    // holds another key for the same file.
    void dbPasswordInSettings_winsAndTheKeyringIsNotAsked() {
        if (keyringKind() != u"session")
            QSKIP("needs the private keyring session (tests/support/with-keyring.sh)");
        InstalledPanel panel;
        QVERIFY(QDir().mkpath(panel.where.settingsFolder()));
        QVERIFY(QDir().mkpath(panel.where.databaseFolder()));
        {
            auto db = Database::open(panel.where.databasePath, QStringLiteral("pw-from-settings"),
                                     Database::OpenMode::CreateNew);
            createSchema(*db);
        }
        QFile ini(panel.where.settingsPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("ServiceHost=127.0.0.1:1\nDbPassword=pw-from-settings\n");
        ini.close();
        KeyStore keys(testService(), std::chrono::seconds(20));
        QCOMPARE(keys.write(panel.where.databasePath, QStringLiteral("another-key")).status,
                 KeyStore::Status::Ok);

        CountingKeyStore counting(testService(), std::chrono::seconds(20));
        {
            const StartupResult started = openLocalStore(panel.where, QProcessEnvironment(), {}, &counting);
            QVERIFY(started.localDb);
        }
        QCOMPARE(counting.reads, 0);

        // ORVANE_DBPASSWORD wins in the same way.
        QVERIFY(QFile::remove(panel.where.settingsPath));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("ServiceHost=127.0.0.1:1\n");
        ini.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVANE_DBPASSWORD"), QStringLiteral("pw-from-settings"));
        {
            const StartupResult started = openLocalStore(panel.where, env, {}, &counting);
            QVERIFY(started.localDb);
        }
        QCOMPARE(counting.reads, 0);
        keys.remove(panel.where.databasePath);
    }

    // Without a reachable keyring the dialog says so and offers settings.ini; with that chosen, the key is
    // there, the file for its owner only, and the start opens the database from it.
    void missingKeyring_offersToKeepTheKeyInSettings() {
        if (keyringKind() != u"none")
            QSKIP("needs a session without a reachable keyring");
        StandInService service;
        InstalledPanel panel;
        KeyStore keys(testService(), std::chrono::seconds(20));
        FirstRunDialog dialog(panel.where, keys);
        dialog.show();
        fillIn(dialog, service);
        dialog.setUp();
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!dialog.keepKeyInSettingsBox()->isHidden());
        QVERIFY(dialog.problemLabel()->text().contains(QStringLiteral("keyring")));
        QVERIFY(dialog.keepKeyInSettingsBox()->text().contains(panel.where.settingsPath));
        QVERIFY(!QFile::exists(panel.where.databasePath));
        QVERIFY(!QFile::exists(panel.where.settingsPath));

        dialog.keepKeyInSettingsBox()->setChecked(true);
        QVERIFY(dialog.refreshEveryFewMinutesBox()->isChecked());
        dialog.refreshEveryFewMinutesBox()->setChecked(false);
        dialog.setUp();
        QVERIFY2(dialog.result() == QDialog::Accepted, qPrintable(dialog.problemLabel()->text()));
        QVERIFY(isOwnerOnly(panel.where.settingsPath));
        QVERIFY(isOwnerOnly(panel.where.databasePath));
        const Settings written = Settings::read(panel.where.settingsPath, QProcessEnvironment());
        QVERIFY(isNewKey(written.dbPassword));
        QVERIFY(!written.downloadAtSignIn);
        QCOMPARE(written.refreshEveryMinutes, 0);

        const StartupResult started = openLocalStore(panel.where, QProcessEnvironment(), {}, &keys);
        QVERIFY(started.localDb);
    }

    // A file whose key is only in an unreachable keyring: the start says so and names the real paths.
    void missingKeyring_atStart_namesTheFiles() {
        if (keyringKind() != u"none")
            QSKIP("needs a session without a reachable keyring");
        InstalledPanel panel;
        QVERIFY(QDir().mkpath(panel.where.settingsFolder()));
        QFile ini(panel.where.settingsPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("ServiceHost=127.0.0.1:1\n");
        ini.close();
        KeyStore keys(testService(), std::chrono::seconds(20));
        try {
            openLocalStore(panel.where, QProcessEnvironment(), {}, &keys);
            QFAIL("opened without a key");
        } catch (const SettingsError& error) {
            QVERIFY(error.message().contains(panel.where.databasePath));
            QVERIFY(error.message().contains(panel.where.settingsPath));
            QVERIFY(error.message().contains(QStringLiteral("keyring")));
        }
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"

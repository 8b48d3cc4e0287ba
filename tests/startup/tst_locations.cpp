// Where the panel finds its settings and its local database file: beside the program or in the user's folders.
#include "startup/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;

namespace {

// Leaves an empty file, as only its presence matters to these tests; the QFile closes it when it
// goes out of scope.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestLocations : public QObject {
    Q_OBJECT
private slots:
    void locate_data() {
        QTest::addColumn<bool>("settingsBeside");
        QTest::addColumn<bool>("databaseBeside");
        QTest::addColumn<bool>("settingsInUserFolder");
        QTest::addColumn<bool>("portable");
        // The last value is the expected answer: true as soon as either file lies beside the
        // program, whatever the user's folder holds.
        QTest::newRow("nothing anywhere: first start, user's folders") << false << false << false << false;
        QTest::newRow("settings in the user's folder") << false << false << true << false;
        QTest::newRow("settings beside the program") << true << false << false << true;
        QTest::newRow("both beside the program") << true << true << false << true;
        QTest::newRow("only the database beside (environment settings)") << false << true << false << true;
        QTest::newRow("beside wins over the user's folder") << true << true << true << true;
    }
    void locate() {
        QFETCH(bool, settingsBeside);
        QFETCH(bool, databaseBeside);
        QFETCH(bool, settingsInUserFolder);
        QFETCH(bool, portable);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString program = root.filePath(QStringLiteral("bin"));
        const QString config = root.filePath(QStringLiteral("config/orvane/orvane-admin"));
        const QString data = root.filePath(QStringLiteral("data/orvane/orvane-admin"));
        QVERIFY(QDir().mkpath(program));
        // The data folder is left out on purpose of these calls: the database path below it is
        // expected even though the folder does not exist.
        QVERIFY(QDir().mkpath(config));
        if (settingsBeside)
            touch(program + QStringLiteral("/settings.ini"));
        if (databaseBeside)
            touch(program + QStringLiteral("/Ferrow12.mdb"));
        if (settingsInUserFolder)
            touch(config + QStringLiteral("/settings.ini"));

        // The namespace is needed, because inside the class the plain name means the test slot.
        const AppLocations where = orvane::locate(program, config, data);
        QCOMPARE(where.portable, portable);
        // One file beside the program moves both paths there. With only the database beside it,
        // the settings path is still the program folder's settings.ini, which does not exist.
        if (portable) {
            QCOMPARE(where.settingsPath, program + QStringLiteral("/settings.ini"));
            QCOMPARE(where.databasePath, program + QStringLiteral("/Ferrow12.mdb"));
            QCOMPARE(where.settingsFolder(), program);
        } else {
            QCOMPARE(where.settingsPath, config + QStringLiteral("/settings.ini"));
            QCOMPARE(where.databasePath, data + QStringLiteral("/Ferrow12.mdb"));
            QCOMPARE(where.databaseFolder(), data);
        }
    }

    // A folder named settings.ini is no settings file.
    void locate_folderNamedLikeTheFile_isNotPortable() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("settings.ini")));
        // The temporary folder itself plays the program folder here; "c" and "d" are never
        // created.
        QVERIFY(!orvane::locate(root.path(), root.filePath(QStringLiteral("c")), root.filePath(QStringLiteral("d")))
                     .portable);
    }

    // The user's folders follow XDG_CONFIG_HOME and XDG_DATA_HOME, below the panel's own folder name.
    void locate_userFolders_areTheStandardOnesWithTheOwnName() {
        QTemporaryDir root;
        // With the program folder alone given, the user's folders are worked out by the function
        // itself, and the empty folder keeps the answer from being portable.
        const AppLocations where = orvane::locate(root.path());
        QVERIFY(!where.portable);
        // The expected path is built from QStandardPaths at run time, so the test holds wherever
        // the user's folders are.
        QCOMPARE(where.settingsPath,
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/orvane/orvane-admin/settings.ini"));
        QCOMPARE(where.databasePath, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                         QStringLiteral("/orvane/orvane-admin/Ferrow12.mdb"));
    }
};

// Paths and files need no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLocations)
#include "tst_locations.moc"

// A store with more order lines than My Orders' ready rows make in one part, through the real window: the
// file is new, opened by the panel, downloaded into, closed and opened again, as a store owner uses it.
#include "StandInService.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "login/ReadyRowsAtStart.h"
#include "login/frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/db/Recordset.h"
#include "platform/net/Connectivity.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/AppPaths.h"
#include "startup/Startup.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;
using orvane::test::part;
using orvane::test::StandInService;

namespace {

constexpr int kLines = 40000;

int count(Database& db, const QString& sql) {
    return db.openRecordset(sql).value(0).toInt();
}

// The settings a store owner would write, given through the environment so that no file holds them.
QProcessEnvironment environmentFor(const Settings& s) {
    QProcessEnvironment env;
    env.insert(u"ORVANE_SERVICEHOST"_s, s.serviceHost);
    env.insert(u"ORVANE_TRUSTEDCERTIFICATES"_s, s.trustedCertificates);
    env.insert(u"ORVANE_PUSHENDPOINT"_s, s.pushEndpoint);
    env.insert(u"ORVANE_FCMSERVERKEY"_s, s.fcmServerKey);
    env.insert(u"ORVANE_DBPASSWORD"_s, s.dbPassword);
    return env;
}

// One run of the program: start-up opens the file and makes the ready rows, the owner signs in, opens
// My Orders and presses Refresh `refreshes` times, then quits.
void runPanel(const QString& folder, const StandInService& service, int refreshes) {
    StartupResult started = openLocalStore(folder, environmentFor(service.settings()));
    Database& db = *started.localDb;
    {
        frmLogin login(db, started.settings);
        login.show();
        makeReadyRowsAtStart(db);
        QVERIFY(KeptOrderRows::current(db));
        login.txtAPPID->setText(service.appId());
        login.txtPassword->setText(service.cloudPassword());
        login.GetLogin();
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        frmAccounts* window = login.mainWindow();
        QVERIFY(window);
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        for (int i = 0; i < refreshes; ++i) {
            QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
            const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
            QVERIFY2(shown.isEmpty(), qPrintable(shown.isEmpty() ? QString() : shown.first().text));
            QCOMPARE(count(db, u"SELECT Count(*) FROM Inventory"_s), kLines);
            QVERIFY(KeptOrderRows::current(db));
            // The list shows the ready rows, which are what the lines group into.
            GridRows fromLines;
            MyOrdersView(db).forEachRowFromLines(
                [&fromLines](const QStringList& row) { fromLines.append(row); });
            const auto* grid = part<LynxGrid>(*window, "Grid1");
            QCOMPARE(grid->ItemCount(), fromLines.size());
            QCOMPARE(grid->CellText(0, MyOrdersView::OrderNo), fromLines.first().at(MyOrdersView::OrderNo));
            QCOMPARE(MyOrdersView(db).rows(), fromLines);
        }
        QCOMPARE(count(db, u"SELECT Count(*) FROM sqlite_master WHERE type = 'trigger'"_s), 3);
        window->close();
    }
}

} // namespace

class TestStoreAtScale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        Connectivity::forceForTests(true);
    }
    void cleanupTestCase() { Connectivity::forceForTests(std::nullopt); }

    void refreshTwice_restart_refresh() {
        StandInService service(QString(), QStringList{u"--order-lines"_s, QString::number(kLines)});
        QTemporaryDir folder;
        // A new file, as the database tool makes it.
        createSchema(*Database::open(databasePathIn(folder.path()), service.settings().dbPassword,
                                     Database::OpenMode::CreateNew));
        runPanel(folder.path(), service, 2);
        runPanel(folder.path(), service, 1);
    }
};

QTEST_MAIN(TestStoreAtScale)
#include "tst_storeatscale.moc"

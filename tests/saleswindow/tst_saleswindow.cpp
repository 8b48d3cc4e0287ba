#include "StandInService.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "login/ReadyRowsAtStart.h"
#include "login/frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/db/Recordset.h"
#include "platform/net/Connectivity.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/AppPaths.h"
#include "startup/Startup.h"
#include "store/Schema.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"
#include "views/TopCustomersView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;
using orvane::test::part;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

GridRows gridRows(const LynxGrid& grid, int columns) {
    GridRows rows;
    for (int r = 0; r < grid.ItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << grid.CellText(r, c);
        rows << cells;
    }
    return rows;
}

// The name is put between double quotes as it is, so pass a plain table name and no SQL.
int count(Database& db, const QString& table) {
    return db.openRecordset(QStringLiteral("SELECT Count(*) FROM \"") + table + QLatin1Char('"'))
        .value(0)
        .toInt();
}

// A store with more order lines than My Orders' ready rows make in one part.
constexpr int kLines = 40000;

// The settings a store owner would write, given through the environment so that no file holds them.
QProcessEnvironment environmentFor(const Settings& s) {
    // Starts empty rather than from the system environment, so variables set on the machine
    // running the test cannot change the settings.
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
    // `db` refers to the database held by `started`, so `started` has to outlive the windows; the
    // inner block destroys the login window first. The checks return from the function they stand
    // in, which is why this one is void and why a failure ends this run but not its caller.
    StartupResult started = openLocalStore(folder, environmentFor(service.settings()));
    Database& db = *started.localDb;
    {
        frmLogin login(db, started.settings);
        login.show();
        makeReadyRowsAtStart(db);
        // In the first run no order has been downloaded yet, so this covers the ready rows of an
        // empty store as well.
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
            // A second Refresh must replace the lines and not add to them: still 40000, not 80000.
            QCOMPARE(count(db, u"Inventory"_qs), kLines);
            QVERIFY(KeptOrderRows::current(db));
            // The list shows the ready rows, which are what the lines group into.
            GridRows fromLines;
            MyOrdersView(db).forEachRowFromLines(
                [&fromLines](const QStringList& row) { fromLines.append(row); });
            const auto* grid = part<LynxGrid>(*window, "Grid1");
            // The newest orders show at once; the rest follow once read behind the window.
            QTRY_VERIFY_WITH_TIMEOUT(!grid->rowsComing(), 120000);
            QCOMPARE(grid->ItemCount(), fromLines.size());
            // Compares the columns before Delete only, row by row, so that a difference stops at
            // the first row that has one.
            for (int r = 0; r < grid->ItemCount(); ++r)
                QCOMPARE(grid->RowTexts(r).mid(0, MyOrdersView::Delete),
                         fromLines.at(r).mid(0, MyOrdersView::Delete));
            QCOMPARE(grid->CellText(0, MyOrdersView::OrderNo), fromLines.first().at(MyOrdersView::OrderNo));
            QCOMPARE(MyOrdersView(db).rows(), fromLines);
        }
        // The number is exact, so a trigger lost during the downloads fails here, and one added to
        // the schema needs a new number.
        QCOMPARE(
            db.openRecordset(u"SELECT Count(*) FROM sqlite_master WHERE type = 'trigger'"_s).value(0).toInt(),
            3);
        window->close();
    }
}

} // namespace

class TestSalesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Recorded boxes are read back with takeRecorded(). Connectivity is forced so that the
        // result does not depend on the machine's network, and cleanupTestCase lifts that again.
        MessageBox::setRecording(true);
        Connectivity::forceForTests(true);
    }
    void cleanupTestCase() { Connectivity::forceForTests(std::nullopt); }

    void signIn_refresh_dashboard_views_againstSampleStore() {
        // The service and the store are declared before the login window, so they are destroyed
        // after it and stay valid while the window uses them.
        StandInService service;
        TestDatabase store;
        const Settings settings = service.settings();

        frmLogin login(store.db(), settings);
        login.show();
        login.txtAPPID->setText(service.appId());
        login.txtPassword->setText(service.cloudPassword());
        login.GetLogin();
        // Taking the boxes also empties the list, so each later check sees only what was shown
        // since the one before.
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        frmAccounts* window = login.mainWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Nothing downloaded yet: the Dashboard is empty and says so in its labels.
        QCOMPARE(part<LynxGrid>(*window, "Grid0")->ItemCount(), 0);
        QCOMPARE(part<QLabel>(*window, "lblSales")->text(), u"0.00"_qs);
        QCOMPARE(part<QLabel>(*window, "lblStock")->text(), u"0"_qs);
        QCOMPARE(part<QLabel>(*window, "lblBills")->text(), u"0"_qs);

        // My Orders, then Refresh: the orders come down and the list shows them, newest first.
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        QCOMPARE(part<LynxGrid>(*window, "Grid1")->ItemCount(), 0);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        QVERIFY(count(store.db(), u"Inventory"_qs) > 0);
        const GridRows orders = MyOrdersView(store.db()).rows();
        QVERIFY(!orders.isEmpty());
        QCOMPARE(part<LynxGrid>(*window, "Grid1")->ItemCount(), orders.size());
        // The grid is read for 12 columns, so the view's row is cut to the same length before the
        // two are compared.
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid1"), 12).first(), orders.first().mid(0, 12));
        // Compared as numbers, because as text "9" would come after "10".
        QVERIFY(orders.first().at(2).toInt() >= orders.last().at(2).toInt());

        // Dashboard for the last thirty days after OK.
        const QDate to = window->dtpToDate->date();
        const QDate from = to.addDays(-30);
        QTest::mouseClick(window->cmdSideBar[0], Qt::LeftButton);
        window->dtpFromDate->setDate(from);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        // The expected values come from the view class on the same database, so what is tested is
        // that the window passes the chosen range on and puts each result in its own grid or
        // label.
        DashboardView dashboard(store.db());
        const GridRows customers = dashboard.topCustomers(from, to);
        // Without this, two empty lists would compare equal and the check would prove nothing. The
        // same holds for the days and the top customers below.
        QVERIFY(!customers.isEmpty());
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid0"), 3), customers);
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid01"), 3), dashboard.topItems(from, to));
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid02"), 3), dashboard.groupSales(from, to));
        QCOMPARE(part<QLabel>(*window, "lblSales")->text(), DashboardView::salesText(customers));
        QCOMPARE(part<QLabel>(*window, "lblStock")->text(),
                 DashboardView::stockText(dashboard.topItems(from, to)));
        QCOMPARE(part<QLabel>(*window, "lblBills")->text(), dashboard.billsText(from, to));
        QVERIFY(part<QLabel>(*window, "lblBills")->text().toInt() > 0);

        // Each sales view for the same range.
        QTest::mouseClick(window->cmdSideBar[2], Qt::LeftButton);
        // OK is not pressed again: the range set on the Dashboard has to carry over to every panel
        // opened after it.
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid2"), 3),
                 ItemWiseSalesView(store.db()).rows(from, to));
        QTest::mouseClick(window->cmdSideBar[3], Qt::LeftButton);
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid3"), 3),
                 GroupWiseSalesView(store.db()).rows(from, to));
        QTest::mouseClick(window->cmdSideBar[4], Qt::LeftButton);
        const GridRows days = DateWiseSalesView(store.db()).rows(from, to);
        QVERIFY(!days.isEmpty());
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid4"), 4), days);
        QTest::mouseClick(window->cmdSideBar[11], Qt::LeftButton);
        const GridRows top = TopCustomersView(store.db()).rows(from, to, QDate::currentDate());
        QVERIFY(!top.isEmpty());
        QCOMPARE(gridRows(*part<LynxGrid>(*window, "Grid11"), 7), top);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);

        // A refused download tells the status and keeps the orders; a broken one shows the error box.
        const int lines = count(store.db(), u"Inventory"_qs);
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        service.failWithStatus(StandInEndpoint::Orders, 500, 1);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text,
                 u"The store service answered with status 500. The local copy of the orders was kept."_qs);
        QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
        QCOMPARE(shown.first().title, QString());
        QCOMPARE(count(store.db(), u"Inventory"_qs), lines);
        QCOMPARE(part<LynxGrid>(*window, "Grid1")->ItemCount(), orders.size());

        service.replyMalformed(StandInEndpoint::Orders, 200, 1);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        // Only the start of the text is compared. The reply carries status 200, so it is the
        // unreadable body and not the status that leads to this box.
        QVERIFY(shown.first().text.startsWith(u"Error 13100\r "_qs));
        QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
        QCOMPARE(count(store.db(), u"Inventory"_qs), lines);

        // Items and groups come down with Refresh on their panels.
        QTest::mouseClick(window->cmdSideBar[5], Qt::LeftButton);
        // Each panel downloads its own table: Refresh on panel 5 fills Batch, and on panel 6 it
        // fills ItemGroup.
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QVERIFY(count(store.db(), u"Batch"_qs) > 0);
        QTest::mouseClick(window->cmdSideBar[6], Qt::LeftButton);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QVERIFY(count(store.db(), u"ItemGroup"_qs) > 0);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        window->close();
    }

    // The file is new, opened by the panel, downloaded into, closed and opened again, as a store owner
    // uses it.
    void storeAtScale_refreshTwice_restart_refresh() {
        StandInService service(QString(), QStringList{u"--order-lines"_s, QString::number(kLines)});
        // Has to last for both runs, since the second opens the file the first one left; the
        // folder is deleted with its contents at the end of the test.
        QTemporaryDir folder;
        // A new file, as the database tool makes it.
        createSchema(*Database::open(databasePathIn(folder.path()), service.settings().dbPassword,
                                     Database::OpenMode::CreateNew));
        // The first run starts with an empty file and refreshes twice, so the second download
        // meets lines already there. The next run starts with 40000 stored lines and must have
        // current ready rows before it downloads anything.
        runPanel(folder.path(), service, 2);
        runPanel(folder.path(), service, 1);
    }
};

QTEST_MAIN(TestSalesWindow)
#include "tst_saleswindow.moc"

#include "StandInService.h"
#include "TestDatabase.h"
#include "login/frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/net/Connectivity.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/MyOrdersView.h"
#include "views/TopCustomersView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orvane;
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

int count(Database& db, const QString& table) {
    return db.openRecordset(QStringLiteral("SELECT Count(*) FROM \"") + table + QLatin1Char('"'))
        .value(0)
        .toInt();
}

} // namespace

class TestSalesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        Connectivity::forceForTests(true);
    }
    void cleanupTestCase() { Connectivity::forceForTests(std::nullopt); }

    void signIn_refresh_dashboard_views_againstSampleStore() {
        StandInService service;
        TestDatabase store;
        const Settings settings = service.settings();

        frmLogin login(store.db(), settings);
        login.show();
        login.txtAPPID->setText(service.appId());
        login.txtPassword->setText(service.cloudPassword());
        login.GetLogin();
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        frmAccounts* window = login.mainWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Nothing downloaded yet: the Dashboard is empty and says so in its labels.
        QCOMPARE(window->Grid0->ItemCount(), 0);
        QCOMPARE(window->lblSales->text(), u"0"_qs);
        QCOMPARE(window->lblStock->text(), u"0"_qs);
        QCOMPARE(window->lblBills->text(), u"0"_qs);

        // My Orders, then Refresh: the orders come down and the list shows them, newest first.
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        QCOMPARE(window->Grid1->ItemCount(), 0);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        QVERIFY(count(store.db(), u"Inventory"_qs) > 0);
        const GridRows orders = MyOrdersView(store.db()).rows();
        QVERIFY(!orders.isEmpty());
        QCOMPARE(window->Grid1->ItemCount(), orders.size());
        QCOMPARE(gridRows(*window->Grid1, 12).first(), orders.first().mid(0, 12));
        QVERIFY(orders.first().at(2).toInt() >= orders.last().at(2).toInt());

        // Dashboard for the last thirty days after OK.
        const QDate to = window->dtpToDate->date();
        const QDate from = to.addDays(-30);
        QTest::mouseClick(window->cmdSideBar[0], Qt::LeftButton);
        window->dtpFromDate->setDate(from);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        DashboardView dashboard(store.db());
        const GridRows customers = dashboard.topCustomers(from, to);
        QVERIFY(!customers.isEmpty());
        QCOMPARE(gridRows(*window->Grid0, 3), customers);
        QCOMPARE(gridRows(*window->Grid01, 3), dashboard.topItems(from, to));
        QCOMPARE(gridRows(*window->Grid02, 3), dashboard.groupSales(from, to));
        QCOMPARE(window->lblSales->text(), DashboardView::salesText(customers));
        QCOMPARE(window->lblStock->text(), DashboardView::stockText(dashboard.topItems(from, to)));
        QCOMPARE(window->lblBills->text(), dashboard.billsText(from, to));
        QVERIFY(window->lblBills->text().toInt() > 0);

        // Each sales view for the same range.
        QTest::mouseClick(window->cmdSideBar[2], Qt::LeftButton);
        QCOMPARE(gridRows(*window->Grid2, 3), ItemWiseSalesView(store.db()).rows(from, to));
        QTest::mouseClick(window->cmdSideBar[3], Qt::LeftButton);
        QCOMPARE(gridRows(*window->Grid3, 3), GroupWiseSalesView(store.db()).rows(from, to));
        QTest::mouseClick(window->cmdSideBar[4], Qt::LeftButton);
        const GridRows days = DateWiseSalesView(store.db()).rows(from, to);
        QVERIFY(!days.isEmpty());
        QCOMPARE(gridRows(*window->Grid4, 4), days);
        QTest::mouseClick(window->cmdSideBar[11], Qt::LeftButton);
        const GridRows top = TopCustomersView(store.db()).rows(from, to, QDate::currentDate());
        QVERIFY(!top.isEmpty());
        QCOMPARE(gridRows(*window->Grid11, 7), top);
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
        QCOMPARE(window->Grid1->ItemCount(), orders.size());

        service.replyMalformed(StandInEndpoint::Orders, 200, 1);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.startsWith(u"Error 13100\r "_qs));
        QCOMPARE(shown.first().icon, MessageBox::Icon::Information);
        QCOMPARE(count(store.db(), u"Inventory"_qs), lines);

        // Items and groups come down with Refresh on their panels.
        QTest::mouseClick(window->cmdSideBar[5], Qt::LeftButton);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QVERIFY(count(store.db(), u"Batch"_qs) > 0);
        QTest::mouseClick(window->cmdSideBar[6], Qt::LeftButton);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QVERIFY(count(store.db(), u"ItemGroup"_qs) > 0);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        window->close();
    }
};

QTEST_MAIN(TestSalesWindow)
#include "tst_saleswindow.moc"

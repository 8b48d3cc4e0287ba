#include "StandInService.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "login/frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/db/Recordset.h"
#include "platform/net/Connectivity.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "views/DashboardView.h"
#include "views/ItemWiseSalesView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;
using orvane::test::part;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

const QDate kToday(2026, 12, 17);
const QColor kWarning(0xC0, 0x00, 0x00);

int lines(Database& db) {
    return db.openRecordset(u"SELECT Count(*) FROM Inventory"_s).value(0).toInt();
}

// The stand-in's orders of the last weeks up to the day the clock says.
std::unique_ptr<StandInService> recentStore() {
    return std::make_unique<StandInService>(
        QString(), QStringList{u"--order-lines"_s, u"3000"_s, u"--today"_s, kToday.toString(Qt::ISODate)});
}

// Calls the login procedure directly instead of clicking. The result may be null when no main
// window came up, so callers check it first; they close the window but do not delete it.
frmAccounts* signIn(frmLogin& login, const StandInService& service) {
    login.show();
    login.txtAPPID->setText(service.appId());
    login.txtPassword->setText(service.cloudPassword());
    login.GetLogin();
    return login.mainWindow();
}

// An empty result means that no box appeared. Comparing text instead of a count makes a failure
// print the unexpected message.
QString shownText(const QList<MessageBox::Shown>& shown) {
    return shown.isEmpty() ? QString() : shown.first().text;
}

// Runs the Dashboard's queries afresh and compares labels and grid with the results. The check for
// customers matters: without it an empty grid would agree with an empty result.
void requireDashboardShows(frmAccounts& window, Database& db, QDate from, QDate to) {
    DashboardView dashboard(db);
    const GridRows customers = dashboard.topCustomers(from, to);
    QVERIFY(!customers.isEmpty());
    QCOMPARE(part<QLabel>(window, "lblSales")->text(), DashboardView::salesText(customers));
    QCOMPARE(part<QLabel>(window, "lblBills")->text(), dashboard.billsText(from, to));
    QCOMPARE(part<LynxGrid>(window, "Grid0")->ItemCount(), customers.size());
}

} // namespace

class TestFreshData : public QObject {
    Q_OBJECT

    QStringList m_ran; // the procedures the window ran, in order

private slots:
    void initTestCase() {
        // A recorded box does not wait for an answer, which would otherwise stall the test.
        MessageBox::setRecording(true);
        frmAccounts::setDispatchObserver([this](const QString& name) { m_ran.append(name); });
        // Makes the outcome independent of the network of the machine the tests run on.
        Connectivity::forceForTests(true);
    }
    void cleanupTestCase() {
        Connectivity::forceForTests(std::nullopt);
        Clock::setForTests(std::nullopt);
    }
    void init() {
        // Nine o'clock is the time the header must show after a download, and the clock stands
        // still until a test moves it.
        Clock::setForTests(QDateTime(kToday, QTime(9, 0)));
        m_ran.clear();
    }

    // The header says when the orders came down, only a download that committed changes it, it ages
    // with the clock, and the Dashboard in view shows the downloaded figures at once.
    void header_andDashboard_followTheDownloads() {
        const auto service = recentStore();
        TestDatabase store;
        const Settings settings = service->settings();
        frmLogin login(store.db(), settings);
        frmAccounts* window = signIn(login, *service);
        QVERIFY(window);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        const auto* header = part<QLabel>(*window, "lblDownloaded");
        QCOMPARE(header->text(), u"Orders never downloaded: press Refresh"_s);
        QVERIFY(header->palette().color(QPalette::WindowText) != kWarning);

        // Refresh with the Dashboard in view: its figures are the downloaded ones, without OK.
        QCOMPARE(window->selectedEntry(), 0);
        const QDate from = kToday.addDays(-30);
        window->dtpFromDate->setDate(from);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(shownText(MessageBox::takeRecorded()), QString());
        QVERIFY(lines(store.db()) > 0);
        requireDashboardShows(*window, store.db(), from, kToday);
        QCOMPARE(header->text(), u"Orders downloaded 17-12-2026 09:00"_s);

        // Thirteen hours on, a refused download keeps the copy and its time, which now stands out.
        Clock::setForTests(QDateTime(kToday.addDays(1), QTime(8, 0)));
        // 09:00 on the 17th to 08:00 on the 18th makes the 23 hours in the text. The timer's
        // procedure is called directly, so the test need not wait for it to fire.
        window->Timer1_Timer();
        const QString stale =
            u"Orders downloaded 17-12-2026 09:00, 23 hours ago: press Refresh to bring them up to date"_s;
        QCOMPARE(header->text(), stale);
        QCOMPARE(header->palette().color(QPalette::WindowText), kWarning);
        service->failWithStatus(StandInEndpoint::Orders, 500, 1);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().size(), 1);
        QCOMPARE(header->text(), stale);
        // The second kind of failure: the status is 200 but the content cannot be used. The header
        // must not change on the strength of the status alone.
        service->replyMalformed(StandInEndpoint::Orders, 200, 1);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().size(), 1);
        QCOMPARE(header->text(), stale);

        // A sales view in view reloads too; the time is the new download's.
        QTest::mouseClick(window->cmdSideBar[2], Qt::LeftButton);
        // Empties the table behind the window's back. OK then shows an empty grid, so the rows
        // that appear after Refresh can have come only from the new download and the reload that
        // follows it.
        store.db().execute(u"DELETE FROM Inventory"_s);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QCOMPARE(part<LynxGrid>(*window, "Grid2")->ItemCount(), 0);
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(shownText(MessageBox::takeRecorded()), QString());
        const GridRows items =
            ItemWiseSalesView(store.db()).rows(window->dtpFromDate->date(), window->dtpToDate->date());
        QVERIFY(!items.isEmpty());
        QCOMPARE(part<LynxGrid>(*window, "Grid2")->ItemCount(), items.size());
        QCOMPARE(header->text(), u"Orders downloaded 18-12-2026 08:00"_s);
        QVERIFY(header->palette().color(QPalette::WindowText) != kWarning);
        window->close();

        // The time is the file's: a new window (the next start) reads it.
        Clock::setForTests(QDateTime(kToday.addDays(3), QTime(10, 0)));
        // A second login on the same database has nothing in memory from the first. From 08:00 on
        // the 18th to 10:00 on the 20th is 50 hours, shown as 2 days.
        frmLogin again(store.db(), settings);
        frmAccounts* next = signIn(again, *service);
        QVERIFY(next);
        QCOMPARE(part<QLabel>(*next, "lblDownloaded")->text(),
                 u"Orders downloaded 18-12-2026 08:00, 2 days ago: press Refresh to bring them up to date"_s);
        next->close();
    }

    void downloadAtSignIn_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("refused");
        QTest::newRow("off: nothing comes down") << false << false;
        QTest::newRow("on: the Dashboard for today with figures") << true << false;
        QTest::newRow("on, the download refused: the copy is kept") << true << true;
    }
    void downloadAtSignIn() {
        QFETCH(bool, on);
        QFETCH(bool, refused);
        const auto service = recentStore();
        TestDatabase store;
        // One old row stands for an existing copy. If nothing is downloaded the count stays 1, and
        // its date lies outside the Dashboard's range of today alone.
        store.db().execute(u"INSERT INTO Inventory (\"Date\", TransactionType, VchNo, BasicAmount) "
                           u"VALUES ('2026-12-01', 'Order', 1, 5)"_s);
        Settings settings = service->settings();
        settings.downloadAtSignIn = on;
        // Has to be arranged before signing in, because the download then starts without any
        // click.
        if (refused)
            service->failWithStatus(StandInEndpoint::Orders, 503, 1);
        frmLogin login(store.db(), settings);
        frmAccounts* window = signIn(login, *service);
        QVERIFY(window);
        QCOMPARE(MessageBox::takeRecorded().size(), 0);
        const auto* header = part<QLabel>(*window, "lblDownloaded");
        // The download starts once the window is on screen, and the Dashboard loads after it.
        if (on)
            QTRY_COMPARE(m_ran.mid(m_ran.indexOf(u"GetQueryMyOrder"_s)),
                         (QStringList{u"GetQueryMyOrder"_s, u"GetLoadGrid1"_s, u"GetLoadGrid0"_s,
                                      u"GetLoadGrid01"_s, u"GetLoadGrid02"_s}));
        else
            QTest::qWait(100);
        // The wait above compares from GetQueryMyOrder onwards, since other procedures may have
        // run before it, and expects the same grid loads after a refused download. When the option
        // is off, the 100 ms pause gives an unwanted download time to show up here.
        QCOMPARE(m_ran.contains(u"GetQueryMyOrder"_s), on);
        const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), refused ? 1 : 0);
        if (refused)
            QVERIFY2(shown.first().text.contains(u"local copy of the orders was kept"_s),
                     qPrintable(shown.first().text));
        QCOMPARE(window->selectedEntry(), 0);
        QCOMPARE(window->dtpFromDate->date(), kToday);
        QCOMPARE(window->dtpToDate->date(), kToday);
        if (on && !refused) {
            // More than the one inserted row, so orders really came down.
            QVERIFY(lines(store.db()) > 1);
            QCOMPARE(header->text(), u"Orders downloaded 17-12-2026 09:00"_s);
            requireDashboardShows(*window, store.db(), kToday, kToday);
        } else {
            QCOMPARE(lines(store.db()), 1);
            // An old row in the table is no download: without a completed one the header has no
            // time to show.
            QCOMPARE(header->text(), u"Orders never downloaded: press Refresh"_s);
        }
        window->close();
    }
};

// Creates a full QApplication, which the widgets need.
QTEST_MAIN(TestFreshData)
#include "tst_freshdata.moc"

#include "PhaseGate.h"
#include "SignedInWindow.h"
#include "StandInService.h"
#include "download/OrdersDownload.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/live/DesktopNotifier.h"
#include "mainwindow/live/LiveOrders.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace orvane;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;

namespace {

const QDate kDay(2026, 12, 18);

QDateTime at(int hour, int minute) {
    return QDateTime(kDay, QTime(hour, minute));
}

bool anyDialogShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(top) && top->isVisible())
            return true;
    return false;
}

} // namespace

// The notification service of a desktop, as far as the panel uses it: records what it is asked to show.
class RecordingNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(timeout);
        shown.append({appName, summary, body, hints});
        return uint(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
};

class TestLiveOrders : public QObject {
    Q_OBJECT

    QProcess m_bus;
    RecordingNotifications m_recorder;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<test::TestDatabase> m_store;

    Settings m_settings; // the window keeps a reference

    const Settings& liveSettings() {
        m_settings = m_service->settings();
        m_settings.refreshEveryMinutes = 5;
        return m_settings;
    }

    // One automatic refresh at the clock's `when`; it runs inside the call, the window's event loop turning.
    static void refreshAt(LiveOrders& live, const QDateTime& when) {
        const int ended = live.refreshesEnded();
        Clock::setForTests(when);
        live.checkDue();
        QCOMPARE(live.refreshesEnded(), ended + 1);
    }

private slots:
    void initTestCase() {
        // A session bus of the test's own, with the recording service on it: the desktop's own is never used.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address")});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon is needed (package dbus-daemon)");
        QVERIFY(m_bus.waitForReadyRead(20000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection service =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("notifications"));
        QVERIFY(service.isConnected());
        QVERIFY(service.registerObject(QString::fromLatin1(DesktopNotifier::kPath), &m_recorder,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QString::fromLatin1(DesktopNotifier::kService)));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(DesktopNotifier::kService)));

        MessageBox::setRecording(true);
        m_service = std::make_unique<StandInService>();
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
        m_bus.kill();
        m_bus.waitForFinished();
        Clock::setForTests(std::nullopt);
    }
    void init() {
        m_service->reset();
        m_recorder.shown.clear();
        m_store = std::make_unique<test::TestDatabase>();
        const Settings settings = m_service->settings();
        HttpClient client(settings.trustedCertificates);
        OrdersDownload(m_store->db(), client, ServiceAddress(settings)).run(m_service->companyId());
        Clock::setForTests(at(10, 0));
        MessageBox::takeRecorded();
    }
    void cleanup() {
        frmAccounts::setDispatchObserver({});
        OrdersDownload::setForTests({}, {});
        m_store.reset();
    }

    // Orders added at the service between two automatic refreshes: the header counts them, My Orders (in
    // view, scrolled down, a row chosen) shows them marked without moving, and each reaches the desktop's
    // notification service with its number, customer and amount; once My Orders is left they are seen.
    // Many at once make one notification, and the header's count leads to them.
    void ordersAddedBetweenRefreshes_countedMarkedAndTold_viewKeptInPlace() {
        auto window = test::openMainWindow(m_store->db(), liveSettings());
        LiveOrders* live = window->liveOrders();
        QVERIFY(live);
        window->GetButtonColour(LiveOrders::kMyOrdersEntry);
        window->GetButtonValue();
        LynxGrid* orders = window->gridOf(LiveOrders::kMyOrdersEntry);
        const int rowsBefore = orders->ItemCount();
        QVERIFY(rowsBefore > 100);
        orders->verticalScrollBar()->setValue(40);
        QCOMPARE(orders->verticalScrollBar()->value(), 40);
        const QString topOrder = orders->CellText(40, 2);
        orders->setCurrentIndex(orders->model()->index(45, 3));
        const QString chosenOrder = orders->CellText(45, 2);
        const QDate from = window->dtpFromDate->date();

        // Not due before five minutes have passed.
        Clock::setForTests(at(10, 4));
        live->checkDue();
        QCOMPARE(live->refreshesEnded(), 0);

        refreshAt(*live, at(10, 5));
        QCOMPARE(live->lineText(), u"Orders updated 10:05"_qs);
        QCOMPARE(orders->ItemCount(), rowsBefore);
        QCOMPARE(live->unseenCount(), 0);

        const QJsonArray added = m_service->addNewOrders(3, 900001, kDay);
        refreshAt(*live, at(10, 10));
        QCOMPARE(live->lineText(), u"Orders updated 10:10 · 3 new orders since 10:05"_qs);
        QCOMPARE(orders->ItemCount(), rowsBefore + 3);
        QCOMPARE(orders->MarkedCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(orders->IsRowMarked(row));
            QCOMPARE(orders->CellText(row, 2), QString::number(900003 - row));
        }
        // The same order at the top, the same one chosen, the same panel and range.
        QCOMPARE(orders->CellText(orders->verticalScrollBar()->value(), 2), topOrder);
        QCOMPARE(orders->CellText(orders->currentIndex().row(), 2), chosenOrder);
        QCOMPARE(window->selectedEntry(), LiveOrders::kMyOrdersEntry);
        QCOMPARE(window->dtpFromDate->date(), from);
        // Nothing in the way: no box, no progress window.
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        QVERIFY(!anyDialogShown());

        QTRY_COMPARE(m_recorder.shown.size(), 3);
        const double amount = 2 * added.first().toObject().value(u"saleprice"_qs).toString().toDouble();
        QCOMPARE(m_recorder.shown.first().summary, u"New order 900003"_qs);
        QCOMPARE(m_recorder.shown.first().body,
                 u"New Customer 3 · %1"_qs.arg(QString::number(amount, 'f', 2)));
        QCOMPARE(m_recorder.shown.first().appName, u"Orvane Admin Panel"_qs);
        QVERIFY(m_recorder.shown.first().hints.value(u"suppress-sound"_qs).toBool());

        // Leaving My Orders: they have been seen.
        QTest::mouseClick(window->cmdSideBar[0], Qt::LeftButton);
        QCOMPARE(window->selectedEntry(), 0);
        QCOMPARE(live->unseenCount(), 0);
        QCOMPARE(orders->MarkedCount(), 0);
        QCOMPARE(live->lineText(), u"Orders updated 10:10"_qs);

        // Many at once: one notification that sums them up; the Dashboard in view counts them at once.
        auto* bills = window->findChild<QLabel*>(u"lblBills"_qs);
        QVERIFY(bills);
        Clock::setForTests(at(10, 14));
        window->cmdOK_Click();
        const int billsBefore = bills->text().toInt();
        m_service->addNewOrders(5, 900004, kDay);
        refreshAt(*live, at(10, 15));
        QCOMPARE(live->lineText(), u"Orders updated 10:15 · 5 new orders since 10:10"_qs);
        QCOMPARE(bills->text().toInt(), billsBefore + 5);
        QTRY_COMPARE(m_recorder.shown.size(), 4);
        QCOMPARE(m_recorder.shown.last().summary, u"5 new orders"_qs);

        // The header's count shows them in My Orders, at the top, marked.
        emit live->line()->linkActivated(u"#new-orders"_qs);
        QCOMPARE(window->selectedEntry(), LiveOrders::kMyOrdersEntry);
        QCOMPARE(orders->MarkedCount(), 5);
        QCOMPARE(orders->verticalScrollBar()->value(), 0);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // A list sorted by the owner stays sorted, with the same order at the top, through a refresh that
    // brings new orders.
    void sortedList_keepsItsSortAndTopRow() {
        auto window = test::openMainWindow(m_store->db(), liveSettings());
        LiveOrders* live = window->liveOrders();
        window->GetButtonColour(LiveOrders::kMyOrdersEntry);
        window->GetButtonValue();
        LynxGrid* orders = window->gridOf(LiveOrders::kMyOrdersEntry);
        orders->sortBy(3, Qt::DescendingOrder);
        orders->verticalScrollBar()->setValue(30);
        const QString topOrder = orders->CellText(30, 2);
        m_service->addNewOrders(2, 900001, kDay);
        refreshAt(*live, at(10, 5));
        QCOMPARE(orders->SortColumn(), 3);
        QCOMPARE(orders->SortOrder(), Qt::DescendingOrder);
        QCOMPARE(orders->CellText(orders->verticalScrollBar()->value(), 2), topOrder);
        QCOMPARE(orders->MarkedCount(), 2);
    }

    // A refresh that fails says so in the header, with the time of the next try (the service's Retry-After
    // when later, else later each time), and nowhere else; the next one that works clears it.
    void failedRefresh_toldInTheHeaderOnly_triedAgainLater() {
        auto window = test::openMainWindow(m_store->db(), liveSettings());
        LiveOrders* live = window->liveOrders();
        QVERIFY(live);
        LynxGrid* dashboardGrid = window->gridOf(0);
        Q_UNUSED(dashboardGrid);

        m_service->failWithStatusRetryAfter(StandInEndpoint::Orders, 503, 1200, 1);
        refreshAt(*live, at(10, 5));
        QCOMPARE(live->lineText(),
                 u"Orders not updated at 10:05: The store service answered with status 503. The "
                 u"local copy of the orders was kept. Trying again at 10:25."_qs);
        QCOMPARE(live->nextDue(), at(10, 25));
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        QVERIFY(!anyDialogShown());
        QCOMPARE(window->selectedEntry(), 0);

        Clock::setForTests(at(10, 24));
        live->checkDue();
        QCOMPARE(live->refreshesEnded(), 1);

        m_service->failWithStatus(StandInEndpoint::Orders, 500, 1);
        refreshAt(*live, at(10, 25));
        QVERIFY2(live->lineText().endsWith(u"Trying again at 10:35."_qs), qPrintable(live->lineText()));
        QVERIFY(MessageBox::takeRecorded().isEmpty());

        refreshAt(*live, at(10, 35));
        QCOMPARE(live->lineText(), u"Orders updated 10:35"_qs);
        QVERIFY(m_recorder.shown.isEmpty());
    }

    // The owner's click while a background refresh runs stops it, the copy left as it was: Refresh then
    // runs as the owner's own (with its new orders not counted as news), any other control asks to be
    // clicked again and does nothing meanwhile.
    void clickDuringBackgroundRefresh_stopsIt_refreshThenRuns_data() {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("Refresh") << true;
        QTest::newRow("OK") << false;
    }
    void clickDuringBackgroundRefresh_stopsIt_refreshThenRuns() {
        QFETCH(bool, refresh);
        auto window = test::openMainWindow(m_store->db(), liveSettings());
        LiveOrders* live = window->liveOrders();
        QVERIFY(live);
        const qint64 linesBefore =
            m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toLongLong();
        QStringList ran;
        frmAccounts::setDispatchObserver([&ran](const QString& name) { ran.append(name); });
        PhaseGate gate(DownloadPhase::SettingAside);
        OrdersDownload::setForTests({}, [&gate](DownloadPhase phase) { gate.reached(phase); });
        m_service->addNewOrders(2, 900001, kDay);

        bool clicked = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, [&] {
            if (!clicked && gate.held()) {
                clicked = true;
                QTest::mouseClick(refresh ? window->cmdRefresh : window->cmdOK, Qt::LeftButton);
            }
            // Let go once the download has taken the stop, before it could commit.
            if (clicked && live->stopTaken())
                gate.release();
        });
        driver.start(10);
        refreshAt(*live, at(10, 5));
        driver.stop();
        gate.release();
        OrdersDownload::setForTests({}, {});
        QVERIFY(clicked);
        QCOMPARE(live->unseenCount(), 0);
        QVERIFY2(!live->lineText().contains(u"not updated"_qs), qPrintable(live->lineText()));
        QVERIFY(!ran.contains(u"GetLoadGrid0"_qs));
        if (refresh) {
            QTRY_VERIFY(ran.contains(u"GetQueryMyOrder"_qs));
            QCOMPARE(m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toLongLong(),
                     linesBefore + 2);
            // Brought by the owner: not news to the owner.
            refreshAt(*live, at(10, 10));
            QCOMPARE(live->unseenCount(), 0);
        } else {
            QTest::qWait(0);
            QVERIFY(!ran.contains(u"GetQueryMyOrder"_qs));
            QCOMPARE(m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toLongLong(),
                     linesBefore);
        }
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // Never while a box is up: it waits, and runs once the box has gone.
    void boxUp_backgroundRefreshWaits() {
        auto window = test::openMainWindow(m_store->db(), liveSettings());
        LiveOrders* live = window->liveOrders();
        QDialog box(window.get());
        box.setModal(true);
        box.show();
        Clock::setForTests(at(10, 6));
        live->checkDue();
        QCOMPARE(live->refreshesEnded(), 0);
        box.hide();
        live->checkDue();
        QCOMPARE(live->refreshesEnded(), 1);
        QCOMPARE(live->lineText(), u"Orders updated 10:06"_qs);
    }

    // Off unless set: no line in the header, and no refresh of its own.
    void refreshEveryMinutesUnset_noBackgroundRefresh() {
        m_settings = m_service->settings();
        auto window = test::openMainWindow(m_store->db(), m_settings);
        QVERIFY(!window->liveOrders());
        QVERIFY(!window->findChild<QLabel*>(u"lblLiveOrders"_qs));
    }
};

QTEST_MAIN(TestLiveOrders)
#include "tst_liveorders.moc"

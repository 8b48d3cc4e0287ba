#include "PhaseGate.h"
#include "SignedInWindow.h"
#include "StandInService.h"
#include "download/OrdersDownload.h"
#include "mainwindow/frmAccounts.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace orvane;
using orvane::test::StandInService;

namespace {

// Lines of the big store, past the lowered index threshold and past several batches.
constexpr int kBigStoreLines = 12000;
// Every line replaced, so that the download passes every phase (a Refresh that writes only the changed
// orders makes no index again).
constexpr OrdersDownload::Thresholds kLowThresholds{.rebuildIndexesUpTo = 3000, .changesOnly = false};
constexpr OrdersDownload::Thresholds kChangesOnly{.rebuildIndexesUpTo = 3000, .changesOnly = true};

// What the local copy holds: every line and My Orders' ready rows, to tell that a copy stayed whole.
QString copyDigest(Database& db) {
    Recordset rs = db.openRecordset(
        u"SELECT Count(*), total(BasicAmount), total(VchNo * Qty), group_concat(FarmerName, '|') "
        u"FROM (SELECT * FROM Inventory ORDER BY rowid)"_qs);
    const qint64 ready = db.openRecordset(u"SELECT Count(*) FROM MyOrdersRows"_qs).value(0).toLongLong();
    return u"%1 lines, %2, %3, names %4, ready %5"_qs
        .arg(rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString())
        .arg(qHash(rs.value(3).toString()))
        .arg(ready);
}

// The progress window while it shows.
QDialog* progressWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top);
            dialog && dialog->isVisible() && dialog->findChild<QPushButton*>())
            return dialog;
    return nullptr;
}

enum class CancelBy { Button, Escape, ClosingTheWindow };

// Refresh on the window, with `driver` ticking every 10 ms inside it (the test's steps run there, on the
// window's event loop, while the download runs); `refreshed` turns true once Refresh has returned.
bool refreshDriven(frmAccounts& window, QTimer& driver, bool& refreshed) {
    driver.start(10);
    QTimer::singleShot(0, &window, [&] {
        window.cmdRefresh_Click();
        refreshed = true;
    });
    const bool ended = QTest::qWaitFor([&] { return refreshed; }, 120000);
    driver.stop();
    return ended;
}

} // namespace

Q_DECLARE_METATYPE(DownloadPhase)
Q_DECLARE_METATYPE(CancelBy)

class TestDownloadWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> m_small;
    std::unique_ptr<StandInService> m_big;
    std::unique_ptr<test::TestDatabase> m_store;

    // The sample store's lines: the copy every Refresh of the test meets before it.
    void downloadEarlierCopy() {
        const Settings settings = m_small->settings();
        HttpClient client(settings.trustedCertificates);
        OrdersDownload(m_store->db(), client, ServiceAddress(settings)).run(m_small->companyId());
    }

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        m_small = std::make_unique<StandInService>();
        m_big = std::make_unique<StandInService>(
            QString(), QStringList{u"--order-lines"_qs, QString::number(kBigStoreLines)});
    }
    void init() {
        m_store = std::make_unique<test::TestDatabase>();
        downloadEarlierCopy();
        MessageBox::takeRecorded();
    }
    void cleanup() {
        OrdersDownload::setForTests({}, {});
        m_store.reset();
    }

    // Refresh into a file holding an earlier copy, held at each phase of the download: the window's
    // event loop keeps turning there (its timers tick, the progress window shows, its Cancel is taken),
    // and a Cancel before the commit keeps the earlier copy whole, told in a box; one after the commit has
    // begun keeps the new copy and says so.
    void cancelAtEachPhase_keepsTheEarlierCopy_windowAnswering_data() {
        QTest::addColumn<DownloadPhase>("phase");
        QTest::addColumn<CancelBy>("by");
        QTest::addColumn<bool>("changesOnly");
        QTest::newRow("old lines set aside, Escape")
            << DownloadPhase::SettingAside << CancelBy::Escape << false;
        QTest::newRow("old lines set aside, button")
            << DownloadPhase::SettingAside << CancelBy::Button << false;
        QTest::newRow("rows streaming, button") << DownloadPhase::Writing << CancelBy::Button << false;
        QTest::newRow("rows streaming, closing")
            << DownloadPhase::Writing << CancelBy::ClosingTheWindow << false;
        QTest::newRow("indexes made again, Escape") << DownloadPhase::Indexing << CancelBy::Escape << false;
        QTest::newRow("ready rows, button") << DownloadPhase::ReadyRows << CancelBy::Button << false;
        QTest::newRow("commit begun, button") << DownloadPhase::Committing << CancelBy::Button << false;
        QTest::newRow("changed orders only, rows streaming, button")
            << DownloadPhase::Writing << CancelBy::Button << true;
        QTest::newRow("changed orders only, ready rows, Escape")
            << DownloadPhase::ReadyRows << CancelBy::Escape << true;
    }
    void cancelAtEachPhase_keepsTheEarlierCopy_windowAnswering() {
        QFETCH(DownloadPhase, phase);
        QFETCH(CancelBy, by);
        QFETCH(bool, changesOnly);
        const QString before = copyDigest(m_store->db());
        PhaseGate gate(phase);
        OrdersDownload::setForTests(changesOnly ? kChangesOnly : kLowThresholds,
                                    [&gate](DownloadPhase p) { gate.reached(p); });
        const Settings settings = m_big->settings();
        auto window = test::openMainWindow(m_store->db(), settings);

        // Everything below the Refresh happens inside it, on this thread's event loop, while the writing
        // thread is held: a timer of 10 ms drives the steps, and counts its own ticks.
        enum class Step { AwaitHeld, AwaitProgressWindow, AwaitAnswer, CountTicks, Released };
        Step step = Step::AwaitHeld;
        bool refreshed = false;
        bool refreshedWhileHeld = false;
        int ticks = 0;
        int ticksAtStep = 0;
        auto label = [] { return progressWindow()->findChild<QLabel*>()->text(); };
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            ++ticks;
            switch (step) {
            case Step::AwaitHeld:
                if (gate.held())
                    step = Step::AwaitProgressWindow;
                break;
            case Step::AwaitProgressWindow:
                if (!progressWindow())
                    break;
                if (by == CancelBy::Button) {
                    QTest::mouseClick(progressWindow()->findChild<QPushButton*>(), Qt::LeftButton);
                } else if (by == CancelBy::Escape) {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus ? focus : window.get(), Qt::Key_Escape);
                } else {
                    MessageBox::queueAnswer(true);
                    window->close();
                }
                step = Step::AwaitAnswer;
                break;
            case Step::AwaitAnswer:
                // Answered while the engine's step (held here) still runs.
                if (phase == DownloadPhase::Committing ? label().contains(u"too late to cancel"_qs)
                                                       : label() == u"Cancelling..."_qs) {
                    step = Step::CountTicks;
                    ticksAtStep = ticks;
                }
                break;
            case Step::CountTicks:
                if (ticks >= ticksAtStep + 5) {
                    refreshedWhileHeld = refreshed;
                    step = Step::Released;
                    gate.release();
                }
                break;
            case Step::Released:
                break;
            }
            // Never held for ever, whatever went wrong.
            if (ticks > 6000)
                gate.release();
        });
        QVERIFY(refreshDriven(*window, driver, refreshed));
        QCOMPARE(int(step), int(Step::Released));
        QVERIFY(!refreshedWhileHeld);

        const QList<MessageBox::Shown> boxes = MessageBox::takeRecorded();
        const QString told = boxes.isEmpty() ? QString() : boxes.last().text;
        if (phase == DownloadPhase::Committing) {
            QVERIFY2(told.contains(u"the new copy was kept"_qs), qPrintable(told));
            QCOMPARE(m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toInt(),
                     kBigStoreLines);
        } else {
            QVERIFY2(told.contains(u"Download cancelled; the local copy is unchanged"_qs), qPrintable(told));
            QCOMPARE(copyDigest(m_store->db()), before);
        }
        // Closing asked first, and the window closes once the download has ended.
        if (by == CancelBy::ClosingTheWindow)
            QTRY_VERIFY(!window->isVisible());
        else
            QVERIFY(window->isVisible());
        QVERIFY(progressWindow() == nullptr);
        // The file takes the next download.
        OrdersDownload::setForTests(kLowThresholds, {});
        if (!window->isVisible())
            window = test::openMainWindow(m_store->db(), settings);
        window->cmdRefresh_Click();
        QCOMPARE(m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toInt(),
                 kBigStoreLines);
    }

    // While the orders download, the window stays usable: the grid on screen keeps its rows and scrolls,
    // the side bar changes panels, and a panel that needs the local copy says that it fills once the
    // download has ended, and is loaded then; a control that writes waits; the file refuses to be read
    // from the window's thread meanwhile, so nothing reads the download's half-written state.
    void whileDownloading_windowUsable_panelsFillAfterwards() {
        PhaseGate gate(DownloadPhase::Writing);
        OrdersDownload::setForTests(kLowThresholds, [&gate](DownloadPhase p) { gate.reached(p); });
        const Settings settings = m_big->settings();
        auto window = test::openMainWindow(m_store->db(), settings);
        window->resize(1366, 740);
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        LynxGrid* orders = window->gridOf(1);
        const int ordersBefore = orders->ItemCount();
        QVERIFY(ordersBefore > 100);
        QStringList ran;
        frmAccounts::setDispatchObserver([&ran](const QString& name) { ran << name; });
        int okClicks = 0;
        connect(window->cmdOK, &FlatButton::clicked, this, [&okClicks] { ++okClicks; });

        bool refreshed = false;
        bool checked = false;
        int rowsWhileHeld = 0;
        int scrolledTo = 0;
        bool waitLineShown = false;
        QString refusal;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!gate.held() || checked)
                return;
            checked = true;
            rowsWhileHeld = orders->ItemCount();
            orders->setFocus();
            // The first key gives the grid its current cell, the next moves it to the last row.
            QTest::keyClick(orders, Qt::Key_Down);
            QTest::keyClick(orders, Qt::Key_End, Qt::ControlModifier);
            scrolledTo = orders->verticalScrollBar()->value();
            QTest::mouseClick(window->cmdOK, Qt::LeftButton);
            QTest::mouseClick(window->cmdSideBar[2], Qt::LeftButton);
            auto* line = window->panelOf(2)->findChild<QLabel*>(u"lblWaitsForCopy"_qs);
            waitLineShown = window->panelOf(2)->isVisible() && line && line->isVisible() &&
                            line->text().contains(u"fills once the download has ended"_qs);
            try {
                m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs);
            } catch (const DbError& error) {
                refusal = error.description();
            }
            ran.clear();
            gate.release();
        });
        QVERIFY(refreshDriven(*window, driver, refreshed));
        test::readSalesColumns(*window);
        frmAccounts::setDispatchObserver({});
        QVERIFY(checked);
        QCOMPARE(rowsWhileHeld, ordersBefore);
        QVERIFY(scrolledTo > 0);
        QCOMPARE(okClicks, 0);
        QVERIFY(waitLineShown);
        QVERIFY2(refusal.contains(u"being written by a download"_qs), qPrintable(refusal));
        // Afterwards, once the new copy's columns are read, the panel in view is loaded from them, and
        // says nothing of waiting.
        QCOMPARE(window->selectedEntry(), 2);
        QVERIFY2(ran.contains(u"GetLoadGrid2"_qs), qPrintable(ran.join(u',')));
        QVERIFY(!window->panelOf(2)->findChild<QLabel*>(u"lblWaitsForCopy"_qs)->isVisible());
        const auto* reading = window->panelOf(2)->findChild<QLabel*>(u"lblReadingSales"_qs);
        QVERIFY(!reading || !reading->isVisible());
        QCOMPARE(m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toInt(),
                 kBigStoreLines);
    }

    // Closing the window during a download and declining the question goes on downloading.
    void closingDeclined_downloadGoesOn() {
        PhaseGate gate(DownloadPhase::Writing);
        OrdersDownload::setForTests(kLowThresholds, [&gate](DownloadPhase p) { gate.reached(p); });
        const Settings settings = m_big->settings(); // the window keeps a reference
        auto window = test::openMainWindow(m_store->db(), settings);
        bool refreshed = false;
        bool asked = false;
        bool closed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!gate.held() || closed)
                return;
            closed = true;
            MessageBox::queueAnswer(false);
            window->close();
            QTimer::singleShot(50, [&] {
                asked = !MessageBox::takeRecorded().isEmpty();
                gate.release();
            });
        });
        QVERIFY(refreshDriven(*window, driver, refreshed));
        QVERIFY(asked);
        QVERIFY(window->isVisible());
        QCOMPARE(m_store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_qs).value(0).toInt(),
                 kBigStoreLines);
    }
};

QTEST_MAIN(TestDownloadWindow)
#include "tst_downloadwindow.moc"

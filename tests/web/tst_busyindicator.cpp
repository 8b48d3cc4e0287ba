/*
 * Runs downloads through an HttpClient whose progress observer is a BusyIndicator, with
 * StandInService as the other end, and checks what a person at the window would notice.
 * jsonDownload and downloadTable return or throw once the request is over, so the tests act from
 * inside that wait: a QTimer or a wrapped plan callback presses Cancel, sends Escape or clicks the
 * window underneath. Afterwards they check the error, that the override cursor and progress window
 * are gone, or that clicks made meanwhile were dropped. The service is shared by the tests and
 * reset before each one.
 */
#include "StandInService.h"
#include "TestDatabase.h"
#include "download/OrdersDownload.h"
#include "download/TableReplacement.h"
#include "platform/widgets/BusyIndicator.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A window with a Refresh button that counts its clicks, and a client whose requests keep the window busy.
struct BusyWindow {
    explicit BusyWindow(const QString& trustedCertificates) : busy(&window), client(trustedCertificates) {
        button = new QPushButton(u"Refresh"_s, &window);
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++clicks; });
        window.show();
        client.setProgressObserver(&busy);
    }
    // The order of these members matters: busy takes &window in its constructor, so the window has
    // to exist by then, and on destruction the client goes before the observer it points to, and
    // the observer before the window.
    QWidget window;
    QPushButton* button = nullptr;
    int clicks = 0;
    BusyIndicator busy;
    HttpClient client;
};

} // namespace

class TestBusyIndicator : public QObject {
    Q_OBJECT
    std::unique_ptr<StandInService> m_service;

private slots:
    void initTestCase() { m_service = std::make_unique<StandInService>(); }
    void init() { m_service->reset(); }
    // This is unique_ptr's reset(), which destroys the service, unlike the service's own reset()
    // in init().
    void cleanupTestCase() { m_service.reset(); }

    void cancelInTheProgressWindow_endsTheRequestAsCancelled() {
        m_service->answerNothing(StandInEndpoint::Orders);
        QWidget window;
        window.show();
        BusyIndicator busy(&window);
        HttpClient client(m_service->settings().trustedCertificates);
        client.setProgressObserver(&busy);

        // jsonDownload does not return while the service stays silent, so the click has to come
        // from a timer that fires during its wait; ticks before the progress window exists do
        // nothing.
        QTimer clicker;
        clicker.setInterval(20);
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (busy.progressWindow())
                QTest::mouseClick(busy.cancelButton(), Qt::LeftButton);
        });
        clicker.start();
        try {
            jsonDownload(client, ServiceAddress(m_service->settings()).allOrders(u"105"_s));
            // QFAIL leaves the test function, so the checks after the catch block run only once an
            // HttpError was caught.
            QFAIL("the request was not cancelled");
        } catch (const HttpError& e) {
            QCOMPARE(e.number(), int(HttpErrorCancelled));
            QVERIFY(e.description().contains(u"cancelled by the user"_s));
        }
        QVERIFY(!busy.progressWindow());
        QVERIFY(!QApplication::overrideCursor());
    }

    void escapeInTheProgressWindow_endsTheRequestAsCancelled() {
        m_service->answerNothing(StandInEndpoint::Orders);
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        // setFocus gives the field the keyboard in an active window; with the focus there first,
        // the progress window has to take it over for Escape to reach it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        BusyIndicator busy(&window);
        HttpClient client(m_service->settings().trustedCertificates);
        client.setProgressObserver(&busy);

        bool focusedWhenUp = false;
        QTimer presser;
        presser.setInterval(20);
        connect(&presser, &QTimer::timeout, this, [&] {
            QDialog* progress = busy.progressWindow();
            if (!progress)
                return;
            // The Escape goes where a person's key press would go: to the widget with the keyboard focus,
            // once the window has it (on a busy machine activation can come a moment after showing; a window
            // that never takes the focus lets the request run into its time-out, and the test fails).
            QWidget* focus = QApplication::focusWidget();
            focusedWhenUp = focus && focus->window() == progress && QApplication::activeWindow() == progress;
            if (!focusedWhenUp)
                return;
            // Stopped before the key goes out, so that no later tick sends a second Escape.
            presser.stop();
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        presser.start();
        try {
            jsonDownload(client, ServiceAddress(m_service->settings()).allOrders(u"105"_s));
            QFAIL("the request was not cancelled");
        } catch (const HttpError& e) {
            QCOMPARE(e.number(), int(HttpErrorCancelled));
        }
        QVERIFY(focusedWhenUp);
        QVERIFY(!busy.progressWindow());
    }

    void clicksOnTheWindowDuringARequest_areSwallowed() {
        m_service->answerNothing(StandInEndpoint::Orders);
        BusyWindow w(m_service->settings().trustedCertificates);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));

        bool clickedWhileBusy = false;
        // A zero timer fires when events are next processed, which here is inside jsonDownload's
        // wait, so the click lands while the request runs.
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(w.button, Qt::LeftButton);
            clickedWhileBusy = true;
        });
        QTimer canceller;
        canceller.setInterval(20);
        connect(&canceller, &QTimer::timeout, this, [&] {
            // The request is ended after the click was tried; cancelling earlier could let the
            // click arrive with the window already free.
            if (clickedWhileBusy && w.busy.progressWindow())
                w.busy.progressWindow()->reject();
        });
        canceller.start();
        QVERIFY_THROWS_EXCEPTION(
            HttpError, jsonDownload(w.client, ServiceAddress(m_service->settings()).allOrders(u"105"_s)));
        QVERIFY(clickedWhileBusy);
        QCoreApplication::processEvents();
        QCOMPARE(w.clicks, 0);

        // Shows that the button does count clicks once the request is over, so the zero above
        // comes from the blocking.
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(w.clicks, 1);
    }

    // A download still writes after the reply's last byte (the indexes, My Orders' ready rows, the commit):
    // the pointer stays busy until that is done, and a click made meanwhile is dropped, not run afterwards.
    void downloadWritingAfterTheLastByte_staysBusyAndDropsInput() {
        BusyWindow w(m_service->settings().trustedCertificates);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        test::TestDatabase t;

        TableDownloadPlan plan = OrdersDownload::plan();
        bool busyWhileWriting = false;
        // The plan's own step is kept and run first inside the replacement, so the rows are still
        // made; makeRows outlives the download because it is a local of this function.
        const auto makeRows = plan.beforeCommit;
        plan.beforeCommit = [&](Database& db) {
            makeRows(db);
            busyWhileWriting = QApplication::overrideCursor() != nullptr;
            // What the window system hands over once the program listens again: a click on Refresh.
            const QPoint centre = w.button->rect().center();
            const QPointF global = w.button->mapToGlobal(QPointF(centre));
            // postEvent queues the events and takes ownership of them, so they are still waiting
            // when the download goes on. buttons() holds the state after the event: left for the
            // press, none for the release.
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(w.button,
                                            new QMouseEvent(type, QPointF(centre), global, Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress
                                                                ? Qt::MouseButtons(Qt::LeftButton)
                                                                : Qt::MouseButtons(Qt::NoButton),
                                                            Qt::NoModifier));
        };
        const DownloadResult result = downloadTable(
            t.db(), w.client, ServiceAddress(m_service->settings()).allOrders(u"105"_s), std::move(plan));
        QVERIFY(result.rows > 0);
        QVERIFY(busyWhileWriting);
        QVERIFY(!QApplication::overrideCursor());
        // Delivers what is still queued: a click that survived the download would be counted here
        // and make clicks 1.
        QCoreApplication::processEvents();
        QCOMPARE(w.clicks, 0);

        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(w.clicks, 1);
    }

    void finishedRequest_restoresThePointerAndHidesTheWindow() {
        QWidget window;
        BusyIndicator busy(&window);
        HttpClient client(m_service->settings().trustedCertificates);
        client.setProgressObserver(&busy);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(m_service->settings()).allItems(u"105"_s));
        QCOMPARE(reply.status, 200);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!busy.progressWindow());
    }
};

QTEST_MAIN(TestBusyIndicator)
#include "tst_busyindicator.moc"

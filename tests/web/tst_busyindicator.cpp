#include "StandInService.h"
#include "platform/widgets/BusyIndicator.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::Literals::StringLiterals;

class TestBusyIndicator : public QObject {
    Q_OBJECT
    std::unique_ptr<StandInService> m_service;

private slots:
    void initTestCase() { m_service = std::make_unique<StandInService>(); }
    void init() { m_service->reset(); }
    void cleanupTestCase() { m_service.reset(); }

    void cancelInTheProgressWindow_endsTheRequestAsCancelled() {
        m_service->answerNothing(StandInEndpoint::Orders);
        QWidget window;
        window.show();
        BusyIndicator busy(&window);
        HttpClient client(m_service->settings().trustedCertificates);
        client.setProgressObserver(&busy);

        QTimer clicker;
        clicker.setInterval(20);
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (busy.progressWindow())
                QTest::mouseClick(busy.cancelButton(), Qt::LeftButton);
        });
        clicker.start();
        try {
            jsonDownload(client, ServiceAddress(m_service->settings()).allOrders(u"105"_s));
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
        QWidget window;
        auto* button = new QPushButton(u"Refresh"_s, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        BusyIndicator busy(&window);
        HttpClient client(m_service->settings().trustedCertificates);
        client.setProgressObserver(&busy);

        bool clickedWhileBusy = false;
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            clickedWhileBusy = true;
        });
        QTimer canceller;
        canceller.setInterval(20);
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (clickedWhileBusy && busy.progressWindow())
                busy.progressWindow()->reject();
        });
        canceller.start();
        QVERIFY_THROWS_EXCEPTION(
            HttpError, jsonDownload(client, ServiceAddress(m_service->settings()).allOrders(u"105"_s)));
        QVERIFY(clickedWhileBusy);
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 0);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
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

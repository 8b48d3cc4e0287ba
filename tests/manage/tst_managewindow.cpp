#include "StandInService.h"
#include "TestDatabase.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "store/RowWriter.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>

using namespace orvane;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

StoreProfile storeProfile() {
    StoreProfile profile;
    profile.userId = 105.0;
    profile.companyId = 105.0;
    profile.appName = u"Corner Grocer"_qs;
    profile.companyName = u"Corner Grocer Ltd"_qs;
    profile.minimumOrder = u"150.00"_qs;
    profile.deliveryCharges = u"20"_qs;
    return profile;
}

void addItem(Database& db, double id, const QString& name, const QVariant& on1) {
    RowWriter writer(db, u"Batch"_qs);
    writer.addNew();
    writer.set(u"BatchID"_qs, id);
    writer.set(u"ItemName"_qs, name);
    writer.set(u"SalePrice"_qs, 10);
    writer.set(u"MRP"_qs, 12);
    writer.set(u"ON1"_qs, on1);
    writer.set(u"OT10"_qs, u"Y"_qs);
    writer.update();
}

int rackCount(Database& db) {
    return db.openRecordset(u"Select Count(*) AS n From Rack"_qs).value(u"n"_qs).toInt();
}

quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

void clickCell(LynxGrid* grid, int row, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, column).center());
}

} // namespace

class TestManageWindow : public QObject {
    Q_OBJECT

    StandInService* m_service = nullptr;
    TestDatabase* m_store = nullptr;
    Settings m_settings;
    std::unique_ptr<frmAccounts> m_window;

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        Clock::setForTests(QDateTime(QDate(2026, 7, 19), QTime(23, 59)));
        m_service = new StandInService;
        m_settings = m_service->settings();
    }
    void cleanupTestCase() {
        delete m_service;
        Clock::setForTests(std::nullopt);
    }
    void init() {
        m_service->reset();
        m_store = new TestDatabase;
        addItem(m_store->db(), 202, u"Biscuit"_qs, 1);
        addItem(m_store->db(), 201, u"Almonds"_qs, QVariant());
        m_window = std::make_unique<frmAccounts>(m_store->db(), m_settings, storeProfile());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        MessageBox::takeRecorded();
    }
    void cleanup() {
        m_window.reset();
        delete m_store;
        m_store = nullptr;
    }

    void switchItem_activeCellSendsAndSaysDone_otherCellsSendNothing() {
        QTest::mouseClick(m_window->cmdSideBar[5], Qt::LeftButton);
        LynxGrid* grid = m_window->Grid5;
        QCOMPARE(grid->ItemCount(), 2);
        QCOMPARE(grid->CellText(0, 1), u"Almonds"_qs);
        QCOMPARE(grid->CellText(0, 7), u"Active"_qs);
        QCOMPARE(grid->CellText(1, 7), u"De-Active"_qs);

        clickCell(grid, 0, 8); // "Delete"
        clickCell(grid, 0, 1);
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(MessageBox::takeRecorded().isEmpty());

        const QJsonValue before = m_service->itemFlag(u"201"_qs);
        clickCell(grid, 0, 7);
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->lastRequest().target,
                 QByteArray("/order/105/delorder.php?companyid=105&batchid=201"));
        QVERIFY(m_service->itemFlag(u"201"_qs) != before);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"Done"_qs);
        QCOMPARE(shown[0].title, QCoreApplication::applicationName());
        QCOMPARE(shown[0].icon, MessageBox::Icon::None);
        QCOMPARE(grid->CellText(0, 7), u"Active"_qs); // the new state shows after the next download
    }

    void switchItem_refused_showsErrorAndNoDone() {
        m_service->failWithStatus(StandInEndpoint::SwitchItem, 500);
        QTest::mouseClick(m_window->cmdSideBar[5], Qt::LeftButton);
        m_window->Grid5_CellButtonClick(1, 7);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(u"Error 500\r "_qs));
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
    }

    void applyAmounts_sendsTheNumbersAndConfirms() {
        QTest::mouseClick(m_window->cmdSideBar[12], Qt::LeftButton);
        QCOMPARE(m_window->txtOrderAmt->text(), u"150"_qs);
        m_window->txtOrderAmt->setText(u"12abc"_qs);
        QTest::mouseClick(m_window->cmdUpdate1, Qt::LeftButton);
        m_window->txtCharges->setText(u"7.50"_qs);
        QTest::mouseClick(m_window->cmdUpdate2, Qt::LeftButton);
        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].target, QByteArray("/order/105/delorder.php?companyid=105&orderamt=12"));
        QCOMPARE(requests[1].target, QByteArray("/order/105/delorder.php?companyid=105&charges=7.5"));
        QVERIFY(!requests[0].tls);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 2);
        for (const auto& box : shown) {
            QCOMPARE(box.text, u"Request Saved Successfully"_qs);
            QCOMPARE(box.icon, MessageBox::Icon::Information);
        }
        QCOMPARE(m_window->txtOrderAmt->text(), u"12abc"_qs);
    }

    void sendNotification_enterPathThenSend_recordsListsAndEmptiesBoxes() {
        QTest::mouseClick(m_window->cmdSideBar[10], Qt::LeftButton);
        QCOMPARE(m_window->Grid10->ItemCount(), 0);
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->txtTitle->setFocus();
        QTest::keyClicks(m_window->txtTitle, u"Sale \"today\""_qs);
        QTest::keyClick(m_window->txtTitle, Qt::Key_Return);
        QTRY_VERIFY(m_window->txtBody->hasFocus());
        QTest::keyClicks(m_window->txtBody, u"10% off"_qs);
        QTest::keyClick(m_window->txtBody, Qt::Key_Enter, Qt::ShiftModifier);
        QTRY_VERIFY(m_window->cmdSend->hasFocus());
        QCOMPARE(m_window->txtBody->toPlainText(), u"10% off"_qs);

        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"Notification Send Sucessfully"_qs);
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QCOMPARE(m_service->pushes().size(), 1);
        QCOMPARE(m_service->pushes()[0].toObject().value(u"title"_qs).toString(), u"Sale \"today\""_qs);
        QCOMPARE(rackCount(m_store->db()), 1);
        QCOMPARE(m_window->Grid10->ItemCount(), 1);
        QCOMPARE(m_window->Grid10->CellText(0, 0), u"0"_qs);
        QCOMPARE(m_window->Grid10->CellText(0, 1), u"19-07-2026"_qs);
        QCOMPARE(m_window->Grid10->CellText(0, 2), u"Sale \"today\""_qs);
        QCOMPARE(m_window->txtTitle->text(), QString());
        QCOMPARE(m_window->txtBody->toPlainText(), QString());
        QCOMPARE(m_window->txtTitleID->text(), QString()); // the first id of an empty table is 0

        m_window->txtTitle->setText(u"Second"_qs);
        QTest::mouseClick(m_window->cmdSend, Qt::LeftButton);
        QCOMPARE(MessageBox::takeRecorded().size(), 1);
        QCOMPARE(m_window->txtTitleID->text(), u"1"_qs);
        QCOMPARE(m_window->Grid10->ItemCount(), 2);
    }

    void sendNotification_failures_showWhatHappenedKeepBoxesRecordNothing_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("boxStart");
        QTest::newRow("status 500") << u"500"_qs << u"Error 500\r "_qs;
        QTest::newRow("wrong key") << u"key"_qs << u"Error 401\r "_qs;
        QTest::newRow("refused") << u"refused"_qs << u"Error 12029\r "_qs;
    }
    void sendNotification_failures_showWhatHappenedKeepBoxesRecordNothing() {
        QFETCH(QString, failure);
        QFETCH(QString, boxStart);
        Settings settings = m_settings;
        if (failure == u"500")
            m_service->failWithStatus(StandInEndpoint::Push, 500);
        else if (failure == u"key")
            settings.fcmServerKey = u"AAAAwrongkey:APA91b-wrong_0123456789"_qs;
        else
            settings.pushEndpoint =
                u"https://127.0.0.1:"_qs + QString::number(closedPort()) + u"/fcm/send"_qs;
        frmAccounts window(m_store->db(), settings, storeProfile());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.cmdSideBar[10], Qt::LeftButton);
        MessageBox::takeRecorded();
        window.txtTitle->setText(u"Sale"_qs);
        window.txtBody->setPlainText(u"one\ntwo\nthree"_qs);
        QTest::mouseClick(window.cmdSend, Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(boxStart), qPrintable(shown[0].text));
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QVERIFY(!shown[0].text.contains(settings.fcmServerKey));
        QVERIFY(!shown[0].text.contains(m_service->serverKey()));
        QCOMPARE(rackCount(m_store->db()), 0);
        QCOMPARE(window.Grid10->ItemCount(), 0);
        QCOMPARE(window.txtTitle->text(), u"Sale"_qs);
        QCOMPARE(window.txtBody->toPlainText(), u"one\ntwo\nthree"_qs);
    }

    // Through the current interface: the window keeps one access token for its sends, and a refusal
    // shows the service's reason with the boxes kept.
    void sendNotification_serviceAccount_reusesTokenAndShowsRefusals() {
        const Settings settings = m_service->currentPushSettings();
        frmAccounts window(m_store->db(), settings, storeProfile());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.cmdSideBar[10], Qt::LeftButton);
        MessageBox::takeRecorded();
        for (const QString& title : {u"One"_qs, u"Two"_qs}) {
            window.txtTitle->setText(title);
            window.txtBody->setPlainText(u"a\nb"_qs);
            QTest::mouseClick(window.cmdSend, Qt::LeftButton);
            const auto shown = MessageBox::takeRecorded();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, u"Notification Send Sucessfully"_qs);
        }
        int tokenRequests = 0;
        for (const auto& request : m_service->requests())
            tokenRequests += request.target == "/token" ? 1 : 0;
        QCOMPARE(tokenRequests, 1);
        QCOMPARE(m_service->pushes().size(), 2);
        QCOMPARE(m_service->pushes()[1].toObject().value(u"topic"_qs).toString(), u"105"_qs);
        QCOMPARE(window.Grid10->ItemCount(), 2);

        m_service->replyV1Error(403, u"PERMISSION_DENIED"_qs, u"SENDER_ID_MISMATCH"_qs,
                                u"SenderId mismatch"_qs);
        window.txtTitle->setText(u"Three"_qs);
        window.txtBody->setPlainText(u"c"_qs);
        QTest::mouseClick(window.cmdSend, Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(u"Error 403\r "_qs), qPrintable(shown[0].text));
        QVERIFY(shown[0].text.contains(u"SENDER_ID_MISMATCH"_qs));
        QCOMPARE(rackCount(m_store->db()), 2);
        QCOMPARE(window.txtTitle->text(), u"Three"_qs);
        QCOMPARE(window.txtBody->toPlainText(), u"c"_qs);
    }

    void applyAmount_refused_showsErrorAndNoSuccess() {
        m_service->failWithStatus(StandInEndpoint::MinimumOrderAmount, 500);
        QTest::mouseClick(m_window->cmdSideBar[12], Qt::LeftButton);
        QTest::mouseClick(m_window->cmdUpdate1, Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(u"Error 500\r "_qs));
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
    }
};

QTEST_MAIN(TestManageWindow)
#include "tst_managewindow.moc"

#include "StandInService.h"
#include "StoreRows.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "mainwindow/frmAccounts.h"
#include "manage/SwitchRecord.h"
#include "platform/base/Clock.h"
#include "platform/widgets/ConfirmDialog.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "store/RowWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace orvane;
using orvane::test::addGroup;
using orvane::test::part;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

// The tests repeat these values in their expectations: 105 in the request targets, the app name in
// the question before a notification goes out, and the minimum order, given as 150.00, which its
// box first shows as 150. Both ids are 105, so a target does not tell which of the two was used.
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

// Adds one row to Batch. ON1 decides the state the list shows: 1 reads Inactive and a null value
// reads Active, as the two rows added by init show.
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

// Sent notifications are recorded as rows in Rack, so 0 here proves that a refused or failed send
// left no trace in the store.
int rackCount(Database& db) {
    return db.openRecordset(u"Select Count(*) AS n From Rack"_qs).value(u"n"_qs).toInt();
}

// Listening without a port number lets the system pick a free one. The server closes when it goes
// out of scope on return, so a connection to that port is then refused.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The click goes to the viewport because cellRect is used in the viewport's coordinates; the
// centre keeps it clear of the cell borders.
void clickCell(LynxGrid* grid, int row, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, column).center());
}

// Keys as a person types them: each lands on whatever has the keyboard focus at that moment.
void typeIntoFocus(const QString& keys) {
    // The focus is looked up again for each key, since a key may move it or close the dialog: in
    // "\t " the Tab moves to another button and the Space presses that one. A key typed while
    // nothing has the focus is dropped.
    for (QChar key : keys)
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, key.toLatin1());
}

// Keeps only the texts, in the order shown, so one comparison checks the number of boxes, their
// order and their wording.
QStringList texts(const QList<MessageBox::Shown>& shown) {
    QStringList out;
    for (const auto& box : shown)
        out.append(box.text);
    return out;
}

// Reads a column from the top row down, so comparing it with a list also checks how the rows are
// sorted. An empty grid gives an empty list.
QStringList column(const LynxGrid* grid, int col) {
    QStringList out;
    for (int row = 0; row < grid->ItemCount(); ++row)
        out.append(grid->CellText(row, col));
    return out;
}

} // namespace

// Slots with the suffix _data fill the table for the slot of the same name, which then runs once
// for each row, with init and cleanup around each run.
class TestManageWindow : public QObject {
    Q_OBJECT

    StandInService* m_service = nullptr;
    // Owned here and alive only from init to cleanup; the window works on its database, so it has
    // to outlive the window.
    TestDatabase* m_store = nullptr;
    Settings m_settings;
    // Tests that need other settings build a window of their own, because the settings go in
    // through the constructor.
    std::unique_ptr<frmAccounts> m_window;

    // These look the widget up in the current window on every call. A pointer kept from one test
    // to the next would dangle, as init replaces the window.
    QLineEdit* title() const { return part<QLineEdit>(*m_window, "txtTitle"); }
    QPlainTextEdit* body() const { return part<QPlainTextEdit>(*m_window, "txtBody"); }
    LynxGrid* history() const { return part<LynxGrid>(*m_window, "Grid10"); }
    // Entry 10 of the side bar is the notifications page. Boxes recorded while it opens are thrown
    // away, so a test's first takeRecorded holds only what its own send caused.
    void openNotifications() {
        QTest::mouseClick(m_window->cmdSideBar[10], Qt::LeftButton);
        MessageBox::takeRecorded();
    }
    void send() { QTest::mouseClick(part<FlatButton>(*m_window, "cmdSend"), Qt::LeftButton); }

private slots:
    void initTestCase() {
        MessageBox::setRecording(true);
        // Fixed one minute before midnight, so that today is 19-07-2026 in each test whatever the
        // real date, and no run can slip into the next day.
        Clock::setForTests(QDateTime(QDate(2026, 7, 19), QTime(23, 59)));
        m_service = new StandInService;
        m_settings = m_service->settings();
    }
    void cleanupTestCase() {
        delete m_service;
        Clock::setForTests(std::nullopt);
    }
    // The order matters: the service is reset first, and the rows are in the store before the
    // window is built on it.
    void init() {
        m_service->reset();
        MessageBox::setRecording(true);
        m_store = new TestDatabase;
        // Biscuit goes in before Almonds on purpose: the item list has to show Almonds first,
        // which proves that it does not simply follow the order of insertion.
        addItem(m_store->db(), 202, u"Biscuit"_qs, 1);
        addItem(m_store->db(), 201, u"Almonds"_qs, QVariant());
        addGroup(m_store->db(), 17, u"Dry Fruits"_qs, 1);
        m_window = std::make_unique<frmAccounts>(m_store->db(), m_settings, storeProfile());
        m_window->show();
        // Clicks are aimed at cell positions, so the window has to be on the screen and laid out
        // before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Drops whatever was recorded while the window opened.
        MessageBox::takeRecorded();
    }
    void cleanup() {
        // Turned off here and not at the end of the test that turns it on, because a failed check
        // leaves that test early and the setting would carry over to the next one.
        ConfirmDialog::setShownWhileRecording(false);
        // The window goes before the store, since it was built on that store's database.
        m_window.reset();
        delete m_store;
        m_store = nullptr;
    }

    // Only column 7, the state, may send a request. Clicks on the name and on the Delete cell of
    // the same row must cause neither a request nor a message box.
    void switchItem_onlyTheStateCellSends() {
        QTest::mouseClick(m_window->cmdSideBar[5], Qt::LeftButton);
        LynxGrid* grid = part<LynxGrid>(*m_window, "Grid5");
        QCOMPARE(column(grid, 1), (QStringList{u"Almonds"_qs, u"Biscuit"_qs}));
        QCOMPARE(column(grid, 7), (QStringList{u"Active"_qs, u"Inactive"_qs}));
        clickCell(grid, 0, 8); // "Delete"
        clickCell(grid, 0, 1);
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(MessageBox::takeRecorded().isEmpty());

        // Row 0 is Almonds, item 201, and starts as Active. One click therefore sends batchid=201
        // for company 105 and reports the item as Inactive.
        clickCell(grid, 0, 7);
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->lastRequest().target,
                 QByteArray("/order/105/delorder.php?companyid=105&batchid=201"));
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(texts(shown),
                 QStringList{
                     u"The item \"Almonds\" is now Inactive: the app no longer shows it to customers."_qs});
        QCOMPARE(shown[0].title, QCoreApplication::applicationName());
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
    }

    // After a download from the service: a switch the service accepts shows at once, in the row and in the
    // local copy (OK lists it again), and agrees with the next download; one double click is one switch, and
    // only a further click switches back. A refused switch leaves the button as it was.
    void switch_showsTheNewStateAtOnce_data() {
        // The entry is the side bar index: 5 opens the items and 6 the groups. Each is run once
        // accepted and once refused with status 500.
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("refusal"); // the service's status, 0: accepted
        QTest::newRow("item accepted") << 5 << 0;
        QTest::newRow("group accepted") << 6 << 0;
        QTest::newRow("item refused") << 5 << 500;
        QTest::newRow("group refused") << 6 << 500;
    }
    void switch_showsTheNewStateAtOnce() {
        QFETCH(int, entry);
        QFETCH(int, refusal);
        // Everything that differs between the two lists follows from this: items have their state
        // in column 7 of Grid5, groups in column 3 of Grid6.
        const bool items = entry == 5;
        const int stateColumn = items ? 7 : 3;
        QTest::mouseClick(m_window->cmdSideBar[entry], Qt::LeftButton);
        // Replaces the rows added by init with the service's own, so that the window and the
        // service start from the same state.
        QTest::mouseClick(m_window->cmdRefresh, Qt::LeftButton);
        LynxGrid* grid = part<LynxGrid>(*m_window, items ? "Grid5" : "Grid6");
        // With a single row, the later check that the same id is still in row 0 would prove
        // nothing about the order of the list.
        QVERIFY(grid->ItemCount() > 1);
        const QString id = grid->CellText(0, 0);
        const QString before = grid->CellText(0, stateColumn);
        const QString switched = switchedStateText(before);
        // The download above has left its own boxes and requests behind; both are cleared so that
        // the counts below cover only the double click.
        MessageBox::takeRecorded();
        m_service->clearRequests();
        if (refusal)
            m_service->failWithStatus(items ? StandInEndpoint::SwitchItem : StandInEndpoint::SwitchGroup,
                                      refusal);

        // A group's switch asks first (answered yes once here): its box comes before the answer.
        const int asks = items ? 0 : 1;
        // The answer has to be in the queue before the click, because the question is put and
        // answered while the click is being handled.
        if (asks)
            MessageBox::queueAnswer(true);
        // A double click as the window system delivers it: press, release, double click, release.
        const QPoint cell = grid->cellRect(0, stateColumn).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
        // Two presses arrived, yet one request may go out. A second one would flip the state back,
        // since a switch request carries no wanted state.
        QCOMPARE(m_service->requests().size(), 1);
        auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1 + asks);
        // Takes away the group's question, so that shown[0] is the outcome for both lists. For
        // items this removes nothing.
        shown.remove(0, asks);
        if (refusal) {
            QVERIFY(shown[0].text.startsWith(u"Error 500\r "_qs));
            QCOMPARE(grid->CellText(0, stateColumn), before);
            // OK lists the rows again from the local copy, which proves that the refusal changed
            // neither the cell nor the stored row.
            QTest::mouseClick(m_window->cmdOK, Qt::LeftButton);
            QCOMPARE(grid->CellText(0, stateColumn), before);
            return;
        }
        // The wording follows the new state: a row that was Inactive ends in "is now Active: the
        // app shows it to customers."
        QVERIFY2(shown[0].text.endsWith(u" is now %1: the app %2 to customers."_qs.arg(
                     switched, switched == u"Active" ? u"shows it"_qs : u"no longer shows it"_qs)),
                 qPrintable(shown[0].text));
        QCOMPARE(grid->CellText(0, stateColumn), switched);
        QTest::mouseClick(m_window->cmdOK, Qt::LeftButton);
        // The id is checked before the state, because a row that had moved would make the state
        // comparison look at another item.
        QCOMPARE(grid->CellText(0, 0), id);
        QCOMPARE(grid->CellText(0, stateColumn), switched);
        // Downloads again: the state now comes from the service, so it must have made the same
        // switch as the local copy.
        QTest::mouseClick(m_window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(grid->CellText(0, 0), id);
        QCOMPARE(grid->CellText(0, stateColumn), switched);

        // The first answer has been used up, so the second question needs its own. This later
        // single click has to bring the old state back.
        if (asks)
            MessageBox::queueAnswer(true);
        clickCell(grid, 0, stateColumn);
        QCOMPARE(grid->CellText(0, stateColumn), before);
        QCOMPARE(MessageBox::takeRecorded().size(), 1 + asks);
    }

    // The amount is checked before anything goes out; the box names itself in the refusal and keeps what
    // was typed; what was saved shows back as 0.00.
    void applyAmounts_data() {
        // Chooses the box: true is the delivery charges with cmdUpdate2, false the minimum order
        // amount with cmdUpdate1.
        QTest::addColumn<bool>("charges");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // the amount in the request; empty: refused
        QTest::addColumn<QString>("shown"); // the box afterwards, or the refusal's start
        const QString minimum = u"Minimum Order Amount: "_qs;
        const QString charges = u"Delivery Charges: "_qs;
        QTest::newRow("abc") << false << u"abc"_qs << QString() << minimum + u"type the amount in digits"_qs;
        QTest::newRow("1,000") << true << u"1,000"_qs << QString()
                               << charges + u"type the amount in digits"_qs;
        QTest::newRow("-5") << false << u"-5"_qs << QString() << minimum + u"type the amount in digits"_qs;
        QTest::newRow("12.345") << true << u"12.345"_qs << QString()
                                << charges + u"an amount has at most two"_qs;
        QTest::newRow("1e3") << false << u"1e3"_qs << QString() << minimum + u"type the amount in digits"_qs;
        // This one is all digits and fails on its size, so it gets a different refusal from the
        // rows above.
        QTest::newRow("99999999999") << true << u"99999999999"_qs << QString()
                                     << charges + u"the store service takes at most"_qs;
        QTest::newRow("empty") << false << QString() << QString() << minimum + u"type an amount"_qs;
        // Spaces around the amount are dropped before sending: "  25 " goes out as 25 and shows
        // back as 25.00. In the last row 25.5 is sent as typed, while the box pads it to 25.50.
        QTest::newRow("  25 ") << false << u"  25 "_qs << u"25"_qs << u"25.00"_qs;
        QTest::newRow("25") << true << u"25"_qs << u"25"_qs << u"25.00"_qs;
        QTest::newRow("25.5") << false << u"25.5"_qs << u"25.5"_qs << u"25.50"_qs;
    }
    void applyAmounts() {
        QFETCH(bool, charges);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QTest::mouseClick(m_window->cmdSideBar[12], Qt::LeftButton);
        QLineEdit* box = part<QLineEdit>(*m_window, charges ? "txtCharges" : "txtOrderAmt");
        box->setText(typed);
        QTest::mouseClick(part<FlatButton>(*m_window, charges ? "cmdUpdate2" : "cmdUpdate1"), Qt::LeftButton);
        const auto boxes = MessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, MessageBox::Icon::Information);
        // For a refused amount the service must have seen no request at all, and the box must hold
        // exactly the typed text so that the owner can correct it.
        if (sent.isEmpty()) {
            QVERIFY(m_service->requests().isEmpty());
            QVERIFY2(boxes[0].text.startsWith(shown), qPrintable(boxes[0].text));
            QVERIFY(boxes[0].text.endsWith(u"Nothing was sent."_qs));
            QCOMPARE(box->text(), typed);
            return;
        }
        QCOMPARE(boxes[0].text, u"Request Saved Successfully"_qs);
        QCOMPARE(m_service->requests().size(), 1);
        // With 25.5 in the minimum order box the target is
        // /order/105/delorder.php?companyid=105&orderamt=25.5; the delivery box puts charges= in
        // the place of orderamt=.
        QCOMPARE(m_service->lastRequest().target, QByteArray("/order/105/delorder.php?companyid=105&") +
                                                      (charges ? "charges=" : "orderamt=") + sent.toLatin1());
        QVERIFY(m_service->lastRequest().tls);
        QCOMPARE(box->text(), shown);
    }

    // Nothing is typed here, so the amount loaded from the profile is sent. After the refusal the
    // box still reads 150; an accepted amount would have been rewritten with two decimals as
    // 150.00.
    void applyAmount_refused_showsErrorAndKeepsTheBox() {
        m_service->failWithStatus(StandInEndpoint::MinimumOrderAmount, 500);
        QTest::mouseClick(m_window->cmdSideBar[12], Qt::LeftButton);
        QTest::mouseClick(part<FlatButton>(*m_window, "cmdUpdate1"), Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(u"Error 500\r "_qs));
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QCOMPARE(part<QLineEdit>(*m_window, "txtOrderAmt")->text(), u"150"_qs);
    }

    // Walks through the page with keys: Return leads from the title to the message and Tab from
    // the message to Send. It then sends twice, to see both the first and the next id.
    void sendNotification_enterPathThenSend_asksRecordsListsAndEmptiesBoxes() {
        openNotifications();
        QCOMPARE(history()->ItemCount(), 0);
        // A widget reports the focus only while its window is active, so the hasFocus checks below
        // depend on this.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        title()->setFocus();
        QTest::keyClicks(title(), u"Sale \"today\""_qs);
        QTest::keyClick(title(), Qt::Key_Return);
        QTRY_VERIFY(body()->hasFocus());
        QTest::keyClicks(body(), u"10% off"_qs);
        // Tab has to leave the message box and not add a tab to the text; the comparison with the
        // plain text below would show one.
        QTest::keyClick(body(), Qt::Key_Tab);
        QTRY_VERIFY(part<FlatButton>(*m_window, "cmdSend")->hasFocus());
        QCOMPARE(body()->toPlainText(), u"10% off"_qs);
        // The counter includes spaces and quotation marks: Sale "today" has 4 + 1 + 7 = 12
        // characters, and 10% off has 7.
        QCOMPARE(part<QLabel>(*m_window, "lblTitleLength")->text(), u"12 / 100"_qs);
        QCOMPARE(part<QLabel>(*m_window, "lblBodyLength")->text(), u"7 / 800"_qs);

        // Queued first, because send returns only when the question has been answered and the
        // request is finished.
        MessageBox::queueAnswer(true);
        send();
        const auto shown = MessageBox::takeRecorded();
        // Two boxes in a fixed order: the question, which shows the app name, title and message as
        // they will go out, and then the result.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, u"Send Notification"_qs);
        QCOMPARE(shown[0].text,
                 u"Send this notification to every user of the Corner Grocer app? Once sent it "
                 "cannot be called back.\n\nCorner Grocer\nSale \"today\"\n10% off"_qs);
        QCOMPARE(shown[1].text, u"Notification Sent Successfully"_qs);
        QCOMPARE(shown[1].icon, MessageBox::Icon::Information);
        QCOMPARE(m_service->pushes().size(), 1);
        QCOMPARE(m_service->pushes()[0].toObject().value(u"title"_qs).toString(), u"Sale \"today\""_qs);
        QCOMPARE(rackCount(m_store->db()), 1);
        QCOMPARE(history()->ItemCount(), 1);
        QCOMPARE(history()->CellText(0, 0), u"0"_qs);
        QCOMPARE(history()->CellText(0, 1), u"19-07-2026"_qs);
        QCOMPARE(history()->CellText(0, 2), u"Sale \"today\""_qs);
        QCOMPARE(title()->text(), QString());
        QCOMPARE(body()->toPlainText(), QString());
        QCOMPARE(part<QLabel>(*m_window, "lblTitleLength")->text(), u"0 / 100"_qs);
        QCOMPARE(part<QLineEdit>(*m_window, "txtTitleID")->text(),
                 QString()); // the first id of an empty table is 0

        // The second notification gets id 1, one above the first, and this time the id box shows
        // it. The list keeps both rows.
        title()->setText(u"Second"_qs);
        body()->setPlainText(u"more"_qs);
        MessageBox::queueAnswer(true);
        send();
        QCOMPARE(MessageBox::takeRecorded().size(), 2);
        QCOMPARE(part<QLineEdit>(*m_window, "txtTitleID")->text(), u"1"_qs);
        QCOMPARE(history()->ItemCount(), 2);
    }

    // Ctrl+Enter in the message asks to send; the dialog has Cancel focused, so keys typed on send
    // nothing. Only a deliberate move to Send sends.
    void sendNotification_keysTypedOn_sendOnlyThroughTheDialog_data() {
        // Each character is one key press, so the control characters stand for keys: \x1b is
        // Escape, \r is Enter and \t is Tab.
        QTest::addColumn<QString>("inDialog"); // keys typed while the dialog is up
        QTest::addColumn<bool>("sent");
        QTest::newRow("typing on: its next Space presses Cancel") << u"today only"_qs << false;
        QTest::newRow("Escape") << u"\x1b"_qs << false;
        QTest::newRow("Enter") << u"\r"_qs << false;
        QTest::newRow("Tab to Send, then Space") << u"\t "_qs << true;
    }
    void sendNotification_keysTypedOn_sendOnlyThroughTheDialog() {
        QFETCH(QString, inDialog);
        QFETCH(bool, sent);
        // Puts the real dialog on the screen in place of a queued answer, since this test is about
        // which of its buttons receives the keys.
        ConfirmDialog::setShownWhileRecording(true);
        openNotifications();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        title()->setFocus();
        QTest::keyClicks(title(), u"Big sale"_qs);
        QTest::keyClick(title(), Qt::Key_Return);
        QTest::keyClicks(body(), u"All fruit half price"_qs);

        // Filled in by the timer and checked after the dialog has closed: a QVERIFY inside the
        // lambda would leave only the lambda and let the test go on.
        bool cancelFocused = false;
        QStringList dialogTexts;
        // Counts the ticks on which the dialog is up but not yet the active window. At 20 ms a
        // tick, the 250th comes after about 5 seconds; the typing then goes ahead anyway, so the
        // test cannot wait for ever.
        int waits = 0;
        QTimer typist;
        typist.setInterval(20);
        // The key click that opens the dialog does not return until the dialog closes, so the
        // typing has to come from a timer that runs in the dialog's own event loop.
        connect(&typist, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<ConfirmDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Keys reach the dialog once it has the focus; one that never takes it fails the test below.
            if (QApplication::activeWindow() != dialog && ++waits < 250)
                return;
            // Stopped before typing, because the keys may run events and a further tick would type
            // them a second time.
            typist.stop();
            // Read before the first key, which might already move the focus.
            cancelFocused = QApplication::focusWidget() == dialog->rejectButton();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                dialogTexts.append(label->text());
            typeIntoFocus(inDialog);
            // Closes a dialog that the keys left open; without this the key click below would
            // never return.
            if (dialog->isVisible())
                dialog->reject();
        });
        typist.start();
        // Ctrl+Enter opens the dialog and blocks here until the timer has dealt with it.
        QTest::keyClick(body(), Qt::Key_Return, Qt::ControlModifier);

        QVERIFY(cancelFocused);
        QVERIFY2(dialogTexts.join(u'|').contains(u"every user of the Corner Grocer app"_qs),
                 qPrintable(dialogTexts.join(u'|')));
        QVERIFY(dialogTexts.contains(u"Corner Grocer"_qs));
        QVERIFY(dialogTexts.contains(u"Big sale"_qs));
        QVERIFY(dialogTexts.contains(u"All fruit half price"_qs));
        QCOMPARE(m_service->pushes().size(), sent ? 1 : 0);
        QCOMPARE(rackCount(m_store->db()), sent ? 1 : 0);
        // The question was shown as a real dialog and is not among the recorded boxes, so a send
        // leaves one text and a cancelled one leaves none.
        QCOMPARE(texts(MessageBox::takeRecorded()),
                 sent ? QStringList{u"Notification Sent Successfully"_qs} : QStringList());
        QCOMPARE(title()->text(), sent ? QString() : u"Big sale"_qs);
    }

    void sendNotification_emptyBox_refusedNamingIt_data() {
        QTest::addColumn<QString>("titleText");
        QTest::addColumn<QString>("messageText");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("titleFocused");
        // With both boxes empty the title is the one named, so it is checked first. Spaces alone,
        // or line breaks alone, count as empty.
        const QString noTitle = u"Type the notification's title in the Title box. Nothing was sent."_qs;
        const QString noMessage = u"Type the notification's message in the Message box. Nothing was sent."_qs;
        QTest::newRow("both empty") << QString() << QString() << noTitle << true;
        QTest::newRow("no title") << QString() << u"10% off"_qs << noTitle << true;
        QTest::newRow("blank title") << u"   "_qs << u"10% off"_qs << noTitle << true;
        QTest::newRow("no message") << u"Sale"_qs << QString() << noMessage << false;
        QTest::newRow("message of line breaks") << u"Sale"_qs << u"\n\n"_qs << noMessage << false;
    }
    void sendNotification_emptyBox_refusedNamingIt() {
        QFETCH(QString, titleText);
        QFETCH(QString, messageText);
        QFETCH(QString, refusal);
        QFETCH(bool, titleFocused);
        openNotifications();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        title()->setText(titleText);
        body()->setPlainText(messageText);
        MessageBox::queueAnswer(true); // were it asked, it would go
        send();
        const auto shown = MessageBox::takeRecorded();
        // Exactly one box: the refusal comes in place of the question, and the answer queued above
        // stays unused.
        QCOMPARE(texts(shown), QStringList{refusal});
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QVERIFY(m_service->requests().isEmpty());
        QCOMPARE(rackCount(m_store->db()), 0);
        // The focus goes to the box that the refusal names, so the owner can type at once. Its
        // text stays as it was, blanks included.
        QTRY_VERIFY(titleFocused ? title()->hasFocus() : body()->hasFocus());
        QCOMPARE(title()->text(), titleText);
    }

    // Text pasted beyond what a notification carries is cut, with a notice under the box; what goes out is
    // what the box shows.
    void sendNotification_pastedBeyondTheLimit_isCutWithANotice() {
        openNotifications();
        QGuiApplication::clipboard()->setText(QString(150, u't'));
        title()->setText(u"Big "_qs);
        // Puts the cursor behind "Big " without selecting anything, so that the paste adds to the
        // text and does not replace it.
        title()->end(false);
        title()->paste();
        // Of the 150 pasted characters 96 fit, as 4 + 96 = 100; the other 54 are cut.
        QCOMPARE(title()->text(), u"Big "_qs + QString(96, u't'));
        QCOMPARE(part<QLabel>(*m_window, "lblTitleLength")->text(), u"100 / 100"_qs);
        QCOMPARE(part<QLabel>(*m_window, "lblTitleNotice")->text(),
                 u"Cut to 100 characters: the most a notification title can carry."_qs);

        // Far above the limit of 800: the first 800 characters stay and 9200 are cut.
        QGuiApplication::clipboard()->setText(QString(10000, u'm'));
        body()->paste();
        QCOMPARE(body()->toPlainText(), QString(800, u'm'));
        QCOMPARE(part<QLabel>(*m_window, "lblBodyLength")->text(), u"800 / 800"_qs);
        QCOMPARE(part<QLabel>(*m_window, "lblBodyNotice")->text(),
                 u"Cut to 800 characters: the most a notification message can carry."_qs);
        // One deletion brings the text to 799 characters, and the notice about the cut has to go,
        // as it no longer describes the last change.
        QTest::keyClick(body(), Qt::Key_Backspace);
        QCOMPARE(part<QLabel>(*m_window, "lblBodyNotice")->text(), QString());
        QCOMPARE(part<QLabel>(*m_window, "lblBodyLength")->text(), u"799 / 800"_qs);

        MessageBox::queueAnswer(true);
        send();
        // The push has to match the boxes: a title of 100 characters and the message of 799 that
        // was left after the deletion.
        QCOMPARE(m_service->pushes().size(), 1);
        QCOMPARE(m_service->pushes()[0].toObject().value(u"title"_qs).toString().size(), 100);
        QCOMPARE(m_service->pushes()[0].toObject().value(u"body"_qs).toString(), QString(799, u'm'));
    }

    // A notification is sent today; a range that leaves out today is moved to take it in, and the owner is
    // told so.
    void sendNotification_outsideTheRange_isListed_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("fromAfter");
        QTest::addColumn<QDate>("toAfter");
        const QDate today(2026, 7, 19);
        QTest::newRow("range ends before today")
            << QDate(2026, 6, 1) << QDate(2026, 6, 30) << QDate(2026, 6, 1) << today;
        QTest::newRow("range starts after today")
            << QDate(2026, 8, 1) << QDate(2026, 8, 31) << today << QDate(2026, 8, 31);
        // The range ends on today itself, which counts as inside, so neither date moves.
        QTest::newRow("range holds today") << QDate(2026, 7, 1) << today << QDate(2026, 7, 1) << today;
    }
    void sendNotification_outsideTheRange_isListed() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, fromAfter);
        QFETCH(QDate, toAfter);
        // The range is set before the page opens, so the list starts out with the dates that may
        // leave out today.
        m_window->dtpFromDate->setDate(from);
        m_window->dtpToDate->setDate(to);
        openNotifications();
        title()->setText(u"Sale"_qs);
        body()->setPlainText(u"10% off"_qs);
        MessageBox::queueAnswer(true);
        send();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 2);
        // Only the end that leaves out today moves. For 1 to 30 June the upper date becomes 19
        // July and the lower one stays, and the success box then gains the sentence about the
        // range.
        const bool moved = fromAfter != from || toAfter != to;
        QCOMPARE(shown[1].text,
                 moved
                     ? u"Notification Sent Successfully\n\nThe date range now takes in today, 19-07-2026, so "
                       "the list shows it."_qs
                     : u"Notification Sent Successfully"_qs);
        QCOMPARE(m_window->dtpFromDate->date(), fromAfter);
        QCOMPARE(m_window->dtpToDate->date(), toAfter);
        QCOMPARE(history()->ItemCount(), 1);
        QCOMPARE(history()->CellText(0, 1), u"19-07-2026"_qs);
        QCOMPARE(history()->CellText(0, 2), u"Sale"_qs);
    }

    void sendNotification_failures_showWhatHappenedKeepBoxesRecordNothing_data() {
        // Names the cause that the test sets up: an error status from the service, a key it does
        // not accept, or a port where nothing listens. Each shows its own number at the start of
        // the box.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("boxStart");
        QTest::newRow("status 500") << u"500"_qs << u"Error 500\r "_qs;
        QTest::newRow("wrong key") << u"key"_qs << u"Error 401\r "_qs;
        QTest::newRow("refused") << u"refused"_qs << u"Error 12029\r "_qs;
    }
    void sendNotification_failures_showWhatHappenedKeepBoxesRecordNothing() {
        QFETCH(QString, failure);
        QFETCH(QString, boxStart);
        // A copy, so that the wrong key or the closed port stays within this test; m_settings
        // serves all the others.
        Settings settings = m_settings;
        if (failure == u"500")
            m_service->failWithStatus(StandInEndpoint::Push, 500);
        else if (failure == u"key")
            settings.fcmServerKey = u"AAAAwrongkey:APA91b-wrong_0123456789"_qs;
        else
            settings.pushEndpoint =
                u"https://127.0.0.1:"_qs + QString::number(closedPort()) + u"/fcm/send"_qs;
        // A second window on the same store, because the changed settings can only go in through
        // the constructor. As a local it is gone before cleanup deletes the store.
        frmAccounts window(m_store->db(), settings, storeProfile());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.cmdSideBar[10], Qt::LeftButton);
        MessageBox::takeRecorded();
        part<QLineEdit>(window, "txtTitle")->setText(u"Sale"_qs);
        // Three lines, to show that the line breaks also survive a failed send.
        part<QPlainTextEdit>(window, "txtBody")->setPlainText(u"one\ntwo\nthree"_qs);
        MessageBox::queueAnswer(true);
        QTest::mouseClick(part<FlatButton>(window, "cmdSend"), Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].text.startsWith(boxStart), qPrintable(shown[1].text));
        QCOMPARE(shown[1].icon, MessageBox::Icon::Information);
        // An error text may quote parts of the request or the answer, so the box is searched for
        // both the key that was sent and the one the service expects; they differ in the wrong key
        // case.
        QVERIFY(!shown[1].text.contains(settings.fcmServerKey));
        QVERIFY(!shown[1].text.contains(m_service->serverKey()));
        QCOMPARE(rackCount(m_store->db()), 0);
        QCOMPARE(part<LynxGrid>(window, "Grid10")->ItemCount(), 0);
        QCOMPARE(part<QLineEdit>(window, "txtTitle")->text(), u"Sale"_qs);
        QCOMPARE(part<QPlainTextEdit>(window, "txtBody")->toPlainText(), u"one\ntwo\nthree"_qs);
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
            part<QLineEdit>(window, "txtTitle")->setText(title);
            part<QPlainTextEdit>(window, "txtBody")->setPlainText(u"a\nb"_qs);
            MessageBox::queueAnswer(true);
            QTest::mouseClick(part<FlatButton>(window, "cmdSend"), Qt::LeftButton);
            const auto shown = MessageBox::takeRecorded();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].text, u"Notification Sent Successfully"_qs);
        }
        // Two notifications went out, but the token address may have been called only once: the
        // second send has to reuse the token of the first.
        int tokenRequests = 0;
        for (const auto& request : m_service->requests())
            tokenRequests += request.target == "/token" ? 1 : 0;
        QCOMPARE(tokenRequests, 1);
        QCOMPARE(m_service->pushes().size(), 2);
        // The topic is the number 105 from storeProfile, as text.
        QCOMPARE(m_service->pushes()[1].toObject().value(u"topic"_qs).toString(), u"105"_qs);
        QCOMPARE(part<LynxGrid>(window, "Grid10")->ItemCount(), 2);

        // Set up only after the two sends that succeed, so the refusal meets a window that already
        // holds a token. The row count must stay at 2 and the third text must stay in its boxes.
        m_service->replyV1Error(403, u"PERMISSION_DENIED"_qs, u"SENDER_ID_MISMATCH"_qs,
                                u"SenderId mismatch"_qs);
        part<QLineEdit>(window, "txtTitle")->setText(u"Three"_qs);
        part<QPlainTextEdit>(window, "txtBody")->setPlainText(u"c"_qs);
        MessageBox::queueAnswer(true);
        QTest::mouseClick(part<FlatButton>(window, "cmdSend"), Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].text.startsWith(u"Error 403\r "_qs), qPrintable(shown[1].text));
        QVERIFY(shown[1].text.contains(u"SENDER_ID_MISMATCH"_qs));
        QCOMPARE(rackCount(m_store->db()), 2);
        QCOMPARE(part<QLineEdit>(window, "txtTitle")->text(), u"Three"_qs);
        QCOMPARE(part<QPlainTextEdit>(window, "txtBody")->toPlainText(), u"c"_qs);
    }

    // Cancel in the progress window of a Refresh: the owner is told it was cancelled, not an error number,
    // and the list shows the copy it showed before.
    void refreshCancelled_saysSoAndKeepsTheCopy_data() {
        // The endpoint travels through the table as an int and is turned back into the enum where
        // it is used.
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("endpoint");
        QTest::addColumn<QString>("grid");
        QTest::newRow("orders") << 1 << int(StandInEndpoint::Orders) << u"Grid1"_qs;
        QTest::newRow("items") << 5 << int(StandInEndpoint::Items) << u"Grid5"_qs;
        QTest::newRow("groups") << 6 << int(StandInEndpoint::Groups) << u"Grid6"_qs;
    }
    void refreshCancelled_saysSoAndKeepsTheCopy() {
        QFETCH(int, entry);
        QFETCH(int, endpoint);
        QFETCH(QString, grid);
        QTest::mouseClick(m_window->cmdSideBar[entry], Qt::LeftButton);
        auto* list = m_window->findChild<LynxGrid*>(grid);
        const QStringList before = column(list, 1);
        MessageBox::takeRecorded();
        // The service takes the request and stays silent, which keeps the download open and its
        // progress window up until Cancel is pressed.
        m_service->answerNothing(StandInEndpoint(endpoint));

        // The Refresh click returns only when the download has ended, so Cancel has to be pressed
        // from a timer started before it.
        QTimer canceller;
        canceller.setInterval(20);
        connect(&canceller, &QTimer::timeout, this, [&] {
            // The progress window may not be up on the first ticks; the search then finds no
            // visible Cancel button and the next tick tries again.
            for (QDialog* progress : m_window->findChildren<QDialog*>())
                if (progress->isVisible())
                    for (QPushButton* button : progress->findChildren<QPushButton*>())
                        if (button->text() == u"Cancel") {
                            // Stopped before the click, so that Cancel is pressed only once even
                            // if the click runs further events.
                            canceller.stop();
                            QTest::mouseClick(button, Qt::LeftButton);
                            return;
                        }
        });
        canceller.start();
        QTest::mouseClick(m_window->cmdRefresh, Qt::LeftButton);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(texts(shown), QStringList{u"Download cancelled; the local copy is unchanged"_qs});
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QCOMPARE(column(list, 1), before);
    }
};

// Creates a QApplication, which widgets need. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestManageWindow)
#include "tst_managewindow.moc"

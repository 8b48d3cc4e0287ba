#include "StandInService.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "login/frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/net/Connectivity.h"
#include "platform/widgets/MessageBox.h"
#include "store/RowWriter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvane;
using orvane::test::part;

namespace {

// The clock is fixed at signInMoment, while previousMoment is what addPreviousSignIn stores. As
// the two differ, the stored time tells whether an attempt was recorded or the earlier sign-in was
// left in place.
const QDateTime signInMoment(QDate(2026, 5, 14), QTime(14, 5, 30));
const QDateTime previousMoment(QDate(2026, 5, 10), QTime(9, 41, 0));

// The table name becomes part of the SQL text, since a table cannot be given as a bound value;
// pass a plain table name.
int countRows(Database& db, const QString& table) {
    Recordset rs = db.openRecordset(QStringLiteral("Select Count(*) As N From ") + table);
    return rs.value(QStringLiteral("N")).toInt();
}

// Leaves one Users row and one Login row, as an earlier sign-in would. Tests of failing attempts
// call it before building the window, so that there is something an attempt could wrongly
// overwrite. The values set after addNew belong to the new row, which update then writes.
void addPreviousSignIn(Database& db) {
    RowWriter users(db, QStringLiteral("Users"));
    users.addNew();
    users.set(QStringLiteral("userid"), 7);
    users.set(QStringLiteral("UserName"), QStringLiteral("Old Store"));
    users.update();
    RowWriter login(db, QStringLiteral("Login"));
    login.addNew();
    login.set(QStringLiteral("LoginTime"), previousMoment);
    login.update();
}

// Gives an invalid QDateTime when Login has no row, so a missing record cannot compare equal to
// either of the fixed moments. With several rows it would read the first one, which is why the
// tests also count the rows.
QDateTime storedLoginTime(Database& db) {
    Recordset rs = db.openRecordset(QStringLiteral("Select * From Login"));
    return rs.eof() ? QDateTime() : toDateTime(rs.value(QStringLiteral("LoginTime")));
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<test::StandInService> m_service;
    std::unique_ptr<test::TestDatabase> m_store;
    Settings m_settings;

    // A successful sign-in leaves a main window open beside the hidden login window. Tests that
    // get that far call this as their last step, while the login window and the database still
    // exist.
    void closeMain(frmLogin& login) { delete login.mainWindow(); }

    void fill(frmLogin& login, const QString& appId, const QString& password) {
        login.txtAPPID->setText(appId);
        login.txtPassword->setText(password);
    }

private slots:
    void initTestCase() {
        m_service = std::make_unique<test::StandInService>();
        m_settings = m_service->settings();
        MessageBox::setRecording(true);
        Clock::setForTests(signInMoment);
        Connectivity::forceForTests(true);
    }
    // Runs before each test and each data row. It drops replies, requests and messages left by the
    // one before, and turns the connection back on, because notConnected_saysSoAndChangesNothing
    // switches it off and does not restore it.
    void init() {
        m_store = std::make_unique<test::TestDatabase>();
        m_service->reset();
        MessageBox::takeRecorded();
        Connectivity::forceForTests(true);
    }
    // The login windows are locals of the test functions and so are already gone when the database
    // they were given is destroyed here.
    void cleanup() { m_store.reset(); }

    void signIn_withKeysOnly_opensMainWindowAndRecordsTheSignIn_data() {
        QTest::addColumn<int>("pressKey");
        QTest::newRow("Enter, Enter, Space") << int(Qt::Key_Space);
        QTest::newRow("Enter, Enter, Enter") << int(Qt::Key_Return);
    }
    void signIn_withKeysOnly_opensMainWindowAndRecordsTheSignIn() {
        QFETCH(int, pressKey);
        frmLogin login(m_store->db(), m_settings);
        login.show();
        // Keyboard focus is given only in an active window, so the focus checks below would be
        // unreliable without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        login.txtAPPID->setFocus();
        QTest::keyClicks(login.txtAPPID, m_service->appId());
        QTest::keyClick(login.txtAPPID, Qt::Key_Return);
        QVERIFY(login.txtPassword->hasFocus());
        QTest::keyClicks(login.txtPassword, m_service->cloudPassword());
        QTest::keyClick(login.txtPassword, Qt::Key_Return);
        QVERIFY(login.cmdLogin->hasFocus());
        // Enter in the App ID field moves to the password, and Enter there moves to the button.
        // Neither may send anything: the request must wait for the third key, which the two data
        // rows vary between Space and Enter.
        QVERIFY(m_service->requests().isEmpty());
        QTest::keyClick(login.cmdLogin, Qt::Key(pressKey));

        QVERIFY(login.mainWindow());
        QVERIFY(!login.isVisible());
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        // companyId is a value that can be null, as the empty-array test shows, so it is compared
        // by its text form.
        QCOMPARE(valueAsText(login.profile().companyId), m_service->companyId());
        QCOMPARE(countRows(m_store->db(), u"Users"_qs), 1);
        QCOMPARE(countRows(m_store->db(), u"Login"_qs), 1);
        QCOMPARE(storedLoginTime(m_store->db()), signInMoment);
        QCOMPARE(login.mainWindow()->selectedEntry(), 0);
        QCOMPARE(login.mainWindow()->lblUserName->text(), login.profile().appName);
        const auto request = m_service->lastRequest();
        QVERIFY(request.query.contains("type=getappidlogin"));
        QVERIFY(request.tls);
        closeMain(login);
    }

    void emptyField_givesItsMessageAndFocus_data() {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focusOnAppId");
        QTest::newRow("no App ID") << QString() << u"pw"_qs << u"Enter App ID"_qs << true;
        QTest::newRow("no password") << u"id"_qs << QString() << u"Enter Password"_qs << false;
        // With both fields empty the App ID is asked for first, and one message is shown rather
        // than two.
        QTest::newRow("neither") << QString() << QString() << u"Enter App ID"_qs << true;
    }
    void emptyField_givesItsMessageAndFocus() {
        QFETCH(QString, appId);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, focusOnAppId);
        frmLogin login(m_store->db(), m_settings);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        fill(login, appId, password);
        // Focus starts on the button, so finding it in a field afterwards proves that GetLogin
        // moved it there.
        login.cmdLogin->setFocus();
        login.GetLogin();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].title, QString());
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QVERIFY(focusOnAppId ? login.txtAPPID->hasFocus() : login.txtPassword->hasFocus());
        QVERIFY(m_service->requests().isEmpty());
    }

    void notConnected_saysSoAndChangesNothing() {
        addPreviousSignIn(m_store->db());
        Connectivity::forceForTests(false);
        frmLogin login(m_store->db(), m_settings);
        fill(login, m_service->appId(), m_service->cloudPassword());
        login.GetLogin();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"Please Check your internet connection"_qs);
        QCOMPARE(shown[0].icon, MessageBox::Icon::None);
        QCOMPARE(shown[0].title, QString());
        // Both fields are filled, so the connection check is what stops the attempt, and it does
        // so before anything is sent.
        QVERIFY(m_service->requests().isEmpty());
        QCOMPARE(storedLoginTime(m_store->db()), previousMoment);
    }

    void refusedSignIn_keepsThePreviousLastLogin_thenASecondAttemptSucceeds() {
        addPreviousSignIn(m_store->db());
        // A refusal arrives as a null reply with status 200, not as an error status. The last
        // argument limits it to one request, which lets the second attempt below succeed.
        m_service->replyNull(test::StandInEndpoint::SignIn, 200, 1);
        frmLogin login(m_store->db(), m_settings);
        const QString before = login.lblLastLogin->text();
        fill(login, m_service->appId(), u"wrong"_qs);
        login.GetLogin();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, u"APPID and Cloud Password Wrong"_qs);
        QCOMPARE(shown[0].title, QCoreApplication::applicationName());
        QCOMPARE(shown[0].icon, MessageBox::Icon::None);
        QVERIFY(!login.mainWindow());
        QCOMPARE(storedLoginTime(m_store->db()), previousMoment);
        QCOMPARE(countRows(m_store->db(), u"Users"_qs), 1);
        // A second window on the same database reads the last sign-in anew, so an equal text shows
        // that the refused attempt did not change what the next start will display.
        frmLogin reopened(m_store->db(), m_settings);
        QCOMPARE(reopened.lblLastLogin->text(), before);
        QVERIFY(!reopened.lblLastLogin->isHidden());

        fill(login, m_service->appId(), m_service->cloudPassword());
        login.GetLogin();
        QVERIFY(login.mainWindow());
        // Still one row in each table after a successful sign-in over an earlier one: the tables
        // hold the current user and the latest sign-in, not a history.
        QCOMPARE(countRows(m_store->db(), u"Users"_qs), 1);
        QCOMPARE(countRows(m_store->db(), u"Login"_qs), 1);
        QCOMPARE(storedLoginTime(m_store->db()), signInMoment);
        closeMain(login);
    }

    void failedSignIn_explainsKeepsRecordsAndWindowUsable_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("status 500") << 0 << u"The store service did not accept the sign-in (status 500)"_qs;
        QTest::newRow("unreadable reply")
            << 1 << u"The store service sent a sign-in reply that could not be read"_qs;
        QTest::newRow("object, not an array")
            << 2 << u"The store service sent a sign-in reply that could not be read"_qs;
        QTest::newRow("connection dropped") << 3 << u"The sign-in could not be completed"_qs;
        // 1e400 is valid JSON but lies beyond the range of a double, which ends near 1.8e308. The
        // message must name the field at fault, so this row expects a longer beginning than the
        // two unreadable replies above.
        QTest::newRow("store id beyond a number's range")
            << 4
            << u"The store service sent a sign-in reply that could not be read (its number in \"companyid\""_qs;
    }
    void failedSignIn_explainsKeepsRecordsAndWindowUsable() {
        QFETCH(int, fault);
        QFETCH(QString, messageStart);
        using test::StandInEndpoint;
        // Each fault is set for a single request and before GetLogin is called. The numbers match
        // the first column of the data rows; 4 goes to the default branch.
        switch (fault) {
        case 0:
            m_service->failWithStatus(StandInEndpoint::SignIn, 500, 1);
            break;
        case 1:
            m_service->replyMalformed(StandInEndpoint::SignIn, 200, 1);
            break;
        case 2:
            m_service->replyObjectInsteadOfArray(StandInEndpoint::SignIn, 200, 1);
            break;
        case 3:
            m_service->dropConnectionMidBody(StandInEndpoint::SignIn, 1);
            break;
        default:
            m_service->replyWithBody(StandInEndpoint::SignIn,
                                     R"([{"companyid":1e400,"appname":"Corner","companyname":"Corner Ltd",)"
                                     R"("minimumorder":"150","deliverycharges":"20"}])",
                                     200, 1);
            break;
        }
        addPreviousSignIn(m_store->db());
        frmLogin login(m_store->db(), m_settings);
        login.show();
        fill(login, m_service->appId(), m_service->cloudPassword());
        login.GetLogin();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        // Only the beginning is compared, as the rest may hold details of the failure; on a
        // mismatch the whole text is printed.
        QVERIFY2(shown[0].text.startsWith(messageStart), qPrintable(shown[0].text));
        QVERIFY(!login.mainWindow());
        QVERIFY(login.isVisible());
        QCOMPARE(storedLoginTime(m_store->db()), previousMoment);
        QCOMPARE(countRows(m_store->db(), u"Users"_qs), 1);

        login.GetLogin(); // the fault was for one request: the next attempt signs in
        QVERIFY(login.mainWindow());
        closeMain(login);
    }

    void databaseFailure_explainsAndLeavesUsersAsTheyWere() {
        addPreviousSignIn(m_store->db());
        // Without the Login table the service still accepts the sign-in, but recording it fails.
        // The table is dropped before the window is built, so the constructor has to cope with its
        // absence too: the single message expected below is the one from GetLogin.
        m_store->db().execute(u"DROP TABLE Login"_qs);
        frmLogin login(m_store->db(), m_settings);
        fill(login, m_service->appId(), m_service->cloudPassword());
        login.GetLogin();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(u"The sign-in could not be recorded in the local database"_qs));
        QVERIFY(!login.mainWindow());
        QCOMPARE(countRows(m_store->db(), u"Users"_qs), 1);
        // The profile stays empty although the service replied in full: an attempt that could not
        // be recorded leaves no signed-in user behind.
        QVERIFY(login.profile().appName.isEmpty());
    }

    void longAppName_isCutTo15InUsersOnly() {
        m_service->replyWithBody(
            test::StandInEndpoint::SignIn,
            R"([{"companyid":105,"appname":"ABCDEFGHIJKLMNOPQRST","companyname":"Corner",)"
            R"("minimumorder":"150.00","deliverycharges":null}])",
            200, 1);
        frmLogin login(m_store->db(), m_settings);
        fill(login, m_service->appId(), m_service->cloudPassword());
        login.GetLogin();
        QVERIFY(login.mainWindow());
        Recordset users = m_store->db().openRecordset(u"Select * From Users"_qs);
        // The 20 letters A to T are cut to the first 15, A to O, in the table alone; the profile
        // keeps the full name, which the main window's user label is compared with in the key
        // test.
        QCOMPARE(users.value(u"UserName"_qs).toString(), u"ABCDEFGHIJKLMNO"_qs);
        QCOMPARE(users.value(u"OT1"_qs).toString(), u"Corner"_qs);
        QCOMPARE(login.profile().appName, u"ABCDEFGHIJKLMNOPQRST"_qs);
        QCOMPARE(login.profile().deliveryCharges, QString());
        // The main window shows amounts as plain numbers: "150.00" becomes 150, and a null
        // delivery charge, empty in the profile, becomes 0.
        QCOMPARE(part<QLineEdit>(*login.mainWindow(), "txtOrderAmt")->text(), u"150"_qs);
        QCOMPARE(part<QLineEdit>(*login.mainWindow(), "txtCharges")->text(), u"0"_qs);
        closeMain(login);
    }

    // An empty array is not a refusal, unlike the null reply: the main window opens and the time
    // is recorded, but there is no user to store, so Users stays empty and the profile has no name
    // or company id.
    void emptyArray_storesNoUserButRecordsTheSignIn() {
        m_service->replyEmptyArray(test::StandInEndpoint::SignIn, 200, 1);
        frmLogin login(m_store->db(), m_settings);
        fill(login, m_service->appId(), m_service->cloudPassword());
        login.GetLogin();
        QVERIFY(login.mainWindow());
        QCOMPARE(countRows(m_store->db(), u"Users"_qs), 0);
        QCOMPARE(countRows(m_store->db(), u"Login"_qs), 1);
        QVERIFY(login.profile().appName.isEmpty());
        QVERIFY(login.profile().companyId.isNull());
        closeMain(login);
    }

    void lastLoginLine_data() {
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QString>("shown"); // empty: hidden
        QTest::newRow("no sign-in yet") << QDateTime() << QString();
        // A stored time of exactly midnight counts as a date without a time, so the time part is
        // left out.
        QTest::newRow("midnight shows the date alone")
            << QDateTime(QDate(2026, 5, 10), QTime(0, 0))
            << u"   Last Login on : "_qs +
                   QLocale::system().toString(QDate(2026, 5, 10), QLocale::ShortFormat);
        QTest::newRow("date and time")
            << previousMoment
            << u"   Last Login on : "_qs +
                   QLocale::system().toString(previousMoment.date(), QLocale::ShortFormat) + u" "_qs +
                   QLocale::system().toString(previousMoment.time(), QLocale::ShortFormat);
    }
    void lastLoginLine() {
        QFETCH(QDateTime, stored);
        QFETCH(QString, shown);
        // An invalid time stands for an empty Login table, so no row is written for it.
        if (stored.isValid()) {
            RowWriter login(m_store->db(), QStringLiteral("Login"));
            login.addNew();
            login.set(QStringLiteral("LoginTime"), stored);
            login.update();
        }
        frmLogin window(m_store->db(), m_settings);
        // The window is not shown in this test, so isVisible would be false in any case; isHidden
        // tells whether the label itself was hidden.
        QCOMPARE(window.lblLastLogin->isHidden(), shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(window.lblLastLogin->text(), shown);
    }

    void layout_textsAndPasswordMask() {
        frmLogin login(m_store->db(), m_settings);
        QCOMPARE(login.windowTitle(), u"frmLogin"_qs);
        QCOMPARE(login.lblHeader->text(), u"Orvane Admin Panel"_qs);
        QCOMPARE(login.Label3->text(), u"Login Orvane"_qs);
        QCOMPARE(login.Label1->text(), u"Enter App ID "_qs);
        QCOMPARE(login.Label2->text(), u"Cloud Password"_qs);
        QCOMPARE(login.cmdLogin->text(), u"Login"_qs);
        QCOMPARE(login.txtPassword->echoMode(), QLineEdit::Password);
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(login.minimumSize(), login.maximumSize());
    }
};

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"

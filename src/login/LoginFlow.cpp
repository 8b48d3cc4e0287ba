// The sign-in itself and the last-login line.
#include "SignIn.h"
#include "frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/Connectivity.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/BusyIndicator.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

// A time of exactly midnight is taken as a date without a time, so only the date is shown.
QString generalDateText(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(moment.time(), QLocale::ShortFormat);
}

void frmLogin::GetLastLogin() {
    try {
        // Only the first record is read; an empty table hides the label, just as a database error
        // does.
        Recordset login = m_db.openRecordset(QStringLiteral("Select * From Login"));
        if (login.eof()) {
            lblLastLogin->hide();
            return;
        }
        lblLastLogin->show();
        lblLastLogin->setText(QStringLiteral("   Last Login on : ") +
                              generalDateText(toDateTime(login.value(QStringLiteral("LoginTime")))));
    } catch (const DbError&) {
        // Without a readable record of the last sign-in there is nothing to show.
        lblLastLogin->hide();
    }
}

void frmLogin::refuse(const QString& text) {
    MessageBox::show(this, text, QCoreApplication::applicationName(), MessageBox::Icon::Warning);
}

// Checks the two fields and the connection before any request is made; each refusal returns with
// the window still open and, for an empty field, the cursor in it.
void frmLogin::GetLogin() {
    if (txtAPPID->text().isEmpty()) {
        MessageBox::show(this, QStringLiteral("Enter App ID"), QString(), MessageBox::Icon::Information);
        txtAPPID->setFocus();
        return;
    }
    if (txtPassword->text().isEmpty()) {
        MessageBox::show(this, QStringLiteral("Enter Password"), QString(), MessageBox::Icon::Information);
        txtPassword->setFocus();
        return;
    }
    if (!Connectivity::isConnected()) {
        MessageBox::show(this, QStringLiteral("Please Check your internet connection"));
        return;
    }

    try {
        // Leaves scope with the try block, so it is gone before a refusal is shown.
        BusyIndicator busy(this);
        HttpClient client(m_settings.trustedCertificates);
        client.setProgressObserver(&busy);
        // The profile is assigned only when signIn() returns; a refusal arrives as an exception
        // and leaves the old one in place.
        m_profile = signIn(m_db, client, ServiceAddress(m_settings), txtAPPID->text(), txtPassword->text(),
                           Clock::now());
    } catch (const SignInRefused& refusal) {
        // Wrong credentials get a plain box, while the other reasons go through refuse() with its
        // warning icon.
        if (refusal.reason() == SignInRefused::Reason::WrongCredentials)
            MessageBox::show(this, refusal.text(), QCoreApplication::applicationName());
        else
            refuse(refusal.text());
        return;
    }

    // The main window is shown before this one closes, because a Qt application by default quits
    // when its last visible window closes.
    m_main = new frmAccounts(m_db, m_settings, m_profile);
    m_main->showMaximized();
    // Started only after the main window has been shown, so the download does not hold back its
    // appearance.
    if (m_settings.downloadAtSignIn)
        m_main->downloadAtSignIn();
    close();
}

} // namespace orvane

// The sign-in itself and the last-login line.
#include "frmLogin.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/Connectivity.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/widgets/BusyIndicator.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

QString generalDateText(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(moment.time(), QLocale::ShortFormat);
}

void frmLogin::GetLastLogin() {
    try {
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

    HttpReply reply;
    try {
        BusyIndicator busy(this);
        HttpClient client(m_settings.trustedCertificates);
        client.setProgressObserver(&busy);
        reply =
            jsonDownload(client, ServiceAddress(m_settings).signIn(txtAPPID->text(), txtPassword->text()));
    } catch (const HttpError& error) {
        refuse(QStringLiteral("The sign-in could not be completed, please try again.") + QChar(13) +
               error.description());
        return;
    }
    if (isNothingReply(reply)) {
        MessageBox::show(this, QStringLiteral("APPID and Cloud Password Wrong"),
                         QCoreApplication::applicationName());
        return;
    }
    if (!isSuccessStatus(reply)) {
        refuse(QStringLiteral("The store service did not accept the sign-in (status %1), please try again.")
                   .arg(reply.status));
        return;
    }
    const std::optional<QJsonValue> parsed = ParseJson(reply.body);
    if (!parsed || !parsed->isArray()) {
        refuse(QStringLiteral(
            "The store service sent a sign-in reply that could not be read, please try again."));
        return;
    }
    if (!storeSignIn(parsed->toArray()))
        return;

    m_main = new frmAccounts(m_db, m_settings, m_profile);
    m_main->showMaximized();
    close();
}

// Replaces Users and Login together, so a failed attempt leaves the previous sign-in's records.
bool frmLogin::storeSignIn(const QJsonArray& stores) {
    StoreProfile profile;
    try {
        Transaction transaction(m_db);
        emptyTable(m_db, QStringLiteral("Users"));
        emptyTable(m_db, QStringLiteral("Login"));
        RowWriter users(m_db, QStringLiteral("Users"));
        for (const QJsonValue& entry : stores) {
            const QJsonObject store = entry.toObject();
            const QVariant companyId = store.value(QStringLiteral("companyid")).toVariant();
            const QString appName = valueAsText(store.value(QStringLiteral("appname")).toVariant());
            users.addNew();
            users.set(QStringLiteral("userid"), companyId);
            profile.userId = companyId;
            users.set(QStringLiteral("UserName"), appName.left(15));
            profile.appName = appName;
            profile.companyName = valueAsText(store.value(QStringLiteral("companyname")).toVariant());
            users.set(QStringLiteral("OT1"), profile.companyName);
            profile.companyId = companyId;
            profile.minimumOrder = valueAsText(store.value(QStringLiteral("minimumorder")).toVariant());
            profile.deliveryCharges = valueAsText(store.value(QStringLiteral("deliverycharges")).toVariant());
            users.update();
        }
        RowWriter login(m_db, QStringLiteral("Login"));
        login.addNew();
        login.set(QStringLiteral("LoginTime"), Clock::now());
        login.update();
        transaction.commit();
    } catch (const DbError& error) {
        refuse(QStringLiteral("The sign-in could not be recorded in the local database, please try again.") +
               QChar(13) + errorBoxText(error));
        return false;
    }
    m_profile = profile;
    return true;
}

} // namespace orvane

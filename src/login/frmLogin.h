#pragma once

#include "startup/StoreProfile.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class Database;
class LoginPicture;
class RoundedShape;
class frmAccounts;
struct Settings;

// The sign-in window: App ID and cloud password are checked against the store service; on success the
// store's values are kept, the sign-in is recorded, and the main window takes over.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    frmLogin(Database& db, const Settings& settings, QWidget* parent = nullptr);

    void GetLastLogin();
    void GetLogin();

    const StoreProfile& profile() const { return m_profile; }
    // The main window opened by a successful sign-in, while it is open.
    frmAccounts* mainWindow() const;

    RoundedShape* Shape1 = nullptr;
    QLabel* lblHeader = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtAPPID = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdLogin = nullptr;
    LoginPicture* Image1 = nullptr;
    QLabel* lblLastLogin = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refuse(const QString& text);

    Database& m_db;
    const Settings& m_settings;
    StoreProfile m_profile;
    QPointer<frmAccounts> m_main;
};

// The system's general date text: the short date and time, or the date alone at midnight.
QString generalDateText(const QDateTime& moment);

} // namespace orvane

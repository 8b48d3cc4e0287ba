#pragma once

#include "startup/AppPaths.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class KeyStore;

// The first start of an installed panel, when there are no settings yet: asks for the store service's
// address, checks it with one request, makes the encrypted local file with a new random key, keeps the key
// in the system keyring (or, when that cannot be reached and the user agrees, in settings.ini) and writes
// settings.ini readable by its owner only. Accepted once all of that is done; nothing is left half made.
class FirstRunDialog : public QDialog {
    Q_OBJECT
public:
    FirstRunDialog(AppLocations where, KeyStore& keys, QWidget* parent = nullptr);

    // What Set up does: checks, makes the files and accepts, or shows what stopped it and stays open.
    void setUp();

    // For tests.
    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* certificatesEdit() const { return m_certificates; }
    QCheckBox* downloadAtSignInBox() const { return m_downloadAtSignIn; }
    QCheckBox* refreshEveryFewMinutesBox() const { return m_refreshEveryFewMinutes; }
    // Shown once the keyring could not be used: keep the key in settings.ini instead.
    QCheckBox* keepKeyInSettingsBox() const { return m_keepKeyInSettings; }
    QLabel* problemLabel() const { return m_problem; }
    QPushButton* setUpButton() const { return m_setUp; }

    // 256 bits from the system's random source, as 64 hexadecimal digits.
    static QString newKey();
    // The minutes between background refreshes the dialog offers.
    static constexpr int kOfferedRefreshMinutes = 5;

private:
    bool checkService(const QString& address, const QString& certificates);
    void showProblem(const QString& text);
    bool makeFiles(const QString& address, const QString& certificates, const QString& key,
                   bool keyInSettings);

    AppLocations m_where;
    KeyStore& m_keys;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_certificates = nullptr;
    QCheckBox* m_downloadAtSignIn = nullptr;
    QCheckBox* m_refreshEveryFewMinutes = nullptr;
    QCheckBox* m_keepKeyInSettings = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_setUp = nullptr;
    // The address and certificate file last found reachable, so that a second Set up does not ask again.
    QString m_checkedAddress;
    QString m_checkedCertificates;
};

} // namespace orvane

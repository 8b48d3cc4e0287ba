/*
 * Builds the set-up form and, when Set up is pressed, turns its fields into an encrypted database
 * and a settings file. setUp() drives the work in a fixed order: clean and check the fields,
 * refuse an existing database, contact the service, store a new key, make the files. Each step
 * that fails shows its reason in the problem label and returns with the dialog still open, so the
 * user can correct the input and press again. makeFiles() removes what it wrote when it fails, and
 * setUp() then takes the key back out of the keyring.
 */
#include "FirstRunDialog.h"

#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/BusyIndicator.h"
#include "startup/KeyStore.h"
#include "store/Schema.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <array>

namespace orvane {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// On Unix a folder needs the execute bit before its owner can enter it, so folders get one more
// permission than files.
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A host name or address with an optional port, and nothing that could change the URL around it.
bool isHostAndPort(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9][A-Za-z0-9.-]*)(:[0-9]{1,5})?$"));
    return pattern.match(address).hasMatch();
}

// Makes the folder (and those above it) and, when it is new, keeps it to its owner.
bool makeFolder(const QString& folder) {
    // A folder that already exists keeps the permissions it has; only one made here is restricted.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    return true;
}

} // namespace

// Only builds the widgets; no file, key or request is touched before setUp() runs. The object
// names let the fields be looked up with findChild().
FirstRunDialog::FirstRunDialog(AppLocations where, KeyStore& keys, QWidget* parent)
    : QDialog(parent), m_where(std::move(where)), m_keys(keys) {
    setWindowTitle(QStringLiteral("Set up the Orvane Admin Panel"));
    auto* layout = new QVBoxLayout(this);

    // Both paths go into one arg() call, which replaces the markers in a single pass, so a path
    // that itself contains "%2" is shown as it is.
    auto* intro = new QLabel(
        QStringLiteral("This is the panel's first start on this account. Enter the address of your store "
                       "service; the panel checks it, makes its encrypted local file\n    %1\nand keeps its "
                       "settings in\n    %2")
            .arg(QDir::toNativeSeparators(m_where.databasePath),
                 QDir::toNativeSeparators(m_where.settingsPath)),
        this);
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setPlaceholderText(QStringLiteral("host or host:port"));
    form->addRow(QStringLiteral("Store service address:"), m_address);
    m_certificates = new QLineEdit(this);
    m_certificates->setObjectName(QStringLiteral("trustedCertificates"));
    m_certificates->setPlaceholderText(QStringLiteral("optional: PEM file of extra certificate authorities"));
    form->addRow(QStringLiteral("Trusted certificates:"), m_certificates);
    layout->addLayout(form);

    m_downloadAtSignIn = new QCheckBox(QStringLiteral("Download orders when I sign in"), this);
    m_downloadAtSignIn->setObjectName(QStringLiteral("downloadAtSignIn"));
    layout->addWidget(m_downloadAtSignIn);
    // On by default for a new set-up: the list keeps up with the shop's app while the panel is open.
    m_refreshEveryFewMinutes = new QCheckBox(
        QStringLiteral("Keep the orders up to date: refresh every %1 minutes and tell me of new "
                       "orders")
            .arg(kOfferedRefreshMinutes),
        this);
    m_refreshEveryFewMinutes->setObjectName(QStringLiteral("refreshEveryFewMinutes"));
    m_refreshEveryFewMinutes->setChecked(true);
    layout->addWidget(m_refreshEveryFewMinutes);

    // Stays hidden until showProblem() has something to say, and is selectable so that the error
    // text can be copied.
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problem->hide();
    layout->addWidget(m_problem);

    // Hidden until a keyring write fails in setUp(), so keeping the key in a file is offered only
    // as the fallback.
    m_keepKeyInSettings = new QCheckBox(QStringLiteral("Keep the key in %1 instead (readable only by you)")
                                            .arg(QDir::toNativeSeparators(m_where.settingsPath)),
                                        this);
    m_keepKeyInSettings->setObjectName(QStringLiteral("keepKeyInSettings"));
    m_keepKeyInSettings->hide();
    layout->addWidget(m_keepKeyInSettings);

    auto* buttons = new QDialogButtonBox(this);
    m_setUp = buttons->addButton(QStringLiteral("Set up"), QDialogButtonBox::AcceptRole);
    m_setUp->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunDialog::setUp);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Eight 32-bit words make 32 bytes, and toHex() writes two digits for each byte, which gives the
// 64 digits.
QString FirstRunDialog::newKey() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    QString key = QString::fromLatin1(bytes.toHex());
    bytes.fill('\0');
    return key;
}

void FirstRunDialog::showProblem(const QString& text) {
    m_problem->setText(text);
    m_problem->show();
}

// Returns true at once for a pair that was reached before, for instance when the user presses Set
// up again after a keyring failure. The remembered address starts empty and setUp() never passes
// an empty one, so the first call does send the request.
bool FirstRunDialog::checkService(const QString& address, const QString& certificates) {
    if (address == m_checkedAddress && certificates == m_checkedCertificates)
        return true;
    // Any answer, whatever its status, shows that the service is there and that its certificate is trusted;
    // the service's root carries no sign-in and no secret.
    try {
        // Lives inside the try block, so it is gone before the handler shows the problem text.
        BusyIndicator busy(this);
        HttpClient client(certificates);
        client.setProgressObserver(&busy);
        client.send("GET", "https://" + address.toUtf8() + "/", HttpHeaders{});
    } catch (const AppError& error) {
        showProblem(QStringLiteral("The store service at %1 could not be reached: %2")
                        .arg(address, error.description()));
        return false;
    }
    // Remembered only after a request that did not throw; a failed address is asked again on the
    // next press.
    m_checkedAddress = address;
    m_checkedCertificates = certificates;
    return true;
}

void FirstRunDialog::setUp() {
    QString address = m_address->text().trimmed();
    if (address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        address = address.mid(8);
    while (address.endsWith(u'/'))
        address.chop(1);
    if (!isHostAndPort(address)) {
        showProblem(QStringLiteral("Enter the store service's address as a host name, optionally with a port "
                                   "(such as orders.example.com or orders.example.com:8443)."));
        m_address->setFocus();
        return;
    }
    const QString certificates = m_certificates->text().trimmed();
    if (!certificates.isEmpty() && !QFileInfo(certificates).isFile()) {
        showProblem(QStringLiteral("The certificate file %1 does not exist.").arg(certificates));
        m_certificates->setFocus();
        return;
    }
    // Must come before makeFiles(), which deletes the file at this path when it fails and would
    // otherwise take an existing database with it.
    if (QFileInfo::exists(m_where.databasePath)) {
        showProblem(
            QStringLiteral("A local file already exists at %1, without settings beside it. Move it away "
                           "to start anew, or write %2 for it.")
                .arg(m_where.databasePath, m_where.settingsPath));
        return;
    }
    if (!checkService(address, certificates))
        return;

    // A new key is made on each press that gets this far, so a key from an attempt that failed is
    // not used again.
    QString key = newKey();
    // isHidden() tells whether the box itself was hidden, whatever the state of the dialog;
    // isVisible() would also be false while the dialog is not on screen.
    const bool keyInSettings = !m_keepKeyInSettings->isHidden() && m_keepKeyInSettings->isChecked();
    if (!keyInSettings) {
        // The key is stored before the database exists, so a keyring that refuses it leaves no
        // file behind that nobody can open. The database path names the entry, both here and in
        // the removal below.
        const KeyStore::Answer stored = m_keys.write(m_where.databasePath, key);
        if (stored.status != KeyStore::Status::Ok) {
            showProblem(
                QStringLiteral("The system keyring could not be used: %1\n\nStart or unlock the keyring "
                               "and press Set up again, or keep the key in %2 instead, readable only "
                               "by you.")
                    .arg(stored.error, m_where.settingsPath));
            // Once shown, the box stays for the later presses; ticking it makes the next one skip
            // the keyring.
            m_keepKeyInSettings->show();
            return;
        }
    }
    const bool made = makeFiles(address, certificates, key, keyInSettings);
    key.fill(u'0');
    if (!made) {
        // Without its database the stored key opens nothing, so the entry goes too. With the key
        // meant for the settings file, nothing was put in the keyring.
        if (!keyInSettings)
            m_keys.remove(m_where.databasePath);
        return;
    }
    accept();
}

// Makes the folders, then the database, then the settings file, and returns true only when all of
// them are in place. The settings come last, so they are not written for a database that could not
// be made.
bool FirstRunDialog::makeFiles(const QString& address, const QString& certificates, const QString& key,
                               bool keyInSettings) {
    const QString& dbPath = m_where.databasePath;
    const QString& iniPath = m_where.settingsPath;
    if (!makeFolder(m_where.databaseFolder()) || !makeFolder(m_where.settingsFolder())) {
        showProblem(QStringLiteral("The folders %1 and %2 could not be made.")
                        .arg(m_where.databaseFolder(), m_where.settingsFolder()));
        return false;
    }
    try {
        std::unique_ptr<Database> db = Database::open(dbPath, key, Database::OpenMode::CreateNew);
        // Owner only before the first table is written; the engine gives its journal the same mode.
        QFile::setPermissions(dbPath, kOwnerOnly);
        createSchema(*db);
    } catch (const AppError& error) {
        // The Database object belongs to the try block and has been destroyed by now, so the file
        // is no longer held open through it. setUp() found nothing at this path, so what is
        // removed is this attempt's own file.
        QFile::remove(dbPath);
        showProblem(
            QStringLiteral("The local file %1 could not be made: %2").arg(dbPath, error.description()));
        return false;
    }
    QFile::setPermissions(dbPath, kOwnerOnly);

    QByteArray text =
        "# Written by the panel's first start. Each setting can be overridden by the environment\n"
        "# variable ORVANE_<KEY>; see the README.\n"
        "ServiceHost=" +
        address.toUtf8() + '\n';
    // Stored as an absolute path, because a relative one would depend on the folder a later start
    // runs in.
    if (!certificates.isEmpty())
        text += "TrustedCertificates=" + QFileInfo(certificates).absoluteFilePath().toUtf8() + '\n';
    // A box left unticked writes no line at all, rather than a line with 0.
    if (m_downloadAtSignIn->isChecked())
        text += "DownloadAtSignIn=1\n";
    if (m_refreshEveryFewMinutes->isChecked())
        text += "RefreshEveryMinutes=" + QByteArray::number(kOfferedRefreshMinutes) + '\n';
    // The key reaches the file only when the user chose this; otherwise the keyring holds it.
    if (keyInSettings)
        text += "DbPassword=" + key.toUtf8() + '\n';
    QFile file(iniPath);
    // Made empty and kept to its owner before anything is written into it.
    const bool created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text);
    // The order of the chain matters: nothing is written unless the file was newly created and its
    // permissions were set. A short write counts as a failure, and flush() brings out errors that
    // buffering would hide.
    bool written =
        created && file.setPermissions(kOwnerOnly) && file.write(text) == text.size() && file.flush();
    // Read before close(), which resets the error text.
    const QString why = file.errorString();
    file.close();
    text.fill('\0');
    // An error that shows up only while closing also counts as a failed write.
    written = written && file.error() == QFileDevice::NoError;
    if (!written) {
        if (created) // never a file that was there before
            QFile::remove(iniPath);
        // The database goes as well; left alone, it would make the next press stop at the check
        // for an existing file.
        QFile::remove(dbPath);
        showProblem(QStringLiteral("The settings file %1 could not be written: %2").arg(iniPath, why));
        return false;
    }
    return true;
}

} // namespace orvane

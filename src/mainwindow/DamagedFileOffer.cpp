/*
 * Puts a repair offer in place of the error box once the database reports damage. The constructor
 * registers with the message boxes' error handler and the destructor empties it again. In between,
 * errors pass through offer(), whose result tells whether the offer has stood in for the usual
 * box. m_offered keeps a declined or failed offer from coming back, while a successful repair
 * clears it.
 */
#include "DamagedFileOffer.h"

#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/widgets/MessageBox.h"
#include "store/LocalCopyRepair.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace orvane {

DamagedFileOffer::DamagedFileOffer(Database& db, QString password)
    : m_db(db), m_password(std::move(password)) {
    // The lambda holds a bare this, so the handler must not outlast the object; the destructor
    // clears it for that reason.
    MessageBox::setErrorHandler([this](QWidget* parent, const AppError&) { return offer(parent); });
}

DamagedFileOffer::~DamagedFileOffer() {
    MessageBox::setErrorHandler({});
}

bool DamagedFileOffer::offer(QWidget* parent) {
    if (!m_db.isDamaged() || m_offered)
        return false;
    // Set before a box opens, so that an error arriving during the question or the repair does not
    // start a second offer.
    m_offered = true;
    const QString title = QCoreApplication::applicationName();
    const QString path = m_db.path();
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // not substituted again.
    const QString question =
        QStringLiteral(
            "The local copy of the store's data in %1 is damaged: part of the file can no longer be "
            "read, so lists and downloads fail.\n\n"
            "Repair the local copy? The damaged file is kept beside it as %2, a new file is made with "
            "the same password, and the notification history and the last sign-in time are copied "
            "over as far as they can be read. Orders, items and groups are downloaded again with "
            "Refresh.")
            .arg(path, QFileInfo(path).fileName() + QStringLiteral(".damaged-<date>-<time>"));
    // Declining still returns true, because the question has already taken the error box's place;
    // m_offered stays set.
    if (!MessageBox::ask(parent, question, title, QStringLiteral("Repair the local copy"),
                         QStringLiteral("Not now")))
        return true;
    try {
        const RepairResult result = LocalCopyRepair(m_db, m_password).run(Clock::now());
        // Reached only when run() did not throw: should the new file turn out damaged too, it can
        // be offered for repair in the same run.
        m_offered = false;
        // The path goes in last, so a percent sign in it cannot be taken for a place marker by a
        // later arg().
        QString done =
            QStringLiteral("The local copy was repaired. %1 notification(s) and %2 sign-in time(s) "
                           "were kept. The damaged file is kept as %3.")
                .arg(result.rackRows)
                .arg(result.loginRows)
                .arg(result.damagedCopyPath);
        if (result.rowsLost)
            done += QStringLiteral(" Some notifications could not be read and are only in the damaged file.");
        done += QStringLiteral("\n\nPress Refresh to download orders, items and groups again.");
        MessageBox::show(parent, done, title, MessageBox::Icon::Information);
    } catch (const AppError& error) {
        MessageBox::show(parent,
                         QStringLiteral("The local copy could not be repaired; nothing was deleted.\n\n") +
                             errorBoxText(error),
                         title, MessageBox::Icon::Critical);
    }
    return true;
}

} // namespace orvane

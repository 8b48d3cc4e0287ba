/*
 * Shows a cancellable progress dialog and holds the busy pointer from construction to destruction,
 * while step() passes on progress.
 */
#include "WorkProgress.h"

#include <QApplication>
#include <QProgressDialog>

namespace orvane {

WorkProgress::WorkProgress(QWidget* parent, const QString& label)
    : m_dialog(new QProgressDialog(label, QObject::tr("Cancel"), 0, 1000, parent)) {
    m_dialog->setWindowTitle(QObject::tr("Orvane Admin Panel"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    // Without these two, reaching 1000 would reset and hide the dialog while the object still uses
    // it.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

WorkProgress::~WorkProgress() {
    QApplication::restoreOverrideCursor();
    delete m_dialog;
}

bool WorkProgress::step(qint64 done, qint64 total) {
    if (!m_dialog)
        return false;
    // 3 of 8 gives 375; an unknown total (0 or less) stays at 0.
    const int perMille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
    // The dialog takes events on each new value: enough to see Cancel without slowing the work.
    if (perMille != m_shown) {
        m_shown = perMille;
        m_dialog->setValue(perMille);
    }
    return !m_dialog->wasCanceled();
}

} // namespace orvane

#include "BusyIndicator.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace orvane {

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close: // closing a window mid-request would pull it from under its handler
        return true;
    default:
        return false;
    }
}

} // namespace

BusyIndicator::BusyIndicator(QWidget* window) : m_window(window) {
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(500);
    connect(&m_showTimer, &QTimer::timeout, this, &BusyIndicator::showProgressWindow);
}

BusyIndicator::~BusyIndicator() {
    if (m_busy) {
        m_depth = 0;
        endBusy();
    }
    delete m_dialog;
}

void BusyIndicator::requestStarted() {
    if (m_depth++ > 0)
        return;
    m_busy = true;
    m_cancelled = false;
    m_bytesDone = m_bytesTotal = m_records = 0;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
    m_showTimer.start();
}

void BusyIndicator::requestProgress(qint64 bytesDone, qint64 bytesTotal) {
    m_bytesDone = bytesDone;
    m_bytesTotal = bytesTotal;
    showProgress();
}

void BusyIndicator::recordsWritten(qint64 count, const QString& whatTheyAre) {
    m_records = count;
    m_recordsAre = whatTheyAre;
    showProgress();
}

// Bytes of the reply's length where the service tells it, and the records written so far.
void BusyIndicator::showProgress() {
    if (!m_dialog)
        return;
    if (m_bytesTotal > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::min<qint64>(1000, m_bytesDone * 1000 / m_bytesTotal)));
    } else {
        m_bar->setRange(0, 0);
    }
    QString text = m_bytesTotal > 0 ? tr("Receiving from the web service... %L1 of %L2 KB")
                                          .arg(m_bytesDone / 1024)
                                          .arg(m_bytesTotal / 1024)
                                    : tr("Receiving from the web service... %L1 KB").arg(m_bytesDone / 1024);
    if (m_records > 0)
        text += u'\n' + tr("%L1 %2 written").arg(m_records).arg(m_recordsAre);
    m_label->setText(text);
}

void BusyIndicator::requestFinished() {
    if (m_depth == 0)
        return;
    if (m_depth == 1) {
        m_showTimer.stop();
        // Clicks and keys that came while work held the window (writing the table after the last byte,
        // say) are handed over only when the event loop runs again: drop them now, with the filter still
        // on, instead of running them once the work is done.
        QCoreApplication::processEvents();
    }
    if (--m_depth > 0)
        return;
    endBusy();
}

void BusyIndicator::endBusy() {
    m_busy = false;
    m_showTimer.stop();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (m_dialog)
        m_dialog->hide();
}

bool BusyIndicator::cancelRequested() {
    return m_cancelled;
}

QDialog* BusyIndicator::progressWindow() const {
    return m_dialog && m_dialog->isVisible() ? m_dialog.data() : nullptr;
}
QPushButton* BusyIndicator::cancelButton() const {
    return m_cancel;
}

void BusyIndicator::showProgressWindow() {
    if (!m_busy)
        return;
    if (!m_dialog) {
        m_dialog = new QDialog(m_window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_dialog->setWindowTitle(tr("Orvane Admin Panel"));
        auto* layout = new QVBoxLayout(m_dialog);
        m_label = new QLabel(tr("Waiting for the web service..."), m_dialog);
        m_bar = new QProgressBar(m_dialog);
        m_bar->setRange(0, 0);
        m_cancel = new QPushButton(tr("Cancel"), m_dialog);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        layout->addWidget(m_cancel, 0, Qt::AlignRight);
        connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
        connect(m_dialog, &QDialog::rejected, this, [this] { m_cancelled = true; });
    }
    m_label->setText(tr("Waiting for the web service..."));
    m_bar->setRange(0, 0);
    m_dialog->show();
    m_dialog->raise();
    // Keys go to the progress window while it is up, so Escape (the dialog's reject) cancels like the button.
    m_dialog->activateWindow();
    m_cancel->setFocus(Qt::ActiveWindowFocusReason);
}

bool BusyIndicator::belongsToProgressWindow(QObject* object) const {
    if (!m_dialog)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window() == m_dialog;
    if (auto* window = qobject_cast<QWindow*>(object))
        return window == m_dialog->windowHandle();
    return false;
}

bool BusyIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (m_busy && isUserInput(event->type()) && !belongsToProgressWindow(watched)) {
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane

#include "BusyIndicator.h"

#include "MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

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

// The window a close is meant for: the system closes the native window, Qt then the widget.
QWidget* windowWidget(QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->isWindow() ? widget : nullptr;
    if (auto* window = qobject_cast<QWindow*>(object)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    }
    return nullptr;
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
    m_tooLateFor.clear();
    m_bytesDone = m_bytesTotal = m_records = 0;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_heldWindows.clear();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != m_dialog)
            m_heldWindows.append(top);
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
    if (m_cancelled)
        text = m_tooLateFor.isEmpty()
                   ? tr("Cancelling...")
                   : tr("Saving the new copy of the %1: too late to cancel.").arg(m_tooLateFor);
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
    if (m_dialog) {
        m_dialog->hide();
        m_cancel->setEnabled(true);
    }
    if (!m_tooLateFor.isEmpty())
        MessageBox::show(m_window,
                         tr("Cancel came once the new copy of the %1 was being saved: the new copy was kept.")
                             .arg(std::exchange(m_tooLateFor, QString())),
                         QCoreApplication::applicationName(), MessageBox::Icon::Information);
    if (QPointer<QWidget> window = std::exchange(m_closeAfter, nullptr))
        QTimer::singleShot(0, window, [window] { window->close(); });
}

bool BusyIndicator::cancelRequested() {
    return m_cancelled;
}

// Answered at once: the work under way may need a moment to stop (the engine's step ends first).
void BusyIndicator::cancel() {
    if (!m_busy || m_cancelled)
        return;
    m_cancelled = true;
    if (!m_dialog || !m_dialog->isVisible())
        showProgressWindow();
    m_cancel->setEnabled(false);
    showProgress();
}

void BusyIndicator::cancelling() {
    cancel();
}

void BusyIndicator::cancelTooLate(const QString& whatItHolds) {
    m_tooLateFor = whatItHolds;
    showProgress();
}

void BusyIndicator::askToClose(QWidget* window) {
    if (m_asking)
        return;
    m_asking = true;
    const bool close = MessageBox::ask(
        window,
        tr("A download is under way. Cancel it and close the window? The local copy stays as it was."),
        QCoreApplication::applicationName(), tr("Cancel and close"), tr("Keep downloading"));
    m_asking = false;
    if (!close)
        return;
    if (!m_busy)
        return void(window->close());
    m_closeAfter = window;
    cancel();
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
        connect(m_cancel, &QPushButton::clicked, this, &BusyIndicator::cancel);
        connect(m_dialog, &QDialog::rejected, this, &BusyIndicator::cancel);
    }
    m_label->setText(tr("Waiting for the web service..."));
    m_bar->setRange(0, 0);
    showProgress();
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
    if (!m_busy || !isUserInput(event->type()) || belongsToProgressWindow(watched))
        return QObject::eventFilter(watched, event);
    // The question on closing takes its own input.
    if (m_asking) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_dialog && widget && widget->window() == modal)
            return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Close) {
        event->ignore();
        QWidget* widget = windowWidget(watched);
        if (widget && !m_asking)
            QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(widget)] {
                if (window)
                    askToClose(window);
            });
        return true;
    }
    // Escape cancels even before the progress window shows, instead of being lost.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (reachesOpenWidget(watched))
        return QObject::eventFilter(watched, event);
    tellToWait(watched, event);
    return true;
}

BusyIndicator::WindowWorks::WindowWorks(BusyIndicator& busy, const QList<QWidget*>& open) : m_busy(busy) {
    for (QWidget* widget : open)
        m_busy.m_open.append(widget);
}

BusyIndicator::WindowWorks::~WindowWorks() {
    m_busy.m_open.clear();
}

// While the window works, a native window passes its input on to its widgets, which are then told apart;
// windows opened since the work began (a grid's menu, a save dialog, a message) are the owner's own doing.
bool BusyIndicator::reachesOpenWidget(QObject* object) const {
    if (m_open.isEmpty())
        return false;
    if (qobject_cast<QWindow*>(object))
        return true;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return false;
    if (!m_heldWindows.contains(widget->window()))
        return true;
    for (QWidget* at = widget; at; at = at->parentWidget())
        if (m_open.contains(at))
            return true;
    return false;
}

// A click on a control that must wait says why, where it was clicked, instead of doing nothing.
void BusyIndicator::tellToWait(QObject* object, QEvent* event) {
    if (m_open.isEmpty() || event->type() != QEvent::MouseButtonPress)
        return;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    QToolTip::showText(at, tr("This waits until the download has ended."), widget);
}

} // namespace orvane

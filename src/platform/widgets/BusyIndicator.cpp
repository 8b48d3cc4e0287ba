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
        m_depth = 1;
        requestFinished();
    }
    delete m_dialog;
}

void BusyIndicator::requestStarted() {
    if (m_depth++ > 0)
        return;
    m_busy = true;
    m_cancelled = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
    m_showTimer.start();
}

void BusyIndicator::requestProgress(qint64 bytesDone, qint64 bytesTotal) {
    if (!m_dialog)
        return;
    if (bytesTotal > 0) {
        m_bar->setRange(0, 100);
        m_bar->setValue(int(bytesDone * 100 / bytesTotal));
    } else {
        m_bar->setRange(0, 0);
    }
    m_label->setText(tr("Waiting for the web service... %1 KB received").arg(bytesDone / 1024));
}

void BusyIndicator::requestFinished() {
    if (m_depth == 0 || --m_depth > 0)
        return;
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

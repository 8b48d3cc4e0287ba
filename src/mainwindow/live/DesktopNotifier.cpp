/*
 * Sends each notice to the notification service while the session bus is connected, and to a tray
 * icon otherwise or when the service answers with an error. The ids the service returns are kept,
 * because its action signal can also report clicks on other programs' notifications, and only a
 * known id counts as a click on one of ours. A click by either way ends in the same activated()
 * signal.
 */
#include "DesktopNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace orvane {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QWidget* window, bool sound, QObject* parent)
    : QObject(parent), m_window(window), m_sound(sound) {}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::tell(const QList<LiveTexts::Notice>& notices) {
    for (const LiveTexts::Notice& notice : notices) {
        if (QDBusConnection::sessionBus().isConnected())
            sendToService(notice);
        else
            inTray(notice);
    }
}

void DesktopNotifier::sendToService(const LiveTexts::Notice& notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribed before the first Notify goes out, and then no more: a second connection would
    // deliver each click twice. A failed connection leaves the flag false, so the next notice
    // tries again.
    if (!m_listening)
        m_listening = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), kInterface,
                                  QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orvane-admin"));
    if (m_sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // Order and D-Bus types must match the service's Notify method, hence the casts. The 0
    // replaces no earlier notification, -1 leaves the time on screen to the service, and "default"
    // is the action key that actionInvoked() looks for.
    call << QStringLiteral("Orvane Admin Panel") << uint(0) << QString() << notice.summary << notice.body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show the orders")} << hints << int(-1);
    // Counted at once and taken back if the reply is an error, so a notice that falls back to the
    // tray is not counted twice.
    ++m_sent;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notice](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        done->deleteLater();
        if (reply.isError()) {
            // No notification service on this desktop: the tray says it instead.
            --m_sent;
            inTray(notice);
            return;
        }
        m_ids.append(reply.value());
    });
}

void DesktopNotifier::inTray(const LiveTexts::Notice& notice) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        const QIcon icon = m_window && !m_window->windowIcon().isNull()
                               ? m_window->windowIcon()
                               : QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
        m_tray->setIcon(icon);
        m_tray->setToolTip(QStringLiteral("Orvane Admin Panel"));
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &DesktopNotifier::activated);
        m_tray->show();
    }
    ++m_inTray;
    m_tray->showMessage(notice.summary, notice.body, QSystemTrayIcon::Information);
    if (m_sound)
        QApplication::beep();
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    if (m_ids.contains(id) && action == u"default")
        emit activated();
}

} // namespace orvane

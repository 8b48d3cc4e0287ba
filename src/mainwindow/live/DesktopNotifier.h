#pragma once

#include "live/LiveTexts.h"

#include <QObject>
#include <QPointer>

class QSystemTrayIcon;
class QWidget;

namespace orvane {

// Tells the owner of new orders on the desktop: through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications), or, where no such service answers, through a message of
// the system tray icon. Calls never wait: a service that is slow or absent holds nothing up.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // sound: ask the service to play its sound for a new message (otherwise it is asked to keep quiet).
    DesktopNotifier(QWidget* window, bool sound, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void tell(const QList<LiveTexts::Notice>& notices);

    // Notices sent to the service so far and those that went to the tray instead (for tests).
    int sentToService() const { return m_sent; }
    int shownInTray() const { return m_inTray; }

    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

signals:
    // The owner clicked a notice: the window shows the new orders.
    void activated();

private slots:
    void actionInvoked(uint id, const QString& action);

private:
    void inTray(const LiveTexts::Notice& notice);
    void sendToService(const LiveTexts::Notice& notice);

    QPointer<QWidget> m_window;
    bool m_sound;
    bool m_listening = false;
    QList<uint> m_ids; // notices of ours the service showed
    QSystemTrayIcon* m_tray = nullptr;
    int m_sent = 0;
    int m_inTray = 0;
};

} // namespace orvane

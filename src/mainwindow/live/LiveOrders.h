#pragma once

#include "live/KnownOrders.h"
#include "live/RefreshSchedule.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>

class QLabel;

namespace orvane {

class Database;
class DesktopNotifier;
class frmAccounts;
struct Settings;
struct StoreProfile;

// Keeps the orders up to date while the window is open: every RefreshEveryMinutes, on waking from sleep
// and when the network comes back, the orders download runs in the background (no progress window, no
// box; the panel, range, selection, sort and scroll stay), the header says "Refreshing…" and then
// "Orders updated 10:35", and the panel in view is loaded again in place. Orders that were not in the copy
// before are counted in the header ("3 new orders since 10:05", a link to them in My Orders, where they
// stand out until the owner has seen them) and told on the desktop. A failure is told in the header only,
// with the time of the next try, later each time it fails again, never before the service's Retry-After.
// It never starts while other work of the window (a Refresh, a push, a switch) runs, a box is up or the
// file waits for its repair; a Refresh asked for meanwhile stops it and runs once it has stopped.
class LiveOrders : public QObject {
    Q_OBJECT
public:
    LiveOrders(frmAccounts& window, Database& db, const Settings& settings, const StoreProfile& profile);
    ~LiveOrders() override;

    // Whether the local copy is the background download's now (the panels then wait for it).
    bool holdsCopy() const { return m_running; }
    // A Refresh of the owner's while a background one runs: that one stops and the owner's runs once it
    // has. True when the caller leaves the Refresh to it.
    bool takesRefresh();
    // The owner's Refresh changed the copy: its orders are not new to the owner.
    void copyChangedElsewhere();

    // Runs the refresh when it is due (by the clock) and the window is free; the window's timer calls it,
    // and so may a test after moving the clock.
    void checkDue();
    // Due at once (waking from sleep, the network back).
    void dueNow();
    QDateTime nextDue() const { return m_nextDue; }

    // The header's line (a label in the top bar) and its text without markup.
    QLabel* line() const { return m_line; }
    QString lineText() const { return m_lineText; }
    // The new orders the owner has not seen yet.
    qsizetype unseenCount() const { return m_unseen.size(); }
    // The header's link: My Orders with the new orders at the top, standing out.
    void showNewOrders();
    DesktopNotifier& notifier() const { return *m_notifier; }
    // Background refreshes that ended (committed, failed or stopped), for tests that wait for one.
    int refreshesEnded() const { return m_ended; }
    // The refresh under way has taken the stop asked for (for tests).
    bool stopTaken() const { return m_stopTaken; }

    static constexpr int kMyOrdersEntry = 1;
    // How often the due time is looked at.
    static constexpr int kTickMs = 15000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool windowFree() const;
    void run();
    void committed(const QDateTime& started, const QList<NewOrder>& fresh);
    void failed(const QDateTime& started, const QString& why, const QByteArray& retryAfter);
    // The panel in view again from the copy: one that waited for it, or one that shows the orders when
    // they changed; the owner's place in its grids kept.
    void reloadInView(bool ordersChanged);
    void entryChosen();
    void markSeen();
    void showLine();
    void fitLine();
    void watchWakeAndNetwork();

    frmAccounts& m_window;
    Database& m_db;
    const Settings& m_settings;
    const StoreProfile& m_profile;
    RefreshSchedule m_schedule;
    KnownOrders m_known;
    std::unique_ptr<DesktopNotifier> m_notifier;
    QTimer m_tick;
    QLabel* m_line = nullptr;
    QString m_lineText;
    QString m_status; // the line's first part: refreshing, updated or what failed
    bool m_statusFailed = false;
    QDateTime m_nextDue;
    QDateTime m_knownAt; // when the copy last held the known orders
    QSet<QString> m_unseen;
    QDateTime m_unseenSince;
    bool m_unseenInView = false; // My Orders has shown them
    int m_failures = 0;
    int m_ended = 0;
    bool m_running = false;
    bool m_stopAsked = false;
    bool m_stopTaken = false;
    bool m_refreshAfter = false; // the owner's Refresh waits for this one to stop
};

} // namespace orvane

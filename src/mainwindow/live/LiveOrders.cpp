/*
 * Downloads the orders in the background whenever they are due, and shows the outcome in a line of
 * the header. A timer, waking from sleep and a returning network all lead to checkDue(), which
 * starts run() when the window is free. run() notes the known orders, downloads, picks out the new
 * ones and hands over to committed() or failed(), or puts the old line back after a stop. New
 * orders stay in m_unseen, marked in My Orders and counted in the line, until the owner has had
 * them in view and moves to another entry.
 */
#include "LiveOrders.h"

#include "DesktopNotifier.h"
#include "KeptGridView.h"
#include "LiveInputGate.h"
#include "download/OrdersDownload.h"
#include "download/OrdersDownloadedAt.h"
#include "live/LiveTexts.h"
#include "mainwindow/Colours.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/Panel.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/Twips.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QNetworkInformation>
#include <QScrollArea>
#include <QScrollBar>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace orvane {

namespace {

// The download's progress, seen by no one: the window goes on as it was, its input passed on (the gate
// holds what must wait), and a stop asked for ends the request as a Cancel would.
class QuietProgress : public HttpProgressObserver {
public:
    // Holds references, not copies, so a stop asked for by the gate or by takesRefresh() during
    // the request is seen the next time the client asks.
    QuietProgress(const bool& stop, bool& stopTaken) : m_stop(stop), m_stopTaken(stopTaken) {}
    void requestStarted() override {}
    void requestProgress(qint64, qint64) override {}
    void requestFinished() override {}
    bool cancelRequested() override {
        m_stopTaken = m_stopTaken || m_stop;
        return m_stop;
    }
    bool handlesUserInput() const override { return true; }

private:
    const bool& m_stop;
    bool& m_stopTaken;
};

constexpr int kMarkColumn = 2; // My Orders' order number

// Reads the local copy on a thread of its own, lent the file meanwhile, while the window's thread turns its
// event loop: reading every order number of a million lines takes about a second.
void readAside(Database& db, const std::function<void()>& work) {
    std::exception_ptr error;
    QEventLoop loop;
    // The reader borrows the file for its own thread id and gives it back with an empty id, also
    // after a failure. An exception leaving a std::thread would end the program, so it is carried
    // over and thrown again in the calling thread after join().
    std::thread reader([&] {
        db.lendTo(std::this_thread::get_id());
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        db.lendTo(std::thread::id());
        // Queued, because the work may finish before exec() has begun: a direct quit() would then
        // be lost and the loop would never end.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace

LiveOrders::LiveOrders(frmAccounts& window, Database& db, const Settings& settings,
                       const StoreProfile& profile)
    : QObject(&window), m_window(window), m_db(db), m_settings(settings), m_profile(profile),
      m_schedule(settings.refreshEveryMinutes),
      m_notifier(std::make_unique<DesktopNotifier>(&window, settings.newOrderSound)) {
    m_line = new QLabel(window.Frame2);
    m_line->setObjectName(QStringLiteral("lblLiveOrders"));
    m_line->setFont(window.lblDownloaded->font());
    m_line->setTextFormat(Qt::RichText);
    m_line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setForeColor(m_line, colours::dark());
    connect(m_line, &QLabel::linkActivated, this, [this] { showNewOrders(); });
    connect(m_notifier.get(), &DesktopNotifier::activated, this, [this] {
        m_window.showNormal();
        m_window.raise();
        m_window.activateWindow();
        showNewOrders();
    });
    window.Frame2->installEventFilter(this);
    // After the window's own handling of the click, which selects the entry.
    for (FlatButton* entry : window.cmdSideBar)
        connect(entry, &FlatButton::clicked, this, &LiveOrders::entryChosen);

    // The first run is due a full interval after the window is built, not at once.
    m_nextDue = m_schedule.afterSuccess(Clock::now());
    connect(&m_tick, &QTimer::timeout, this, &LiveOrders::checkDue);
    m_tick.start(kTickMs);
    watchWakeAndNetwork();
    m_line->show();
    showLine();
}

LiveOrders::~LiveOrders() = default;

void LiveOrders::watchWakeAndNetwork() {
    // logind tells of sleep and waking; without it (no system bus) the timer's next tick after waking does.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
    // instance() is null until a backend has loaded, so the network is watched only when loading
    // succeeds.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation* network = QNetworkInformation::instance();
        connect(network, &QNetworkInformation::reachabilityChanged, this,
                [this, was = network->reachability()](QNetworkInformation::Reachability now) mutable {
                    // Back online after a spell without: orders may have come meanwhile.
                    const bool back = now == QNetworkInformation::Reachability::Online &&
                                      was != QNetworkInformation::Reachability::Online &&
                                      was != QNetworkInformation::Reachability::Unknown;
                    was = now;
                    if (back)
                        dueNow();
                });
    }
}

void LiveOrders::prepareForSleep(bool sleeping) {
    // The signal comes twice: with true before sleep, and with false after waking, which is the
    // one acted on.
    if (!sleeping)
        dueNow();
}

void LiveOrders::dueNow() {
    // If the window is not free when the check comes, the due time stays in the past and a later
    // tick starts the run.
    m_nextDue = Clock::now();
    // Queued: the network and the window settle before the request goes out.
    QTimer::singleShot(0, this, &LiveOrders::checkDue);
}

// True when a run would not get in the way: the window is shown, no work of the owner's runs, no
// dialog or menu is open, and the file is not marked as damaged.
bool LiveOrders::windowFree() const {
    return m_window.isVisible() && !m_window.workUnderWay() && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget() && !m_db.isDamaged();
}

void LiveOrders::checkDue() {
    showLine(); // the times it names age with the clock
    // run() turns the event loop while it waits, so the timer can call this in the middle of a
    // run; m_running keeps a second one from starting.
    if (m_running || Clock::now() < m_nextDue || !windowFree())
        return;
    run();
}

// Returns true when a background run takes the request over: it is asked to stop, and run() starts
// the owner's Refresh at its end. False means nothing runs here and the caller goes on by itself.
bool LiveOrders::takesRefresh() {
    if (!m_running)
        return false;
    m_stopAsked = true;
    m_refreshAfter = true;
    return true;
}

void LiveOrders::copyChangedElsewhere() {
    // Without this, the next run would compare with an outdated list and could announce orders
    // that the other change brought in. Forgotten, the list is read afresh before that run's
    // download.
    m_known.forget();
    m_knownAt = Clock::now();
    m_nextDue = m_schedule.afterSuccess(Clock::now());
}

void LiveOrders::run() {
    const QDateTime started = Clock::now();
    m_running = true;
    m_stopAsked = false;
    m_stopTaken = false;
    // Kept so that a stopped run can put back the earlier line, with its colour.
    const QString statusBefore = m_status;
    const bool failedBefore = m_statusFailed;
    m_status = LiveTexts::refreshing();
    m_statusFailed = false;
    showLine();

    // What the owner can use meanwhile, as during a Refresh, and this line's link.
    QList<QWidget*> open{m_line, m_window.cmdRefresh, m_window.scrollArea()->horizontalScrollBar(),
                         m_window.scrollArea()->verticalScrollBar()};
    for (FlatButton* entry : m_window.cmdSideBar)
        open.append(entry);
    for (LynxGrid* grid : m_window.canvas()->findChildren<LynxGrid*>())
        open.append(grid);

    QString why;
    QByteArray retryAfter;
    QList<NewOrder> fresh;
    bool closeAsked = false;
    {
        // The braces limit the gate's life to the download and the reads around it, when the local
        // copy is in use.
        const LiveInputGate gate(&m_window, open, [this] { m_stopAsked = true; });
        // The known orders must be read before the download writes to the file, or the new ones
        // could not be told apart. This is needed on the first run and after forget(); otherwise
        // the list of the last run serves.
        if (!m_known.taken()) {
            try {
                readAside(m_db, [this, started] {
                    m_known.take(m_db);
                    m_knownAt = OrdersDownloadedAt::read(m_db).value_or(started);
                });
            } catch (const AppError&) {
                // The refresh below tells what is wrong with the file.
            }
        }
        QuietProgress progress(m_stopAsked, m_stopTaken);
        HttpClient client(m_settings.trustedCertificates);
        client.setProgressObserver(&progress);
        try {
            OrdersDownload(m_db, client, ServiceAddress(m_settings)).run(m_profile.userId);
        } catch (const AppError& error) {
            why = error.description();
            // An empty text stands for success from here on, so an error without a description
            // needs one of its own.
            if (why.isEmpty())
                why = QStringLiteral("the download failed");
            retryAfter = client.lastRetryAfter();
        }
        if (why.isEmpty()) {
            try {
                readAside(m_db, [this, &fresh] { fresh = m_known.takeNew(m_db); });
            } catch (const AppError&) {
                // The download itself succeeded, so the run still counts as such, with no new
                // orders to tell. The list is dropped and the next run reads it again.
                m_known.forget();
            }
        }
        closeAsked = gate.closeAsked();
    }
    m_running = false;
    ++m_ended;
    // A stop that came too late, after the download had succeeded, leaves the text empty, and the
    // new orders are taken in as usual.
    const bool stopped = m_stopAsked && !why.isEmpty();
    m_stopAsked = false;
    if (closeAsked) {
        // Must come after the gate is gone, as it refuses each Close event of the window. Nothing
        // is reloaded, and a Refresh waiting in m_refreshAfter is not started.
        m_window.close();
        return;
    }
    if (stopped) {
        // Stopped for the owner: the copy is as it was, and the next try comes at the usual time.
        m_status = statusBefore;
        // The count of failures is left alone, since a stop is neither a success nor a failure.
        m_statusFailed = failedBefore;
        m_nextDue = m_schedule.afterSuccess(Clock::now());
        reloadInView(false);
        showLine();
    } else if (why.isEmpty()) {
        committed(started, fresh);
    } else {
        failed(started, why, retryAfter);
    }
    // The flag is cleared as it is read, so one request gives one Refresh. It runs from the event
    // loop after this method has returned, and is dropped if the window is gone by then.
    if (std::exchange(m_refreshAfter, false))
        QTimer::singleShot(0, &m_window, [window = &m_window] { window->cmdRefresh_Click(); });
}

void LiveOrders::committed(const QDateTime& started, const QList<NewOrder>& fresh) {
    m_failures = 0;
    const QDateTime previous = m_knownAt;
    // The start of the run, not its end: an order placed during the download may be missing from
    // it.
    m_knownAt = started;
    m_status = LiveTexts::updated(started, Clock::now());
    m_statusFailed = false;
    m_nextDue = m_schedule.afterSuccess(Clock::now());
    if (!fresh.isEmpty()) {
        // Set only when the unseen orders begin. With the copy known as of 10:00, orders found by
        // the 10:05 run count since 10:00, and more at 10:10 leave that time as it is.
        if (m_unseen.isEmpty())
            m_unseenSince = previous.isValid() ? previous : started;
        for (const NewOrder& order : fresh)
            m_unseen.insert(order.number);
        if (LynxGrid* grid = m_window.gridOf(kMyOrdersEntry))
            grid->setMarkedRows(kMarkColumn, m_unseen);
        m_notifier->tell(LiveTexts::notices(fresh));
    }
    m_window.showOrdersDownloaded();
    reloadInView(true);
    showLine();
}

void LiveOrders::failed(const QDateTime& started, const QString& why, const QByteArray& retryAfter) {
    // Counts failures in a row, as committed() sets it back to 0. The schedule gets the count and
    // the server's Retry-After to choose the next try.
    ++m_failures;
    const QDateTime now = Clock::now();
    m_nextDue = m_schedule.afterFailure(now, m_failures, retryAfter);
    m_status = LiveTexts::failed(started, why, m_nextDue, now);
    m_statusFailed = true;
    // Panels asked for meanwhile fill from the copy that was kept.
    reloadInView(false);
    showLine();
}

// Lets every panel use the copy again, then reloads the one in view if it was waiting for the
// copy, or if the orders changed and it shows them. Each ending of run() comes here except a
// close, as panels opened during the download may be waiting.
void LiveOrders::reloadInView(bool ordersChanged) {
    Panel* inView = m_window.panelOf(m_window.selectedEntry());
    // Asked before copyFree(), which may end the waiting.
    const bool waited = inView && inView->waitsForCopy();
    for (int entry = 0; entry < 13; ++entry)
        if (Panel* panel = m_window.panelOf(entry))
            panel->copyFree();
    if (!inView)
        return;
    const bool showsOrders = inView == m_window.panelOf(kMyOrdersEntry) || inView->reloadsAfterOrders();
    if (!waited && !(ordersChanged && showsOrders))
        return;
    // Taken before load() replaces the rows; restore() needs the new rows in place.
    KeptGridView kept(inView);
    inView->load();
    kept.restore();
    // The new orders are now on screen, so leaving My Orders will count them as seen.
    if (inView == m_window.panelOf(kMyOrdersEntry) && !m_unseen.isEmpty())
        m_unseenInView = true;
}

void LiveOrders::showNewOrders() {
    if (m_window.selectedEntry() != kMyOrdersEntry) {
        m_window.GetButtonColour(kMyOrdersEntry);
        m_window.GetButtonValue();
    }
    if (LynxGrid* grid = m_window.gridOf(kMyOrdersEntry)) {
        // Marked again here, because committed() can mark only a grid that exists at that moment.
        grid->setMarkedRows(kMarkColumn, m_unseen);
        // The newest order first: the marked rows stand at the top unless a sort moved them.
        for (int row = 0; row < grid->ItemCount(); ++row)
            if (grid->IsRowMarked(row)) {
                grid->scrollTo(grid->model()->index(row, kMarkColumn), QAbstractItemView::PositionAtTop);
                break;
            }
    }
    // This path starts from the link or a notice, not from a side-bar click, so the flag that
    // entryChosen() would set is set here.
    m_unseenInView = !m_unseen.isEmpty();
    showLine();
}

// Orders that arrive while the Dashboard is open stay unseen if another panel is chosen next.
// Choosing My Orders puts them in view, and the next choice of a different entry clears them.
void LiveOrders::entryChosen() {
    if (m_unseen.isEmpty())
        return;
    if (m_window.selectedEntry() == kMyOrdersEntry)
        m_unseenInView = true;
    else if (m_unseenInView)
        markSeen();
}

void LiveOrders::markSeen() {
    m_unseen.clear();
    m_unseenInView = false;
    if (LynxGrid* grid = m_window.gridOf(kMyOrdersEntry))
        grid->setMarkedRows(kMarkColumn, {});
    showLine();
}

void LiveOrders::showLine() {
    const QDateTime now = Clock::now();
    QStringList plain;
    QStringList html;
    if (!m_status.isEmpty()) {
        plain.append(m_status);
        // The label reads rich text, so a "<" in an error message has to be escaped or it would be
        // taken for markup. Only the count of new orders becomes a link.
        html.append(m_status.toHtmlEscaped());
    }
    if (!m_unseen.isEmpty()) {
        const QString count = LiveTexts::newOrders(m_unseen.size(), m_unseenSince, now);
        plain.append(count);
        html.append(QStringLiteral("<a href=\"#new-orders\">%1</a>").arg(count.toHtmlEscaped()));
    }
    m_lineText = plain.join(QStringLiteral(" · "));
    m_line->setText(html.join(QStringLiteral(" · ")));
    m_line->setToolTip(m_lineText);
    setForeColor(m_line, m_statusFailed ? colours::warningRed() : colours::dark());
    fitLine();
}

void LiveOrders::fitLine() {
    // Left of the download time, which stands at the header's right.
    const QLabel* downloaded = m_window.lblDownloaded;
    const int textLeft = downloaded->x() + downloaded->width() -
                         downloaded->fontMetrics().horizontalAdvance(downloaded->text()) - twips(240);
    const int left = downloaded->x();
    m_line->setGeometry(left, downloaded->y(), std::max(0, textLeft - left), downloaded->height());
    // The line lies over the left part of the download label, so it must be on top for its link to
    // get the clicks.
    m_line->raise();
}

bool LiveOrders::eventFilter(QObject* watched, QEvent* event) {
    // Only looks on: the resize still goes to the frame, and the line follows its new size.
    if (watched == m_window.Frame2 && event->type() == QEvent::Resize)
        fitLine();
    return QObject::eventFilter(watched, event);
}

} // namespace orvane

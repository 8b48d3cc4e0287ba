#pragma once

#include "LayoutParts.h"
#include "panels/Panel.h"
#include "startup/StoreProfile.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QScrollArea;
class QTimer;

namespace orvane {

class BusyIndicator;
class DamagedFileOffer;
class Database;
class DatePicker;
class DatePresetBox;
class FlatButton;
class HttpClient;
class LiveOrders;
class LynxGrid;
class OrdersPanel;
struct Settings;

// The working window: a side bar of thirteen entries selects one of the panels; a date bar holds the
// date range, OK (reload the panel) and Refresh (download, then reload); a header shows the store and a
// clock. What each panel shows and does lives in its own class (panels/).
class frmAccounts : public QWidget {
    Q_OBJECT
public:
    frmAccounts(Database& db, const Settings& settings, const StoreProfile& profile,
                QWidget* parent = nullptr);
    ~frmAccounts() override;

    // Told the name of every procedure the side bar, OK and Refresh run, before it runs (for tests).
    static void setDispatchObserver(std::function<void(const QString&)> observer);

    // Navigation.
    void GetButtonColour(int index);
    void GetButtonValue();
    int selectedEntry() const; // the first side-bar entry with a white background, -1 if none
    void cmdOK_Click();
    void cmdRefresh_Click();
    void Timer1_Timer();

    // Widens the date range to take in the day; true when a picker had to move.
    bool includeDayInRange(QDate day);
    // A From date after the To date would leave every view empty: the two are swapped and the owner told.
    void putRangeInOrder();

    // Opens the choice of statuses not counted as sales; once accepted it is kept and the panel reloads.
    void cmdStatuses_Click();
    // The date bar's line of the statuses not counted ("Not counted: Cancelled"); empty for none.
    void showNotCounted();

    // The header's line of when the orders were last downloaded, read again from the local file.
    void showOrdersDownloaded();
    // With the DownloadAtSignIn setting: once the window shows, Refresh on the Dashboard for today.
    void downloadAtSignIn();

    // Whether work the owner started runs now (a download, a push, a switch): the window is busy.
    bool workUnderWay() const;
    // The orders kept up to date in the background (RefreshEveryMinutes); nullptr when that is off.
    LiveOrders* liveOrders() const { return m_live; }

    // A client for one procedure run, showing the window as busy while it waits.
    std::unique_ptr<HttpClient> newHttpClient();

    // The panel of a side-bar entry (nullptr for an entry without one) and the grid fitted to it (nullptr
    // for none).
    Panel* panelOf(int entry) const;
    LynxGrid* gridOf(int entry) const;

    // What the bars and panels stand on, inside a scroll area: the window's size, never below the least
    // the bars and panels need.
    QWidget* canvas() const { return m_canvas; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Top bar.
    QFrame* Frame2 = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblFirmName = nullptr;
    QLabel* lblDownloaded = nullptr; // when the orders were last downloaded
    QTimer* Timer1 = nullptr;
    // Side bar.
    QFrame* Frame3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<FlatButton*, 13> cmdSideBar{};
    QLabel* Label3 = nullptr;
    QLabel* lblAPPCode = nullptr;
    // Date bar.
    QFrame* fraCreateAccount = nullptr;
    QLabel* Label9 = nullptr;
    DatePicker* dtpFromDate = nullptr;
    QLabel* Label6 = nullptr;
    DatePicker* dtpToDate = nullptr;
    FlatButton* cmdOK = nullptr;
    QLabel* lblRange = nullptr;
    DatePresetBox* cboRange = nullptr; // ready-made ranges; choosing one acts as OK
    FlatButton* cmdStatuses = nullptr; // the statuses not counted as sales
    QLabel* lblNotCounted = nullptr;   // which statuses are not counted, when any
    FlatButton* cmdRefresh = nullptr;
    QLabel* lblTime = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepLeastSizes();
    void fitToCanvas();
    void fitHeader();
    void fitSideBar();
    int leastSideBarHeight() const;
    int leastEntryPitch() const;
    int leastCodeBlockHeight() const;
    QPoint panelPlace(int entry) const;
    void fitPanel(int entry);
    void buildPanels();
    void addPanel(int entry, Panel* panel);
    void buildTopBar();
    void buildSideBar();
    void buildDateBar();
    void connectEvents();
    void connectDatePresets();
    void setGridExportInfo();
    void Form_Load();
    void showOnly(QFrame* panel);
    QList<QWidget*> usableWhileDownloading() const;

    Database& m_db;
    const Settings& m_settings;
    const StoreProfile m_profile;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    SqueezedRow m_dateBarRow; // the date bar's controls, which close up in a narrow window
    std::unique_ptr<BusyIndicator> m_busy;
    // A damaged file's first error becomes the offer to repair it.
    std::unique_ptr<DamagedFileOffer> m_damagedFileOffer;
    std::array<Panel*, 13> m_panels{}; // by side-bar entry
    OrdersPanel* m_orders = nullptr;   // Refresh on a panel without a download of its own
    // The last download's time as read from the file, so that the minute timer only ages it.
    std::optional<QDateTime> m_ordersDownloadedAt;
    void showOrdersDownloadedAge();
    LiveOrders* m_live = nullptr; // a child of the window
};

} // namespace orvane

#pragma once

#include "startup/StoreProfile.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace orvane {

class BusyIndicator;
class Database;
class DatePicker;
class DatePresetBox;
class FlatButton;
class HttpClient;
class LynxGrid;
class PushChannel;
class RoundedShape;
class StorePerformancePanel;
struct Settings;

// The working window: a side bar of thirteen entries selects one of twelve panels; a date bar holds the
// date range, OK (reload the panel) and Refresh (download, then reload); a header shows the store and a
// clock.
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
    void GridColumnLoad1();

    // A client for one procedure run, showing the window as busy while it waits.
    std::unique_ptr<HttpClient> newHttpClient();

    // Loaders and downloads (SalesLoaders.cpp).
    void GetLoadGrid0();
    void GetLoadGrid01();
    void GetLoadGrid02();
    void GetLoadGrid1();
    void GetLoadGrid2();
    void GetLoadGrid3();
    void GetLoadGrid4();
    void GetLoadGrid11();
    void GetQueryMyOrder();
    void GetQueryItems();
    void GetQueryItemGroup();
    void GetLoadPerformance();

    // Store management and notifications (ManageLoaders.cpp).
    void GetLoadAllItems();
    void GetLoadAllItemGroup();
    void GetLoadGrid10();
    void GetTitleID();
    void Grid5_CellButtonClick(int row, int column);
    void Grid6_CellButtonClick(int row, int column);
    void cmdUpdate1_Click();
    void cmdUpdate2_Click();
    void cmdSend_Click();
    // Key down in the notification boxes; true when the key was used and must not reach the box.
    bool txtTitle_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool txtBody_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    Database& m_db;
    const Settings& m_settings;
    const StoreProfile m_profile;

    // Top bar.
    QFrame* Frame2 = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblFirmName = nullptr;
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
    FlatButton* cmdRefresh = nullptr;
    QLabel* lblTime = nullptr;

    // Panels.
    QFrame* fra0 = nullptr;
    QFrame* fra1 = nullptr;
    QFrame* fra2 = nullptr;
    QFrame* fra3 = nullptr;
    QFrame* fra4 = nullptr;
    QFrame* fra5 = nullptr;
    QFrame* fra6 = nullptr;
    QFrame* fra7 = nullptr;
    QFrame* fra8 = nullptr;
    StorePerformancePanel* fra9 = nullptr; // Store Performance
    QFrame* fra10 = nullptr;
    QFrame* fra11 = nullptr;
    QFrame* fra12 = nullptr;

    // Dashboard (fra0).
    QLabel* Label12 = nullptr;
    QLabel* lblSales = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* lblStock = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* lblBills = nullptr;
    std::array<QLabel*, 2> Label17{}; // (0) on the Dashboard, (1) on fra10
    QLabel* Label18 = nullptr;
    QLabel* Label20 = nullptr;

    LynxGrid* Grid0 = nullptr;
    LynxGrid* Grid01 = nullptr;
    LynxGrid* Grid02 = nullptr;
    LynxGrid* Grid1 = nullptr;
    LynxGrid* Grid2 = nullptr;
    LynxGrid* Grid3 = nullptr;
    LynxGrid* Grid4 = nullptr;
    LynxGrid* Grid5 = nullptr;
    LynxGrid* Grid6 = nullptr;
    LynxGrid* Grid7 = nullptr;
    LynxGrid* Grid8 = nullptr;
    LynxGrid* Grid10 = nullptr;
    LynxGrid* Grid11 = nullptr;

    // App Notifications (fra10).
    QLabel* Label4 = nullptr;
    QLabel* Label26 = nullptr;
    QLineEdit* txtTitle = nullptr;
    QPlainTextEdit* txtBody = nullptr;
    FlatButton* cmdSend = nullptr;
    QLineEdit* txtTitleID = nullptr;

    // App Control Panel (fra12).
    RoundedShape* Shape1 = nullptr;
    RoundedShape* Shape2 = nullptr;
    std::array<QLabel*, 4> Label5{};
    QLineEdit* txtOrderAmt = nullptr;
    QLineEdit* txtCharges = nullptr;
    FlatButton* cmdUpdate1 = nullptr;
    FlatButton* cmdUpdate2 = nullptr;

    // The panel of a side-bar entry and the grid it holds (nullptr for 0, 9, 12).
    QFrame* panelOf(int entry) const;
    LynxGrid* gridOf(int entry) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar();
    void buildSideBar();
    void buildDateBar();
    void buildDashboard();
    void buildGridPanels();
    void buildNotificationPanel();
    void buildControlPanel();
    void buildPerformancePanel();
    void connectEvents();
    void connectDatePresets();
    void setGridExportInfo();
    void Form_Load();
    void showOnly(QFrame* panel);
    void runLoaders(int entry);
    void run(const char* name, void (frmAccounts::*procedure)());

    std::unique_ptr<BusyIndicator> m_busy;
    std::unique_ptr<PushChannel> m_push; // holds the push service's access token between sends
};

} // namespace orvane

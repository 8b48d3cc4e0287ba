#include "frmAccounts.h"

#include "Colours.h"
#include "StorePerformancePanel.h"
#include "notify/PushChannel.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/widgets/BusyIndicator.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace orvane {

namespace {

std::function<void(const QString&)> g_dispatchObserver;

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

frmAccounts::frmAccounts(Database& db, const Settings& settings, const StoreProfile& profile, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_profile(profile),
      m_busy(std::make_unique<BusyIndicator>(this)), m_push(std::make_unique<PushChannel>(settings)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Orvane Admin Panel #100620"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colours::white());
    setPalette(palette);
    setAutoFillBackground(true);

    buildDashboard();
    buildGridPanels();
    buildNotificationPanel();
    buildControlPanel();
    buildPerformancePanel();
    buildTopBar();
    buildSideBar();
    buildDateBar();
    connectEvents();
    connectDatePresets();
    setGridExportInfo();
    Form_Load();
}

frmAccounts::~frmAccounts() = default;

void frmAccounts::setDispatchObserver(std::function<void(const QString&)> observer) {
    g_dispatchObserver = std::move(observer);
}

void frmAccounts::connectEvents() {
    for (int i = 0; i < 13; ++i) {
        connect(cmdSideBar[i], &FlatButton::clicked, this, [this, i] {
            GetButtonColour(i);
            GetButtonValue();
        });
    }
    connect(cmdOK, &FlatButton::clicked, this, &frmAccounts::cmdOK_Click);
    connect(cmdRefresh, &FlatButton::clicked, this, &frmAccounts::cmdRefresh_Click);
    connect(dtpFromDate, &DatePicker::KeyDown, this, [this](int key) {
        if (isEnter(key))
            dtpToDate->setFocus(Qt::TabFocusReason);
    });
    connect(dtpToDate, &DatePicker::KeyDown, this, [this](int key) {
        if (isEnter(key))
            cmdOK->setFocus(Qt::TabFocusReason);
    });
    connect(Timer1, &QTimer::timeout, this, &frmAccounts::Timer1_Timer);
    connect(Grid5, &LynxGrid::CellButtonClick, this, &frmAccounts::Grid5_CellButtonClick);
    connect(Grid6, &LynxGrid::CellButtonClick, this, &frmAccounts::Grid6_CellButtonClick);
    connect(cmdUpdate1, &FlatButton::clicked, this, &frmAccounts::cmdUpdate1_Click);
    connect(cmdUpdate2, &FlatButton::clicked, this, &frmAccounts::cmdUpdate2_Click);
    connect(cmdSend, &FlatButton::clicked, this, &frmAccounts::cmdSend_Click);
    txtTitle->installEventFilter(this);
    txtBody->installEventFilter(this);
}

bool frmAccounts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtTitle && txtTitle_KeyDown(key->key(), key->modifiers()))
            return true;
        if (watched == txtBody && txtBody_KeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmAccounts::Form_Load() {
    const QDate today = Clock::today();
    dtpFromDate->setDate(today);
    dtpToDate->setDate(today);
    cboRange->showPreset(DatePreset::Today);
    lblUserName->setText(m_profile.appName);
    lblAPPCode->setText(QStringLiteral("APP Code") + QChar(13) + valueAsText(m_profile.companyId));
    lblFirmName->setText(m_profile.companyName);
    txtOrderAmt->setText(numberToText(textToNumber(m_profile.minimumOrder)));
    txtCharges->setText(numberToText(textToNumber(m_profile.deliveryCharges)));
    GridColumnLoad1();
    GetButtonValue();
    Timer1->start();
    Timer1_Timer();
}

void frmAccounts::Timer1_Timer() {
    lblTime->setText(QLocale::c().toString(Clock::now().time(), QStringLiteral("hh:mm AP")));
}

QFrame* frmAccounts::panelOf(int entry) const {
    const std::array<QFrame*, 13> panels{fra0, fra1, fra2, fra3,  fra4,  fra5, fra6,
                                         fra7, fra8, fra9, fra10, fra11, fra12};
    return entry >= 0 && entry < 13 ? panels[entry] : nullptr;
}

LynxGrid* frmAccounts::gridOf(int entry) const {
    const std::array<LynxGrid*, 13> grids{nullptr, Grid1, Grid2,   Grid3,  Grid4,  Grid5,  Grid6,
                                          Grid7,   Grid8, nullptr, Grid10, Grid11, nullptr};
    return entry >= 0 && entry < 13 ? grids[entry] : nullptr;
}

int frmAccounts::selectedEntry() const {
    for (int i = 0; i < 13; ++i)
        if (cmdSideBar[i]->BackColor() == colours::white())
            return i;
    return -1;
}

void frmAccounts::GetButtonColour(int index) {
    for (int i = 0; i < 13; ++i) {
        cmdSideBar[i]->setBackColor(i == index ? colours::white() : colours::grey());
        cmdSideBar[i]->setForeColor(i == index ? colours::grey() : colours::white());
    }
    for (QFrame* panel :
         {fra1, fra2, fra3, fra4, fra5, fra6, fra7, fra8, static_cast<QFrame*>(fra9), fra10, fra11})
        setBackColor(panel, colours::paleBlue());
}

void frmAccounts::showOnly(QFrame* panel) {
    panel->show();
    for (int i = 0; i < 13; ++i)
        if (QFrame* other = panelOf(i); other && other != panel)
            other->hide();
}

void frmAccounts::GetButtonValue() {
    const int entry = selectedEntry();
    if (entry < 0)
        return;
    const int w = Frame3->width();
    const int h = fraCreateAccount->height() + Frame2->height();
    QFrame* panel = panelOf(entry);
    if (entry == 0) {
        panel->move(w, h);
    } else {
        panel->move(w - twips(120), h - twips(140));
        if (LynxGrid* grid = gridOf(entry)) {
            grid->resize(entry == 10 ? twips(9600) : panel->width() - twips(1000),
                         panel->height() - twips(1900));
            grid->ColForceFit();
            panel->lower();
        } else if (entry == 9) {
            panel->lower();
        }
    }
    showOnly(panel);
    runLoaders(entry);
}

void frmAccounts::run(const char* name, void (frmAccounts::*procedure)()) {
    if (g_dispatchObserver)
        g_dispatchObserver(QString::fromLatin1(name));
    (this->*procedure)();
}

void frmAccounts::runLoaders(int entry) {
    switch (entry) {
    case 0:
        run("GetLoadGrid0", &frmAccounts::GetLoadGrid0);
        run("GetLoadGrid01", &frmAccounts::GetLoadGrid01);
        run("GetLoadGrid02", &frmAccounts::GetLoadGrid02);
        break;
    case 1:
        run("GetLoadGrid1", &frmAccounts::GetLoadGrid1);
        break;
    case 2:
        run("GetLoadGrid2", &frmAccounts::GetLoadGrid2);
        break;
    case 3:
        run("GetLoadGrid3", &frmAccounts::GetLoadGrid3);
        break;
    case 4:
        run("GetLoadGrid4", &frmAccounts::GetLoadGrid4);
        break;
    case 5:
        run("GetLoadAllItems", &frmAccounts::GetLoadAllItems);
        break;
    case 6:
        run("GetLoadAllItemGroup", &frmAccounts::GetLoadAllItemGroup);
        break;
    case 10:
        run("GetLoadGrid10", &frmAccounts::GetLoadGrid10);
        break;
    case 9:
        run("GetLoadPerformance", &frmAccounts::GetLoadPerformance);
        break;
    case 11:
        run("GetLoadGrid11", &frmAccounts::GetLoadGrid11);
        break;
    default:
        break; // 7, 8 and 12 load nothing
    }
}

void frmAccounts::cmdOK_Click() {
    runLoaders(selectedEntry());
}

void frmAccounts::cmdRefresh_Click() {
    switch (selectedEntry()) {
    case 5:
        run("GetQueryItems", &frmAccounts::GetQueryItems);
        run("GetLoadAllItems", &frmAccounts::GetLoadAllItems);
        break;
    case 6:
        run("GetQueryItemGroup", &frmAccounts::GetQueryItemGroup);
        run("GetLoadAllItemGroup", &frmAccounts::GetLoadAllItemGroup);
        break;
    case 9:
        // The charts show the new orders at once: they are the panel in view.
        run("GetQueryMyOrder", &frmAccounts::GetQueryMyOrder);
        run("GetLoadGrid1", &frmAccounts::GetLoadGrid1);
        run("GetLoadPerformance", &frmAccounts::GetLoadPerformance);
        break;
    default:
        run("GetQueryMyOrder", &frmAccounts::GetQueryMyOrder);
        run("GetLoadGrid1", &frmAccounts::GetLoadGrid1);
        break;
    }
}

} // namespace orvane

#include "frmAccounts.h"

#include "Colours.h"
#include "DamagedFileOffer.h"
#include "download/OrdersDownloadedAt.h"
#include "mainwindow/live/LiveOrders.h"
#include "panels/ColumnsOnlyPanel.h"
#include "panels/DashboardPanel.h"
#include "panels/ManageListPanel.h"
#include "panels/NotificationsPanel.h"
#include "panels/OrderAmountsPanel.h"
#include "panels/OrdersPanel.h"
#include "panels/SalesViewPanel.h"
#include "panels/StorePerformancePanel.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/BusyIndicator.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"
#include "startup/Settings.h"
#include "views/columns/SalesCopy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane {

namespace {

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

frmAccounts::frmAccounts(Database& db, const Settings& settings, const StoreProfile& profile, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_profile(profile),
      m_busy(std::make_unique<BusyIndicator>(this)),
      m_damagedFileOffer(std::make_unique<DamagedFileOffer>(db, settings.dbPassword)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Orvane Admin Panel #100620"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colours::white());
    setPalette(palette);
    setAutoFillBackground(true);

    // Everything stands on a canvas in a scroll area: the canvas takes the window's size, never less than
    // the designed layout, so a small screen scrolls to every control instead of cutting the right edge off.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollCanvas"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setPalette(palette);
    m_canvas->setAutoFillBackground(true);
    m_scroll->setWidget(m_canvas);
    layout->addWidget(m_scroll);

    buildPanels();
    buildTopBar();
    buildSideBar();
    buildDateBar();
    keepLeastSizes();
    m_canvas->installEventFilter(this);
    connectEvents();
    connectDatePresets();
    setGridExportInfo();
    Form_Load();
    if (settings.refreshEveryMinutes > 0)
        m_live = new LiveOrders(*this, db, settings, m_profile);
}

frmAccounts::~frmAccounts() {
    // The live orders watch the header and read the file: they go while the window is still whole, not
    // with its children once only the QWidget is left.
    delete m_live;
    m_live = nullptr;
}

// One line per panel; the panels are made before the bars, which stay in front of them.
void frmAccounts::buildPanels() {
    const PanelContext context{m_db,
                               m_settings,
                               m_profile,
                               [this] { return newHttpClient(); },
                               [this] { return dtpFromDate->date(); },
                               [this] { return dtpToDate->date(); },
                               [this](QDate day) { return includeDayInRange(day); },
                               [this] { return m_busy->lettingWindowWork() || (m_live && m_live->holdsCopy()); },
                               std::make_shared<SalesCopy>(m_db, m_settings.dbPassword)};
    // The columns are read behind the window from the start, so the first sales view finds them.
    context.sales->copyChanged();
    QWidget* const c = m_canvas;
    addPanel(0, new DashboardPanel(c, context));
    addPanel(1, m_orders = new OrdersPanel(c, context));
    addPanel(2, new SalesViewPanel(c, context, SalesViewPanel::itemWise()));
    addPanel(3, new SalesViewPanel(c, context, SalesViewPanel::groupWise()));
    addPanel(4, new SalesViewPanel(c, context, SalesViewPanel::dateWise()));
    addPanel(5, new ManageListPanel(c, context, ManageListPanel::items()));
    addPanel(6, new ManageListPanel(c, context, ManageListPanel::itemGroups()));
    addPanel(7, new ColumnsOnlyPanel(c, context, ColumnsOnlyPanel::offerBanners()));
    addPanel(8, new ColumnsOnlyPanel(c, context, ColumnsOnlyPanel::feedbacks()));
    addPanel(11, new SalesViewPanel(c, context, SalesViewPanel::topCustomers()));
    addPanel(10, new NotificationsPanel(c, context));
    addPanel(12, new OrderAmountsPanel(c, context));
    addPanel(9, new StorePerformancePanel(c, context));
}

void frmAccounts::addPanel(int entry, Panel* panel) {
    m_panels.at(entry) = panel;
}

void frmAccounts::setDispatchObserver(std::function<void(const QString&)> observer) {
    Panel::setDispatchObserver(std::move(observer));
}

std::unique_ptr<HttpClient> frmAccounts::newHttpClient() {
    auto client = std::make_unique<HttpClient>(m_settings.trustedCertificates);
    client->setProgressObserver(m_busy.get());
    return client;
}

void frmAccounts::connectEvents() {
    for (int i = 0; i < 13; ++i) {
        connect(cmdSideBar[i], &FlatButton::clicked, this, [this, i] {
            GetButtonColour(i);
            GetButtonValue();
        });
    }
    connect(cmdOK, &FlatButton::clicked, this, &frmAccounts::cmdOK_Click);
    connect(cmdStatuses, &FlatButton::clicked, this, &frmAccounts::cmdStatuses_Click);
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
}

void frmAccounts::Form_Load() {
    const QDate today = Clock::today();
    dtpFromDate->setDate(today);
    dtpToDate->setDate(today);
    cboRange->showPreset(DatePreset::Today);
    showNotCounted();
    lblUserName->setText(m_profile.appName);
    lblAPPCode->setText(QStringLiteral("APP Code") + QChar(13) + valueAsText(m_profile.companyId));
    lblFirmName->setText(m_profile.companyName);
    showOrdersDownloaded();
    GetButtonValue();
    Timer1->start();
    Timer1_Timer();
}

void frmAccounts::Timer1_Timer() {
    lblTime->setText(QLocale::c().toString(Clock::now().time(), QStringLiteral("hh:mm AP")));
    showOrdersDownloadedAge();
}

void frmAccounts::showOrdersDownloaded() {
    try {
        m_ordersDownloadedAt = OrdersDownloadedAt::read(m_db);
    } catch (const DbError&) {
        // A file that cannot be read says so where the owner acts on it (the panels' own messages);
        // the header then claims no download time at all.
        m_ordersDownloadedAt.reset();
        lblDownloaded->clear();
        return;
    }
    showOrdersDownloadedAge();
}

void frmAccounts::showOrdersDownloadedAge() {
    const OrdersDownloadedAt::Line line = OrdersDownloadedAt::headerLine(m_ordersDownloadedAt, Clock::now());
    lblDownloaded->setText(line.text);
    lblDownloaded->setToolTip(line.text);
    setForeColor(lblDownloaded, line.stale ? colours::warningRed() : colours::dark());
}

void frmAccounts::downloadAtSignIn() {
    // Queued, so that the window is on screen, with its progress, before the download starts. The window
    // opens on the Dashboard for today, which Refresh loads again once the orders are in.
    QTimer::singleShot(0, this, [this] { cmdRefresh_Click(); });
}

bool frmAccounts::includeDayInRange(QDate day) {
    bool moved = false;
    if (day < dtpFromDate->date()) {
        dtpFromDate->setDate(day);
        moved = true;
    }
    if (day > dtpToDate->date()) {
        dtpToDate->setDate(day);
        moved = true;
    }
    return moved;
}

void frmAccounts::putRangeInOrder() {
    const QDate from = dtpFromDate->date();
    const QDate to = dtpToDate->date();
    if (from <= to)
        return;
    dtpFromDate->setDate(to);
    dtpToDate->setDate(from);
    MessageBox::show(this,
                     QStringLiteral("The From date (%1) was after the To date (%2), so the two were swapped: "
                                    "the range now runs from %2 to %1.")
                         .arg(gridDateText(from), gridDateText(to)),
                     QCoreApplication::applicationName(), MessageBox::Icon::Information);
}

Panel* frmAccounts::panelOf(int entry) const {
    return entry >= 0 && entry < int(m_panels.size()) ? m_panels[entry] : nullptr;
}

LynxGrid* frmAccounts::gridOf(int entry) const {
    const Panel* panel = panelOf(entry);
    return panel ? panel->grid() : nullptr;
}

int frmAccounts::selectedEntry() const {
    for (int i = 0; i < 13; ++i)
        if (cmdSideBar[i]->BackColor() == colours::white())
            return i;
    return -1;
}

void frmAccounts::GetButtonColour(int index) {
    for (int i = 0; i < 13; ++i) {
        const QColor fore = i == index ? colours::grey() : colours::white();
        cmdSideBar[i]->setBackColor(i == index ? colours::white() : colours::grey());
        cmdSideBar[i]->setForeColor(fore);
        // The hover text follows, or a selected entry under the mouse would draw white on white.
        cmdSideBar[i]->setForeColorHover(fore);
    }
    for (int i = 0; i < 13; ++i)
        if (Panel* panel = panelOf(i); panel && panel->sitsBehindBars())
            setBackColor(panel, colours::paleBlue());
}

void frmAccounts::showOnly(QFrame* panel) {
    panel->show();
    for (int i = 0; i < 13; ++i)
        if (QFrame* other = panelOf(i); other && other != panel)
            other->hide();
}

void frmAccounts::keepLeastSizes() {
    // The canvas is never smaller than the least the bars and the panels need: below that the window
    // scrolls to every control instead of cutting one off.
    int width = fraCreateAccount->x() + m_dateBarRow.leastWidth();
    int height = Frame3->y() + leastSideBarHeight();
    for (int entry = 0; entry < 13; ++entry) {
        if (const Panel* panel = panelOf(entry)) {
            const QPoint at = panelPlace(entry);
            width = std::max(width, at.x() + panel->minimumWidth());
            height = std::max(height, at.y() + panel->minimumHeight());
        }
    }
    m_canvas->setMinimumSize(width, height);
}

// The Dashboard stands beside the side bar and under the date bar; the other panels reach 120 twips under
// the side bar and 140 under the date bar.
QPoint frmAccounts::panelPlace(int entry) const {
    const int w = Frame3->width();
    const int h = fraCreateAccount->height() + Frame2->height();
    return entry == 0 ? QPoint(w, h) : QPoint(w - twips(120), h - twips(140));
}

bool frmAccounts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::Resize)
        fitToCanvas();
    return QWidget::eventFilter(watched, event);
}

void frmAccounts::fitToCanvas() {
    // The bars run to the canvas's edges (their controls keep their places, or close up where the canvas is
    // smaller than designed); the panel in view fills the rest.
    const QSize canvas = m_canvas->size();
    Frame2->resize(canvas.width() - Frame2->x(), Frame2->height());
    fitHeader();
    fraCreateAccount->resize(canvas.width() - fraCreateAccount->x(), fraCreateAccount->height());
    m_dateBarRow.fit(fraCreateAccount->width());
    Frame3->resize(Frame3->width(), canvas.height() - Frame3->y());
    fitSideBar();
    fitPanel(selectedEntry());
}

void frmAccounts::fitPanel(int entry) {
    Panel* panel = panelOf(entry);
    if (!panel)
        return;
    panel->resize(m_canvas->width() - panel->x(), m_canvas->height() - panel->y());
    if (LynxGrid* grid = panel->grid()) {
        // The notifications grid is sized with its message boxes by the panel itself (fitContents).
        if (entry != 10)
            grid->resize(panel->width() - twips(1000), panel->height() - twips(1900));
        grid->ColForceFit();
    }
    panel->fitContents();
}

void frmAccounts::GetButtonValue() {
    const int entry = selectedEntry();
    Panel* panel = panelOf(entry);
    if (!panel)
        return;
    panel->move(panelPlace(entry));
    if (entry != 0 && panel->sitsBehindBars())
        panel->lower();
    fitPanel(entry);
    showOnly(panel);
    putRangeInOrder();
    panel->load();
}

void frmAccounts::cmdOK_Click() {
    if (Panel* panel = panelOf(selectedEntry())) {
        putRangeInOrder();
        panel->load();
    }
}

bool frmAccounts::workUnderWay() const {
    return m_busy->isBusy();
}

void frmAccounts::cmdRefresh_Click() {
    // A background refresh under way stops, and this one runs once it has.
    if (m_live && m_live->takesRefresh())
        return;
    putRangeInOrder();
    Panel* panel = panelOf(selectedEntry());
    // Items and groups come quickly, with the window held; the orders may take minutes, and the window
    // stays usable meanwhile.
    if (panel && panel != m_orders && panel->refresh())
        return;
    {
        const BusyIndicator::WindowWorks works(*m_busy, usableWhileDownloading());
        m_orders->refresh();
    }
    if (m_live)
        m_live->copyChangedElsewhere();
    // Whichever panel started it, the header follows the download.
    showOrdersDownloaded();
    // The side bar may have moved on meanwhile: the panel in view now is the one to bring up to date.
    // (My Orders has loaded its list after its download already.)
    Panel* inView = panelOf(selectedEntry());
    const bool waited = inView && inView->waitsForCopy();
    for (Panel* each : m_panels)
        if (each)
            each->copyFree();
    if (inView && inView != m_orders && (waited || inView->reloadsAfterOrders()))
        inView->load();
}

// What the owner can use while the orders download: the side bar, every grid (scroll, sort, find, copy,
// export, print) and the window's own scroll bars.
QList<QWidget*> frmAccounts::usableWhileDownloading() const {
    QList<QWidget*> open;
    for (FlatButton* button : cmdSideBar)
        open.append(button);
    for (LynxGrid* grid : m_canvas->findChildren<LynxGrid*>())
        open.append(grid);
    open.append(m_scroll->horizontalScrollBar());
    open.append(m_scroll->verticalScrollBar());
    return open;
}

} // namespace orvane

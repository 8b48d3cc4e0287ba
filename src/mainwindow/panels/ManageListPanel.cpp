/*
 * Runs the store's item list and group list through one panel, with the differences held in a List
 * of functions and column numbers. Data goes from the service into the local database and from
 * there into the grid, so GetQuery() never touches the grid and GetLoadAll() never uses the
 * network. A switch goes the other way: the service is asked first, and the local row and the cell
 * follow once it has agreed. Code here relies on column 0 holding the row's id and column 1 its
 * name.
 */
#include "ManageListPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "download/ItemGroupsDownload.h"
#include "download/ItemsDownload.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "manage/ItemLists.h"
#include "manage/ListDownloadedAt.h"
#include "manage/StoreSwitch.h"
#include "manage/SwitchRecord.h"
#include "manage/SwitchRequest.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/StoreProfile.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QLabel>

namespace orvane {

ManageListPanel::List ManageListPanel::items() {
    return {5,
            "GetLoadAllItems",
            "GetQueryItems",
            itemColumns,
            itemStateColumn,
            loadAllItemRows,
            [](Database& db, HttpClient& client, const ServiceAddress& address, const QVariant& userId) {
                ItemsDownload(db, client, address).run(userId);
            },
            GetItemActiveOrDeactive,
            SwitchTarget::Item};
}

ManageListPanel::List ManageListPanel::itemGroups() {
    return {6,
            "GetLoadAllItemGroup",
            "GetQueryItemGroup",
            itemGroupColumns,
            itemGroupStateColumn,
            loadAllItemGroupRows,
            [](Database& db, HttpClient& client, const ServiceAddress& address, const QVariant& userId) {
                ItemGroupsDownload(db, client, address).run(userId);
            },
            GetItemGroupActiveOrDeactive,
            SwitchTarget::ItemGroup};
}

// The base class is initialised before m_list, so list.number is read before the list is moved
// from. After that only m_list may be used.
ManageListPanel::ManageListPanel(QWidget* parent, PanelContext context, List list)
    : Panel(parent, std::move(context), QStringLiteral("fra%1").arg(list.number), Panel::heightTwips,
            colours::paleBlue()),
      m_list(std::move(list)) {
    m_grid = makeGrid(this, 120, 120, Panel::widthTwips - 1000, Panel::heightTwips - 1900,
                      QStringLiteral("Grid%1").arg(m_list.number));
    m_grid->setRowNumbers(true);
    addColumns(*m_grid, m_list.columns);
    finishColumns(*m_grid);
    // The state in words and colour; the Delete column stays, drawn as what it is: a button without use.
    m_grid->setButtonTextColor(QStringLiteral("Active"), colours::activeGreen());
    m_grid->setButtonTextColor(QStringLiteral("Inactive"), colours::warningRed());
    // Relies on the Delete column standing directly after the state column in both column tables.
    m_grid->setButtonColumnDisabled(m_list.stateColumn + 1, noDeletionReason());
    lblDownloaded = lineUnderGrid(this, m_grid, QStringLiteral("lblListDownloaded"));
    connect(m_grid, &LynxGrid::CellButtonClick, this, &ManageListPanel::Grid_CellButtonClick);
}

void ManageListPanel::load() {
    run(m_list.loaderName, [this] { GetLoadAll(); });
}

// Needs the grid filled first, since the line also depends on whether the list has rows.
void ManageListPanel::showDownloaded() {
    withErrorBox(this, manageErrorBox(), [this] {
        lblDownloaded->setText(ListDownloadedAt::line(
            m_list.target, ListDownloadedAt::read(m_context.db, m_list.target), m_grid->AllItemCount() > 0));
    });
}

// The list is loaded again whatever became of the download: GetQuery() shows its own failure and
// returns normally, so after a cancel the grid is filled from the unchanged copy.
bool ManageListPanel::refresh() {
    run(m_list.downloadName, [this] { GetQuery(); });
    run(m_list.loaderName, [this] { GetLoadAll(); });
    return true;
}

void ManageListPanel::GetLoadAll() {
    if (withErrorBox(this, manageErrorBox(), [this] { fillGrid(*m_grid, m_list.rows(m_context.db)); }))
        showDownloaded();
}

void ManageListPanel::GetQuery() {
    withErrorBox(this, downloadErrorBox(), [this] {
        const std::unique_ptr<HttpClient> client = m_context.newHttpClient();
        m_list.download(m_context.db, *client, ServiceAddress(m_context.settings), m_context.profile.userId);
        // Recorded after the download has returned, so a failed or cancelled one leaves the
        // earlier time in place.
        ListDownloadedAt::record(m_context.db, m_list.target, Clock::now());
    });
}

// A group's switch reaches every item in it, for every customer: the owner is told how many first.
bool ManageListPanel::groupSwitchAgreed(int row) {
    if (m_list.target != SwitchTarget::ItemGroup)
        return true;
    // Stays 0 when the count fails, so the question then uses the same open wording as for a group
    // with no items in the copy.
    int items = 0;
    withErrorBox(this, manageErrorBox(),
                 [&] { items = itemsInGroup(m_context.db, m_grid->CellText(row, 1)); });
    const QString name = m_grid->CellText(row, 1);
    // The question offers the opposite of the state shown: a cell reading "Active" gives on =
    // false and the "Switch Off" button, while any other text asks to switch on. With 12 items
    // counted, the text speaks of "its 12 items".
    const bool on = m_grid->CellText(row, m_list.stateColumn) != u"Active";
    // None in the local copy may only mean that the items were never downloaded.
    const QString what = items == 0   ? QStringLiteral("it, with whatever items it holds,")
                         : items == 1 ? QStringLiteral("its 1 item")
                                      : QStringLiteral("its %1 items").arg(items);
    const QString text =
        on ? QStringLiteral("Switch the group \"%1\" on? The app shows %2 to every customer again.")
                 .arg(name, what)
           : QStringLiteral("Switch the group \"%1\" off? The app stops showing %2 to every customer.")
                 .arg(name, what);
    return MessageBox::ask(this, text, QCoreApplication::applicationName(),
                           on ? QStringLiteral("Switch On") : QStringLiteral("Switch Off"),
                           QStringLiteral("Cancel"), MessageBox::Icon::Warning);
}

// The pressed row's hidden id and the store's id go to the service as whole numbers of any size.
void ManageListPanel::Grid_CellButtonClick(int row, int column) {
    // The column is tested first, so a click on another button column never brings up the group
    // question.
    if (column != m_list.stateColumn || !groupSwitchAgreed(row))
        return;
    const QString storeId = wholeNumberText(valueAsText(m_context.profile.userId));
    const QString rowId = wholeNumberText(m_grid->CellText(row, 0));
    const bool done = withErrorBox(this, manageErrorBox(), [&] {
        auto client = m_context.newHttpClient();
        m_list.switchRow(*client, ServiceAddress(m_context.settings), storeId, rowId);
    });
    // The service did not confirm the switch, so neither the local copy nor the cell is changed.
    if (!done)
        return;
    // The button shows the new state at once, so a second click is one made on purpose to switch back.
    std::optional<QString> state;
    // The service has already switched the row, so a failure to record it locally is told but does
    // not stop the rest.
    withErrorBox(this, manageErrorBox(), [&] { state = recordSwitch(m_context.db, m_list.target, rowId); });
    // Without a recorded state, the new one is derived from the text still in the cell, so this
    // must come before setCellText() overwrites it.
    const QString now = state.value_or(switchedStateText(m_grid->CellText(row, column)));
    m_grid->setCellText(row, column, now);
    const QString kind =
        m_list.target == SwitchTarget::Item ? QStringLiteral("item") : QStringLiteral("group");
    const QString shows = now == u"Active" ? QStringLiteral("the app shows it to customers")
                                           : QStringLiteral("the app no longer shows it to customers");
    MessageBox::show(
        this, QStringLiteral("The %1 \"%2\" is now %3: %4.").arg(kind, m_grid->CellText(row, 1), now, shows),
        QCoreApplication::applicationName(), MessageBox::Icon::Information);
}

} // namespace orvane

#include "ManageListPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "download/ItemGroupsDownload.h"
#include "download/ItemsDownload.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "manage/ItemLists.h"
#include "manage/StoreSwitch.h"
#include "manage/SwitchRecord.h"
#include "manage/SwitchRequest.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/StoreProfile.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>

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

ManageListPanel::ManageListPanel(QWidget* parent, PanelContext context, List list)
    : Panel(parent, std::move(context), QStringLiteral("fra%1").arg(list.number), Panel::heightTwips,
            colours::paleBlue()),
      m_list(std::move(list)) {
    m_grid = makeGrid(this, 120, 120, Panel::widthTwips - 1000, Panel::heightTwips - 1900,
                      QStringLiteral("Grid%1").arg(m_list.number));
    m_grid->setRowNumbers(true);
    addColumns(*m_grid, m_list.columns);
    finishColumns(*m_grid);
    connect(m_grid, &LynxGrid::CellButtonClick, this, &ManageListPanel::Grid_CellButtonClick);
}

void ManageListPanel::load() {
    run(m_list.loaderName, [this] { GetLoadAll(); });
}

bool ManageListPanel::refresh() {
    run(m_list.downloadName, [this] { GetQuery(); });
    run(m_list.loaderName, [this] { GetLoadAll(); });
    return true;
}

void ManageListPanel::GetLoadAll() {
    withErrorBox(this, manageErrorBox(), [this] { fillGrid(*m_grid, m_list.rows(m_context.db)); });
}

void ManageListPanel::GetQuery() {
    withErrorBox(this, downloadErrorBox(), [this] {
        const std::unique_ptr<HttpClient> client = m_context.newHttpClient();
        m_list.download(m_context.db, *client, ServiceAddress(m_context.settings), m_context.profile.userId);
    });
}

// The pressed row's hidden id and the store's id go to the service as whole numbers of any size.
void ManageListPanel::Grid_CellButtonClick(int row, int column) {
    if (column != m_list.stateColumn)
        return;
    const QString storeId = wholeNumberText(valueAsText(m_context.profile.userId));
    const QString rowId = wholeNumberText(m_grid->CellText(row, 0));
    const bool done = withErrorBox(this, manageErrorBox(), [&] {
        auto client = m_context.newHttpClient();
        m_list.switchRow(*client, ServiceAddress(m_context.settings), storeId, rowId);
    });
    if (!done)
        return;
    // The button shows the new state at once, so a second click is one made on purpose to switch back.
    std::optional<QString> state;
    withErrorBox(this, manageErrorBox(), [&] { state = recordSwitch(m_context.db, m_list.target, rowId); });
    m_grid->setCellText(row, column, state.value_or(switchedStateText(m_grid->CellText(row, column))));
    MessageBox::show(this, QStringLiteral("Done"), QCoreApplication::applicationName());
}

} // namespace orvane

#pragma once

#include "Panel.h"
#include "manage/SwitchRequest.h"
#include "views/GridColumn.h"

#include <QList>
#include <QStringList>

class QLabel;

namespace orvane {

class ServiceAddress;

// A list of the store's items (Manage Items, fra5) or item groups (Manage Group, fra6): Refresh downloads
// it, and a click on a row's state cell asks the service to switch that row on or off; once the service
// has done it, the row and its local copy show the new state.
class ManageListPanel : public Panel {
    Q_OBJECT
public:
    struct List {
        int number; // N of fraN and GridN
        const char* loaderName;
        const char* downloadName;
        GridColumns columns;
        int stateColumn;
        std::function<QList<QStringList>(Database& db)> rows;
        std::function<void(Database& db, HttpClient& client, const ServiceAddress& address,
                           const QVariant& userId)>
            download;
        std::function<void(HttpClient& client, const ServiceAddress& address, const QString& storeId,
                           const QString& rowId)>
            switchRow;
        SwitchTarget target; // the local table whose row follows a switch
    };
    static List items();
    static List itemGroups();

    ManageListPanel(QWidget* parent, PanelContext context, List list);

    void load() override;
    bool refresh() override;
    LynxGrid* grid() const override { return m_grid; }

    // GetLoadAllItems or GetLoadAllItemGroup.
    void GetLoadAll();
    // GetQueryItems or GetQueryItemGroup.
    void GetQuery();
    // Grid5_CellButtonClick or Grid6_CellButtonClick.
    void Grid_CellButtonClick(int row, int column);

private:
    // The line under the list of when it was last downloaded.
    void showDownloaded();
    bool groupSwitchAgreed(int row);

    const List m_list;
    LynxGrid* m_grid = nullptr; // Grid5 or Grid6
    QLabel* lblDownloaded = nullptr;
};

} // namespace orvane

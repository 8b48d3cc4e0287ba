#pragma once

#include "Panel.h"
#include "views/GridColumn.h"

namespace orvane {

// A panel whose grid has its columns and nothing loads yet: Manage Offer Banner (fra7) and Feedbacks (fra8).
class ColumnsOnlyPanel : public Panel {
    Q_OBJECT
public:
    struct List {
        int number; // N of fraN and GridN
        GridColumns columns;
        bool totalsLine;
        // Keeps the row spacing the grid was designed with and fits after painting is on.
        bool designedSpacing;
        // Why the list holds no rows, said inside the empty grid.
        const char16_t* whyEmpty;
    };
    static List offerBanners();
    static List feedbacks();

    ColumnsOnlyPanel(QWidget* parent, PanelContext context, const List& list);

    LynxGrid* grid() const override { return m_grid; }

private:
    LynxGrid* m_grid = nullptr; // Grid7 or Grid8
};

} // namespace orvane

// The columns of every grid of the main window, given once when the window loads.
#include "frmAccounts.h"
#include "platform/widgets/LynxGrid.h"

namespace orvane {

namespace {

constexpr int L = LynxGrid::AlignLeft;
constexpr int C = LynxGrid::AlignCenter;
constexpr int R = LynxGrid::AlignRight;
constexpr int Text = LynxGrid::TypeText;
constexpr int Number = LynxGrid::TypeNumber;
constexpr int Button = LynxGrid::TypeButton;

// One line of the column tables below, its fields in the order the braces fill them. visible
// stands last with a default, so that just the columns switched off have to mention it.
struct ColumnDef {
    const char16_t* caption;
    double width;
    int alignment;
    int type;
    bool visible = true;
};

// Columns go in by list order, and that position is the index used elsewhere. Grid5's "Active" is
// the eighth entry, index 7, and Grid6's is the fourth, index 3; the click handlers compare
// against these numbers, so inserting or moving a column means changing them as well.
void addColumns(LynxGrid& grid, std::initializer_list<ColumnDef> columns) {
    for (const ColumnDef& c : columns)
        grid.AddColumn(QString::fromUtf16(c.caption), c.width, c.alignment, c.type, QString(), QString(), 4,
                       false, 0, c.visible);
}

// The common end of a grid's setup: fit, row spacing, painting on.
void finish(LynxGrid& grid) {
    // Runs after addColumns(), when the columns to be fitted exist; painting comes on last, so the
    // grid is first drawn with its final setup.
    grid.ColForceFit();
    grid.setMinVerticalOffset(2);
    grid.setRedraw(true);
}

} // namespace

// Gives each grid its columns, then its fit and painting. Nothing here removes columns already
// present, so it is meant for one call per window. The order of columns is also the order in which
// the row loaders must deliver their cells.
void frmAccounts::GridColumnLoad1() {
    // The two lists overlap only in part: Grid0, Grid01 and Grid02 have totals without row
    // numbers, Grid1, Grid5, Grid6 and Grid8 have row numbers without totals, and the grids named
    // in both have both.
    for (LynxGrid* grid : {Grid0, Grid01, Grid02, Grid2, Grid3, Grid4, Grid7, Grid10, Grid11})
        grid->setTotalsLine(true);
    for (LynxGrid* grid : {Grid1, Grid2, Grid3, Grid4, Grid5, Grid6, Grid7, Grid8, Grid10, Grid11})
        grid->setRowNumbers(true);

    addColumns(*Grid0, {{u"Mobile", 1500, L, Text}, {u"Bills", 700, C, Number}, {u"Sales", 1200, C, Number}});
    finish(*Grid0);
    addColumns(*Grid01, {{u"Item", 1500, L, Text}, {u"Qty", 700, C, Number}, {u"Sales", 1200, R, Number}});
    finish(*Grid01);
    addColumns(*Grid02, {{u"Group", 1500, L, Text}, {u"Qty", 700, C, Number}, {u"Sales", 1200, C, Number}});
    finish(*Grid02);

    // Two ways of keeping a column out of sight are used here: "ID" and "Items" have width 0 but
    // stay visible to the grid, while "Del." is also switched off with visible = false. They still
    // take up indexes 1, 7 and 12, so cells for the columns after them must not move up. "Qty" and
    // "Value" are text columns here, unlike the number columns of the sales grids.
    addColumns(*Grid1, {{u"Date", 1000, L, Text},
                        {u"ID", 0, L, Text},
                        {u"Order No.", 1120, C, Text},
                        {u"Name", 1500, L, Text},
                        {u"Address", 1450, L, Text},
                        {u"City", 1100, L, Text},
                        {u"Comment", 1000, L, Text},
                        {u"Items", 0, L, Text},
                        {u"Qty", 700, C, Text},
                        {u"Value", 1200, R, Text},
                        {u"Mobile", 1200, L, Text},
                        {u"O.Status", 1200, L, Text},
                        {u"Del.", 0, C, Button, false}});
    // Written out instead of calling finish(), so that the horizontal grid lines are set before
    // painting comes on.
    Grid1->ColForceFit();
    Grid1->setMinVerticalOffset(2);
    Grid1->setGridLines(LynxGrid::LinesHorizontal);
    Grid1->setGridLineWidth(1);
    Grid1->setRedraw(true);

    addColumns(*Grid2,
               {{u"Item Name", 2500, L, Text}, {u"Qty", 700, C, Number}, {u"Sales", 1000, R, Number}});
    finish(*Grid2);
    addColumns(*Grid3,
               {{u"Group Name", 2500, L, Text}, {u"Qty", 700, C, Number}, {u"Sales", 1000, R, Number}});
    finish(*Grid3);
    addColumns(*Grid4, {{u"Date", 2500, L, Text},
                        {u"Bills", 700, C, Number},
                        {u"Qty", 700, C, Number},
                        {u"Sales", 1000, R, Number}});
    finish(*Grid4);

    // Column 0 is hidden and carries the id that Grid5_CellButtonClick reads from the pressed row,
    // so it must stay first.
    addColumns(*Grid5, {{u"BatchID", 0, L, Text, false},
                        {u"Item Name", 2500, L, Text},
                        {u"Batch No.", 1500, L, Text},
                        {u"Group", 1500, L, Text},
                        {u"Sale Price", 800, R, Text},
                        {u"MRP", 800, R, Text},
                        {u"Photo", 800, C, Text},
                        {u"Active", 650, C, Button},
                        {u"Delete", 500, C, Button}});
    finish(*Grid5);
    // As in Grid5, the hidden id must stay in column 0, where Grid6_CellButtonClick looks for it.
    addColumns(*Grid6, {{u"ItemGroupID", 0, L, Text, false},
                        {u"Group Name", 2500, L, Text},
                        {u"Photo", 1000, C, Text},
                        {u"Active", 650, C, Button},
                        {u"Delete", 500, C, Button}});
    finish(*Grid6);
    addColumns(*Grid7, {{u"ItemGroupID", 0, L, Text, false},
                        {u"Banner Title", 2500, L, Text},
                        {u"Photo", 1000, C, Text},
                        {u"Active", 500, C, Button},
                        {u"Delete", 500, C, Button}});
    finish(*Grid7);

    // Unlike the grids with a hidden first column, this one has its "ID" at the end, index 8,
    // hidden by width 0 alone, as "Email" is at index 4.
    addColumns(*Grid8, {{u"Name", 3000, L, Text},
                        {u"City", 1800, L, Text},
                        {u"Phone", 1800, L, Text},
                        {u"Mobile", 1800, L, Text},
                        {u"Email", 0, L, Text},
                        {u"Rating", 1000, C, Text},
                        {u"Date", 1200, C, Text},
                        {u"Feedback", 4500, L, Text},
                        {u"ID", 0, L, Text}});
    // This grid keeps the row spacing it was designed with and fits after painting is on.
    Grid8->setRedraw(true);
    Grid8->ColForceFit();

    // Filled by GetLoadGrid10(), whose rows have to follow this order, starting with the hidden
    // id.
    addColumns(*Grid10, {{u"ID", 0, L, Text, false},
                         {u"Date", 1100, L, Text},
                         {u"Title", 2000, L, Text},
                         {u"Notification Message", 3500, L, Text},
                         {u"Delete", 700, C, Button}});
    finish(*Grid10);
    // The counts, amounts and days are text columns here, centred as they arrive, and there is no
    // id column.
    addColumns(*Grid11, {{u"Customer Name", 2800, L, Text},
                         {u"Mobile", 1800, L, Text},
                         {u"Visits", 1000, C, Text},
                         {u"T.Qty", 1000, C, Text},
                         {u"Bills Amt", 1500, C, Text},
                         {u"Last Visit", 1500, C, Text},
                         {u"Days", 800, C, Text}});
    finish(*Grid11);
}

} // namespace orvane

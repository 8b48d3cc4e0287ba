/*
 * Builds panels that show a grid's headings and a sentence saying why it holds no rows. A static
 * factory describes each list as a List, and the constructor turns that into a grid: frame and
 * names from the number, then columns, spacing and the sentence. The List is read during
 * construction and not kept, so later changes to one have no effect.
 */
#include "ColumnsOnlyPanel.h"

#include "PanelParts.h"
#include "mainwindow/Colours.h"
#include "platform/widgets/LynxGrid.h"

namespace orvane {

namespace {

using Align = GridColumn::Align;
using Type = GridColumn::Type;

constexpr GridColumn offerBannerColumns[] = {{u"ItemGroupID", 0, Align::Left, Type::Text, false},
                                             {u"Banner Title", 2500},
                                             {u"Photo", 1000, Align::Center},
                                             {u"Active", 500, Align::Center, Type::Button},
                                             {u"Delete", 500, Align::Center, Type::Button}};

constexpr GridColumn feedbackColumns[] = {{u"Name", 3000},
                                          {u"City", 1800},
                                          {u"Phone", 1800},
                                          {u"Mobile", 1800},
                                          {u"Email", 0},
                                          {u"Rating", 1000, Align::Center},
                                          {u"Date", 1200, Align::Center},
                                          {u"Feedback", 4500},
                                          {u"ID", 0}};

} // namespace

ColumnsOnlyPanel::List ColumnsOnlyPanel::offerBanners() {
    return {7, offerBannerColumns, true, false,
            u"The store service sends no offer banners to the panel, so this list stays empty."};
}

ColumnsOnlyPanel::List ColumnsOnlyPanel::feedbacks() {
    return {8, feedbackColumns, false, true,
            u"The store service sends no feedback to the panel, so this list stays empty."};
}

// The number names both widgets: 7 gives fra7 and Grid7.
ColumnsOnlyPanel::ColumnsOnlyPanel(QWidget* parent, PanelContext context, const List& list)
    : Panel(parent, std::move(context), QStringLiteral("fra%1").arg(list.number), Panel::heightTwips,
            colours::paleBlue()) {
    m_grid = makeGrid(this, 120, 120, Panel::widthTwips - 1000, Panel::heightTwips - 1900,
                      QStringLiteral("Grid%1").arg(list.number));
    if (list.totalsLine)
        m_grid->setTotalsLine(true);
    m_grid->setRowNumbers(true);
    addColumns(*m_grid, list.columns);
    // The two ways exclude each other: feedbacks() turns painting on and then fits the columns,
    // while offerBanners() leaves its columns to finishColumns().
    if (list.designedSpacing) {
        m_grid->setRedraw(true);
        m_grid->ColForceFit();
    } else {
        finishColumns(*m_grid);
    }
    // Said in the grid itself, where the owner looks for the rows.
    lineInEmptyGrid(m_grid, QString::fromUtf16(list.whyEmpty));
    // Found by caption, not position, so one loop serves both lists: it disables column 4 of the
    // offer banners and matches nothing in the feedbacks, which have no Delete column.
    for (int c = 0; c < m_grid->ColumnCount(); ++c)
        if (m_grid->Column(c).caption == u"Delete")
            m_grid->setButtonColumnDisabled(c, noDeletionReason());
}

} // namespace orvane

/*
 * Lays out four figure tiles above a group of charts and a grid of orders by status, and fills
 * them all from one computed result. load() runs GetLoadPerformance through runSalesView, which
 * calls recompute inside an error box with the context's current range. recompute stores the
 * result in m_shown, then copies it to the labels, the charts and the grid. The grid's export
 * details read the same m_shown, so they describe the range on screen.
 */
#include "StorePerformancePanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/PerformanceCharts.h"
#include "mainwindow/PerformancePalette.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/StoreProfile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Inside the panel (17655 x 9375 twips): as wide as fra1's grid (16655 from 120), a little inset, and down
// to the panel's foot.
constexpr double contentLeft = 240;
constexpr double contentTop = 240;
constexpr double contentWidth = 16535;
constexpr double figuresHeight = 1080;
// 240 + 1080 + 120 = 1440 twips, which leaves a gap of 120 under the figures.
constexpr double chartsTop = contentTop + figuresHeight + 120;
// 9375 - 240 - 1440 = 7695, so the charts end at 9135, as far from the panel's foot as the figures
// are from its top.
constexpr double chartsHeight = 9375 - 240 - chartsTop;
// The orders by status stand in a column right of the charts.
constexpr double statusWidth = 4200;
// 16535 - 4200 - 120 = 12215. The status column then starts at 240 + 12215 + 120 = 12575 and ends
// at 16775, level with the right edge of the figures.
constexpr double chartsWidth = contentWidth - statusWidth - 120;
constexpr double statusLeft = contentLeft + chartsWidth + 120;
constexpr double statusHeadingHeight = 360;

// The parent owns the label. Its palette is copied and changed in the text colour alone, so its
// other colours stay as they were.
QLabel* label(QWidget* parent, const QFont& font, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

StorePerformancePanel::StorePerformancePanel(QWidget* parent, PanelContext context)
    : Panel(parent, std::move(context), QStringLiteral("fra9"), Panel::heightTwips,
            palette::panelBackground()) {

    auto* figures = new QWidget(this);
    placeTwips(figures, contentLeft, contentTop, contentWidth, figuresHeight);
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The order is shared with the Figure enum and with the array in recompute; a change in one of
    // them alone would put a value under the wrong caption.
    const QStringList captions{QStringLiteral("Total sales"), QStringLiteral("Bills"),
                               QStringLiteral("Average bill"), QStringLiteral("Items sold")};
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QFrame(figures);
        // The style sheet selects by this name. QLabel is itself a QFrame, so a rule for plain
        // QFrame would draw the orange edge on the labels inside the tile too.
        tile->setObjectName(QStringLiteral("figure%1").arg(i));
        // An orange edge on a white tile, as the Dashboard marks its headings.
        tile->setStyleSheet(
            QStringLiteral("QFrame#figure%1 { background: white; border-left: 6px solid %2; }")
                .arg(i)
                .arg(palette::orange().name()));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(14, 4, 8, 4);
        column->setSpacing(0);
        QLabel* caption = label(tile, palette::font(12), palette::text());
        caption->setText(captions.at(i));
        // Value and change labels stay empty until recompute fills them, so their pointers are
        // kept; the caption is set once and needs none.
        m_values[i] = label(tile, palette::font(20, true), palette::text());
        m_changes[i] = label(tile, palette::font(10), palette::text());
        column->addWidget(caption);
        column->addWidget(m_values[i]);
        column->addWidget(m_changes[i]);
        // An equal stretch factor makes the four tiles share the row's spare width evenly.
        row->addWidget(tile, 1);
    }

    m_charts = new PerformanceCharts(this);
    placeTwips(m_charts, contentLeft, chartsTop, chartsWidth, chartsHeight);

    QLabel* statusHeading = label(this, palette::font(12, true), palette::text());
    statusHeading->setText(QStringLiteral("Orders by status"));
    placeTwips(statusHeading, statusLeft, chartsTop, statusWidth, statusHeadingHeight);
    // Starts at 1440 + 360 = 1800 and is 7695 - 360 = 7335 high, so its foot is level with that of
    // the charts.
    m_statusGrid = makeGrid(this, statusLeft, chartsTop + statusHeadingHeight, statusWidth,
                            chartsHeight - statusHeadingHeight, QStringLiteral("GridStatus"));
    m_statusGrid->setRowNumbers(true);
    addColumns(*m_statusGrid, StorePerformanceView::statusColumns);
    finishColumns(*m_statusGrid);
    // Reads m_shown when called, not when set: if the date bar has moved on since the last load,
    // the export still names the range its rows belong to.
    m_statusGrid->setExportInfoProvider([this] {
        LynxGridExportInfo info;
        info.title = QStringLiteral("Orders by Status");
        info.storeName =
            m_context.profile.appName.isEmpty() ? m_context.profile.companyName : m_context.profile.appName;
        info.from = m_shown.from;
        info.to = m_shown.to;
        return info;
    });
    // A larger window gives the charts and the orders by status the room; the figures spread across.
    stretchWithPanel({m_charts, m_statusGrid});
}

void StorePerformancePanel::load() {
    runSalesView("GetLoadPerformance", [this] { GetLoadPerformance(); });
}

void StorePerformancePanel::GetLoadPerformance() {
    withErrorBox(this, viewErrorBox(), [this] { recompute(m_context.fromDate(), m_context.toDate()); });
}

void StorePerformancePanel::recompute(const QDate& from, const QDate& to) {
    // The temporary from salesColumns() lives to the end of this statement, long enough for
    // compute. If compute throws, m_shown and the widgets keep the previous range together.
    m_shown = StorePerformanceView(m_context.db, salesColumns().get()).compute(from, to);
    // Pointers into m_shown, valid as long as it is not assigned again; the order is that of the
    // captions.
    const std::array<const PerformanceFigure*, 4> figures{&m_shown.totalSales, &m_shown.bills,
                                                          &m_shown.averageBill, &m_shown.itemsSold};
    for (int i = 0; i < 4; ++i) {
        m_values[i]->setText(figures[i]->text);
        m_changes[i]->setText(figures[i]->changeText + QStringLiteral("   (previous period: ") +
                              figures[i]->previousText + QLatin1Char(')'));
    }
    m_charts->show(m_shown);
    fillGrid(*m_statusGrid, m_shown.salesByStatus);
}

} // namespace orvane

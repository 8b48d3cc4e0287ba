/*
 * Lays out four sales charts in a two by two grid, fills them from one set of performance figures
 * and saves them together as a PNG picture. The top left place is shared by two chart widgets, one
 * for ranges counted in days and one for longer periods, and the chart table points to the one on
 * show. New figures pick that chart first, then go to all four places. Saving starts from the
 * context menu, asks for a path and draws the widget's children into an image.
 */
#include "PerformanceCharts.h"

#include "PerformanceChart.h"
#include "PerformancePalette.h"
#include "platform/widgets/AtomicFile.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/SaveDialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>

namespace orvane {

PerformanceCharts::PerformanceCharts(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QStringList titles{QStringLiteral("Sales per day"), QStringLiteral("Sales by item group"),
                             QStringLiteral("Top 10 items by amount"), QStringLiteral("Bills per weekday")};
    // Row by row: chart 2 goes to row 1, column 0.
    for (int i = 0; i < 4; ++i) {
        m_charts[i] = new PerformanceChart(titles.at(i), this);
        grid->addWidget(m_charts[i], i / 2, i % 2);
    }
    // Both entries stay alive for the widget's lifetime and share cell 0, 0, so one of them must
    // be hidden at any time.
    m_dayCharts = {m_charts[SalesPerDay], new PerformanceChart(titles.at(SalesPerDay), this)};
    grid->addWidget(m_dayCharts[1], 0, 0);
    m_dayCharts[1]->hide();
    m_save = new QAction(QStringLiteral("Save as picture…"), this);
    connect(m_save, &QAction::triggered, this, &PerformanceCharts::askAndSave);
}

void PerformanceCharts::show(const StorePerformance& p) {
    const SalesPeriods periods = salesPeriods(p);
    PerformanceChart* days = m_dayCharts[periods.unit == SalesPeriods::Unit::Day ? 0 : 1];
    if (m_charts[SalesPerDay] != days) {
        // In the place of the other at once, so that its labels are fitted to the width it is shown at.
        days->setGeometry(m_charts[SalesPerDay]->geometry());
        days->setVisible(true);
        m_charts[SalesPerDay]->setVisible(false);
        // Repointed last, because the lines before still need the outgoing chart for its geometry
        // and to hide it.
        m_charts[SalesPerDay] = days;
    }
    // The title says what a point stands for: a week's sales are not read as a day's.
    static const QStringList titles{QStringLiteral("Sales per day"), QStringLiteral("Sales per week"),
                                    QStringLiteral("Sales per month"), QStringLiteral("Sales per year")};
    // The unit's number is the index, so the titles must keep the order of SalesPeriods::Unit.
    days->chart()->setTitle(titles.at(int(periods.unit)));
    days->showPeriods(periods, p.hasSales);
    m_charts[SalesByGroup]->showBars(p.salesByGroup, Qt::Horizontal, palette::blue(),
                                     PerformanceChart::Figures::Amounts, p.hasSales);
    m_charts[TopItems]->showBars(p.topItems, Qt::Horizontal, palette::orange(),
                                 PerformanceChart::Figures::Amounts, p.hasSales);
    m_charts[BillsPerWeekday]->showBars(p.billsPerWeekday, Qt::Vertical, palette::blue(),
                                        PerformanceChart::Figures::Counts, p.hasSales);
}

bool PerformanceCharts::savePicture(const QString& path, QString* reason) {
    // Twice the screen's pixel density: a widget of 800 by 600 at ratio 1.5 gets scale 3 and a
    // picture of 2400 by 1800 pixels.
    const qreal scale = (window() ? window()->devicePixelRatioF() : devicePixelRatioF()) * 2;
    QImage picture(size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    // DrawChildren leaves out the widget's own background, so the image is filled beforehand; a
    // new QImage holds undefined pixels.
    picture.fill(palette::panelBackground());
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Written beside its place and renamed at the end, so a full disk leaves an earlier picture as it was.
    AtomicFile file(path);
    bool saved = file.open(QIODevice::WriteOnly);
    QImageWriter writer(&file, "png");
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    saved = saved && writer.write(picture) && file.commit();
    if (!saved && reason)
        *reason = file.failed() || writer.errorString().isEmpty() ? file.errorString() : writer.errorString();
    return saved;
}

void PerformanceCharts::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The menu does not own the action, which outlives it and serves the next menu too.
    menu.addAction(m_save);
    menu.exec(event->globalPos());
}

void PerformanceCharts::askAndSave() {
    QString path = SaveDialogs::saveFileName(this, QStringLiteral("Save as picture"),
                                             QStringLiteral("store-performance.png"),
                                             QStringLiteral("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    // "report" becomes "report.png", while "report.PNG" stays as typed.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    QString reason;
    if (!savePicture(path, &reason))
        MessageBox::show(this,
                         QStringLiteral("The picture could not be saved as %1: %2")
                             .arg(QDir::toNativeSeparators(path), reason),
                         QStringLiteral("Store Performance"), MessageBox::Icon::Warning);
}

} // namespace orvane

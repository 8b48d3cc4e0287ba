/*
 * Lays a grid out on pages and paints them. The texts are measured with the device's own font
 * metrics first, because their summed widths choose the page's orientation, which has to be
 * settled before the painter starts. The opened page then gives the lines per page and the page
 * count, needed for the foot of the very first page. One running line number goes through the rows
 * and the optional totals line from page to page, and one lambda draws captions, rows and totals
 * over the same column widths.
 */
#include "LynxGridPrint.h"

#include "LynxGrid.h"
#include "platform/base/ValueText.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace orvane::gridexport {

namespace {

constexpr int sampledRows = 2000; // rows measured for the columns' natural widths

QFont pointFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Carlito"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Only the two lowest bits choose the side: 1 is centred, 2 is right, 0 and 3 are left. A column's
// default alignment of 4 gives 4 & 3 = 0, so it prints left.
Qt::Alignment horizontal(int alignment) {
    switch (alignment & 3) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The two lists run in parallel: widths.at(k) belongs to the grid column numbered columns.at(k).
struct Layout {
    QList<int> columns;
    QList<double> widths; // device units
    double padding = 0;
};

// The widths the columns' texts ask for: the widest of the caption, the totals and a sample of the rows.
QList<double> naturalWidths(const LynxGrid& grid, const QList<int>& columns, const QList<int>& rows,
                            const QFontMetricsF& body, const QFontMetricsF& bold, double padding) {
    QList<double> widths;
    for (const int c : columns)
        widths.append(bold.horizontalAdvance(grid.Column(c).caption));
    // Whole division keeps the step at 1 up to 3999 rows, so all of those are measured; 5000 rows
    // give a step of 2 and 2500 measured rows. A longer text in a skipped row does not widen its
    // column.
    const qsizetype step = std::max<qsizetype>(1, rows.size() / sampledRows);
    for (qsizetype i = 0; i < rows.size(); i += step) {
        // A row's texts are numbered by grid column, not by place in the print, and may be fewer
        // than the columns.
        const QStringList texts = grid.RowTexts(rows.at(i));
        for (qsizetype k = 0; k < columns.size(); ++k)
            if (columns.at(k) < texts.size())
                widths[k] = std::max(widths[k], body.horizontalAdvance(texts.at(columns.at(k))));
    }
    if (grid.TotalsLine())
        for (qsizetype k = 0; k < columns.size(); ++k)
            widths[k] = std::max(widths[k], bold.horizontalAdvance(grid.TotalText(columns.at(k))));
    // Room on both sides of the text; drawCells takes the same 2 * padding off again.
    for (double& width : widths)
        width += 2 * padding;
    return widths;
}

// Turns a copy of the device's layout, so asking for a width leaves the device as it is. Inches
// times dots per inch gives device units, comparable with the font metrics.
double paintWidth(const QPagedPaintDevice& device, QPageLayout::Orientation orientation) {
    QPageLayout layout = device.pageLayout();
    layout.setOrientation(orientation);
    return layout.paintRect(QPageLayout::Inch).width() * device.logicalDpiX();
}

} // namespace

WorkOutcome printGrid(const LynxGrid& grid, QPagedPaintDevice& device, const LynxGridExportInfo& info,
                      const QDateTime& printed, const WorkProgressFn& progress) {
    // Set before any width is asked for, because paintRect leaves the margins out.
    device.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    const QFont body = pointFont(9);
    const QFont bold = pointFont(9, true);
    const QFont titleFont = pointFont(14, true);
    const QFontMetricsF bodyMetrics(body, &device);
    const QFontMetricsF boldMetrics(bold, &device);
    const double padding = bodyMetrics.averageCharWidth() * 0.6;

    Layout layout;
    layout.columns = exportedColumns(grid);
    const QList<int> rows = allRows(grid);
    layout.widths = naturalWidths(grid, layout.columns, rows, bodyMetrics, boldMetrics, padding);
    double needed = 0;
    for (const double width : layout.widths)
        needed += width;
    // Decided before painter.begin(): once painting has begun, a new orientation would not apply
    // to the page already open.
    const bool landscape = needed > paintWidth(device, QPageLayout::Portrait);
    device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    QPainter painter;
    if (!painter.begin(&device))
        return WorkOutcome::Failed;
    const QRectF page(0, 0, device.width(), device.height());
    // Every column shrinks by the same factor: 12000 units needed on a page of 9000 make each one
    // 0.75 of its width. The font keeps its size, so a long text can be cut off at its cell's
    // edge.
    if (needed > page.width())
        for (double& width : layout.widths)
            width *= page.width() / needed;

    const QFontMetricsF titleMetrics(titleFont, &device);
    const double line = bodyMetrics.height() * 1.35;
    // The title, the line with the store's name and printing time, and one empty line above the
    // captions; a date range takes a line more. The page loop must draw no more than this above
    // headerHeight.
    double headerHeight = titleMetrics.height() + line * 2;
    if (info.hasRange())
        headerHeight += line;
    const double footerHeight = line * 1.5;
    // The captions' line and a fifth of a line of air below its rule.
    const double rowsTop = headerHeight + line * 1.2;
    const qsizetype lines = rows.size() + (grid.TotalsLine() ? 1 : 0);
    // At least one line, so that a very low page still moves the print forward.
    const qsizetype linesPerPage =
        std::max<qsizetype>(1, static_cast<qsizetype>((page.height() - rowsTop - footerHeight) / line));
    // Rounded up: 95 lines at 40 a page give (95 + 39) / 40 = 3 pages. A grid without lines still
    // gets one page with its captions.
    const qsizetype pages = std::max<qsizetype>(1, (lines + linesPerPage - 1) / linesPerPage);
    const QString printedText = QStringLiteral("Printed ") + gridDateText(printed.date()) + u' ' +
                                QLocale::c().toString(printed.time(), QStringLiteral("hh:mm"));

    // useColumnIndex tells how texts is numbered: by grid column for a row's texts, by place in
    // the print for captions and totals. With columns 0 and 2 printed, the second cell reads texts
    // 2 of a row but texts 1 of the captions.
    const auto drawCells = [&](double top, const QStringList& texts, bool useColumnIndex) {
        double left = 0;
        for (qsizetype k = 0; k < layout.columns.size(); ++k) {
            const int column = layout.columns.at(k);
            const qsizetype at = useColumnIndex ? column : k;
            const QRectF cell(left + padding, top, layout.widths.at(k) - 2 * padding, line);
            if (at < texts.size())
                painter.drawText(cell, int(horizontal(grid.Column(column).alignment) | Qt::AlignVCenter),
                                 texts.at(at));
            left += layout.widths.at(k);
        }
    };
    // Summed again, since the widths may have been narrowed after needed was counted.
    double tableWidth = 0;
    for (const double width : layout.widths)
        tableWidth += width;
    // A two-hundredth of an inch, 3 units at 600 dpi, and never thinner than one unit.
    const QPen rule(QColor(0x80, 0x80, 0x80), std::max(1.0, device.logicalDpiY() / 200.0));

    QStringList captions;
    for (const int c : layout.columns)
        captions.append(grid.Column(c).caption);
    // Counts lines across pages and is not reset, so each page goes on where the one before ended.
    qsizetype next = 0;
    for (qsizetype pageNumber = 1; pageNumber <= pages; ++pageNumber) {
        // begin() has already opened the first page; only the later ones are asked for.
        if (pageNumber > 1 && !device.newPage()) {
            painter.end();
            return WorkOutcome::Failed;
        }
        painter.setPen(Qt::black);
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, page.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         info.title);
        painter.setFont(body);
        double top = titleMetrics.height();
        painter.drawText(QRectF(0, top, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                         info.storeName);
        painter.drawText(QRectF(0, top, page.width(), line), Qt::AlignRight | Qt::AlignVCenter, printedText);
        top += line;
        if (info.hasRange()) {
            painter.drawText(QRectF(0, top, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("From ") + gridDateText(info.from) + QStringLiteral(" to ") +
                                 gridDateText(info.to));
            top += line;
        }

        top = headerHeight;
        painter.fillRect(QRectF(0, top, tableWidth, line), QColor(0xE6, 0xE6, 0xE6));
        painter.setFont(bold);
        drawCells(top, captions, false);
        painter.setPen(rule);
        painter.drawLine(QPointF(0, top + line), QPointF(tableWidth, top + line));
        painter.setPen(Qt::black);
        top = rowsTop;
        painter.setFont(body);
        // Uses the same linesPerPage and lines as the page count, so the last page ends with the
        // last line.
        for (qsizetype n = 0; n < linesPerPage && next < lines; ++n, ++next) {
            // lines exceeds the number of rows only when there is a totals line, so the other
            // branch runs once at most.
            if (next < rows.size()) {
                drawCells(top, grid.RowTexts(rows.at(next)), true);
            } else {
                painter.setPen(rule);
                painter.drawLine(QPointF(0, top), QPointF(tableWidth, top));
                painter.setPen(Qt::black);
                painter.setFont(bold);
                QStringList totals;
                for (const int c : layout.columns)
                    totals.append(grid.TotalText(c));
                drawCells(top, totals, false);
                painter.setFont(body);
            }
            top += line;
        }
        painter.drawText(QRectF(0, page.height() - line, page.width(), line),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pages));
        // Asked after each finished page. The totals line is not a row, hence the cap at
        // rows.size(). A stop ends the painter with the pages drawn so far already given to the
        // device.
        if (progress && !progress(std::min<qsizetype>(next, rows.size()), rows.size())) {
            painter.end();
            return WorkOutcome::Stopped;
        }
    }
    painter.end();
    return WorkOutcome::Done;
}

} // namespace orvane::gridexport

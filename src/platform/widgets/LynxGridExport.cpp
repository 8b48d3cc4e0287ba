/*
 * Turns a grid's visible columns and chosen rows into tab-separated text, an HTML table or CSV,
 * and proposes a file name for the result. The three formats share forEachLine(), which hands over
 * the captions, then the rows, then the totals line, so they agree on columns and order; each
 * format only adds its own escaping. writeCsv() sends its output to the device in chunks and lets
 * a progress callback stop it, while the others build one string in memory.
 */
#include "LynxGridExport.h"

#include "LynxGrid.h"
#include "platform/base/ValueText.h"

#include <QIODevice>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace orvane::gridexport {

namespace {

// Each tab or line break is replaced one for one, so a CRLF becomes two blanks.
QString plainCell(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// Accepts forms such as "12", "12.", ".5", "-3.50" and "1e5". An empty text, a lone sign and a
// number with a comma such as "1,234" do not match.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    return number.match(text).hasMatch();
}

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

// Calls line(cells, isCaptions) once for the captions, once for each row and once for the totals
// line, the last only if the caller asks for it and the grid shows one. The same list is refilled
// between calls, so a callback must not keep a reference to it. There is no way to break off: a
// callback that has finished early has to ignore the remaining calls.
template <typename Line>
void forEachLine(const LynxGrid& grid, const QList<int>& rows, bool totals, Line&& line) {
    const QList<int> columns = exportedColumns(grid);
    QStringList cells;
    cells.reserve(columns.size());
    for (const int c : columns)
        cells.append(grid.Column(c).caption);
    line(cells, true);
    for (const int row : rows) {
        const QStringList texts = grid.RowTexts(row);
        cells.clear();
        // A row with fewer texts than columns is filled up with empty cells, which keeps later
        // cells under their captions.
        for (const int c : columns)
            cells.append(c < texts.size() ? texts.at(c) : QString());
        line(cells, false);
    }
    if (totals && grid.TotalsLine()) {
        cells.clear();
        for (const int c : columns)
            cells.append(grid.TotalText(c));
        line(cells, false);
    }
}

} // namespace

QList<int> exportedColumns(const LynxGrid& grid) {
    QList<int> columns;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        if (grid.Column(c).visible && grid.Column(c).width > 0)
            columns.append(c);
    return columns;
}

QList<int> allRows(const LynxGrid& grid) {
    QList<int> rows(grid.ItemCount());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// A row can lie in several selection ranges, so the rows are sorted and doubles removed: ranges 5
// to 6 and 2 to 5 give 2, 3, 4, 5, 6. Indexes from ItemCount() upwards are left out, which is
// where the model puts its totals line. Without a selection model the list is empty.
QList<int> selectedRows(const LynxGrid& grid) {
    QList<int> rows;
    if (const QItemSelectionModel* selection = grid.selectionModel()) {
        for (const QItemSelectionRange& range : selection->selection())
            for (int row = range.top(); row <= range.bottom(); ++row)
                if (row < grid.ItemCount())
                    rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString tsvText(const LynxGrid& grid, const QList<int>& rows, bool totals) {
    QString text;
    forEachLine(grid, rows, totals, [&text](const QStringList& cells, bool) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += u'\t';
            text += plainCell(cells.at(i));
        }
        text += u'\n';
    });
    return text;
}

QString htmlTable(const LynxGrid& grid, const QList<int>& rows, bool totals) {
    // Must be the same list forEachLine() works out for itself, because cell i takes its alignment
    // from columns.at(i).
    const QList<int> columns = exportedColumns(grid);
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>\n");
    forEachLine(grid, rows, totals, [&](const QStringList& cells, bool captions) {
        html += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // The two low bits hold the horizontal alignment: 1 is centre, 2 is right, and
            // anything else is left to the browser's default.
            const int alignment = grid.Column(columns.at(i)).alignment & 3;
            const QString tag = captions ? QStringLiteral("th") : QStringLiteral("td");
            html += u'<' + tag;
            if (alignment == 1)
                html += QStringLiteral(" align=\"center\"");
            else if (alignment == 2)
                html += QStringLiteral(" align=\"right\"");
            html += u'>' + cells.at(i).toHtmlEscaped() + QStringLiteral("</") + tag + u'>';
        }
        html += QStringLiteral("</tr>\n");
    });
    html += QStringLiteral("</table></body></html>\n");
    return html;
}

// The result has no parent, so it belongs to the caller until it is handed to something that takes
// ownership, as QClipboard::setMimeData() does.
QMimeData* mimeData(const LynxGrid& grid, const QList<int>& rows, bool totals) {
    auto* data = new QMimeData;
    data->setText(tsvText(grid, rows, totals));
    data->setHtml(htmlTable(grid, rows, totals));
    return data;
}

// For example, =A1 becomes "'=A1" with the quotes, a"b becomes "a""b", and -3.50 stays as it is.
// The apostrophe goes in before the scan for special characters, so the rest of a formula text is
// still escaped like any other.
QString csvField(const QString& text) {
    QString field = text;
    bool quote = false;
    if (looksLikeFormula(field) && !isPlainNumber(field)) {
        field.prepend(u'\'');
        quote = true;
    }
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

WorkOutcome writeCsv(const LynxGrid& grid, QIODevice& out, const WorkProgressFn& progress) {
    constexpr qint64 rowsPerChunk = 4096;
    const qint64 total = grid.ItemCount();
    // The chunk starts out with the three bytes of the byte-order mark, so they go out with the
    // first write.
    QByteArray chunk("\xEF\xBB\xBF");
    // The captions raise this to 0, which the done > 0 test below keeps from triggering a write;
    // the first chunk leaves after row 4096.
    qint64 done = -1; // the captions line is not a row
    bool stopped = false;
    bool failed = false;
    QString line;
    forEachLine(grid, allRows(grid), true, [&](const QStringList& cells, bool) {
        if (stopped || failed)
            return;
        line.clear();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += u',';
            line += csvField(cells.at(i));
        }
        line += QStringLiteral("\r\n");
        chunk += line.toUtf8();
        if (++done % rowsPerChunk == 0 && done > 0) {
            failed = out.write(chunk) != chunk.size();
            chunk.clear();
            // The totals line is counted too, so done can pass the row count by one: 4095 rows
            // plus totals make 4096, reported as 4095 of 4095.
            if (progress && !progress(std::min(done, total), total))
                stopped = true;
        }
    });
    // Writes what is left over since the last full chunk. After a stop the remainder is dropped,
    // but chunks already written stay in the device.
    if (failed || (!stopped && out.write(chunk) != chunk.size()))
        return WorkOutcome::Failed;
    // The closing report can still turn the result into Stopped, although by then all the data has
    // been written.
    if (stopped || (progress && !progress(total, total)))
        return WorkOutcome::Stopped;
    return WorkOutcome::Done;
}

QString proposedFileName(const LynxGridExportInfo& info, const QString& suffix) {
    QString name = info.title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("List");
    if (info.hasRange())
        name += u' ' + gridDateText(info.from) + QChar(0x2013) + gridDateText(info.to);
    // Cleaning comes after the date range is added, so it covers title and dates alike:
    // "Sales/June" with suffix "csv" gives "Sales June.csv". The suffix is added afterwards,
    // unchanged and without its own dot.
    static const QRegularExpression refused(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])"));
    name.replace(refused, QStringLiteral(" "));
    return name + u'.' + suffix;
}

} // namespace orvane::gridexport

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;
class QMimeData;

namespace orvane {

class LynxGrid;

// What a grid's copies, files and printouts are called and headed with; the window that shows the grid
// knows it, the grid asks for it when it needs it.
struct LynxGridExportInfo {
    QString title; // the list's name, e.g. the panel's
    QString storeName;
    QDate from; // the date range the list shows; null dates for lists without one
    QDate to;
    bool hasRange() const { return from.isValid() && to.isValid(); }
};

// Told how far long work is (done of total); answers false to stop it.
using WorkProgressFn = std::function<bool(qint64 done, qint64 total)>;
// How long work ended.
enum class WorkOutcome { Done, Stopped, Failed };

// The texts a grid hands on: the columns that show (not hidden, not zero-width; the row numbers are no
// column), the rows in view in the grid's own texts, and the totals line when the grid shows one.
namespace gridexport {

QList<int> exportedColumns(const LynxGrid& grid);
// Every row in view, in order.
QList<int> allRows(const LynxGrid& grid);
// The selected rows, in order.
QList<int> selectedRows(const LynxGrid& grid);

// Tab-separated lines: the captions, the rows, the totals line (when `totals`); tabs and line breaks inside a
// text become blanks so they cannot split it.
QString tsvText(const LynxGrid& grid, const QList<int>& rows, bool totals = true);
// The same as an HTML table, for programs that take one.
QString htmlTable(const LynxGrid& grid, const QList<int>& rows, bool totals = true);
// Both, for the clipboard.
QMimeData* mimeData(const LynxGrid& grid, const QList<int>& rows, bool totals = true);

// One CSV field (RFC 4180): quoted when it holds a comma, quote or line break, quotes doubled. A text a
// spreadsheet would run as a formula (a leading =, +, -, @, tab or carriage return) gets a leading
// apostrophe inside quotes, unless it is a plain number such as -3.50.
QString csvField(const QString& text);
// The whole grid as CSV: UTF-8 with a byte-order mark, CRLF after each record, the same columns and
// texts as tsvText over every row.
WorkOutcome writeCsv(const LynxGrid& grid, QIODevice& out, const WorkProgressFn& progress = {});

// "<title> <from>–<to>.<suffix>" (dates dd-MM-yyyy), or "<title>.<suffix>" without a range; characters
// that file systems refuse become blanks.
QString proposedFileName(const LynxGridExportInfo& info, const QString& suffix);

} // namespace gridexport

} // namespace orvane

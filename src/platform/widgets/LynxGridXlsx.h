#pragma once

#include "LynxGridExport.h"

namespace orvane::gridexport {

// How a column's cells go into a spreadsheet: a text stays a text whatever it looks like ("+919812345678",
// "007"); amounts ("0.00" texts) become numbers shown "0.00"; dd-MM-yyyy texts become dates shown so;
// a number column's quantities and counts become plain numbers.
enum class SheetCell { Text, Number, Amount, Date };

// Told from the column's type and every text it holds in view (rows and totals line): a column is a date
// or amount column only when each of its non-empty rows is one, and a number column only when the grid
// declares it a number column and each text is a plain number; every other column is text.
QList<SheetCell> sheetCells(const LynxGrid& grid, const QList<int>& columns);

// The rows a sheet can hold besides the captions and the totals line.
qsizetype sheetRowCapacity(const LynxGrid& grid);

// The whole grid as an Excel workbook (.xlsx) at `path`, a file the caller owns (the writer makes it by
// name): one sheet named after `title`, the same columns and rows as writeCsv, the captions bold and
// frozen on top, the totals line last and bold. `workFolder` takes the writer's own temporary files.
// On failure `reason` says why.
WorkOutcome writeXlsx(const LynxGrid& grid, const QString& path, const QString& title,
                      const QString& workFolder, const WorkProgressFn& progress, QString& reason);

} // namespace orvane::gridexport

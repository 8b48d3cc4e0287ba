#pragma once

#include "LynxGridExport.h"

#include <QDateTime>

class QPagedPaintDevice;

namespace orvane::gridexport {

// Prints the rows in view of a grid on a printer or PDF writer: on top of every page the list's title, the
// store's name, the date range and when it was printed, then the captions; the rows in the grid's texts
// and alignments; the totals line after the last row; "Page n of m" at the bottom. Portrait when the
// columns fit it, landscape otherwise (narrowed to the page when they fit neither).
WorkOutcome printGrid(const LynxGrid& grid, QPagedPaintDevice& device, const LynxGridExportInfo& info,
                      const QDateTime& printed, const WorkProgressFn& progress = {});

} // namespace orvane::gridexport

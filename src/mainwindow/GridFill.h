#pragma once

#include <QList>
#include <QStringList>

namespace orvane {

class LynxGrid;

// Loads a grid the one way every list loads: painting off and Clear; per row AddItem with the text of
// column 0 and CellText for the others; painting on, Refresh, ColForceFit.
void fillGrid(LynxGrid& grid, const QList<QStringList>& rows);

} // namespace orvane

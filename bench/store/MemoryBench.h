#pragma once

#include <QString>

namespace orvane::bench {

struct MemoryFigures {
    double baseMiB = 0;  // resident with the main window shown, before My Orders loads
    double peakMiB = 0;  // the process's peak resident size during the load
    double afterMiB = 0; // resident once the grid holds every order
    int orders = 0;
    double loadMs = 0; // the rows read and the grid filled and painted, in a process that did nothing else
};

// In this process (a fresh one): the main window on the file, then My Orders with every order.
// streamed: rows handed to the grid one by one (GridFiller) instead of the whole list, then fillGrid.
MemoryFigures memoryWithAllOrders(const QString& dbPath, const QString& password, bool streamed);

// Runs memoryWithAllOrders in a child process of this program, so earlier work does not count.
MemoryFigures memoryInChild(const QString& dbPath, const QString& password, bool streamed);

} // namespace orvane::bench

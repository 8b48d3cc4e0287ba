#pragma once

#include <QString>

namespace orvane {
class Database;
}

namespace orvane::bench {

// The engine's best for the rows the download wrote: Inventory's rows read into memory as the engine's
// own values, then written into a fresh encrypted file with the same tables and indexes by one prepared
// INSERT in one transaction. Returns the milliseconds of the write alone.
double engineLimitMs(Database& source, const QString& freshPath, const QString& password);

} // namespace orvane::bench

#pragma once

#include "SwitchRequest.h"

#include <QString>
#include <optional>

namespace orvane {

class Database;

// Records in the local copy that the service has switched one item (Batch) or item group (ItemGroup):
// its ON1 turns from Active (0 or empty) to 1, or from Inactive to 0, as the service's flag does.
// Returns the state the row shows now ("Active" or "Inactive"); nothing when the local copy holds no row
// with that id. Throws DbError.
std::optional<QString> recordSwitch(Database& db, SwitchTarget target, const QString& id);

// The other state of a shown state text.
QString switchedStateText(const QString& shown);

} // namespace orvane

#pragma once

namespace orvane {

class Database;

// A file written by an earlier version has no ready My Orders rows, or older ones than its lines: they
// are made once at start, behind the busy pointer, as soon as the login window is up. Should that fail
// (a read-only file), My Orders groups the lines itself as before.
void makeReadyRowsAtStart(Database& db);

} // namespace orvane

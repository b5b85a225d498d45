// The SQLite schema: one table per stored record class (record_tables.h),
// the accounts and the sessions.
#pragma once

#include "platform/portal/server/sqlite_database.h"

namespace ostrel {

inline constexpr int kSchemaVersion = 1;

// Creates every table and index in a new database and switches it to
// write-ahead logging.
void CreateSchema(TSqliteConnection& connection);
// Raises ESqliteError when the database was not made by this server version.
void CheckSchema(TSqliteConnection& connection);

} // namespace ostrel

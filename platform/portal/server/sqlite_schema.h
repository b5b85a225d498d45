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
// Adds, when missing, the definition version: a counter that triggers raise
// whenever a definition record (any stored class but boards and test
// results) is added, changed or removed, by this server or by any other
// program. Cached class info answers are kept while it stays the same.
void EnsureDefinitionVersion(TSqliteConnection& connection);
// True for the tables whose records are definitions (class info classes).
bool IsDefinitionTable(const TRecordTable& table);

} // namespace ostrel

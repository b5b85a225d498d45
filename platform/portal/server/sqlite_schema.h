// The SQLite schema: one table per stored record class (record_tables.h),
// the accounts, the sessions and the wrong passwords; its version and the steps that bring a
// database of an earlier version up to it.
#pragma once

#include "platform/portal/server/sqlite_database.h"

namespace ostrel {

// 1: every record table keyed by its row number.
// 2: test results stored board by board (IsStoredByBoard).
// 3: the yield counters (yield_tables.h), kept by every test result stored.
// 4: the wrong passwords counted per user name and address, and the
// database's identity.
inline constexpr int kSchemaVersion = 4;

// Creates every table and index in a new database and switches it to
// write-ahead logging.
void CreateSchema(TSqliteConnection& connection);
// Brings a database made by an earlier version of this server up to
// kSchemaVersion, each step in one transaction (a crash leaves the database
// as it was before the step). Raises ESqliteError, changing nothing, for a
// database this server did not make or that a later version made.
void UpgradeSchema(TSqliteConnection& connection);
// Adds, when missing, the definition version: a counter that triggers raise
// whenever a definition record (any stored class but boards and test
// results) is added, changed or removed, by this server or by any other
// program. Cached class info answers are kept while it stays the same.
void EnsureDefinitionVersion(TSqliteConnection& connection);
// True for the tables whose records are definitions (class info classes).
bool IsDefinitionTable(const TRecordTable& table);
// True for the test results: a table without row ids keyed on (BoardGUID,
// Id), so that a board's results lie together on a page or two, in the order
// they were stored. Their Id is given by the insert, one more than
// TestResultIds.LastId, which a trigger keeps at the largest Id stored.
bool IsStoredByBoard(const TRecordTable& table);

} // namespace ostrel

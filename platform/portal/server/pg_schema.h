// The PostgreSQL schema: one table per stored record class (record_tables.h),
// the accounts, the sessions, the wrong passwords, the definition version and
// the database's identity, with the names
// folded to lower case so that hand-written SQL finds them unquoted.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/record_tables.h"

#include <string>
#include <string_view>

namespace ostrel {

// 1: every record table keyed by its row number, test results indexed by
// board, unique identifiers and account names unique without regard to ASCII
// letter case, sessions and the definition version in the database.
// 2: the yield counters (yield_tables.h), kept by every test result stored.
// 3: the wrong passwords counted per user name and address, and the
// database's identity.
inline constexpr int kPgSchemaVersion = 3;

// A table or column name as the schema has it: lower case, quoted.
std::string PgName(std::string_view name);
// The SQL expression folding a text expression's ASCII letters to lower case
// (the same for every database locale), as the unique indexes use it.
std::string PgFolded(const std::string& expression);

enum class TPgSchemaOpening { CreateNew, Existing };
// Creates the schema in a database holding none (CreateNew), or checks that
// the database holds one of kPgSchemaVersion (Existing), upgrading one of an
// earlier version in place in one transaction. Raises EPgError, changing
// nothing, for a database that already holds one (CreateNew), holds none, or
// was made by a later server version. Concurrent starts on one database take
// turns.
void OpenPgSchema(TPgConnection& connection, TPgSchemaOpening opening);

} // namespace ostrel

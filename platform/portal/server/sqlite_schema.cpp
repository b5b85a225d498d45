#include "platform/portal/server/sqlite_schema.h"

#include "platform/portal/server/sqlite_yield_sql.h"
#include "platform/portal/server/yield_recording.h"
#include "platform/portal/server/yield_tables.h"

#include <chrono>
#include <iostream>

namespace ostrel {

namespace {

const char* ColumnType(TColumnKind kind) {
    switch (kind) {
    case TColumnKind::Text:
        return "TEXT NOT NULL DEFAULT ''";
    case TColumnKind::DateTime:
        return "REAL";
    default:
        return "INTEGER";
    }
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

std::string CreateTableSql(const TRecordTable& table) {
    bool byBoard = IsStoredByBoard(table);
    std::string sql = "CREATE TABLE " + Quoted(table.Name) +
                      (byBoard ? " (Id INTEGER NOT NULL, GUID TEXT NOT NULL"
                               : " (Id INTEGER PRIMARY KEY, GUID TEXT NOT NULL UNIQUE") +
                      ", OwnerGUID TEXT NOT NULL DEFAULT '', LastModifiedDate REAL";
    for (const auto& column : table.Columns) {
        sql += ", " + Quoted(column.Name) + " " + ColumnType(column.Kind);
    }
    if (table.Name == "PRT_Attachment") {
        sql += ", Content BLOB";
    }
    return sql + (byBoard ? ", PRIMARY KEY (BoardGUID, Id)) WITHOUT ROWID;\n" : ");\n");
}

// The test results' GUID index and the keeper of their largest Id, which
// starts at lastId (an SQL expression).
std::string TestResultIdsSql(const std::string& lastId) {
    return "CREATE UNIQUE INDEX EPM_TestResult_GUID ON EPM_TestResult(GUID);\n"
           "CREATE TABLE TestResultIds (Id INTEGER PRIMARY KEY CHECK (Id = 1), "
           "LastId INTEGER NOT NULL);\n"
           "INSERT INTO TestResultIds (Id, LastId) VALUES (1, " +
           lastId +
           ");\n"
           "CREATE TRIGGER EPM_TestResult_LastId AFTER INSERT ON EPM_TestResult BEGIN "
           "UPDATE TestResultIds SET LastId = NEW.Id WHERE LastId < NEW.Id; END;\n";
}

// The wrong passwords counted per user name and address, and the random
// identity of the database.
std::string SharedStateSql() {
    return "CREATE TABLE WrongPasswords (Key TEXT PRIMARY KEY, Count INTEGER NOT NULL, "
           "LastWrong REAL NOT NULL) WITHOUT ROWID;\n"
           "CREATE INDEX WrongPasswords_LastWrong ON WrongPasswords(LastWrong);\n"
           "CREATE TABLE DatabaseIdentity (Id INTEGER PRIMARY KEY CHECK (Id = 1), "
           "Identity TEXT NOT NULL);\n"
           "INSERT INTO DatabaseIdentity (Id, Identity) VALUES (1, lower(hex(randomblob(8))));\n";
}

int64_t UserVersion(TSqliteConnection& connection) {
    TStatementUse version(connection, "PRAGMA user_version;");
    return version->Step() ? version->Integer(0) : 0;
}

// Version 1 to 2: the test results move from a table keyed by row number
// (stored in the order they came, a board's results scattered over the whole
// table) into one keyed on (BoardGUID, Id), keeping their Ids. The old rows
// are read in one pass over the table (not through an index, which would
// visit its pages at random), sorted by board and appended, so every page of
// the new table is written once and full; the GUID index is built after the
// rows in one sorted pass too.
void StoreTestResultsByBoard(TSqliteConnection& connection) {
    const TRecordTable& results = *FindRecordTable("EPM_TestResult");
    std::string columns = "Id, GUID, OwnerGUID, LastModifiedDate";
    for (const auto& column : results.Columns) {
        columns += ", " + Quoted(column.Name);
    }
    connection.Execute("ALTER TABLE EPM_TestResult RENAME TO EPM_TestResult_Version1;\n" +
                       CreateTableSql(results) + "INSERT INTO EPM_TestResult (" + columns +
                       ") SELECT " + columns +
                       " FROM EPM_TestResult_Version1 NOT INDEXED ORDER BY BoardGUID, Id;\n" +
                       TestResultIdsSql("(SELECT COALESCE(MAX(Id), 0) FROM "
                                        "EPM_TestResult_Version1)") +
                       "DROP TABLE EPM_TestResult_Version1;\n");
}

// Version 2 to 3: the yield counters, filled from the results stored so far.
void AddYieldCounters(TSqliteConnection& connection) {
    connection.Execute(YieldSchemaSql(" WITHOUT ROWID"));
    TSqliteYieldSql sql(connection);
    RecountYield(sql);
}

// Version 3 to 4: the wrong passwords, kept by the servers in memory before,
// and the database's identity.
void AddSharedState(TSqliteConnection& connection) {
    connection.Execute(SharedStateSql());
}

// Leaves write-ahead logging for a rollback journal, so that the pages an
// upgrade adds go into the database file once, with only the pages it
// changes copied to the journal (a log would hold all of them, and a
// checkpoint would write them a second time). False, staying with the log,
// when another connection has the database open.
bool UseRollbackJournal(TSqliteConnection& connection) {
    try {
        TStatementUse mode(connection, "PRAGMA journal_mode=DELETE;");
        return mode->Step() && mode->Text(0) == "delete";
    } catch (const ESqliteError& error) {
        if ((error.Code() & 0xff) != SQLITE_BUSY) {
            throw;
        }
        return false;
    }
}

} // namespace

void CreateSchema(TSqliteConnection& connection) {
    connection.Execute("PRAGMA journal_mode=WAL;");
    std::string sql = "BEGIN;\n";
    for (const auto& table : RecordTables()) {
        sql += CreateTableSql(table);
    }
    // Unique identifiers are compared without regard to ASCII letter case;
    // queries name the same collation so that they use the index.
    sql += "CREATE UNIQUE INDEX EPM_Board_UniqueID ON EPM_Board(UniqueID COLLATE NOCASE);\n" +
           TestResultIdsSql("0") + YieldSchemaSql(" WITHOUT ROWID") +
           "CREATE TABLE Accounts (Id INTEGER PRIMARY KEY, GUID TEXT NOT NULL UNIQUE, "
           "Name TEXT NOT NULL UNIQUE COLLATE NOCASE, PasswordHash TEXT NOT NULL, "
           "Role TEXT NOT NULL CHECK (Role IN ('operator', 'editor')));\n"
           "CREATE TABLE Sessions (TokenHash TEXT PRIMARY KEY, GUID TEXT NOT NULL, "
           "Name TEXT NOT NULL, AccountGUID TEXT NOT NULL, CreatedAt REAL NOT NULL, "
           "ExpiresAt REAL NOT NULL) WITHOUT ROWID;\n"
           "CREATE INDEX Sessions_Expiry ON Sessions(ExpiresAt);\n" +
           SharedStateSql() + "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
           ";\nCOMMIT;";
    connection.Execute(sql);
}

bool IsDefinitionTable(const TRecordTable& table) {
    return table.Name != "EPM_Board" && table.Name != "EPM_TestResult";
}

bool IsStoredByBoard(const TRecordTable& table) {
    return table.Name == "EPM_TestResult";
}

void EnsureDefinitionVersion(TSqliteConnection& connection) {
    std::string sql = "BEGIN IMMEDIATE;\n"
                      "CREATE TABLE IF NOT EXISTS DefinitionVersion (Id INTEGER PRIMARY KEY "
                      "CHECK (Id = 1), Version INTEGER NOT NULL);\n"
                      "INSERT OR IGNORE INTO DefinitionVersion (Id, Version) VALUES (1, 0);\n";
    for (const auto& table : RecordTables()) {
        if (!IsDefinitionTable(table)) {
            continue;
        }
        for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
            sql += "CREATE TRIGGER IF NOT EXISTS \"" + std::string(table.Name) + "_" + change +
                   "_Version\" AFTER " + change + " ON \"" + std::string(table.Name) +
                   "\" BEGIN UPDATE DefinitionVersion SET Version = Version + 1; END;\n";
        }
    }
    connection.Execute(sql + "COMMIT;");
}

void UpgradeSchema(TSqliteConnection& connection) {
    int64_t found = UserVersion(connection);
    if (found == kSchemaVersion) {
        return;
    }
    if (found < 1 || found > kSchemaVersion) {
        throw ESqliteError(
            SQLITE_MISMATCH,
            "the database has schema version " + std::to_string(found) +
                ", this server reads versions 1 to " + std::to_string(kSchemaVersion) +
                (found < 1 ? " (create one with --init-demo)" : " (a later server made it)"));
    }
    std::cerr << "epm-server: upgrading the database from schema version " << found << " to "
              << kSchemaVersion << " (one transaction)" << std::endl;
    auto start = std::chrono::steady_clock::now();
    bool rollbackJournal = UseRollbackJournal(connection);
    int64_t cacheSize = 0;
    {
        TStatementUse cache(connection, "PRAGMA cache_size;");
        cacheSize = cache->Step() ? cache->Integer(0) : 0;
    }
    // The sorts of the upgrade keep runs of this size in memory (KiB).
    connection.Execute("PRAGMA cache_size=-262144; BEGIN IMMEDIATE;");
    try {
        // Another server may have upgraded the database meanwhile.
        const int64_t version = UserVersion(connection);
        if (version < 2) {
            std::cerr << "epm-server: test results stored board by board" << std::endl;
            StoreTestResultsByBoard(connection);
        }
        if (version < 3) {
            std::cerr << "epm-server: yield counters filled from the stored results" << std::endl;
            AddYieldCounters(connection);
        }
        if (version < 4) {
            std::cerr << "epm-server: wrong passwords and the database identity kept in the "
                         "database"
                      << std::endl;
            AddSharedState(connection);
        }
        connection.Execute("PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;");
    } catch (...) {
        // The failure says more than a failing rollback could.
        sqlite3_exec(connection.Handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
    connection.Execute("PRAGMA cache_size=" + std::to_string(cacheSize) + ";");
    if (rollbackJournal) {
        connection.Execute("PRAGMA journal_mode=WAL;");
    }
    std::cerr << "epm-server: upgrade done in "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  start)
                     .count()
              << " s" << std::endl;
}

} // namespace ostrel

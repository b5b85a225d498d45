#include "platform/portal/server/sqlite_schema.h"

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

std::string CreateTableSql(const TRecordTable& table) {
    std::string sql = "CREATE TABLE \"" + std::string(table.Name) +
                      "\" (Id INTEGER PRIMARY KEY, GUID TEXT NOT NULL UNIQUE, "
                      "OwnerGUID TEXT NOT NULL DEFAULT '', LastModifiedDate REAL";
    for (const auto& column : table.Columns) {
        sql += ", \"" + std::string(column.Name) + "\" " + ColumnType(column.Kind);
    }
    if (table.Name == "PRT_Attachment") {
        sql += ", Content BLOB";
    }
    return sql + ");\n";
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
    sql += "CREATE UNIQUE INDEX EPM_Board_UniqueID ON EPM_Board(UniqueID COLLATE NOCASE);\n"
           "CREATE INDEX EPM_TestResult_Board ON EPM_TestResult(BoardGUID);\n"
           "CREATE TABLE Accounts (Id INTEGER PRIMARY KEY, GUID TEXT NOT NULL UNIQUE, "
           "Name TEXT NOT NULL UNIQUE COLLATE NOCASE, PasswordHash TEXT NOT NULL, "
           "Role TEXT NOT NULL CHECK (Role IN ('operator', 'editor')));\n"
           "CREATE TABLE Sessions (TokenHash TEXT PRIMARY KEY, GUID TEXT NOT NULL, "
           "Name TEXT NOT NULL, AccountGUID TEXT NOT NULL, CreatedAt REAL NOT NULL, "
           "ExpiresAt REAL NOT NULL) WITHOUT ROWID;\n"
           "CREATE INDEX Sessions_Expiry ON Sessions(ExpiresAt);\n"
           "PRAGMA user_version=" +
           std::to_string(kSchemaVersion) + ";\nCOMMIT;";
    connection.Execute(sql);
}

bool IsDefinitionTable(const TRecordTable& table) {
    return table.Name != "EPM_Board" && table.Name != "EPM_TestResult";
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

void CheckSchema(TSqliteConnection& connection) {
    TStatementUse version(connection, "PRAGMA user_version;");
    int64_t found = version->Step() ? version->Integer(0) : 0;
    if (found != kSchemaVersion) {
        throw ESqliteError(SQLITE_MISMATCH, "the database has schema version " +
                                                std::to_string(found) + ", this server needs " +
                                                std::to_string(kSchemaVersion) +
                                                " (create one with --init-demo)");
    }
}

} // namespace ostrel

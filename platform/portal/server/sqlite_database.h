// Thin RAII wrappers over the SQLite C API: a connection and a prepared
// statement whose values are always bound, never spliced into SQL text.
#pragma once

#include "platform/portal/server/record_tables.h"

#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ostrel {

// Raised for every failing SQLite call; carries SQLite's extended code.
class ESqliteError : public std::runtime_error {
public:
    ESqliteError(int code, const std::string& message);
    int Code() const { return code_; }
    // The primary code is SQLITE_CONSTRAINT (a unique index refused a row).
    bool IsConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

private:
    int code_;
};

class TSqliteStatement;

class TSqliteConnection {
public:
    // Opens (creating when asked) the database file; busy waits up to five
    // seconds for locks held by other connections.
    TSqliteConnection(const std::string& path, bool create);
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    // Runs SQL text without parameters (schema, pragmas, transaction control).
    void Execute(const std::string& sql);
    // The statement for sql, prepared on first use and kept for the
    // connection's lifetime. Use it through TStatementUse, which rewinds it.
    TSqliteStatement& Prepared(const std::string& sql);
    sqlite3* Handle() const { return db_; }
    [[noreturn]] void Fail(int code, std::string_view context) const;

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<TSqliteStatement>> prepared_;
};

class TSqliteStatement {
public:
    TSqliteStatement(TSqliteConnection& connection, const std::string& sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    // Parameters count from 1.
    void Bind(int index, std::string_view text);
    void Bind(int index, int64_t value);
    void BindBlob(int index, std::string_view bytes);
    void BindValue(int index, const TColumnValue& value);
    // Steps once: true while a row is available.
    bool Step();
    // Steps to completion (for statements that return no rows).
    void Run();
    // Clears bindings and rewinds, so the statement can run again.
    void Reset();

    // Columns count from 0.
    std::string Text(int column) const;
    std::string Blob(int column) const;
    int64_t Integer(int column) const;
    double Real(int column) const;
    bool IsNull(int column) const;
    TColumnValue Value(int column) const;

private:
    TSqliteConnection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

// One use of a kept statement: rewound and unbound when the use ends, so an
// unfinished query never holds its read snapshot open.
class TStatementUse {
public:
    TStatementUse(TSqliteConnection& connection, const std::string& sql)
        : statement_(connection.Prepared(sql)) {}
    ~TStatementUse() { statement_.Reset(); }
    TStatementUse(const TStatementUse&) = delete;
    TStatementUse& operator=(const TStatementUse&) = delete;
    TSqliteStatement* operator->() const { return &statement_; }
    TSqliteStatement& operator*() const { return statement_; }

private:
    TSqliteStatement& statement_;
};

} // namespace ostrel

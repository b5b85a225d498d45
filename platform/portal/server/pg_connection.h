// Thin RAII wrappers over libpq: a connection, the parameters of one
// statement (always bound, never spliced into SQL text) and a result.
// Statements are prepared once per connection and sent in pipelines: several
// statements cost one round trip to the server.
#pragma once

#include <cstdint>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Raised for every failing libpq call; carries the five-character SQLSTATE
// (empty when the failure did not come from the server).
class EPgError : public std::runtime_error {
public:
    EPgError(std::string state, const std::string& message, int statement = -1);
    const std::string& State() const { return state_; }
    // A unique index refused a row.
    bool IsUniqueViolation() const { return state_ == "23505"; }
    // Which statement of a pipeline failed, counted from 0; -1 when the
    // failure was none of them.
    int Statement() const { return statement_; }

private:
    std::string state_;
    int statement_;
};

// The values of one statement's parameters, $1 on; null or text, and bytes
// sent as they are.
class TPgParams {
public:
    TPgParams& Text(std::string_view text);
    TPgParams& Integer(int64_t value);
    TPgParams& Real(double value);
    TPgParams& Bytes(std::string_view bytes);
    TPgParams& Null();
    int Count() const { return static_cast<int>(values_.size()); }

private:
    friend class TPgConnection;
    std::vector<std::optional<std::string>> values_;
    std::vector<int> formats_;
};

// One statement of a pipeline: SQL text and its parameters.
struct TPgStatement {
    std::string Sql;
    TPgParams Params;
};

// A result's rows, columns counted from 0; values as the server wrote them
// in text form.
class TPgResult {
public:
    explicit TPgResult(PGresult* result) : result_(result, &PQclear) {}
    int Rows() const { return PQntuples(result_.get()); }
    // The command's tag without its row count ("COMMIT", "ROLLBACK", ...).
    std::string Command() const;
    // Rows an INSERT, UPDATE or DELETE changed.
    int64_t Changed() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    int64_t Integer(int row, int column) const;
    double Real(int row, int column) const;
    // A bytea column's bytes.
    std::string Bytes(int row, int column) const;
    PGresult* Raw() const { return result_.get(); }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

class TPgConnection {
public:
    // Connects with a libpq connection string or URI.
    explicit TPgConnection(const std::string& conninfo);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // Runs SQL text without parameters (schema, transaction control); may
    // hold several statements.
    void Execute(const std::string& sql);
    // Runs one statement with its parameters bound.
    TPgResult Query(const std::string& sql, const TPgParams& params = {});
    // Runs the statements in order in one round trip and gives their
    // results. The first that fails raises (EPgError::Statement tells which)
    // and the server skips those after it.
    std::vector<TPgResult> Pipeline(const std::vector<TPgStatement>& statements);
    // Ends the open transaction, if one is, undoing it; a failure here says
    // less than the one that led to it and is ignored.
    void Rollback() noexcept;
    // True while the connection is usable and outside any transaction: it
    // can serve the next caller (false after the server went away).
    bool IsIdle() const {
        return !broken_ && PQstatus(connection_) == CONNECTION_OK &&
               PQtransactionStatus(connection_) == PQTRANS_IDLE;
    }

private:
    TPgResult Checked(PGresult* result, std::string_view sql);
    // The next result of the pipeline being read.
    TPgResult NextResult();
    // Raises for a failure that leaves the connection unusable.
    [[noreturn]] void Broken(const std::string& what);

    PGconn* connection_ = nullptr;
    bool broken_ = false;
    // The prepared statements' names by their SQL text; names are never
    // used twice.
    std::unordered_map<std::string, std::string> prepared_;
    int64_t namesGiven_ = 0;
};

// True for a libpq URI ("postgresql://" or "postgres://").
bool IsPostgresUri(std::string_view text);

} // namespace ostrel

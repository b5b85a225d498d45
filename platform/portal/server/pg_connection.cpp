/*
 * Implements the libpq wrappers. TPgParams collects each parameter's value and format,
 * TPgConnection sends statements and turns failures into EPgError, and TPgResult reads values out
 * of a PGresult it owns. Query runs through Pipeline, which prepares each SQL text the first time
 * the connection sees it. Pipeline sends every statement and a sync in pipeline mode, then reads
 * the replies back in the same order. prepared_ and namesGiven_ carry over from one pipeline to
 * the next, and broken_ marks a connection that must not serve again.
 */
#include "platform/portal/server/pg_connection.h"

#include <charconv>
#include <cstdlib>

namespace ostrel {

namespace {

std::string FormattedReal(double value) {
    // The shortest text that reads back as the same double.
    char buffer[32];
    // to_chars without a format picks the shortest form that round-trips, so 0.1 is sent as "0.1".
    // 32 characters hold any double written this way.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Without the line ends libpq puts after its messages.
std::string Trimmed(std::string message) {
    // Strips every trailing newline, not just one; an empty message stays empty.
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return message;
}

} // namespace

EPgError::EPgError(std::string state, const std::string& message, int statement)
    : std::runtime_error(message), state_(std::move(state)), statement_(statement) {}

// Each parameter appends one entry to values_ and one to formats_, keeping the two vectors the
// same length. Format 0 is text and 1 is binary.
TPgParams& TPgParams::Text(std::string_view text) {
    values_.emplace_back(std::string(text));
    formats_.push_back(0);
    return *this;
}

// Integers travel as decimal text, so -42 is sent as "-42" and the server converts it to the
// column's type.
TPgParams& TPgParams::Integer(int64_t value) {
    return Text(std::to_string(value));
}

TPgParams& TPgParams::Real(double value) {
    return Text(FormattedReal(value));
}

// Binary format sends the bytes unchanged, so embedded zero bytes survive.
TPgParams& TPgParams::Bytes(std::string_view bytes) {
    values_.emplace_back(std::string(bytes));
    formats_.push_back(1);
    return *this;
}

// The empty optional becomes a null value pointer in Pipeline, which libpq sends as SQL NULL.
TPgParams& TPgParams::Null() {
    values_.emplace_back(std::nullopt);
    formats_.push_back(0);
    return *this;
}

std::string TPgResult::Command() const {
    std::string_view status = PQcmdStatus(result_.get());
    // A tag such as "INSERT 0 1" gives "INSERT"; a tag with no space is kept whole, since find
    // returns npos.
    return std::string(status.substr(0, status.find(' ')));
}

int64_t TPgResult::Changed() const {
    const char* changed = PQcmdTuples(result_.get());
    // PQcmdTuples gives an empty string for commands that report no count; that is read as 0.
    return *changed == '\0' ? 0 : std::strtoll(changed, nullptr, 10);
}

bool TPgResult::IsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

std::string TPgResult::Text(int row, int column) const {
    // The length is passed so that a value containing zero bytes is not cut short.
    return std::string(PQgetvalue(result_.get(), row, column),
                       PQgetlength(result_.get(), row, column));
}

int64_t TPgResult::Integer(int row, int column) const {
    // strtoll stops at the first non-digit; a null column's empty text reads as 0.
    return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

double TPgResult::Real(int row, int column) const {
    return std::strtod(PQgetvalue(result_.get(), row, column), nullptr);
}

std::string TPgResult::Bytes(int row, int column) const {
    size_t length = 0;
    // Results are in text form, so a bytea arrives escaped. PQunescapeBytea decodes it into a
    // buffer that must be released with PQfreemem.
    unsigned char* bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row, column)), &length);
    if (bytes == nullptr) {
        throw EPgError("", "out of memory reading a bytea column");
    }
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
}

TPgConnection::TPgConnection(const std::string& conninfo)
    : connection_(PQconnectdb(conninfo.c_str())) {
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
        std::string message = connection_ ? Trimmed(PQerrorMessage(connection_)) : "out of memory";
        // The constructor throws, so the destructor will not run; the failed connection is
        // released here instead.
        PQfinish(connection_);
        connection_ = nullptr;
        throw EPgError("", "cannot connect to the PostgreSQL database: " + message);
    }
    // Server notices (an index that exists already, ...) are not printed.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

TPgConnection::~TPgConnection() {
    PQfinish(connection_);
}

TPgResult TPgConnection::Checked(PGresult* raw, std::string_view sql) {
    // The result is wrapped first so that PQclear runs on every path, including the throw.
    TPgResult result(raw);
    ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    // The message comes from the connection, with the SQL cut to 120 characters.
    throw EPgError(state ? state : "", Trimmed(PQerrorMessage(connection_)) +
                                           " (in: " + std::string(sql.substr(0, 120)) + ")");
}

void TPgConnection::Execute(const std::string& sql) {
    // PQexec hands back only the last statement's result, so an earlier failure in a
    // multi-statement text shows up through that last result.
    Checked(PQexec(connection_, sql.c_str()), sql);
}

TPgResult TPgConnection::Query(const std::string& sql, const TPgParams& params) {
    // A one-statement pipeline, so Query shares the per-connection preparation cache; front() is
    // its only result.
    return std::move(Pipeline({TPgStatement{sql, params}}).front());
}

std::vector<TPgResult> TPgConnection::Pipeline(const std::vector<TPgStatement>& statements) {
    if (PQenterPipelineMode(connection_) != 1) {
        Broken("cannot send statements");
    }
    // A statement new to the connection is prepared in the same pipeline,
    // its name kept once the server has taken it.
    std::vector<std::string> preparing(statements.size());
    // These string_views point into statements and preparing. preparing is sized once and never
    // grows, so the views stay valid for the whole call.
    std::unordered_map<std::string_view, std::string_view> preparedHere;
    for (size_t i = 0; i < statements.size(); ++i) {
        const TPgStatement& statement = statements[i];
        std::string_view name;
        if (auto found = prepared_.find(statement.Sql); found != prepared_.end()) {
            name = found->second;
        } else if (auto here = preparedHere.find(statement.Sql); here != preparedHere.end()) {
            name = here->second;
        } else {
            // Names count up per connection and are never reused, so a name whose preparation
            // failed is never sent again.
            preparing[i] = "ostrel_" + std::to_string(++namesGiven_);
            name = preparing[i];
            preparedHere.emplace(statement.Sql, name);
            // No parameter types are given, so the server infers them from the SQL.
            if (PQsendPrepare(connection_, preparing[i].c_str(), statement.Sql.c_str(), 0,
                              nullptr) != 1) {
                Broken("cannot send a statement");
            }
        }
        const TPgParams& params = statement.Params;
        std::vector<const char*> values;
        std::vector<int> lengths;
        values.reserve(params.values_.size());
        lengths.reserve(params.values_.size());
        for (const auto& value : params.values_) {
            values.push_back(value ? value->data() : nullptr);
            lengths.push_back(value ? static_cast<int>(value->size()) : 0);
        }
        // The name is copied into a std::string so that libpq gets a null-terminated string. The
        // final 0 asks for text results.
        if (PQsendQueryPrepared(connection_, std::string(name).c_str(), params.Count(),
                                values.data(), lengths.data(), params.formats_.data(), 0) != 1) {
            Broken("cannot send a statement");
        }
    }
    // The sync closes the batch. After an error the server skips the statements up to the sync.
    if (PQpipelineSync(connection_) != 1) {
        Broken("cannot send statements");
    }
    // Every reply is read, also after a failure, so that the connection is
    // ready for the next pipeline.
    std::vector<TPgResult> results;
    results.reserve(statements.size());
    std::optional<EPgError> failure;
    // True for a result that succeeded; the first failure is kept (those
    // after it are the server skipping the rest).
    auto check = [&](const TPgResult& result, size_t statement) {
        ExecStatusType status = PQresultStatus(result.Raw());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return true;
        }
        if (!failure) {
            const char* state = PQresultErrorField(result.Raw(), PG_DIAG_SQLSTATE);
            failure.emplace(state ? state : "",
                            Trimmed(PQresultErrorMessage(result.Raw())) +
                                " (in: " + statements[statement].Sql.substr(0, 120) + ")",
                            static_cast<int>(statement));
        }
        return false;
    };
    // Replies come in send order, and a statement prepared here has its Prepare reply before its
    // execution reply. For example, if only the second of three statements is new, the replies are
    // exec 0, prepare 1, exec 1, exec 2.
    for (size_t i = 0; i < statements.size(); ++i) {
        if (!preparing[i].empty()) {
            TPgResult prepared = NextResult();
            if (check(prepared, i)) {
                // The name is cached only once the server has accepted it; a failed preparation is
                // prepared again under a new name next time.
                prepared_.emplace(statements[i].Sql, preparing[i]);
            }
        }
        // Statements the server skipped still give an aborted result. check rejects it but keeps
        // the first failure.
        results.push_back(NextResult());
        check(results.back(), i);
    }
    PGresult* sync = PQgetResult(connection_);
    // The last reply must be the sync marker; anything else means the reading fell out of step
    // with the server.
    bool synced = sync != nullptr && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    if (!synced || PQexitPipelineMode(connection_) != 1) {
        Broken("lost track of the statements' results");
    }
    if (failure) {
        // Thrown only after pipeline mode has ended, so the connection stays usable; the results
        // read so far are discarded.
        throw *failure;
    }
    return results;
}

TPgResult TPgConnection::NextResult() {
    PGresult* result = PQgetResult(connection_);
    if (result == nullptr) {
        Broken("a statement's result is missing");
    }
    // Each statement's result is followed by a null one.
    if (PGresult* end = PQgetResult(connection_); end != nullptr) {
        PQclear(end);
        PQclear(result);
        Broken("a statement gave more than one result");
    }
    return TPgResult(result);
}

void TPgConnection::Broken(const std::string& what) {
    // broken_ makes IsIdle false, so a pool will not hand this connection out again.
    broken_ = true;
    throw EPgError("", what + ": " + Trimmed(PQerrorMessage(connection_)));
}

void TPgConnection::Rollback() noexcept {
    // With no open transaction there is nothing to undo, for example after a COMMIT has succeeded.
    if (PQtransactionStatus(connection_) == PQTRANS_IDLE) {
        return;
    }
    // The result is cleared unchecked, since this function must not throw.
    PQclear(PQexec(connection_, "ROLLBACK"));
}

bool IsPostgresUri(std::string_view text) {
    // Only the prefix is checked; anything else is taken as a key/value connection string.
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

} // namespace ostrel

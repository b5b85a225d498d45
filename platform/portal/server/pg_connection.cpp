#include "platform/portal/server/pg_connection.h"

#include <charconv>
#include <cstdlib>

namespace ostrel {

namespace {

std::string FormattedReal(double value) {
    // The shortest text that reads back as the same double.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace

EPgError::EPgError(std::string state, const std::string& message)
    : std::runtime_error(message), state_(std::move(state)) {}

TPgParams& TPgParams::Text(std::string_view text) {
    values_.emplace_back(std::string(text));
    formats_.push_back(0);
    return *this;
}

TPgParams& TPgParams::Integer(int64_t value) {
    return Text(std::to_string(value));
}

TPgParams& TPgParams::Real(double value) {
    return Text(FormattedReal(value));
}

TPgParams& TPgParams::Bytes(std::string_view bytes) {
    values_.emplace_back(std::string(bytes));
    formats_.push_back(1);
    return *this;
}

TPgParams& TPgParams::Null() {
    values_.emplace_back(std::nullopt);
    formats_.push_back(0);
    return *this;
}

int64_t TPgResult::Changed() const {
    const char* changed = PQcmdTuples(result_.get());
    return *changed == '\0' ? 0 : std::strtoll(changed, nullptr, 10);
}

bool TPgResult::IsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

std::string TPgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       PQgetlength(result_.get(), row, column));
}

int64_t TPgResult::Integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

double TPgResult::Real(int row, int column) const {
    return std::strtod(PQgetvalue(result_.get(), row, column), nullptr);
}

std::string TPgResult::Bytes(int row, int column) const {
    size_t length = 0;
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
        std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
        PQfinish(connection_);
        connection_ = nullptr;
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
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
    TPgResult result(raw);
    ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = PQerrorMessage(connection_);
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    throw EPgError(state ? state : "", message + " (in: " + std::string(sql.substr(0, 120)) + ")");
}

void TPgConnection::Execute(const std::string& sql) {
    Checked(PQexec(connection_, sql.c_str()), sql);
}

TPgResult TPgConnection::Query(const std::string& sql, const TPgParams& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.values_.size());
    lengths.reserve(params.values_.size());
    for (const auto& value : params.values_) {
        values.push_back(value ? value->data() : nullptr);
        lengths.push_back(value ? static_cast<int>(value->size()) : 0);
    }
    return Checked(PQexecParams(connection_, sql.c_str(), params.Count(), nullptr, values.data(),
                                lengths.data(), params.formats_.data(), 0),
                   sql);
}

void TPgConnection::Rollback() noexcept {
    PQclear(PQexec(connection_, "ROLLBACK"));
}

bool IsPostgresUri(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

} // namespace ostrel

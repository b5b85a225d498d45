#include "platform/portal/server/sqlite_database.h"

namespace ostrel {

ESqliteError::ESqliteError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

TSqliteConnection::TSqliteConnection(const std::string& path, bool create) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ESqliteError(code, "cannot open database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
}

TSqliteConnection::~TSqliteConnection() {
    prepared_.clear();
    sqlite3_close_v2(db_);
}

TSqliteStatement& TSqliteConnection::Prepared(const std::string& sql) {
    auto& slot = prepared_[sql];
    if (!slot) {
        slot = std::make_unique<TSqliteStatement>(*this, sql);
    }
    return *slot;
}

void TSqliteConnection::Execute(const std::string& sql) {
    char* error = nullptr;
    int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw ESqliteError(code, message);
    }
}

void TSqliteConnection::Fail(int code, std::string_view context) const {
    throw ESqliteError(sqlite3_extended_errcode(db_), std::string(context) + ": " +
                                                          sqlite3_errmsg(db_) + " (" +
                                                          std::to_string(code) + ")");
}

TSqliteStatement::TSqliteStatement(TSqliteConnection& connection, const std::string& sql)
    : connection_(connection) {
    int code = sqlite3_prepare_v3(connection.Handle(), sql.c_str(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (code != SQLITE_OK) {
        connection.Fail(code, "prepare");
    }
}

TSqliteStatement::~TSqliteStatement() {
    sqlite3_finalize(statement_);
}

void TSqliteStatement::Bind(int index, std::string_view text) {
    int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    if (code != SQLITE_OK) {
        connection_.Fail(code, "bind");
    }
}

void TSqliteStatement::Bind(int index, int64_t value) {
    int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK) {
        connection_.Fail(code, "bind");
    }
}

void TSqliteStatement::BindBlob(int index, std::string_view bytes) {
    int code = sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) {
        connection_.Fail(code, "bind");
    }
}

void TSqliteStatement::BindValue(int index, const TColumnValue& value) {
    int code = SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&value)) {
        Bind(index, std::string_view(*text));
        return;
    }
    if (const auto* number = std::get_if<int64_t>(&value)) {
        code = sqlite3_bind_int64(statement_, index, *number);
    } else if (const auto* real = std::get_if<double>(&value)) {
        code = sqlite3_bind_double(statement_, index, *real);
    } else {
        code = sqlite3_bind_null(statement_, index);
    }
    if (code != SQLITE_OK) {
        connection_.Fail(code, "bind");
    }
}

bool TSqliteStatement::Step() {
    int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    connection_.Fail(code, "step");
}

void TSqliteStatement::Run() {
    while (Step()) {
    }
}

void TSqliteStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::string TSqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                : std::string();
}

std::string TSqliteStatement::Blob(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size))
                 : std::string();
}

int64_t TSqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double TSqliteStatement::Real(int column) const {
    return sqlite3_column_double(statement_, column);
}

bool TSqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

TColumnValue TSqliteStatement::Value(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return Integer(column);
    case SQLITE_FLOAT:
        return Real(column);
    case SQLITE_NULL:
        return {};
    default:
        return Text(column);
    }
}

} // namespace ostrel

#include "platform/portal/server/pg_writer.h"

#include "platform/portal/server/pg_record_rows.h"
#include "platform/portal/server/pg_schema.h"
#include "platform/portal/server/pg_yield_sql.h"
#include "platform/portal/server/yield_recording.h"

namespace ostrel {

namespace {

std::string_view RoleText(TAccountRole role) {
    return role == TAccountRole::Editor ? "editor" : "operator";
}

} // namespace

TPgWriter::TPgWriter(TPgConnection& connection) : connection_(connection) {
    Later("BEGIN", {});
}

TPgResult TPgWriter::Run(std::string sql, TPgParams params) {
    Later(std::move(sql), std::move(params));
    std::vector<TPgStatement> statements = std::move(held_);
    std::vector<std::string> conflicts = std::move(conflicts_);
    held_.clear();
    conflicts_.clear();
    try {
        return std::move(connection_.Pipeline(statements).back());
    } catch (const EPgError& error) {
        if (error.IsUniqueViolation() && error.Statement() >= 0 &&
            !conflicts[error.Statement()].empty()) {
            throw EStoreConflict(conflicts[error.Statement()] + " exists already");
        }
        throw;
    }
}

void TPgWriter::Later(std::string sql, TPgParams params, std::string conflict) {
    held_.push_back(TPgStatement{std::move(sql), std::move(params)});
    conflicts_.push_back(std::move(conflict));
}

void TPgWriter::Commit() {
    // A transaction with a failed statement ends with COMMIT too, rolled
    // back: the server says so with the command's tag.
    if (Run("COMMIT").Command() != "COMMIT") {
        throw EPgError("", "the transaction was rolled back: one of its statements failed");
    }
}

ComPtr<IPRT_Object> TPgWriter::FindRecord(const TRecordTable& table, std::string_view guid) {
    TPgResult found = Run(PgSelectRecordSql(table, "WHERE guid = $1"), TPgParams().Text(guid));
    return found.Rows() > 0 ? PgReadRecordRow(table, found, 0) : ComPtr<IPRT_Object>();
}

bool TPgWriter::UniqueIdRegistered(std::string_view uniqueId) {
    return Run("SELECT 1 FROM epm_board WHERE " + PgFolded("uniqueid") + " = " +
                   PgFolded("$1::text") + " LIMIT 1",
               TPgParams().Text(uniqueId))
               .Rows() > 0;
}

int64_t TPgWriter::NextRowNumber(const TRecordTable& table) {
    auto drawn = drawn_.find(table.Name);
    if (drawn != drawn_.end()) {
        return drawn->second;
    }
    int64_t number = Run("SELECT nextval(pg_get_serial_sequence($1, 'id'))",
                         TPgParams().Text(PgName(table.Name)))
                         .Integer(0, 0);
    drawn_.emplace(table.Name, number);
    return number;
}

void TPgWriter::Insert(const TRecordTable& table, IPRT_Object* record) {
    int64_t id = NextRowNumber(table);
    drawn_.erase(table.Name);
    TPgParams params;
    params.Integer(id);
    PgBindRecordFields(table, params, record, /*withGuid=*/true);
    Later(PgInsertRecordSql(table), std::move(params), "a record with the same GUID or UniqueID");
    if (auto result = QueryRecordInterface<IEPM_TestResult>(record)) {
        // The counters' statements join this transaction's held ones: their
        // reads send what is held, their writes wait for the next read.
        TPgYieldSql sql(
            [this](std::string text, TPgParams params) {
                return Run(std::move(text), std::move(params));
            },
            [this](std::string text, TPgParams params) {
                Later(std::move(text), std::move(params));
            });
        CountStoredResult(sql, result.Get());
    }
}

void TPgWriter::Update(const TRecordTable& table, IPRT_Object* record) {
    TPgParams params;
    PgBindRecordFields(table, params, record, /*withGuid=*/false);
    WideString guid;
    record->GetGUID(&guid);
    params.Text(guid.ToUtf8());
    Later(PgUpdateRecordSql(table), std::move(params));
}

bool TPgWriter::SetOwner(std::string_view guid, std::string_view ownerGuid, TDateTime modified) {
    for (const auto& table : RecordTables()) {
        TPgResult updated = Run("UPDATE " + PgName(table.Name) +
                                    " SET ownerguid = $1, lastmodifieddate = $2 WHERE guid = $3",
                                TPgParams().Text(ownerGuid).Real(modified).Text(guid));
        if (updated.Changed() > 0) {
            return true;
        }
    }
    return false;
}

void TPgWriter::SetAttachmentContent(std::string_view guid, std::string_view bytes) {
    Later("UPDATE prt_attachment SET content = $1 WHERE guid = $2",
          TPgParams().Bytes(bytes).Text(guid));
}

void TPgWriter::AddAccount(const TAccount& account) {
    Later("INSERT INTO accounts (guid, name, passwordhash, role) VALUES ($1, $2, $3, $4)",
          TPgParams()
              .Text(account.Guid)
              .Text(account.Name)
              .Text(account.PasswordHash)
              .Text(RoleText(account.Role)),
          "the user " + account.Name);
}

void TPgWriter::AddSession(const TSession& session) {
    Later("DELETE FROM sessions WHERE expiresat <= $1", TPgParams().Real(session.CreatedAt));
    Later("INSERT INTO sessions (tokenhash, guid, name, accountguid, createdat, "
          "expiresat) VALUES ($1, $2, $3, $4, $5, $6)",
          TPgParams()
              .Text(session.TokenHash)
              .Text(session.Guid)
              .Text(session.Name)
              .Text(session.AccountGuid)
              .Real(session.CreatedAt)
              .Real(session.ExpiresAt));
}

void TPgWriter::DeleteSession(std::string_view tokenHash) {
    Later("DELETE FROM sessions WHERE tokenhash = $1", TPgParams().Text(tokenHash));
}

} // namespace ostrel

/*
 * Carries out the store's writes inside one PostgreSQL transaction by queuing statements in held_
 * and pipelining them in one round trip whenever a result is needed. Later only queues a
 * statement, Ask queues one and returns a callable that sends the queue on its first read, and Run
 * queues one and sends at once. Send drains the queue, turns a unique-index failure into the
 * queued statement's conflict text, and fills the answers of statements that asked. Row numbers
 * drawn early and the counting ExpectInsert starts wait, by table and record, until Insert uses
 * them.
 */
#include "platform/portal/server/pg_writer.h"

#include "platform/portal/server/pg_record_rows.h"
#include "platform/portal/server/pg_schema.h"

namespace ostrel {

namespace {

std::string_view RoleText(TAccountRole role) {
    return role == TAccountRole::Editor ? "editor" : "operator";
}

} // namespace

// The three callbacks route the yield counters through this writer's queue: reads needed now go
// through Run, unread statements through Later, and reads that can wait through Ask, so they
// travel in the store's pipelines.
TPgWriter::TPgWriter(TPgConnection& connection)
    : connection_(connection),
      yieldSql_(
          [this](std::string sql, TPgParams params) {
              return Run(std::move(sql), std::move(params));
          },
          [this](std::string sql, TPgParams params) { Later(std::move(sql), std::move(params)); },
          [this](std::string sql, TPgParams params) {
              return Ask(std::move(sql), std::move(params));
          }) {
    // BEGIN is queued first so that it leads the first pipeline and every later statement runs
    // inside the transaction.
    Later("BEGIN", {});
}

std::vector<TPgResult> TPgWriter::Send() {
    // The queue is taken before sending, so statements queued later start a fresh batch; on a
    // failure the taken statements are dropped and their answers stay empty.
    std::vector<THeld> held = std::move(held_);
    held_.clear();
    std::vector<TPgStatement> statements;
    statements.reserve(held.size());
    for (auto& statement : held) {
        statements.push_back(std::move(statement.Statement));
    }
    std::vector<TPgResult> results;
    try {
        results = connection_.Pipeline(statements);
    } catch (const EPgError& error) {
        // error.Statement() is the failing statement's place in the pipeline, which is its index
        // in held; a negative one names none. Only statements queued with a conflict text become
        // EStoreConflict, e.g. "the user X exists already".
        if (error.IsUniqueViolation() && error.Statement() >= 0 &&
            !held[error.Statement()].Conflict.empty()) {
            throw EStoreConflict(held[error.Statement()].Conflict + " exists already");
        }
        throw;
    }
    // Results come back in the order sent, so results[i] belongs to held[i]; only statements
    // queued by Ask carry an Answer.
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i].Answer) {
            held[i].Answer->emplace(std::move(results[i]));
        }
    }
    return results;
}

TPgResult TPgWriter::Run(std::string sql, TPgParams params) {
    Later(std::move(sql), std::move(params));
    // The statement just queued is the last sent, so its result is the last one.
    return std::move(Send().back());
}

void TPgWriter::Later(std::string sql, TPgParams params, std::string conflict) {
    held_.push_back(
        THeld{TPgStatement{std::move(sql), std::move(params)}, std::move(conflict), {}});
}

TPgWriter::TAnswer TPgWriter::Ask(std::string sql, TPgParams params) {
    auto answer = std::make_shared<std::optional<TPgResult>>();
    held_.push_back(THeld{TPgStatement{std::move(sql), std::move(params)}, {}, answer});
    return [this, answer] {
        if (!answer->has_value()) {
            Send();
        }
        // Still empty means a statement earlier in its batch failed, so this one's result never
        // came.
        if (!answer->has_value()) {
            throw EPgError("", "a statement's result was lost with an earlier failed statement");
        }
        return std::move(**answer);
    };
}

void TPgWriter::Commit() {
    // A transaction with a failed statement ends with COMMIT too, rolled
    // back: the server says so with the command's tag.
    if (Run("COMMIT").Command() != "COMMIT") {
        throw EPgError("", "the transaction was rolled back: one of its statements failed");
    }
}

ComPtr<IPRT_Object> TPgWriter::FindRecord(const TRecordTable& table, std::string_view guid) {
    return FindRecords({TRecordKey{&table, std::string(guid)}}).front();
}

std::vector<ComPtr<IPRT_Object>> TPgWriter::FindRecords(const std::vector<TRecordKey>& keys) {
    std::vector<TAnswer> answers;
    answers.reserve(keys.size());
    // Every SELECT is queued before any is read, so the first answers[i]() sends them all, with
    // whatever was held, in one round trip: three keys cost one round trip, not three.
    for (const auto& key : keys) {
        answers.push_back(
            Ask(PgSelectRecordSql(*key.Table, "WHERE guid = $1"), TPgParams().Text(key.Guid)));
    }
    std::vector<ComPtr<IPRT_Object>> records;
    records.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        TPgResult found = answers[i]();
        records.push_back(found.Rows() > 0 ? PgReadRecordRow(*keys[i].Table, found, 0)
                                           : ComPtr<IPRT_Object>());
    }
    return records;
}

void TPgWriter::ExpectInsert(const TRecordTable& table, IPRT_Object* record) {
    // A table with a number already drawn or being drawn gets no second draw, so repeated calls
    // queue a single nextval.
    if (!drawn_.contains(table.Name) && !drawing_.contains(table.Name)) {
        drawing_.emplace(table.Name, DrawRowNumber(table));
    }
    // Building the counting here lets the statements it queues through yieldSql_ join this batch;
    // countingFor_ lets Insert tell it was made for this record.
    if (auto result = QueryRecordInterface<IEPM_TestResult>(record)) {
        counting_.emplace(yieldSql_, result.Get());
        countingFor_ = record;
    }
}

bool TPgWriter::UniqueIdRegistered(std::string_view uniqueId) {
    return Run("SELECT 1 FROM epm_board WHERE " + PgFolded("uniqueid") + " = " +
                   PgFolded("$1::text") + " LIMIT 1",
               TPgParams().Text(uniqueId))
               .Rows() > 0;
}

TPgWriter::TAnswer TPgWriter::DrawRowNumber(const TRecordTable& table) {
    return Ask("SELECT nextval(pg_get_serial_sequence($1, 'id'))",
               TPgParams().Text(PgName(table.Name)));
}

int64_t TPgWriter::NextRowNumber(const TRecordTable& table) {
    auto drawn = drawn_.find(table.Name);
    if (drawn != drawn_.end()) {
        return drawn->second;
    }
    // extract removes the held drawing so it is read once; without one, a drawing is queued now
    // and sent by answer().
    auto drawing = drawing_.extract(table.Name);
    TAnswer answer = drawing ? std::move(drawing.mapped()) : DrawRowNumber(table);
    return drawn_.emplace(table.Name, answer().Integer(0, 0)).first->second;
}

void TPgWriter::Insert(const TRecordTable& table, IPRT_Object* record) {
    int64_t id = NextRowNumber(table);
    // Erasing the number makes the table's next NextRowNumber draw a fresh one instead of reusing
    // this one.
    drawn_.erase(table.Name);
    TPgParams params;
    params.Integer(id);
    PgBindRecordFields(table, params, record, /*withGuid=*/true);
    Later(PgInsertRecordSql(table), std::move(params), "a record with the same GUID or UniqueID");
    if (auto result = QueryRecordInterface<IEPM_TestResult>(record)) {
        // A counting begun by ExpectInsert for some other record is replaced by one for this
        // record.
        if (!counting_ || countingFor_ != record) {
            counting_.emplace(yieldSql_, result.Get());
        }
        counting_->Count();
        counting_.reset();
        countingFor_ = nullptr;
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
    // Tables are tried in RecordTables() order, one round trip each, until one changes a row; a
    // GUID in the third table costs three round trips.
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

void TPgWriter::CountWrongPassword(const std::vector<std::string>& keys, TDateTime now,
                                   TDateTime forgetBefore, size_t keep) {
    // Any number shared by every server on the database.
    Later("SELECT pg_advisory_xact_lock(7305413)", {});
    for (const std::string& key : keys) {
        // A new key starts at 1; an existing one restarts at 1 when its last wrong password was
        // before forgetBefore, else counts up, e.g. 4 becomes 5; lastwrong becomes now either way.
        Later("INSERT INTO wrongpasswords (key, count, lastwrong) VALUES ($1, 1, $2) "
              "ON CONFLICT (key) DO UPDATE SET count = CASE WHEN wrongpasswords.lastwrong < $3 "
              "THEN 1 ELSE wrongpasswords.count + 1 END, lastwrong = $2",
              TPgParams().Text(key).Real(now).Real(forgetBefore));
    }
    // Rows are ranked newest first with the key breaking ties; OFFSET skips the keep newest, so
    // keep 100 deletes the 101st onward and keep 0 deletes every row.
    Later("DELETE FROM wrongpasswords WHERE lastwrong < $1 OR key IN (SELECT key FROM "
          "wrongpasswords ORDER BY lastwrong DESC, key OFFSET $2)",
          TPgParams().Real(forgetBefore).Integer(static_cast<int64_t>(keep)));
}

void TPgWriter::ClearWrongPasswords(std::string_view key) {
    Later("DELETE FROM wrongpasswords WHERE key = $1", TPgParams().Text(key));
}

} // namespace ostrel

/*
 * Carries out the store's writes on the writer connection, each call running its statements inside
 * the transaction and savepoint the store's committer has already opened, so nothing here begins
 * or commits. Records are found, inserted and updated through the SQL and bindings built per
 * record table, and a refused unique key becomes EStoreConflict. Inserting a test result also
 * counts it in the yield counters. Accounts, sessions and wrong-password counts are kept in their
 * own tables.
 */
#include "platform/portal/server/sqlite_writer.h"

#include "platform/portal/server/sqlite_record_rows.h"
#include "platform/portal/server/sqlite_schema.h"
#include "platform/portal/server/sqlite_yield_sql.h"
#include "platform/portal/server/yield_recording.h"

namespace ostrel {

namespace {

// Runs a statement that adds a row; a unique index refusing it becomes
// EStoreConflict.
void RunInsert(TSqliteStatement& statement, const std::string& what) {
    try {
        statement.Run();
    } catch (const ESqliteError& error) {
        if (error.IsConstraint()) {
            throw EStoreConflict(what + " exists already");
        }
        throw;
    }
}

} // namespace

// Serves both the pool's reader connections and the writer. A null ComPtr means no row in this
// table has the GUID.
ComPtr<IPRT_Object> FindRecordOn(TSqliteConnection& connection, const TRecordTable& table,
                                 std::string_view guid) {
    TStatementUse select(connection, SelectRecordSql(table, "WHERE GUID = ?"));
    select->Bind(1, guid);
    return select->Step() ? ReadRecordRow(table, *select) : ComPtr<IPRT_Object>();
}

ComPtr<IPRT_Object> TSqliteWriter::FindRecord(const TRecordTable& table, std::string_view guid) {
    return FindRecordOn(connection_, table, guid);
}

// One entry per key, in the keys' order, with a null ComPtr for each key not found.
std::vector<ComPtr<IPRT_Object>> TSqliteWriter::FindRecords(const std::vector<TRecordKey>& keys) {
    std::vector<ComPtr<IPRT_Object>> records;
    records.reserve(keys.size());
    for (const auto& key : keys) {
        records.push_back(FindRecord(*key.Table, key.Guid));
    }
    return records;
}

// Naming NOCASE as the index does lets the lookup use EPM_Board_UniqueID, and makes "ab1" and
// "AB1" the same identifier.
bool TSqliteWriter::UniqueIdRegistered(std::string_view uniqueId) {
    TStatementUse select(connection_,
                         "SELECT 1 FROM EPM_Board WHERE UniqueID = ? COLLATE NOCASE LIMIT 1");
    select->Bind(1, uniqueId);
    return select->Step();
}

int64_t TSqliteWriter::NextRowNumber(const TRecordTable& table) {
    // A table stored by board would be read whole for its largest Id.
    TStatementUse select(connection_, IsStoredByBoard(table)
                                          ? std::string("SELECT LastId + 1 FROM TestResultIds")
                                          : "SELECT COALESCE(MAX(Id), 0) + 1 FROM \"" +
                                                std::string(table.Name) + "\"");
    // An empty regular table gives COALESCE(NULL, 0) + 1 = 1. TestResultIds holds its single row
    // from creation or upgrade, so LastId 41 gives 42.
    select->Step();
    return select->Integer(0);
}

void TSqliteWriter::Insert(const TRecordTable& table, IPRT_Object* record) {
    TStatementUse insert(connection_, InsertRecordSql(table));
    BindRecordFields(table, *insert, record, /*withGuid=*/true, 1);
    RunInsert(*insert, "a record with the same GUID or UniqueID");
    // The yield count runs in the same savepoint as the insert, so a failing count undoes the
    // inserted row too.
    if (IsStoredByBoard(table)) {
        TSqliteYieldSql sql(connection_);
        CountStoredResult(sql, QueryRecordInterface<IEPM_TestResult>(record).Get());
    }
}

void TSqliteWriter::Update(const TRecordTable& table, IPRT_Object* record) {
    TStatementUse update(connection_, UpdateRecordSql(table));
    // BindRecordFields returns the next free parameter index; the GUID goes last, into the WHERE
    // clause.
    int next = BindRecordFields(table, *update, record, /*withGuid=*/false, 1);
    WideString guid;
    record->GetGUID(&guid);
    update->Bind(next, std::string_view(guid.ToUtf8()));
    update->Run();
}

bool TSqliteWriter::SetOwner(std::string_view guid, std::string_view ownerGuid,
                             TDateTime modified) {
    // Tables are tried in RecordTables order until an update changes a row; false when no table
    // holds the GUID.
    for (const auto& table : RecordTables()) {
        TStatementUse update(connection_, "UPDATE \"" + std::string(table.Name) +
                                              "\" SET OwnerGUID = ?, LastModifiedDate = ? "
                                              "WHERE GUID = ?");
        update->Bind(1, ownerGuid);
        update->BindValue(2, TColumnValue(modified));
        update->Bind(3, guid);
        update->Run();
        if (sqlite3_changes(connection_.Handle()) > 0) {
            return true;
        }
    }
    return false;
}

void TSqliteWriter::SetAttachmentContent(std::string_view guid, std::string_view bytes) {
    TStatementUse update(connection_, "UPDATE PRT_Attachment SET Content = ? WHERE GUID = ?");
    update->BindBlob(1, bytes);
    update->Bind(2, guid);
    update->Run();
}

void TSqliteWriter::AddAccount(const TAccount& account) {
    TStatementUse insert(
        connection_, "INSERT INTO Accounts (GUID, Name, PasswordHash, Role) VALUES (?, ?, ?, ?)");
    insert->Bind(1, account.Guid);
    insert->Bind(2, account.Name);
    insert->Bind(3, account.PasswordHash);
    insert->Bind(4, std::string_view(account.Role == TAccountRole::Editor ? "editor" : "operator"));
    RunInsert(*insert, "the user " + account.Name);
}

void TSqliteWriter::AddSession(const TSession& session) {
    {
        // The new session's creation time serves as now, so each sign-in clears expired sessions
        // and the table does not grow without bound.
        TStatementUse purge(connection_, "DELETE FROM Sessions WHERE ExpiresAt <= ?");
        purge->BindValue(1, TColumnValue(session.CreatedAt));
        purge->Run();
    }
    TStatementUse insert(connection_, "INSERT INTO Sessions (TokenHash, GUID, Name, AccountGUID, "
                                      "CreatedAt, ExpiresAt) VALUES (?, ?, ?, ?, ?, ?)");
    insert->Bind(1, session.TokenHash);
    insert->Bind(2, session.Guid);
    insert->Bind(3, session.Name);
    insert->Bind(4, session.AccountGuid);
    insert->BindValue(5, TColumnValue(session.CreatedAt));
    insert->BindValue(6, TColumnValue(session.ExpiresAt));
    insert->Run();
}

void TSqliteWriter::DeleteSession(std::string_view tokenHash) {
    TStatementUse remove(connection_, "DELETE FROM Sessions WHERE TokenHash = ?");
    remove->Bind(1, tokenHash);
    remove->Run();
}

void TSqliteWriter::CountWrongPassword(const std::vector<std::string>& keys, TDateTime now,
                                       TDateTime forgetBefore, size_t keep) {
    {
        // ?1 is the key, ?2 now and ?3 forgetBefore. A key whose last wrong password is older than
        // forgetBefore starts again at 1 instead of adding to its old count, e.g. Count 3 becomes
        // 1.
        TStatementUse count(connection_,
                            "INSERT INTO WrongPasswords (Key, Count, LastWrong) VALUES (?1, 1, ?2) "
                            "ON CONFLICT (Key) DO UPDATE SET Count = CASE WHEN LastWrong < ?3 "
                            "THEN 1 ELSE Count + 1 END, LastWrong = ?2");
        for (const std::string& key : keys) {
            count->Bind(1, key);
            count->BindValue(2, TColumnValue(now));
            count->BindValue(3, TColumnValue(forgetBefore));
            count->Run();
            // Reset lets the same statement run for the next key with new bindings.
            count->Reset();
        }
    }
    // Removes stale keys and every key past the keep most recent. LIMIT -1 OFFSET keep selects all
    // rows after the first keep, newest first with Key breaking ties: with keep 100 and 130 rows,
    // the 30 oldest go; keep 0 removes all.
    TStatementUse forget(connection_, "DELETE FROM WrongPasswords WHERE LastWrong < ?1 OR Key IN "
                                      "(SELECT Key FROM WrongPasswords ORDER BY LastWrong DESC, "
                                      "Key LIMIT -1 OFFSET ?2)");
    forget->BindValue(1, TColumnValue(forgetBefore));
    forget->Bind(2, static_cast<int64_t>(keep));
    forget->Run();
}

void TSqliteWriter::ClearWrongPasswords(std::string_view key) {
    TStatementUse remove(connection_, "DELETE FROM WrongPasswords WHERE Key = ?");
    remove->Bind(1, key);
    remove->Run();
}

} // namespace ostrel

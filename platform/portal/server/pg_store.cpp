/*
 * Implements IPortalStore on PostgreSQL. Each read or write leases a pooled connection through
 * TLease, runs its SQL through TPgConnection and rebuilds accounts, sessions and records from the
 * result rows. Write runs the caller's work on a TPgWriter and commits it, rolling back on any
 * exception. FindBoardDetails and ReadYield read inside a read-only repeatable-read transaction,
 * so all their parts see one snapshot. A connection returns to idle_ only when it is usable and
 * outside a transaction, so an unfinished transaction never reaches the next lease.
 */
#include "platform/portal/server/pg_store.h"

#include "platform/portal/server/pg_record_rows.h"
#include "platform/portal/server/pg_writer.h"
#include "platform/portal/server/pg_yield_sql.h"
#include "platform/portal/server/yield_reading.h"

#include <unordered_map>

namespace ostrel {

namespace {

TAccountRole RoleOf(const std::string& text) {
    // Any text other than "editor", including an unknown role, maps to Operator.
    return text == "editor" ? TAccountRole::Editor : TAccountRole::Operator;
}

// A PostgreSQL array literal of texts, sent as one bound parameter.
std::string TextArray(const std::vector<std::string>& texts) {
    // Each element is quoted, with its quotes and backslashes escaped, so commas and braces inside
    // a text stay part of it. For example, a"b and c give {"a\"b","c"}, and an empty list gives
    // {}.
    std::string array = "{";
    for (const auto& text : texts) {
        // array holds only "{" until the first element is added, so a comma goes before every
        // element but the first.
        if (array.size() > 1) {
            array += ',';
        }
        array += '"';
        for (char c : text) {
            if (c == '"' || c == '\\') {
                array += '\\';
            }
            array += c;
        }
        array += '"';
    }
    return array + "}";
}

// ASCII letters in lower case, as the unique identifiers are compared.
std::string Folded(std::string text) {
    // Only ASCII letters change; other bytes, such as UTF-8 sequences, pass through unchanged.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

// A connection taken from the pool for one read or write and given back
// after, unless it was left broken or inside a transaction.
class TPgStore::TLease {
public:
    explicit TLease(TPgStore& store) : store_(store) {
        {
            std::lock_guard lock(store.poolMutex_);
            // The most recently returned connection is reused first.
            if (!store.idle_.empty()) {
                connection_ = std::move(store.idle_.back());
                store.idle_.pop_back();
            }
        }
        if (!connection_) {
            // The pool has no limit: a new connection is opened whenever none is idle. This
            // happens outside the lock, so a slow connect does not block other leases.
            connection_ = std::make_unique<TPgConnection>(store.conninfo_);
        }
    }
    ~TLease() {
        // A broken connection, or one still inside a transaction, is dropped here, and its
        // destructor closes it.
        if (!connection_->IsIdle()) {
            return;
        }
        std::lock_guard lock(store_.poolMutex_);
        store_.idle_.push_back(std::move(connection_));
    }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TPgConnection& operator*() const { return *connection_; }
    TPgConnection* operator->() const { return connection_.get(); }

private:
    TPgStore& store_;
    std::unique_ptr<TPgConnection> connection_;
};

TPgStore::TPgStore(std::string conninfo, TPgSchemaOpening opening)
    : conninfo_(std::move(conninfo)) {
    // The schema is checked once, on a connection that then joins the pool.
    TLease connection(*this);
    OpenPgSchema(*connection, opening);
}

void TPgStore::Write(const std::function<void(IStoreWriter&)>& work) {
    TLease connection(*this);
    try {
        TPgWriter writer(*connection);
        work(writer);
        // Commit is inside the try, so a failing commit is rolled back too; the rethrow keeps the
        // original error.
        writer.Commit();
    } catch (...) {
        connection->Rollback();
        throw;
    }
}

std::optional<TAccount> TPgStore::FindAccount(std::string_view name) {
    TLease connection(*this);
    // Both sides are folded, so the name matches in any ASCII letter case, as the unique index
    // compares names.
    TPgResult found =
        connection->Query("SELECT guid, name, passwordhash, role FROM accounts WHERE " +
                              PgFolded("name") + " = " + PgFolded("$1::text"),
                          TPgParams().Text(name));
    if (found.Rows() == 0) {
        return std::nullopt;
    }
    return TAccount{found.Text(0, 0), found.Text(0, 1), found.Text(0, 2), RoleOf(found.Text(0, 3))};
}

std::optional<TSignedIn> TPgStore::FindSession(std::string_view tokenHash) {
    TLease connection(*this);
    TPgResult found = connection->Query(
        "SELECT s.tokenhash, s.guid, s.name, s.accountguid, s.createdat, s.expiresat, a.name, "
        "a.passwordhash, a.role FROM sessions s JOIN accounts a ON a.guid = s.accountguid "
        "WHERE s.tokenhash = $1",
        TPgParams().Text(tokenHash));
    if (found.Rows() == 0) {
        return std::nullopt;
    }
    TSession session{found.Text(0, 0), found.Text(0, 1), found.Text(0, 2),
                     found.Text(0, 3), found.Real(0, 4), found.Real(0, 5)};
    // The session's accountguid serves as the account's guid, since the join makes them equal.
    TAccount account{found.Text(0, 3), found.Text(0, 6), found.Text(0, 7),
                     RoleOf(found.Text(0, 8))};
    return TSignedIn{std::move(session), std::move(account)};
}

std::optional<TWrongPasswords> TPgStore::FindWrongPasswords(std::string_view key) {
    TLease connection(*this);
    TPgResult found = connection->Query(
        "SELECT count, lastwrong FROM wrongpasswords WHERE key = $1", TPgParams().Text(key));
    if (found.Rows() == 0) {
        return std::nullopt;
    }
    return TWrongPasswords{static_cast<int>(found.Integer(0, 0)), found.Real(0, 1)};
}

std::vector<ComPtr<IPRT_Object>> TPgStore::ReadAll(const TRecordTable& table) {
    TLease connection(*this);
    // Rows come back in id order.
    TPgResult rows = connection->Query(PgSelectRecordSql(table, "ORDER BY id"));
    std::vector<ComPtr<IPRT_Object>> records;
    records.reserve(rows.Rows());
    for (int row = 0; row < rows.Rows(); ++row) {
        records.push_back(PgReadRecordRow(table, rows, row));
    }
    return records;
}

ComPtr<IPRT_Object> TPgStore::FindRecord(std::string_view guid) {
    // Every table asked at once, in one round trip.
    std::vector<TPgStatement> statements;
    // One statement per table, in RecordTables order, so found[i] belongs to RecordTables()[i].
    // The first table that holds the guid wins.
    for (const auto& table : RecordTables()) {
        statements.push_back(
            TPgStatement{PgSelectRecordSql(table, "WHERE guid = $1"), TPgParams().Text(guid)});
    }
    TLease connection(*this);
    std::vector<TPgResult> found = connection->Pipeline(statements);
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i].Rows() > 0) {
            return PgReadRecordRow(RecordTables()[i], found[i], 0);
        }
    }
    // Without a match in any table, the result is an empty pointer.
    return {};
}

TBoardDetails TPgStore::FindBoardDetails(const std::vector<std::string>& uniqueIds) {
    const TRecordTable& boards = *FindRecordTable("EPM_Board");
    const TRecordTable& results = *FindRecordTable("EPM_TestResult");
    // Folded here as the index folds them, so that the index finds them.
    std::vector<std::string> folded;
    folded.reserve(uniqueIds.size());
    for (const auto& uniqueId : uniqueIds) {
        folded.push_back(Folded(uniqueId));
    }
    const std::string wanted = PgFolded("uniqueid") + " = ANY ($1::text[])";
    // One array parameter serves both selects.
    const TPgParams params = TPgParams().Text(TextArray(folded));
    TLease connection(*this);
    // Both reads in one round trip, and in one snapshot of the database.
    std::vector<TPgResult> read;
    try {
        // The replies are BEGIN at 0, boards at 1, results at 2 and COMMIT at 3. If a select
        // fails, the server skips the COMMIT and the transaction stays open, which the catch rolls
        // back.
        read = connection->Pipeline(
            {{"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}},
             {PgSelectRecordSql(boards, "WHERE " + wanted), params},
             {PgSelectRecordSql(results, "WHERE boardguid IN (SELECT guid FROM epm_board WHERE " +
                                             wanted + ") ORDER BY id"),
              params},
             {"COMMIT", {}}});
    } catch (...) {
        connection->Rollback();
        throw;
    }
    const TPgResult& boardRows = read[1];
    const TPgResult& resultRows = read[2];
    // The boards in the order asked for, each once.
    std::unordered_map<std::string, int> rowOf;
    const int uniqueIdColumn = PgColumnOf(boards, "UniqueID");
    for (int row = 0; row < boardRows.Rows(); ++row) {
        // The key is folded because the stored uniqueid may differ in letter case from the folded
        // request. emplace keeps the first row for each key.
        rowOf.emplace(Folded(boardRows.Text(row, uniqueIdColumn)), row);
    }
    // Each board's results in stored order.
    std::unordered_map<std::string, std::vector<int>> rowsOfBoard;
    const int boardColumn = PgColumnOf(results, "BoardGUID");
    for (int row = 0; row < resultRows.Rows(); ++row) {
        // Keyed by the result's board guid text, which is matched below against each board's guid
        // in column 0.
        rowsOfBoard[resultRows.Text(row, boardColumn)].push_back(row);
    }
    TBoardDetails details;
    // Boards come out in request order. Erasing each key after its first use skips repeats: a
    // request for "A", "a" and a missing "B" gives one board and its results.
    for (const auto& uniqueId : folded) {
        auto found = rowOf.find(uniqueId);
        if (found == rowOf.end()) {
            continue;
        }
        details.Boards.push_back(
            PgReadRecordRow(boards, boardRows, found->second).As<IEPM_Board>());
        for (int row : rowsOfBoard[boardRows.Text(found->second, 0)]) {
            details.Results.push_back(
                PgReadRecordRow(results, resultRows, row).As<IEPM_TestResult>());
        }
        rowOf.erase(found);
    }
    return details;
}

std::optional<TAttachmentContent> TPgStore::ReadAttachment(std::string_view guid) {
    TLease connection(*this);
    TPgResult found = connection->Query(
        "SELECT attachmentname, contenttype, content FROM prt_attachment WHERE guid = $1",
        TPgParams().Text(guid));
    if (found.Rows() == 0) {
        return std::nullopt;
    }
    return TAttachmentContent{found.Text(0, 0), found.Text(0, 1),
                              found.IsNull(0, 2) ? std::string() : found.Bytes(0, 2)};
}

int64_t TPgStore::DefinitionVersion() {
    TLease connection(*this);
    TPgResult version = connection->Query("SELECT version FROM definitionversion WHERE id = 1");
    // A missing row reads as version 0.
    return version.Rows() > 0 ? version.Integer(0, 0) : 0;
}

std::string TPgStore::DatabaseIdentity() {
    TLease connection(*this);
    TPgResult identity = connection->Query("SELECT identity FROM databaseidentity WHERE id = 1");
    if (identity.Rows() == 0) {
        throw EPgError("", "the PostgreSQL database has lost its identity");
    }
    return identity.Text(0, 0);
}

std::vector<ComPtr<IEPM_Board>> TPgStore::FindBatchBoards(std::string_view batchGuid) {
    const TRecordTable& boards = *FindRecordTable("EPM_Board");
    TLease connection(*this);
    TPgResult rows =
        connection->Query(PgSelectRecordSql(boards, "WHERE boardbatchguid = $1 ORDER BY id"),
                          TPgParams().Text(batchGuid));
    std::vector<ComPtr<IEPM_Board>> found;
    found.reserve(rows.Rows());
    for (int row = 0; row < rows.Rows(); ++row) {
        found.push_back(PgReadRecordRow(boards, rows, row).As<IEPM_Board>());
    }
    return found;
}

TYieldReport TPgStore::ReadYield(const TYieldQuery& query) {
    TLease connection(*this);
    // The counters and the definitions of one snapshot.
    connection->Execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        // TPgYieldSql reads through this same connection, so every query stays within the
        // snapshot.
        TPgYieldSql sql(*connection);
        TYieldReport report = ReadYieldReport(sql, query);
        connection->Execute("COMMIT");
        return report;
    } catch (...) {
        connection->Rollback();
        throw;
    }
}

} // namespace ostrel

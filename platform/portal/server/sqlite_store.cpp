#include "platform/portal/server/sqlite_store.h"

#include "platform/portal/server/sqlite_record_rows.h"
#include "platform/portal/server/sqlite_schema.h"
#include "platform/portal/server/sqlite_writer.h"

#include <filesystem>
#include <unordered_set>

namespace ostrel {

namespace {

// Most writes a transaction gathers; more wait for the next one.
constexpr size_t kMaxBatch = 256;

// One read transaction: the reads inside it see one state of the database.
class TReadTransaction {
public:
    explicit TReadTransaction(TSqliteConnection& connection) : connection_(connection) {
        connection_.Execute("BEGIN;");
    }
    // Ending a read-only transaction cannot lose data; a failure is ignored.
    ~TReadTransaction() {
        sqlite3_exec(connection_.Handle(), "COMMIT;", nullptr, nullptr, nullptr);
    }
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
    TSqliteConnection& connection_;
};

} // namespace

// A reader connection taken from the pool for one read and given back after.
class TSqliteStore::TReaderLease {
public:
    explicit TReaderLease(TSqliteStore& store) : store_(store) {
        {
            std::lock_guard lock(store.readerMutex_);
            if (!store.idleReaders_.empty()) {
                connection_ = std::move(store.idleReaders_.back());
                store.idleReaders_.pop_back();
            }
        }
        if (!connection_) {
            connection_ = store.OpenConnection(/*create=*/false);
            connection_->Execute("PRAGMA query_only=1;");
        }
    }
    ~TReaderLease() {
        std::lock_guard lock(store_.readerMutex_);
        store_.idleReaders_.push_back(std::move(connection_));
    }
    TReaderLease(const TReaderLease&) = delete;
    TReaderLease& operator=(const TReaderLease&) = delete;
    TSqliteConnection& operator*() const { return *connection_; }

private:
    TSqliteStore& store_;
    std::unique_ptr<TSqliteConnection> connection_;
};

TSqliteStore::TSqliteStore(std::string path, TOpenMode mode) : path_(std::move(path)) {
    bool exists = std::filesystem::exists(path_);
    if (mode == TOpenMode::CreateNew && exists) {
        throw ESqliteError(SQLITE_CANTOPEN, "the database " + path_ + " exists already");
    }
    if (mode == TOpenMode::Existing && !exists) {
        throw ESqliteError(SQLITE_CANTOPEN, "no database " + path_);
    }
    writer_ = OpenConnection(mode == TOpenMode::CreateNew);
    if (mode == TOpenMode::CreateNew) {
        CreateSchema(*writer_);
    }
    CheckSchema(*writer_);
    writerThread_ = std::thread([this] { WriterLoop(); });
}

TSqliteStore::~TSqliteStore() {
    {
        std::lock_guard lock(writeMutex_);
        stopping_ = true;
    }
    writeQueued_.notify_all();
    writerThread_.join();
}

std::unique_ptr<TSqliteConnection> TSqliteStore::OpenConnection(bool create) const {
    auto connection = std::make_unique<TSqliteConnection>(path_, create);
    // Every commit reaches the disk before it returns: an acknowledged write
    // survives a crash of the server or of the machine.
    connection->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    return connection;
}

void TSqliteStore::Write(const std::function<void(IStoreWriter&)>& work) {
    TPendingWrite pending;
    pending.Work = &work;
    {
        std::unique_lock lock(writeMutex_);
        queue_.push_back(&pending);
        writeQueued_.notify_one();
        writeDone_.wait(lock, [&] { return pending.Done; });
    }
    if (pending.Failure) {
        std::rethrow_exception(pending.Failure);
    }
}

void TSqliteStore::WriterLoop() {
    std::unique_lock lock(writeMutex_);
    for (;;) {
        writeQueued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        std::vector<TPendingWrite*> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        lock.unlock();
        CommitBatch(batch);
        lock.lock();
        for (TPendingWrite* pending : batch) {
            pending->Done = true;
        }
        writeDone_.notify_all();
    }
}

void TSqliteStore::CommitBatch(std::vector<TPendingWrite*>& batch) {
    TSqliteWriter writer(*writer_);
    try {
        writer_->Execute("BEGIN IMMEDIATE;");
        for (TPendingWrite* pending : batch) {
            // Each write in its own savepoint: a failing one is undone alone.
            writer_->Execute("SAVEPOINT job;");
            try {
                (*pending->Work)(writer);
                writer_->Execute("RELEASE job;");
            } catch (...) {
                pending->Failure = std::current_exception();
                writer_->Execute("ROLLBACK TO job; RELEASE job;");
            }
        }
        writer_->Execute("COMMIT;");
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        if (!sqlite3_get_autocommit(writer_->Handle())) {
            writer_->Execute("ROLLBACK;");
        }
        for (TPendingWrite* pending : batch) {
            pending->Failure = failure;
        }
    }
}

std::optional<TAccount> TSqliteStore::FindAccount(std::string_view name) {
    TReaderLease reader(*this);
    TStatementUse select(*reader, "SELECT GUID, Name, PasswordHash, Role FROM Accounts "
                                  "WHERE Name = ?");
    select->Bind(1, name);
    if (!select->Step()) {
        return std::nullopt;
    }
    return TAccount{select->Text(0), select->Text(1), select->Text(2),
                    select->Text(3) == "editor" ? TAccountRole::Editor : TAccountRole::Operator};
}

std::optional<TSignedIn> TSqliteStore::FindSession(std::string_view tokenHash) {
    TReaderLease reader(*this);
    TStatementUse select(*reader,
                         "SELECT s.TokenHash, s.GUID, s.Name, s.AccountGUID, s.CreatedAt, "
                         "s.ExpiresAt, a.Name, a.PasswordHash, a.Role FROM Sessions s "
                         "JOIN Accounts a ON a.GUID = s.AccountGUID WHERE s.TokenHash = ?");
    select->Bind(1, tokenHash);
    if (!select->Step()) {
        return std::nullopt;
    }
    TSession session{select->Text(0), select->Text(1), select->Text(2),
                     select->Text(3), select->Real(4), select->Real(5)};
    TAccount account{select->Text(3), select->Text(6), select->Text(7),
                     select->Text(8) == "editor" ? TAccountRole::Editor : TAccountRole::Operator};
    return TSignedIn{std::move(session), std::move(account)};
}

std::vector<ComPtr<IPRT_Object>> TSqliteStore::ReadAll(const TRecordTable& table) {
    TReaderLease reader(*this);
    TStatementUse select(*reader, SelectRecordSql(table, "ORDER BY Id"));
    std::vector<ComPtr<IPRT_Object>> records;
    while (select->Step()) {
        records.push_back(ReadRecordRow(table, *select));
    }
    return records;
}

ComPtr<IPRT_Object> TSqliteStore::FindRecord(std::string_view guid) {
    TReaderLease reader(*this);
    for (const auto& table : RecordTables()) {
        if (ComPtr<IPRT_Object> record = FindRecordOn(*reader, table, guid)) {
            return record;
        }
    }
    return {};
}

TBoardDetails TSqliteStore::FindBoardDetails(const std::vector<std::string>& uniqueIds) {
    const TRecordTable& boards = *FindRecordTable("EPM_Board");
    const TRecordTable& results = *FindRecordTable("EPM_TestResult");
    TReaderLease reader(*this);
    TReadTransaction transaction(*reader);
    TBoardDetails details;
    std::unordered_set<std::string> seen;
    {
        TStatementUse select(*reader, SelectRecordSql(boards, "WHERE UniqueID = ? COLLATE NOCASE"));
        for (const auto& uniqueId : uniqueIds) {
            select->Bind(1, uniqueId);
            if (select->Step() && seen.insert(select->Text(0)).second) {
                details.Boards.push_back(ReadRecordRow(boards, *select).As<IEPM_Board>());
            }
            select->Reset();
        }
    }
    TStatementUse select(*reader, SelectRecordSql(results, "WHERE BoardGUID = ? ORDER BY Id"));
    for (const auto& board : details.Boards) {
        WideString guid;
        board->GetGUID(&guid);
        select->Bind(1, std::string_view(guid.ToUtf8()));
        while (select->Step()) {
            details.Results.push_back(ReadRecordRow(results, *select).As<IEPM_TestResult>());
        }
        select->Reset();
    }
    return details;
}

std::optional<TAttachmentContent> TSqliteStore::ReadAttachment(std::string_view guid) {
    TReaderLease reader(*this);
    TStatementUse select(*reader, "SELECT AttachmentName, ContentType, Content "
                                  "FROM PRT_Attachment WHERE GUID = ?");
    select->Bind(1, guid);
    if (!select->Step()) {
        return std::nullopt;
    }
    return TAttachmentContent{select->Text(0), select->Text(1), select->Blob(2)};
}

} // namespace ostrel

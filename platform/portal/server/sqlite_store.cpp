#include "platform/portal/server/sqlite_store.h"

#include "platform/portal/server/sqlite_record_rows.h"
#include "platform/portal/server/sqlite_schema.h"
#include "platform/portal/server/sqlite_writer.h"
#include "platform/portal/server/sqlite_yield_sql.h"
#include "platform/portal/server/yield_reading.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <unordered_set>

namespace ostrel {

namespace {

// Most writes a transaction gathers; more wait for the next one.
constexpr size_t kMaxBatch = 256;
// Log pages after which the checkpoint thread copies the log into the
// database file; past the second number a commit does it itself (the
// checkpoint thread cannot keep up), which bounds the log.
constexpr int kCheckpointPages = 1000;
constexpr int kCommitterCheckpointPages = 50000;
// Pages a connection keeps in memory (negative: KiB): the writer finds the
// index pages it changes there; readers come back to the boards asked for.
constexpr const char* kWriterCacheSize = "PRAGMA cache_size=-65536;";
constexpr const char* kReaderCacheSize = "PRAGMA cache_size=-16384;";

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
            connection_->Execute(std::string("PRAGMA query_only=1;") + kReaderCacheSize);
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
    // SQLite would take an empty file for an empty database and write a
    // schema into it: whatever it is meant to be, it is left untouched.
    if (mode == TOpenMode::Existing && std::filesystem::is_regular_file(path_) &&
        std::filesystem::file_size(path_) == 0) {
        throw ESqliteError(SQLITE_NOTADB, "the file " + path_ + " is empty, not a database");
    }
    if (mode == TOpenMode::CreateNew) {
        // The database holds password hashes: readable by its owner only.
        // SQLite gives its log files the database file's permissions.
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw ESqliteError(SQLITE_CANTOPEN, "cannot create the database " + path_);
        }
        close(fd);
    }
    writer_ = OpenConnection(mode == TOpenMode::CreateNew);
    if (mode == TOpenMode::CreateNew) {
        CreateSchema(*writer_);
    }
    UpgradeSchema(*writer_);
    EnsureDefinitionVersion(*writer_);
    writer_->Execute(kWriterCacheSize);
    // Replaces SQLite's own checkpoints after commits.
    sqlite3_wal_hook(writer_->Handle(), &TSqliteStore::AfterCommit, this);
    checkpointer_ = OpenConnection(/*create=*/false);
    checkpointThread_ = std::thread([this] { CheckpointLoop(); });
}

TSqliteStore::~TSqliteStore() {
    {
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWanted_.notify_all();
    checkpointThread_.join();
}

std::unique_ptr<TSqliteConnection> TSqliteStore::OpenConnection(bool create) const {
    auto connection = std::make_unique<TSqliteConnection>(path_, create);
    // Every commit reaches the disk before it returns: an acknowledged write
    // survives a crash of the server or of the machine. Checkpoints sync the
    // database file before the log is reused.
    // Pages are read with a system call each, not through a memory map: in
    // WAL mode a connection unmaps the whole file at every read transaction
    // that follows a commit, and unmapping hundreds of megabytes costs more
    // than the reads it saves; under a stream of results it took a third of
    // the server's time.
    connection->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    return connection;
}

int TSqliteStore::AfterCommit(void* context, sqlite3* db, const char*, int pages) {
    auto& store = *static_cast<TSqliteStore*>(context);
    if (pages >= kCommitterCheckpointPages) {
        // Busy when the checkpoint thread is at it: nothing lost either way.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= kCheckpointPages) {
        {
            std::lock_guard lock(store.checkpointMutex_);
            store.checkpointDue_ = true;
        }
        store.checkpointWanted_.notify_one();
    }
    return SQLITE_OK;
}

void TSqliteStore::CheckpointLoop() {
    std::unique_lock lock(checkpointMutex_);
    for (;;) {
        checkpointWanted_.wait(lock, [&] { return stopping_ || checkpointDue_; });
        if (stopping_) {
            return;
        }
        checkpointDue_ = false;
        lock.unlock();
        // A passive checkpoint waits for no one; what it cannot copy yet (a
        // reader still needs the old page) is copied the next time.
        sqlite3_wal_checkpoint_v2(checkpointer_->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                  nullptr, nullptr);
        lock.lock();
    }
}

void TSqliteStore::Write(const std::function<void(IStoreWriter&)>& work) {
    TPendingWrite pending;
    pending.Work = &work;
    {
        std::unique_lock lock(writeMutex_);
        queue_.push_back(&pending);
        while (!pending.Done) {
            if (committing_) {
                writeDone_.wait(lock);
                continue;
            }
            // No commit under way: this thread commits what waits, its own
            // write among it (or, behind a full batch, in a later round).
            committing_ = true;
            std::vector<TPendingWrite*> batch;
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
            lock.unlock();
            CommitBatch(batch);
            lock.lock();
            for (TPendingWrite* done : batch) {
                done->Done = true;
            }
            committing_ = false;
            writeDone_.notify_all();
        }
    }
    if (pending.Failure) {
        std::rethrow_exception(pending.Failure);
    }
}

void TSqliteStore::CommitBatch(std::vector<TPendingWrite*>& batch) noexcept {
    TSqliteWriter writer(*writer_);
    try {
        writer_->Execute("BEGIN IMMEDIATE;");
        for (TPendingWrite* pending : batch) {
            // Each write in its own savepoint: a failing one is undone alone.
            TStatementUse(*writer_, "SAVEPOINT job")->Run();
            try {
                (*pending->Work)(writer);
                TStatementUse(*writer_, "RELEASE job")->Run();
            } catch (...) {
                pending->Failure = std::current_exception();
                TStatementUse(*writer_, "ROLLBACK TO job")->Run();
                TStatementUse(*writer_, "RELEASE job")->Run();
            }
        }
        writer_->Execute("COMMIT;");
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        if (!sqlite3_get_autocommit(writer_->Handle())) {
            // Rolling back cannot fail in a way that matters more than the
            // failure itself, which every write of the batch reports.
            sqlite3_exec(writer_->Handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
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

std::optional<TWrongPasswords> TSqliteStore::FindWrongPasswords(std::string_view key) {
    TReaderLease reader(*this);
    TStatementUse select(*reader, "SELECT Count, LastWrong FROM WrongPasswords WHERE Key = ?");
    select->Bind(1, key);
    if (!select->Step()) {
        return std::nullopt;
    }
    return TWrongPasswords{static_cast<int>(select->Integer(0)), select->Real(1)};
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
    // The table's key is (BoardGUID, Id): a board's results are read in key
    // order from the page or two they share.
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

std::vector<ComPtr<IEPM_Board>> TSqliteStore::FindBatchBoards(std::string_view batchGuid) {
    const TRecordTable& boards = *FindRecordTable("EPM_Board");
    TReaderLease reader(*this);
    TStatementUse select(*reader, SelectRecordSql(boards, "WHERE BoardBatchGUID = ? ORDER BY Id"));
    select->Bind(1, batchGuid);
    std::vector<ComPtr<IEPM_Board>> found;
    while (select->Step()) {
        found.push_back(ReadRecordRow(boards, *select).As<IEPM_Board>());
    }
    return found;
}

int64_t TSqliteStore::DefinitionVersion() {
    TReaderLease reader(*this);
    TStatementUse select(*reader, "SELECT Version FROM DefinitionVersion WHERE Id = 1");
    return select->Step() ? select->Integer(0) : 0;
}

std::string TSqliteStore::DatabaseIdentity() {
    TReaderLease reader(*this);
    TStatementUse select(*reader, "SELECT Identity FROM DatabaseIdentity WHERE Id = 1");
    if (!select->Step()) {
        throw ESqliteError(SQLITE_CORRUPT, "the database " + path_ + " has lost its identity");
    }
    return select->Text(0);
}

TYieldReport TSqliteStore::ReadYield(const TYieldQuery& query) {
    TReaderLease reader(*this);
    TReadTransaction transaction(*reader);
    TSqliteYieldSql sql(*reader);
    return ReadYieldReport(sql, query);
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

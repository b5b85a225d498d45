// TSqliteStore: the portal's storage in one SQLite file in write-ahead-log
// mode. Writes go through one writer connection: the first waiting write's
// thread becomes the committer, gathers the writes waiting at that moment
// into one transaction and commits it with a full sync before any of them is
// acknowledged, so concurrent stations share the cost of each sync; the
// others wait for that commit (or the next one). A checkpoint thread copies
// the log into the database file, so that commits do not wait for it. Reads
// run on a pool of connections and see committed data only.
#pragma once

#include "platform/portal/server/portal_store.h"
#include "platform/portal/server/sqlite_database.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class TSqliteStore final : public IPortalStore {
public:
    enum class TOpenMode { Existing, CreateNew };
    // CreateNew refuses a file that exists; Existing refuses one that does
    // not, and upgrades one made by an earlier server version in place
    // (refusing one this server did not make or that a later one made).
    TSqliteStore(std::string path, TOpenMode mode);
    ~TSqliteStore() override;

    void Write(const std::function<void(IStoreWriter&)>& work) override;
    std::optional<TAccount> FindAccount(std::string_view name) override;
    std::optional<TSignedIn> FindSession(std::string_view tokenHash) override;
    std::optional<TWrongPasswords> FindWrongPasswords(std::string_view key) override;
    std::vector<ComPtr<IPRT_Object>> ReadAll(const TRecordTable& table) override;
    ComPtr<IPRT_Object> FindRecord(std::string_view guid) override;
    TBoardDetails FindBoardDetails(const std::vector<std::string>& uniqueIds) override;
    std::vector<ComPtr<IEPM_Board>> FindBatchBoards(std::string_view batchGuid) override;
    std::optional<TAttachmentContent> ReadAttachment(std::string_view guid) override;
    int64_t DefinitionVersion() override;
    std::string DatabaseIdentity() override;
    TYieldReport ReadYield(const TYieldQuery& query) override;

private:
    struct TPendingWrite {
        const std::function<void(IStoreWriter&)>* Work = nullptr;
        std::exception_ptr Failure;
        bool Done = false;
    };
    class TReaderLease;

    void CommitBatch(std::vector<TPendingWrite*>& batch) noexcept;
    void CheckpointLoop();
    // After each commit on the writer connection, with the pages in the log.
    static int AfterCommit(void* store, sqlite3* db, const char* name, int pages);
    std::unique_ptr<TSqliteConnection> OpenConnection(bool create) const;

    std::string path_;
    std::unique_ptr<TSqliteConnection> writer_;

    std::mutex writeMutex_;
    std::condition_variable writeDone_;
    std::deque<TPendingWrite*> queue_;
    // A thread is committing a batch on writer_.
    bool committing_ = false;

    std::unique_ptr<TSqliteConnection> checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false;
    bool stopping_ = false;
    std::thread checkpointThread_;

    std::mutex readerMutex_;
    std::vector<std::unique_ptr<TSqliteConnection>> idleReaders_;
};

} // namespace ostrel

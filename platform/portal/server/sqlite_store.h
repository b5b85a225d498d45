// TSqliteStore: the portal's storage in one SQLite file in write-ahead-log
// mode. Writes run on one writer thread that gathers the writes waiting at
// that moment into one transaction and commits it with a full sync before
// any of them is acknowledged, so concurrent stations share the cost of each
// sync. Reads run on a pool of connections and see committed data only.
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
    // not or that another server version made.
    TSqliteStore(std::string path, TOpenMode mode);
    ~TSqliteStore() override;

    void Write(const std::function<void(IStoreWriter&)>& work) override;
    std::optional<TAccount> FindAccount(std::string_view name) override;
    std::optional<TSignedIn> FindSession(std::string_view tokenHash) override;
    std::vector<ComPtr<IPRT_Object>> ReadAll(const TRecordTable& table) override;
    ComPtr<IPRT_Object> FindRecord(std::string_view guid) override;
    TBoardDetails FindBoardDetails(const std::vector<std::string>& uniqueIds) override;
    std::optional<TAttachmentContent> ReadAttachment(std::string_view guid) override;

private:
    struct TPendingWrite {
        const std::function<void(IStoreWriter&)>* Work = nullptr;
        std::exception_ptr Failure;
        bool Done = false;
    };
    class TReaderLease;

    void WriterLoop();
    void CommitBatch(std::vector<TPendingWrite*>& batch);
    std::unique_ptr<TSqliteConnection> OpenConnection(bool create) const;

    std::string path_;
    std::unique_ptr<TSqliteConnection> writer_;

    std::mutex writeMutex_;
    std::condition_variable writeQueued_;
    std::condition_variable writeDone_;
    std::deque<TPendingWrite*> queue_;
    bool stopping_ = false;
    std::thread writerThread_;

    std::mutex readerMutex_;
    std::vector<std::unique_ptr<TSqliteConnection>> idleReaders_;
};

} // namespace ostrel

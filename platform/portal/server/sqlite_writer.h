// TSqliteWriter: the store's writes and in-transaction reads on the one
// connection that writes.
#pragma once

#include "platform/portal/server/portal_store.h"
#include "platform/portal/server/sqlite_database.h"

namespace ostrel {

class TSqliteWriter final : public IStoreWriter {
public:
    explicit TSqliteWriter(TSqliteConnection& connection) : connection_(connection) {}

    ComPtr<IPRT_Object> FindRecord(const TRecordTable& table, std::string_view guid) override;
    std::vector<ComPtr<IPRT_Object>> FindRecords(const std::vector<TRecordKey>& keys) override;
    // Reads cost no round trip here: nothing to send ahead.
    void ExpectInsert(const TRecordTable&, IPRT_Object*) override {}
    bool UniqueIdRegistered(std::string_view uniqueId) override;
    int64_t NextRowNumber(const TRecordTable& table) override;
    void Insert(const TRecordTable& table, IPRT_Object* record) override;
    void Update(const TRecordTable& table, IPRT_Object* record) override;
    bool SetOwner(std::string_view guid, std::string_view ownerGuid, TDateTime modified) override;
    void SetAttachmentContent(std::string_view guid, std::string_view bytes) override;
    void AddAccount(const TAccount& account) override;
    // Also drops the sessions that had expired when this one was created.
    void AddSession(const TSession& session) override;
    void DeleteSession(std::string_view tokenHash) override;
    void CountWrongPassword(const std::vector<std::string>& keys, TDateTime now,
                            TDateTime forgetBefore, size_t keep) override;
    void ClearWrongPasswords(std::string_view key) override;

private:
    TSqliteConnection& connection_;
};

// The record with guid in table, read on any connection; empty when none.
ComPtr<IPRT_Object> FindRecordOn(TSqliteConnection& connection, const TRecordTable& table,
                                 std::string_view guid);

} // namespace ostrel

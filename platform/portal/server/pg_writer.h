// TPgWriter: the store's writes and in-transaction reads on the PostgreSQL
// connection that runs one write transaction.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/portal_store.h"

#include <map>

namespace ostrel {

class TPgWriter final : public IStoreWriter {
public:
    explicit TPgWriter(TPgConnection& connection) : connection_(connection) {}

    ComPtr<IPRT_Object> FindRecord(const TRecordTable& table, std::string_view guid) override;
    bool UniqueIdRegistered(std::string_view uniqueId) override;
    // Draws the number from the table's sequence, so that servers writing
    // at once never get the same one; the table's next Insert uses it.
    int64_t NextRowNumber(const TRecordTable& table) override;
    void Insert(const TRecordTable& table, IPRT_Object* record) override;
    void Update(const TRecordTable& table, IPRT_Object* record) override;
    bool SetOwner(std::string_view guid, std::string_view ownerGuid, TDateTime modified) override;
    void SetAttachmentContent(std::string_view guid, std::string_view bytes) override;
    void AddAccount(const TAccount& account) override;
    // Also drops the sessions that had expired when this one was created.
    void AddSession(const TSession& session) override;
    void DeleteSession(std::string_view tokenHash) override;

private:
    TPgConnection& connection_;
    // Row numbers drawn by NextRowNumber and not used yet, by table name.
    std::map<std::string_view, int64_t> drawn_;
};

// The record with guid in table, read on any connection; empty when none.
ComPtr<IPRT_Object> PgFindRecordOn(TPgConnection& connection, const TRecordTable& table,
                                   std::string_view guid);

} // namespace ostrel

// TPgWriter: the store's writes and in-transaction reads on the PostgreSQL
// connection that runs one write transaction. Statements whose answer
// nothing waits for (BEGIN, inserts, updates) are held and sent with the
// next one that is waited for, or with COMMIT: one round trip for them all.
// So an insert a unique index refuses raises EStoreConflict from the next
// read of the transaction, or from Commit.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/portal_store.h"

#include <map>

namespace ostrel {

class TPgWriter final : public IStoreWriter {
public:
    // The transaction begins with the first statement sent.
    explicit TPgWriter(TPgConnection& connection);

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
    // Sends the statements held and COMMIT; returns once the transaction is
    // committed durably (synchronous_commit), or raises.
    void Commit();

private:
    // Runs the statements held and then this one; its result.
    TPgResult Run(std::string sql, TPgParams params = {});
    // Holds a statement until the next Run. conflict names what already
    // exists when a unique index refuses it.
    void Later(std::string sql, TPgParams params, std::string conflict = {});

    TPgConnection& connection_;
    std::vector<TPgStatement> held_;
    // What each held statement would duplicate; empty when none.
    std::vector<std::string> conflicts_;
    // Row numbers drawn by NextRowNumber and not used yet, by table name.
    std::map<std::string_view, int64_t> drawn_;
};

} // namespace ostrel

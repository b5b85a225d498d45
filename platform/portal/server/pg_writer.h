// TPgWriter: the store's writes and in-transaction reads on the PostgreSQL
// connection that runs one write transaction. Statements whose answer
// nothing waits for (BEGIN, inserts, updates) are held and sent with the
// next one that is waited for, or with COMMIT: one round trip for them all.
// So an insert a unique index refuses raises EStoreConflict from the next
// read of the transaction, or from Commit. Reads whose answer can wait are
// held too (FindRecords, ExpectInsert): a test result costs two round trips,
// its checks with what its insert reads, then the insert with COMMIT.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/pg_yield_sql.h"
#include "platform/portal/server/portal_store.h"
#include "platform/portal/server/yield_recording.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ostrel {

class TPgWriter final : public IStoreWriter {
public:
    // The transaction begins with the first statement sent.
    explicit TPgWriter(TPgConnection& connection);
    TPgWriter(const TPgWriter&) = delete;
    TPgWriter& operator=(const TPgWriter&) = delete;

    ComPtr<IPRT_Object> FindRecord(const TRecordTable& table, std::string_view guid) override;
    std::vector<ComPtr<IPRT_Object>> FindRecords(const std::vector<TRecordKey>& keys) override;
    // Holds the drawing of the table's next row number and, for a test
    // result, the reads of its counting, so that they go with the next read.
    void ExpectInsert(const TRecordTable& table, IPRT_Object* record) override;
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
    // Servers counting at once take turns, so that neither waits for rows
    // the other holds while it holds some the first wants.
    void CountWrongPassword(const std::vector<std::string>& keys, TDateTime now,
                            TDateTime forgetBefore, size_t keep) override;
    void ClearWrongPasswords(std::string_view key) override;
    // Sends the statements held and COMMIT; returns once the transaction is
    // committed durably (synchronous_commit), or raises.
    void Commit();

private:
    using TAnswer = std::function<TPgResult()>;
    struct THeld {
        TPgStatement Statement;
        // What the statement would duplicate; empty when none.
        std::string Conflict;
        // Where its result goes when something reads it.
        std::shared_ptr<std::optional<TPgResult>> Answer;
    };

    // Runs the statements held and then this one; its result.
    TPgResult Run(std::string sql, TPgParams params = {});
    // Holds a statement until the next Run. conflict names what already
    // exists when a unique index refuses it.
    void Later(std::string sql, TPgParams params, std::string conflict = {});
    // Holds a statement whose result is read later: what this gives reads
    // it (once), sending the statements held first if they still are.
    TAnswer Ask(std::string sql, TPgParams params);
    // Sends every statement held; their results in order.
    std::vector<TPgResult> Send();
    // Holds the drawing of the table's next row number from its sequence.
    TAnswer DrawRowNumber(const TRecordTable& table);

    TPgConnection& connection_;
    std::vector<THeld> held_;
    // Row numbers drawn by NextRowNumber and not used yet, by table name,
    // and drawings held by ExpectInsert whose number is not read yet.
    std::map<std::string_view, int64_t> drawn_;
    std::map<std::string_view, TAnswer> drawing_;
    // The counters' statements join the held ones.
    TPgYieldSql yieldSql_;
    // The counting ExpectInsert began, for the result it was made for.
    std::optional<TResultCounting> counting_;
    const IPRT_Object* countingFor_ = nullptr;
};

} // namespace ostrel

// TPgStore: the portal's storage in a PostgreSQL database, for a factory with
// several epm-server processes in front of one database. Everything a
// request needs lives in the database (records, accounts, sessions, the
// definition version, the wrong passwords counted, the database's identity),
// so any of the servers can answer any request. Each Write is one
// transaction on a connection of its own, acknowledged once PostgreSQL has
// committed it durably; concurrent writes share the log flushes of the
// server's group commit. Connections are kept in a pool.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/pg_schema.h"
#include "platform/portal/server/portal_store.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {

class TPgStore final : public IPortalStore {
public:
    // conninfo is a libpq connection string or URI. CreateNew creates the
    // schema in a database holding none; Existing opens one holding the
    // schema of this server version (see OpenPgSchema).
    TPgStore(std::string conninfo, TPgSchemaOpening opening);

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
    class TLease;

    std::string conninfo_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<TPgConnection>> idle_;
};

} // namespace ostrel

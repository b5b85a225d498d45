// IPortalStore: everything the portal service keeps, behind one interface, so
// that a factory that outgrows one SQLite file can swap in another database
// without touching the service. Records go in and out as record interfaces;
// each stored class is one table of record_tables.h.
#pragma once

#include "common/com/com_ptr.h"
#include "common/com/date_time.h"
#include "platform/portal/server/record_tables.h"
#include "platform/portal/server/yield_report.h"
#include "records/epm_records.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Raised by writes that would give a second record, account or board the
// same GUID, account name or UniqueID.
class EStoreConflict : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TAccountRole { Operator, Editor };

struct TAccount {
    std::string Guid;
    std::string Name;
    // libsodium's argon2id string: algorithm, parameters, salt and hash.
    std::string PasswordHash;
    TAccountRole Role = TAccountRole::Operator;
};

struct TSession {
    // Hash of the bearer token; the token itself is never stored.
    std::string TokenHash;
    std::string Guid;
    std::string Name;
    std::string AccountGuid;
    TDateTime CreatedAt = 0;
    TDateTime ExpiresAt = 0;
};

// A live session with the account it belongs to.
struct TSignedIn {
    TSession Session;
    TAccount Account;
};

// The wrong passwords counted for one user name or one address.
struct TWrongPasswords {
    int Count = 0;
    TDateTime LastWrong = 0;
};

struct TBoardDetails {
    std::vector<ComPtr<IEPM_Board>> Boards;
    std::vector<ComPtr<IEPM_TestResult>> Results;
};

struct TAttachmentContent {
    std::string Name;
    std::string ContentType;
    std::string Bytes;
};

// A record asked for by its table and GUID.
struct TRecordKey {
    const TRecordTable* Table = nullptr;
    std::string Guid;
};

// Reads and writes inside one write transaction; what it reads includes the
// transaction's own uncommitted changes.
class IStoreWriter {
public:
    virtual ComPtr<IPRT_Object> FindRecord(const TRecordTable& table, std::string_view guid) = 0;
    // Several records at once (one round trip where each costs one), in the
    // order of keys; null where the table holds no record with the GUID.
    virtual std::vector<ComPtr<IPRT_Object>> FindRecords(const std::vector<TRecordKey>& keys) = 0;
    // Says that record is to be inserted into table once the checks before
    // it pass: a store whose reads cost a round trip sends what the insert
    // will read along with the checks' reads. The record's fields that the
    // store keeps counts of (a test result's board, test, station, operator,
    // result and date) must be set by then and stay as they are.
    virtual void ExpectInsert(const TRecordTable& table, IPRT_Object* record) = 0;
    // Compared without regard to ASCII letter case.
    virtual bool UniqueIdRegistered(std::string_view uniqueId) = 0;
    // One more than the largest row number the table has used.
    virtual int64_t NextRowNumber(const TRecordTable& table) = 0;
    // The record's GUID must be set and new to the table.
    virtual void Insert(const TRecordTable& table, IPRT_Object* record) = 0;
    // Replaces every field of the stored record with the record's GUID.
    virtual void Update(const TRecordTable& table, IPRT_Object* record) = 0;
    // Sets OwnerGUID and LastModifiedDate of the record with guid, in
    // whichever table holds it; false when no table does.
    virtual bool SetOwner(std::string_view guid, std::string_view ownerGuid,
                          TDateTime modified) = 0;
    virtual void SetAttachmentContent(std::string_view guid, std::string_view bytes) = 0;
    virtual void AddAccount(const TAccount& account) = 0;
    virtual void AddSession(const TSession& session) = 0;
    virtual void DeleteSession(std::string_view tokenHash) = 0;
    // One more wrong password at now for each key, counted afresh for a key
    // whose last one was before forgetBefore; then forgets the keys whose
    // last wrong password was before forgetBefore and, beyond the keep most
    // recent, the oldest.
    virtual void CountWrongPassword(const std::vector<std::string>& keys, TDateTime now,
                                    TDateTime forgetBefore, size_t keep) = 0;
    virtual void ClearWrongPasswords(std::string_view key) = 0;

protected:
    ~IStoreWriter() = default;
};

class IPortalStore {
public:
    virtual ~IPortalStore() = default;

    // Runs work in one transaction and returns once it is durably committed.
    // An exception from work undoes work's changes and reaches the caller;
    // so does a failing commit.
    virtual void Write(const std::function<void(IStoreWriter&)>& work) = 0;

    // Compared without regard to ASCII letter case.
    virtual std::optional<TAccount> FindAccount(std::string_view name) = 0;
    // The session with the token hash, expired or not, with its account.
    virtual std::optional<TSignedIn> FindSession(std::string_view tokenHash) = 0;
    // The wrong passwords counted for the key (see CountWrongPassword).
    virtual std::optional<TWrongPasswords> FindWrongPasswords(std::string_view key) = 0;
    // Every record of the table, in the order they were stored.
    virtual std::vector<ComPtr<IPRT_Object>> ReadAll(const TRecordTable& table) = 0;
    // The record with guid from whichever table holds it.
    virtual ComPtr<IPRT_Object> FindRecord(std::string_view guid) = 0;
    // The boards whose UniqueID is one of uniqueIds (without regard to ASCII
    // letter case), in the order of uniqueIds, unknown identifiers passed
    // over; and their test results, board by board, each board's in stored
    // order. Read as one consistent state.
    virtual TBoardDetails FindBoardDetails(const std::vector<std::string>& uniqueIds) = 0;
    // The boards registered into the assembly batch, in the order they were
    // stored.
    virtual std::vector<ComPtr<IEPM_Board>> FindBatchBoards(std::string_view batchGuid) = 0;
    virtual std::optional<TAttachmentContent> ReadAttachment(std::string_view guid) = 0;
    // A number that changes whenever a definition record (any stored class
    // but boards and test results) is added, changed or removed, also by
    // another program; what was read of the definitions stays valid while it
    // is the same.
    virtual int64_t DefinitionVersion() = 0;
    // Random hexadecimal digits drawn once when the database was made (or
    // upgraded to hold them): the same for every server on the database,
    // different for any two databases.
    virtual std::string DatabaseIdentity() = 0;
    // The yield figures of the query's range and filters, from the counters
    // each stored test result keeps up to date (one consistent state).
    virtual TYieldReport ReadYield(const TYieldQuery& query) = 0;
};

} // namespace ostrel

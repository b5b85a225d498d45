// TEpmService: the EPM operations of the portal on behalf of a signed-in
// caller: class info, board details, adding boards, test results and
// definition records, ownership changes, attachment bodies and single records.
// Every refusal is an ERequestRefused and leaves the store unchanged.
#pragma once

#include "common/services/clock.h"
#include "platform/portal/server/record_page.h"
#include "platform/portal/server/request_refused.h"
#include "platform/portal/server/yield_page.h"
#include "records/epm_results.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

class TEpmService {
    // A rendered class info answer cut where LastRefreshed goes.
    struct TRenderedClassInfo {
        int64_t DefinitionVersion = 0;
        std::string Tag;
        std::vector<std::string> Pieces;
        size_t Bytes = 0;
    };

public:
    // Rendered class info answers are kept up to maxKeptClassInfoBytes in all.
    TEpmService(IPortalStore& store, IClock& clock,
                size_t maxKeptClassInfoBytes = kMaxKeptClassInfoBytes);
    static constexpr size_t kMaxKeptClassInfoBytes = 256 << 20;
    // Bytes of the rendered class info answers kept now.
    size_t KeptClassInfoBytes();

    // The records of the named classes (registered names separated by commas
    // and blanks); every list of the class info is present, the ones not
    // asked for are empty. Attachments come without their body. Boards and
    // test results are not loaded this way: they are asked for by board.
    ComPtr<IEPM_ClassInfo> ClassInfo(const TCaller& caller, std::string_view classNames);
    // The same class info as XML text. The text is kept per list of classes
    // and given again, with the time of this answer as LastRefreshed, until a
    // definition record changes (the store's definition version): a station
    // start does not read and render every definition again.
    class TClassInfoText;
    TClassInfoText ClassInfoText(const TCaller& caller, std::string_view classNames);
    // The entity tag (quoted) of the class info ClassInfoText answers for
    // classNames while the definitions stay as they are now. It is made of the
    // database's identity (every server on one database answers the same
    // tag, before and after a restart; two databases never share one), the
    // digits of this server's rendering (a server that renders differently
    // never takes an older answer for its own), the definition version and
    // the set of classes asked for; LastRefreshed, which changes with every
    // answer, is left out.
    std::string ClassInfoTag(const TCaller& caller, std::string_view classNames);
    // The time of an answer as its records' LastRefreshed is written.
    std::string AnswerTimeText() const;
    std::string ClassInfoXml(const TCaller& caller, std::string_view classNames);
    // The boards whose UniqueID is in the host's comma text, and their
    // results.
    ComPtr<IEPM_BoardDetails> BoardDetails(const TCaller& caller, std::string_view commaText);
    // Registers a new board into an open batch of a known kind under a
    // UniqueID not registered yet.
    ComPtr<IResult_AddUpdate> AddBoard(const TCaller& caller, IEPM_Board* board);
    // Stores a new result of a known test on a known board.
    ComPtr<IResult_AddUpdate> AddTestResult(const TCaller& caller, IEPM_TestResult* result);

    enum class TAddMode {
        AllOrNothing, // one failing record refuses them all
        EachOnItsOwn, // each record stored or refused by itself
    };
    // Adds (empty GUID) or replaces (GUID of a stored record) definition
    // records; definition editors only. The answer lists one item per record
    // stored, in order.
    ComPtr<IResult_AddUpdateList> AddRecords(const TCaller& caller,
                                             const std::vector<ComPtr<IPRT_Object>>& records,
                                             TAddMode mode);
    // Gives every listed record (by GUID) the owner; definition editors only;
    // all or nothing.
    ComPtr<IResult_AddUpdateList> UpdateOwnership(const TCaller& caller, std::string_view ownerGuid,
                                                  const std::vector<ComPtr<IPRT_Object>>& records);
    // The stored body of an attachment.
    TAttachmentContent Attachment(const TCaller& caller, std::string_view guid);
    // One record of any stored class.
    ComPtr<IPRT_Object> Record(const TCaller& caller, std::string_view guid);
    // One record with what its page shows besides it.
    TRecordPageData RecordPage(const TCaller& caller, std::string_view guid);
    // The boards whose UniqueID is uniqueId (without regard to ASCII case).
    std::vector<ComPtr<IEPM_Board>> FindBoards(const TCaller& caller, std::string_view uniqueId);
    // The board kinds and assembly batches a yield page offers, by name.
    TYieldChoices YieldChoices(const TCaller& caller);
    // The yield figures of the query's range, kind and batch.
    TYieldReport Yield(const TCaller& caller, const TYieldQuery& query);
    TDateTime Now() const { return clock_.Now(); }

private:
    ComPtr<IEPM_ClassInfo> BuildClassInfo(const std::vector<const TRecordTable*>& tables,
                                          TDateTime now);
    void StoreDefinition(IStoreWriter& writer, const TCaller& caller, IPRT_Object* record,
                         TDateTime now);
    void StoreConfigurationEntries(IStoreWriter& writer, const TCaller& caller, IPRT_Object* record,
                                   TDateTime now);

    std::string TagOf(const std::vector<const TRecordTable*>& tables, int64_t version) const;
    // Keeps a rendered answer within the bound on the kept answers' bytes.
    void Keep(const std::string& key, const std::shared_ptr<const TRenderedClassInfo>& rendered);

    IPortalStore& store_;
    IClock& clock_;
    // The database's identity and the rendering's digits, with which every
    // tag begins.
    std::string tagPrefix_;
    size_t maxKeptBytes_;
    std::mutex renderedMutex_;
    // By the tables' names, in the order asked.
    std::unordered_map<std::string, std::shared_ptr<const TRenderedClassInfo>> rendered_;
};

// A class info answer: the kept text and this answer's LastRefreshed element
// between its pieces; written out without being joined first (megabytes for
// a large definition set).
class TEpmService::TClassInfoText {
public:
    TClassInfoText(std::shared_ptr<const TRenderedClassInfo> rendered, std::string refreshed);
    size_t Size() const { return size_; }
    // The entity tag of the text (see ClassInfoTag).
    const std::string& Tag() const { return rendered_->Tag; }
    // The text from offset on, in parts, to out.
    void Write(size_t offset, const std::function<void(std::string_view)>& out) const;
    std::string Joined() const;

private:
    std::shared_ptr<const TRenderedClassInfo> rendered_;
    std::string refreshed_;
    size_t size_ = 0;
};

} // namespace ostrel

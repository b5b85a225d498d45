#include "platform/portal/server/epm_service.h"

#include "common/com/guard.h"
#include "common/comma_text.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/server/record_page_reading.h"
#include "platform/portal/server/secrets.h"
#include "records/date_time_text.h"

#include <algorithm>
#include <cstdio>
#include <sodium.h>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {

namespace {

WideString W(std::string_view text) {
    return WideString::FromUtf8(text);
}

template <class R, class I> std::string Text(R* record, HResult (I::*get)(WideString*)) {
    WideString value;
    CheckStatus((record->*get)(&value));
    return value.ToUtf8();
}

const TRecordTable& Table(std::string_view name) {
    return *FindRecordTable(name);
}

using TClassInfoAdder = void (*)(IEPM_ClassInfo* info, IPRT_Object* record);

// The add method of the class info list for each stored class.
const std::unordered_map<std::string_view, TClassInfoAdder>& ClassInfoAdders() {
#define OSTREL_CLASS_INFO_ADDER(List, IEntry, EntryName, TEntry)                                   \
    {EntryName, [](IEPM_ClassInfo* info, IPRT_Object* record) {                                    \
         CheckStatus(info->Add##List##Item(QueryRecordInterface<IEntry>(record).Get()));           \
     }},
    static const std::unordered_map<std::string_view, TClassInfoAdder> kAdders = {
        OSTREL_LISTS_EPM_ClassInfo(OSTREL_CLASS_INFO_ADDER)};
#undef OSTREL_CLASS_INFO_ADDER
    return kAdders;
}

// Class names of a class list text: separated by commas and blanks.
std::vector<std::string> SplitClassNames(std::string_view text) {
    std::vector<std::string> names;
    std::string name;
    for (char c : std::string(text) + ",") {
        if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
            if (!name.empty()) {
                names.push_back(std::move(name));
                name.clear();
            }
        } else {
            name += c;
        }
    }
    return names;
}

// A station configuration's instructions and equipment are records of their
// own that name the configuration; the lists are filled from them.
void FillConfigurationLists(IPortalStore& store, const std::vector<ComPtr<IPRT_Object>>& configs) {
    std::unordered_map<std::string, std::vector<ComPtr<IEPM_ConfigurationInstruction>>> steps;
    for (const auto& record : store.ReadAll(Table("EPM_ConfigurationInstruction"))) {
        auto step = record.As<IEPM_ConfigurationInstruction>();
        steps[Text(step.Get(), &IEPM_ConfigurationInstruction::GetConfigurationGUID)].push_back(
            step);
    }
    std::unordered_map<std::string, std::vector<ComPtr<IEPM_TestEquipmentUsage>>> usages;
    for (const auto& record : store.ReadAll(Table("EPM_TestEquipmentUsage"))) {
        auto usage = record.As<IEPM_TestEquipmentUsage>();
        usages[Text(usage.Get(), &IEPM_TestEquipmentUsage::GetStationConfigurationGUID)].push_back(
            usage);
    }
    for (const auto& record : configs) {
        auto config = record.As<IEPM_StationConfiguration>();
        std::string guid = Text(config.Get(), &IEPM_StationConfiguration::GetGUID);
        for (const auto& step : steps[guid]) {
            CheckStatus(config->AddInstructionsItem(step.Get()));
        }
        for (const auto& usage : usages[guid]) {
            CheckStatus(config->AddEquipmentItem(usage.Get()));
        }
    }
}

void RequireEditor(const TCaller& caller) {
    if (!caller.CanEditDefinitions()) {
        throw ERequestRefused(TRefusal::Forbidden,
                              "only definition editors may change definitions; " +
                                  caller.SignedIn.Account.Name + " is an operator");
    }
}

void RequireNoGuid(IPRT_Object* record, std::string_view what) {
    if (!Text(record, &IPRT_Object::GetGUID).empty()) {
        throw ERequestRefused(TRefusal::BadRequest,
                              "a new " + std::string(what) + " must not have a GUID yet");
    }
}

// What the server knows of every new record and of boards and results: the
// identity, the time, the owner and who sent it from where.
void Stamp(IPRT_Object* record, const TCaller& caller, TDateTime now) {
    CheckStatus(record->SetGUID(W(NewGuidText())));
    CheckStatus(record->SetLastModifiedDate(now));
    CheckStatus(record->SetOwnerGUID(W(caller.SignedIn.Account.Guid)));
}

template <class I> void StampOperator(I* record, const TCaller& caller) {
    CheckStatus(record->SetOperatorGUID(W(caller.SignedIn.Account.Guid)));
    CheckStatus(record->SetOperatorName(W(caller.SignedIn.Account.Name)));
    CheckStatus(record->SetSessionGUID(W(caller.SignedIn.Session.Guid)));
    CheckStatus(record->SetSessionName(W(caller.SignedIn.Session.Name)));
    if (Text(record, &I::GetAddress_IP).empty()) {
        CheckStatus(record->SetAddress_IP(W(caller.RemoteAddress)));
    }
}

ComPtr<IResult_AddUpdate> Added(std::string_view guid, const std::string& message) {
    auto result = NewRecord<TResult_AddUpdate>();
    result->SetSuccess(1);
    result->SetMessage(W(message));
    result->SetGUID(W(guid));
    return result;
}

// The bytes of an attachment's base64 Body, which then leaves the record:
// the class info carries attachments without it. Nothing for an empty Body.
std::optional<std::string> TakeAttachmentBody(IPRT_Object* record) {
    auto attachment = QueryRecordInterface<IPRT_Attachment>(record);
    std::string body = Text(attachment.Get(), &IPRT_Attachment::GetBody);
    if (body.empty()) {
        return std::nullopt;
    }
    std::string bytes(body.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), body.data(),
                          body.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw ERequestRefused(TRefusal::BadRequest,
                              "the Body of an attachment must be base64 text");
    }
    bytes.resize(length);
    CheckStatus(attachment->SetBody(WideString()));
    CheckStatus(attachment->SetBodyLength(static_cast<int32_t>(length)));
    return bytes;
}

// The registered tables of a class list text, each once, in the order named;
// boards, test results and unknown names are refused.
std::vector<const TRecordTable*> WantedTables(std::string_view classNames) {
    std::vector<const TRecordTable*> wanted;
    for (const auto& name : SplitClassNames(classNames)) {
        const TRecordTable* table = FindRecordTable(name);
        if (table == nullptr) {
            throw ERequestRefused(TRefusal::BadRequest, "unknown class \"" + name + "\"");
        }
        if (name == "EPM_Board" || name == "EPM_TestResult") {
            throw ERequestRefused(TRefusal::BadRequest,
                                  name + " records are asked for by board (board details)");
        }
        if (std::find(wanted.begin(), wanted.end(), table) == wanted.end()) {
            wanted.push_back(table);
        }
    }
    return wanted;
}

// Class lists whose rendered answers are kept at most (they are few: the
// stations ask for the same lists).
constexpr size_t kMaxRenderedClassInfos = 32;

// Raised with every change of this server that changes the class info text
// rendered from the same definitions (what a record's XML holds and how it is
// written), so that a station's answer from an older server is not taken for
// this one's.
constexpr int kClassInfoRendering = 1;

// Hexadecimal digits that change with the rendering and with the stored
// classes and their fields (which a new server version may add or reorder).
std::string RenderingDigits() {
    std::string layout = std::to_string(kClassInfoRendering);
    for (const auto& table : RecordTables()) {
        layout += ";" + std::string(table.Name);
        for (const auto& column : table.Columns) {
            layout += "," + std::string(column.Name) + ":" +
                      std::to_string(static_cast<int>(column.Kind)) + ":" +
                      std::string(column.EnumNames);
        }
    }
    unsigned char hash[crypto_generichash_BYTES_MIN];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(layout.data()),
                       layout.size(), nullptr, 0);
    char digits[9];
    sodium_bin2hex(digits, sizeof digits, hash, 4);
    return digits;
}

// The LastRefreshed element of a record refreshed at `when`, as rendered.
std::string RefreshedElement(TDateTime when) {
    auto test = NewRecord<TEPM_Test>();
    CheckStatus(test->SetLastRefreshed(when));
    std::string text = RecordToXml(test.As<IPortalObject>().Get());
    constexpr std::string_view kEnd = "</LastRefreshed>";
    size_t begin = text.find("<LastRefreshed>");
    size_t end = text.find(kEnd, begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::logic_error("LastRefreshed is not rendered as an element");
    }
    return text.substr(begin, end + kEnd.size() - begin);
}

// text cut at every occurrence of separator (which the pieces leave out).
std::vector<std::string> CutAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

std::string SevenDigits(int64_t number) {
    std::string digits = std::to_string(number);
    return std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
}

} // namespace

TEpmService::TEpmService(IPortalStore& store, IClock& clock, size_t maxKeptClassInfoBytes)
    : store_(store), clock_(clock), tagPrefix_(store.DatabaseIdentity() + "-" + RenderingDigits()),
      maxKeptBytes_(maxKeptClassInfoBytes) {}

ComPtr<IEPM_ClassInfo> TEpmService::ClassInfo(const TCaller&, std::string_view classNames) {
    return BuildClassInfo(WantedTables(classNames), clock_.Now());
}

ComPtr<IEPM_ClassInfo> TEpmService::BuildClassInfo(const std::vector<const TRecordTable*>& wanted,
                                                   TDateTime now) {
    auto info = NewRecord<TEPM_ClassInfo>();
    size_t count = 0;
    for (const TRecordTable* table : wanted) {
        std::vector<ComPtr<IPRT_Object>> records = store_.ReadAll(*table);
        if (table->Name == "EPM_StationConfiguration") {
            FillConfigurationLists(store_, records);
        }
        TClassInfoAdder add = ClassInfoAdders().at(table->Name);
        for (const auto& record : records) {
            CheckStatus(record->SetLastRefreshed(now));
            add(info.Get(), record.Get());
        }
        count += records.size();
    }
    info->SetSuccess(1);
    info->SetMessage(
        W(std::to_string(count) + " records of " + std::to_string(wanted.size()) + " classes"));
    return info;
}

TEpmService::TClassInfoText TEpmService::ClassInfoText(const TCaller&,
                                                       std::string_view classNames) {
    std::vector<const TRecordTable*> wanted = WantedTables(classNames);
    std::string key;
    for (const TRecordTable* table : wanted) {
        key += std::string(table->Name) + ",";
    }
    // Read before the definitions: a change while they are read raises it
    // again, so the text kept is never taken for newer than it is.
    int64_t version = store_.DefinitionVersion();
    std::shared_ptr<const TRenderedClassInfo> rendered;
    {
        std::lock_guard lock(renderedMutex_);
        auto found = rendered_.find(key);
        if (found != rendered_.end() && found->second->DefinitionVersion == version) {
            rendered = found->second;
        }
    }
    if (!rendered) {
        TDateTime stamp = clock_.Now();
        std::string text = RecordToXml(BuildClassInfo(wanted, stamp).As<IPortalObject>().Get());
        auto made = std::make_shared<TRenderedClassInfo>();
        made->DefinitionVersion = version;
        made->Tag = TagOf(wanted, version);
        made->Pieces = CutAt(text, RefreshedElement(stamp));
        for (const std::string& piece : made->Pieces) {
            made->Bytes += piece.size();
        }
        rendered = made;
        Keep(key, rendered);
    }
    return TClassInfoText(std::move(rendered), RefreshedElement(clock_.Now()));
}

void TEpmService::Keep(const std::string& key,
                       const std::shared_ptr<const TRenderedClassInfo>& rendered) {
    std::lock_guard lock(renderedMutex_);
    // Answers for older definitions are of no more use; others make room,
    // any of them, until the new one fits. One larger than the whole room is
    // not kept.
    rendered_.erase(key);
    std::erase_if(rendered_, [&](const auto& kept) {
        return kept.second->DefinitionVersion != rendered->DefinitionVersion;
    });
    size_t kept = 0;
    for (const auto& [name, answer] : rendered_) {
        kept += answer->Bytes;
    }
    while (!rendered_.empty() &&
           (kept + rendered->Bytes > maxKeptBytes_ || rendered_.size() >= kMaxRenderedClassInfos)) {
        kept -= rendered_.begin()->second->Bytes;
        rendered_.erase(rendered_.begin());
    }
    if (rendered->Bytes <= maxKeptBytes_) {
        rendered_[key] = rendered;
    }
}

size_t TEpmService::KeptClassInfoBytes() {
    std::lock_guard lock(renderedMutex_);
    size_t kept = 0;
    for (const auto& [name, answer] : rendered_) {
        kept += answer->Bytes;
    }
    return kept;
}

std::string TEpmService::ClassInfoTag(const TCaller&, std::string_view classNames) {
    return TagOf(WantedTables(classNames), store_.DefinitionVersion());
}

std::string TEpmService::TagOf(const std::vector<const TRecordTable*>& tables,
                               int64_t version) const {
    // The set of classes as a bit per registered table: the same for every
    // order and repetition of the names, as is the answer.
    uint64_t classes = 0;
    for (const TRecordTable* table : tables) {
        classes |= uint64_t{1} << (table - RecordTables().data());
    }
    char tag[96];
    std::snprintf(tag, sizeof tag, "\"%s-%llx-%llx\"", tagPrefix_.c_str(),
                  static_cast<unsigned long long>(version),
                  static_cast<unsigned long long>(classes));
    return tag;
}

std::string TEpmService::AnswerTimeText() const {
    return FormatDateTimeText(TDateTimeKind::DateTime, clock_.Now(), /*xmlFormat=*/true,
                              DefaultLocaleSettings());
}

std::string TEpmService::ClassInfoXml(const TCaller& caller, std::string_view classNames) {
    return ClassInfoText(caller, classNames).Joined();
}

TEpmService::TClassInfoText::TClassInfoText(std::shared_ptr<const TRenderedClassInfo> rendered,
                                            std::string refreshed)
    : rendered_(std::move(rendered)), refreshed_(std::move(refreshed)) {
    for (const auto& piece : rendered_->Pieces) {
        size_ += piece.size();
    }
    size_ += (rendered_->Pieces.size() - 1) * refreshed_.size();
}

void TEpmService::TClassInfoText::Write(size_t offset,
                                        const std::function<void(std::string_view)>& out) const {
    auto part = [&](std::string_view text) {
        if (offset >= text.size()) {
            offset -= text.size();
            return;
        }
        out(text.substr(offset));
        offset = 0;
    };
    for (size_t i = 0; i < rendered_->Pieces.size(); ++i) {
        if (i > 0) {
            part(refreshed_);
        }
        part(rendered_->Pieces[i]);
    }
}

std::string TEpmService::TClassInfoText::Joined() const {
    std::string text;
    text.reserve(size_);
    Write(0, [&](std::string_view part) { text += part; });
    return text;
}

ComPtr<IEPM_BoardDetails> TEpmService::BoardDetails(const TCaller&, std::string_view commaText) {
    std::vector<std::string> uniqueIds;
    for (auto& item : SplitCommaText(commaText)) {
        if (!item.empty()) {
            uniqueIds.push_back(std::move(item));
        }
    }
    TBoardDetails found = store_.FindBoardDetails(uniqueIds);
    auto details = NewRecord<TEPM_BoardDetails>();
    TDateTime now = clock_.Now();
    for (const auto& board : found.Boards) {
        CheckStatus(board->SetLastRefreshed(now));
        CheckStatus(details->AddBoardsItem(board.Get()));
    }
    for (const auto& result : found.Results) {
        CheckStatus(result->SetLastRefreshed(now));
        CheckStatus(details->AddTestResultsItem(result.Get()));
    }
    details->SetSuccess(1);
    details->SetMessage(W(std::to_string(found.Boards.size()) + " of " +
                          std::to_string(uniqueIds.size()) + " boards registered"));
    return details;
}

ComPtr<IResult_AddUpdate> TEpmService::AddBoard(const TCaller& caller, IEPM_Board* board) {
    RequireNoGuid(board, "board");
    std::string uniqueId = Text(board, &IEPM_Board::GetUniqueID);
    if (uniqueId.empty()) {
        throw ERequestRefused(TRefusal::BadRequest, "the board has no UniqueID");
    }
    std::string guid;
    try {
        store_.Write([&](IStoreWriter& writer) {
            std::string kindGuid = Text(board, &IEPM_Board::GetBoardKindGUID);
            std::string batchGuid = Text(board, &IEPM_Board::GetBoardBatchGUID);
            auto found = writer.FindRecords(
                {{&Table("EPM_BoardKind"), kindGuid}, {&Table("EPM_AssemblyBatch"), batchGuid}});
            auto kind = found[0].As<IEPM_BoardKind>();
            if (!kind) {
                throw ERequestRefused(TRefusal::Refused, "unknown board kind \"" + kindGuid + "\"");
            }
            auto batch = found[1].As<IEPM_AssemblyBatch>();
            if (!batch) {
                throw ERequestRefused(TRefusal::Refused,
                                      "unknown assembly batch \"" + batchGuid + "\"");
            }
            std::string batchName = Text(batch.Get(), &IEPM_AssemblyBatch::GetInstanceName);
            AssemblyBatchStatus status{};
            CheckStatus(batch->GetBatchStatus(&status));
            if (status != AssemblyBatchStatus::eAssemblyBatch_Open) {
                throw ERequestRefused(TRefusal::Refused,
                                      "the assembly batch " + batchName + " is not open");
            }
            if (writer.UniqueIdRegistered(uniqueId)) {
                throw EStoreConflict("a board with UniqueID " + uniqueId +
                                     " is registered already");
            }
            Stamp(board, caller, clock_.Now());
            StampOperator(board, caller);
            CheckStatus(
                board->SetBoardKindName(W(Text(kind.Get(), &IEPM_BoardKind::GetBoardKindName))));
            CheckStatus(board->SetBoardBatchName(W(batchName)));
            if (Text(board, &IEPM_Board::GetBoardInstanceName).empty()) {
                CheckStatus(board->SetBoardInstanceName(W(uniqueId)));
            }
            writer.Insert(Table("EPM_Board"), board);
            guid = Text(board, &IEPM_Board::GetGUID);
        });
    } catch (const EStoreConflict& conflict) {
        throw ERequestRefused(TRefusal::Conflict, conflict.what());
    }
    return Added(guid, "board " + uniqueId + " registered");
}

ComPtr<IResult_AddUpdate> TEpmService::AddTestResult(const TCaller& caller,
                                                     IEPM_TestResult* result) {
    RequireNoGuid(result, "test result");
    std::string guid;
    store_.Write([&](IStoreWriter& writer) {
        const TRecordTable& results = Table("EPM_TestResult");
        Stamp(result, caller, clock_.Now());
        StampOperator(result, caller);
        writer.ExpectInsert(results, result);
        std::string boardGuid = Text(result, &IEPM_TestResult::GetBoardGUID);
        std::string testGuid = Text(result, &IEPM_TestResult::GetTestGUID);
        auto found =
            writer.FindRecords({{&Table("EPM_Board"), boardGuid}, {&Table("EPM_Test"), testGuid}});
        if (!found[0]) {
            throw ERequestRefused(TRefusal::Refused, "unknown board \"" + boardGuid + "\"");
        }
        if (!found[1]) {
            throw ERequestRefused(TRefusal::Refused, "unknown test \"" + testGuid + "\"");
        }
        if (Text(result, &IEPM_TestResult::GetInstanceName).empty()) {
            CheckStatus(
                result->SetInstanceName(W("TR-" + SevenDigits(writer.NextRowNumber(results)))));
        }
        writer.Insert(results, result);
        guid = Text(result, &IEPM_TestResult::GetGUID);
    });
    return Added(guid, "test result stored");
}

void TEpmService::StoreConfigurationEntries(IStoreWriter& writer, const TCaller& caller,
                                            IPRT_Object* record, TDateTime now) {
    auto config = QueryRecordInterface<IEPM_StationConfiguration>(record);
    WideString guid;
    CheckStatus(config->GetGUID(&guid));
    int32_t count = 0;
    CheckStatus(config->InstructionsCount(&count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IEPM_ConfigurationInstruction> step;
        CheckStatus(config->GetInstructionsItem(i, step.Out()));
        CheckStatus(step->SetConfigurationGUID(guid));
        StoreDefinition(writer, caller, step.Get(), now);
    }
    CheckStatus(config->EquipmentCount(&count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IEPM_TestEquipmentUsage> usage;
        CheckStatus(config->GetEquipmentItem(i, usage.Out()));
        CheckStatus(usage->SetStationConfigurationGUID(guid));
        StoreDefinition(writer, caller, usage.Get(), now);
    }
}

void TEpmService::StoreDefinition(IStoreWriter& writer, const TCaller& caller, IPRT_Object* record,
                                  TDateTime now) {
    const TRecordTable* table = RecordTableOf(record);
    std::string name = RegisteredNameOf(record);
    if (table == nullptr) {
        throw ERequestRefused(TRefusal::BadRequest,
                              "records of class \"" + name + "\" are not stored by the portal");
    }
    if (table->Name == "EPM_Board" || table->Name == "EPM_TestResult") {
        throw ERequestRefused(TRefusal::BadRequest,
                              name + " records are added one at a time with their own checks");
    }
    bool isAttachment = table->Name == "PRT_Attachment";
    std::optional<std::string> body;
    if (isAttachment) {
        body = TakeAttachmentBody(record);
    }
    std::string guid = Text(record, &IPRT_Object::GetGUID);
    if (guid.empty()) {
        Stamp(record, caller, now);
        writer.Insert(*table, record);
    } else {
        ComPtr<IPRT_Object> stored = writer.FindRecord(*table, guid);
        if (!stored) {
            throw ERequestRefused(TRefusal::NotFound, "no " + name + " with GUID " + guid);
        }
        // Ownership changes only through UpdateOwnership; an attachment sent
        // without a Body keeps the one stored.
        CheckStatus(record->SetOwnerGUID(W(Text(stored.Get(), &IPRT_Object::GetOwnerGUID))));
        CheckStatus(record->SetLastModifiedDate(now));
        if (isAttachment && !body) {
            int32_t length = 0;
            CheckStatus(
                QueryRecordInterface<IPRT_Attachment>(stored.Get())->GetBodyLength(&length));
            CheckStatus(QueryRecordInterface<IPRT_Attachment>(record)->SetBodyLength(length));
        }
        writer.Update(*table, record);
    }
    if (body) {
        writer.SetAttachmentContent(Text(record, &IPRT_Object::GetGUID), *body);
    } else if (table->Name == "EPM_StationConfiguration") {
        StoreConfigurationEntries(writer, caller, record, now);
    }
}

ComPtr<IResult_AddUpdateList>
TEpmService::AddRecords(const TCaller& caller, const std::vector<ComPtr<IPRT_Object>>& records,
                        TAddMode mode) {
    RequireEditor(caller);
    auto answer = NewRecord<TResult_AddUpdateList>();
    std::vector<std::string> guids;
    auto storeOne = [&](IStoreWriter& writer, IPRT_Object* record) {
        StoreDefinition(writer, caller, record, clock_.Now());
        guids.push_back(Text(record, &IPRT_Object::GetGUID));
    };
    std::string failures;
    try {
        if (mode == TAddMode::AllOrNothing) {
            store_.Write([&](IStoreWriter& writer) {
                guids.clear();
                for (const auto& record : records) {
                    storeOne(writer, record.Get());
                }
            });
        } else {
            for (size_t i = 0; i < records.size(); ++i) {
                try {
                    store_.Write([&](IStoreWriter& writer) { storeOne(writer, records[i].Get()); });
                } catch (const ERequestRefused& refused) {
                    failures += "record " + std::to_string(i + 1) + ": " + refused.what() + "; ";
                } catch (const EStoreConflict& conflict) {
                    failures += "record " + std::to_string(i + 1) + ": " + conflict.what() + "; ";
                }
            }
        }
    } catch (const EStoreConflict& conflict) {
        throw ERequestRefused(TRefusal::Conflict, conflict.what());
    }
    for (const auto& guid : guids) {
        CheckStatus(answer->AddRecordsItem(Added(guid, "stored").Get()));
    }
    answer->SetSuccess(failures.empty() ? 1 : 0);
    answer->SetMessage(W(failures.empty() ? std::to_string(guids.size()) + " records stored"
                                          : failures.substr(0, failures.size() - 2)));
    return answer;
}

ComPtr<IResult_AddUpdateList>
TEpmService::UpdateOwnership(const TCaller& caller, std::string_view ownerGuid,
                             const std::vector<ComPtr<IPRT_Object>>& records) {
    RequireEditor(caller);
    if (ownerGuid.empty()) {
        throw ERequestRefused(TRefusal::BadRequest, "no owner GUID given");
    }
    std::vector<std::string> guids;
    for (const auto& record : records) {
        guids.push_back(Text(record.Get(), &IPRT_Object::GetGUID));
    }
    store_.Write([&](IStoreWriter& writer) {
        TDateTime now = clock_.Now();
        for (const auto& guid : guids) {
            if (!writer.SetOwner(guid, ownerGuid, now)) {
                throw ERequestRefused(TRefusal::NotFound, "no record with GUID \"" + guid + "\"");
            }
        }
    });
    auto answer = NewRecord<TResult_AddUpdateList>();
    for (const auto& guid : guids) {
        CheckStatus(answer->AddRecordsItem(Added(guid, "owner changed").Get()));
    }
    answer->SetSuccess(1);
    answer->SetMessage(
        W(std::to_string(guids.size()) + " records given to " + std::string(ownerGuid)));
    return answer;
}

TAttachmentContent TEpmService::Attachment(const TCaller&, std::string_view guid) {
    std::optional<TAttachmentContent> content = store_.ReadAttachment(guid);
    if (!content) {
        throw ERequestRefused(TRefusal::NotFound, "no attachment with GUID " + std::string(guid));
    }
    return std::move(*content);
}

ComPtr<IPRT_Object> TEpmService::Record(const TCaller&, std::string_view guid) {
    ComPtr<IPRT_Object> record = store_.FindRecord(guid);
    if (!record) {
        throw ERequestRefused(TRefusal::NotFound, "no record with GUID " + std::string(guid));
    }
    return record;
}

TRecordPageData TEpmService::RecordPage(const TCaller& caller, std::string_view guid) {
    return ReadRecordPageData(store_, Record(caller, guid));
}

std::vector<ComPtr<IEPM_Board>> TEpmService::FindBoards(const TCaller&, std::string_view uniqueId) {
    return store_.FindBoardDetails({std::string(uniqueId)}).Boards;
}

TYieldReport TEpmService::Yield(const TCaller&, const TYieldQuery& query) {
    return store_.ReadYield(query);
}

TYieldChoices TEpmService::YieldChoices(const TCaller&) {
    TYieldChoices choices;
    for (const auto& kind : store_.ReadAll(Table("EPM_BoardKind"))) {
        choices.Kinds.push_back(
            {Text(kind.Get(), &IPRT_Object::GetGUID),
             Text(kind.As<IEPM_BoardKind>().Get(), &IEPM_BoardKind::GetBoardKindName)});
    }
    for (const auto& batch : store_.ReadAll(Table("EPM_AssemblyBatch"))) {
        choices.Batches.push_back(
            {Text(batch.Get(), &IPRT_Object::GetGUID),
             Text(batch.As<IEPM_AssemblyBatch>().Get(), &IEPM_AssemblyBatch::GetInstanceName)});
    }
    for (auto* list : {&choices.Kinds, &choices.Batches}) {
        std::sort(list->begin(), list->end(),
                  [](const TYieldChoice& a, const TYieldChoice& b) { return a.Name < b.Name; });
    }
    return choices;
}

} // namespace ostrel

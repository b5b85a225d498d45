#include "production/ostrel.h"

#include "common/ascii_text.h"
#include "common/comma_text.h"
#include "common/services/services.h"
#include "production/display_date.h"
#include "production/production_texts.h"
#include "production/record_access.h"
#include "production/stage_elements.h"

#include <memory>

namespace ostrel {

const char* const kProductionClasses =
    "EPM_BoardKind, EPM_ProductionSite, EPM_ProductionStation, EPM_TestEquipmentClass, "
    "EPM_TestEquipmentUsage, EPM_StationConfiguration, EPM_ConfigurationInstruction, "
    "EPM_AssemblyBatch, EPM_TestStage, EPM_TestElement, EPM_Test, EPM_TestInstruction, "
    "PRT_Attachment";

namespace {

// Every entry of one list of the loaded class info, in loaded order.
template <class I>
TRecords<I> Loaded(const ComPtr<IEPM_ClassInfo>& info, HResult (IEPM_ClassInfo::*count)(int32_t*),
                   HResult (IEPM_ClassInfo::*item)(int32_t, I**)) {
    TRecords<I> records;
    if (!info) {
        return records;
    }
    int32_t n = 0;
    CheckStatus(((*info).*count)(&n), "class info count");
    records.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<I> record;
        CheckStatus(((*info).*item)(i, record.Out()), "class info item");
        if (record) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

bool IsOpen(const ComPtr<IEPM_AssemblyBatch>& batch) {
    return Field(batch.Get(), &IEPM_AssemblyBatch::GetBatchStatus) ==
           AssemblyBatchStatus::eAssemblyBatch_Open;
}

} // namespace

TOstrel::TOstrel(TPortalCacheLibrary& library, TKorvidLibraries& korvid)
    : TAutoManager_EPM(library), korvid_(korvid) {}

void TOstrel::LoadProductionData(int32_t mode) {
    RequestClasses(WideString::FromUtf8(kProductionClasses), mode);
}

// ---- navigation ----

void TOstrel::GetKindStages(IEPM_BoardKind* kind, TRecords<IEPM_TestStage>& stages) {
    stages.clear();
    if (!kind) {
        return;
    }
    WideString kindGuid = Text(kind, &IEPM_BoardKind::GetGUID);
    for (auto& stage : Loaded(GetClassInfo(), &IEPM_ClassInfo::TestStagesCount,
                              &IEPM_ClassInfo::GetTestStagesItem)) {
        if (Text(stage, &IEPM_TestStage::GetBoardKindGUID) == kindGuid) {
            stages.push_back(stage);
        }
    }
    SortByIndex(stages);
}

void TOstrel::GetStageElements(IEPM_TestStage* stage, TRecords<IEPM_TestElement>& elements) {
    elements.clear();
    if (!stage) {
        return;
    }
    WideString stageGuid = Text(stage, &IEPM_TestStage::GetGUID);
    for (auto& element : Loaded(GetClassInfo(), &IEPM_ClassInfo::TestElementsCount,
                                &IEPM_ClassInfo::GetTestElementsItem)) {
        if (Text(element, &IEPM_TestElement::GetTestStageGUID) == stageGuid) {
            elements.push_back(element);
        }
    }
    SortByIndex(elements);
}

void TOstrel::GetKindElements(IEPM_BoardKind* kind, TRecords<IEPM_TestElement>& elements) {
    TRecords<IEPM_TestStage> stages;
    GetKindStages(kind, stages);
    TByGuid<TRecords<IEPM_TestElement>> byStage = ElementsByStage(GetClassInfo().Get(), stages);
    for (auto& stage : stages) {
        const TRecords<IEPM_TestElement>& stageElements =
            byStage.find(Text(stage, &IEPM_TestStage::GetGUID).View())->second;
        elements.insert(elements.end(), stageElements.begin(), stageElements.end());
    }
}

ComPtr<IEPM_Test> TOstrel::GetElementTest(IEPM_TestElement* element) {
    if (!element) {
        return {};
    }
    return FindTestByGUID(Text(element, &IEPM_TestElement::GetTestGUID));
}

ComPtr<IEPM_Test> TOstrel::GetResultTest(IEPM_TestResult* result) {
    if (!result) {
        return {};
    }
    return FindTestByGUID(Text(result, &IEPM_TestResult::GetTestGUID));
}

ComPtr<IEPM_TestStage> TOstrel::GetElementStage(IEPM_TestElement* element) {
    if (!element) {
        return {};
    }
    return FindTestStageByGUID(Text(element, &IEPM_TestElement::GetTestStageGUID));
}

ComPtr<IEPM_BoardKind> TOstrel::GetElementBoardKind(IEPM_TestElement* element) {
    ComPtr<IEPM_TestStage> stage = GetElementStage(element);
    if (!stage) {
        return {};
    }
    return FindBoardKindByGUID(Text(stage, &IEPM_TestStage::GetBoardKindGUID));
}

ComPtr<IEPM_AssemblyBatch> TOstrel::GetBoardBatch(IEPM_Board* board) {
    if (!board) {
        return {};
    }
    return FindAssemblyBatchByGUID(Text(board, &IEPM_Board::GetBoardBatchGUID));
}

void TOstrel::GetTestInstructions(IEPM_Test* test, TRecords<IEPM_TestInstruction>& instructions) {
    instructions.clear();
    if (!test) {
        return;
    }
    WideString testGuid = Text(test, &IEPM_Test::GetGUID);
    for (auto& instruction : Loaded(GetClassInfo(), &IEPM_ClassInfo::TestInstructionsCount,
                                    &IEPM_ClassInfo::GetTestInstructionsItem)) {
        if (Text(instruction, &IEPM_TestInstruction::GetTestGUID) == testGuid) {
            instructions.push_back(instruction);
        }
    }
}

void TOstrel::GetKindBatches(IEPM_BoardKind* kind, TRecords<IEPM_AssemblyBatch>& batches) {
    batches.clear();
    if (!kind) {
        return;
    }
    WideString kindGuid = Text(kind, &IEPM_BoardKind::GetGUID);
    for (auto& batch : Loaded(GetClassInfo(), &IEPM_ClassInfo::AssemblyBatchesCount,
                              &IEPM_ClassInfo::GetAssemblyBatchesItem)) {
        if (Text(batch, &IEPM_AssemblyBatch::GetBoardKindGUID) == kindGuid && IsOpen(batch)) {
            batches.push_back(batch);
        }
    }
}

bool TOstrel::KindRecordsResults(IEPM_BoardKind* kind) {
    TRecords<IEPM_TestElement> elements;
    GetKindElements(kind, elements);
    for (auto& element : elements) {
        if (Field(element.Get(), &IEPM_TestElement::GetKind) ==
            TestElementKind::eTestElement_RecordTestResults) {
            return true;
        }
    }
    return false;
}

ComPtr<IEPM_Board> TOstrel::FindScannedBoardByUniqueID(const WideString& uniqueId) {
    for (auto& board : ScannedBoards) {
        if (SameAsciiText(Text(board, &IEPM_Board::GetUniqueID), uniqueId)) {
            return board;
        }
    }
    return {};
}

ComPtr<IEPM_Board> TOstrel::FindScannedBoardByGUID(const WideString& guid) {
    for (auto& board : ScannedBoards) {
        if (SameAsciiText(Text(board, &IEPM_Board::GetGUID), guid)) {
            return board;
        }
    }
    return {};
}

ComPtr<IEPM_TestResult> TOstrel::FindBoardResult(const WideString& guid) {
    for (auto& result : BoardResults) {
        if (Text(result, &IEPM_TestResult::GetGUID) == guid) {
            return result;
        }
    }
    return {};
}

void TOstrel::GetBoardTestResults(IEPM_Test* test, IEPM_Board* board,
                                  TRecords<IEPM_TestResult>& results) {
    results.clear();
    if (!test || !board) {
        return;
    }
    WideString testGuid = Text(test, &IEPM_Test::GetGUID);
    WideString boardGuid = Text(board, &IEPM_Board::GetGUID);
    for (auto& result : BoardResults) {
        if (Text(result, &IEPM_TestResult::GetTestGUID) == testGuid &&
            Text(result, &IEPM_TestResult::GetBoardGUID) == boardGuid) {
            results.push_back(result);
        }
    }
}

ComPtr<IEPM_AssemblyBatch> TOstrel::FindBatchByNumber(int64_t number) {
    return FindAssemblyBatchByName(WideString::FromUtf8(BatchName(number)));
}

ComPtr<IPRT_Attachment> TOstrel::FindAttachmentByName(const WideString& name) {
    for (auto& attachment : Loaded(GetClassInfo(), &IEPM_ClassInfo::AttachmentsCount,
                                   &IEPM_ClassInfo::GetAttachmentsItem)) {
        if (SameAsciiText(Text(attachment, &IPRT_Attachment::GetAttachmentName), name)) {
            return attachment;
        }
    }
    return {};
}

std::string TOstrel::GetAttachmentFile(const WideString& name) {
    ComPtr<IPRT_Attachment> attachment =
        FindAttachmentByName(WideString::FromUtf8(name.ToUtf8() + ".jpg"));
    ComPtr<IPortalAccess> portal = Portal();
    if (!attachment || !portal) {
        return {};
    }
    WideString path;
    CheckStatus(portal->DownloadAttachment(attachment.Get(), &path), "DownloadAttachment");
    return path.ToUtf8();
}

std::string TOstrel::RecordPageBase() {
    std::string base = Settings().ReadString("Ostrel", "General", "RecordPageBase", "");
    if (!base.empty()) {
        return base;
    }
    ComPtr<IPortalConnection> connection = QueryRecordInterface<IPortalConnection>(Portal().Get());
    WideString address;
    if (!connection || Failed(connection->GetServerAddress(&address)) || address.Empty()) {
        return {};
    }
    return address.ToUtf8() + "/records/";
}

void TOstrel::OpenRecordPage(const WideString& guid) {
    std::string text = guid.ToUtf8();
    if (text.empty() || !Guid::TryParse(text)) {
        return;
    }
    std::string base = RecordPageBase();
    if (!base.empty()) {
        WebBrowser().OpenUrl(base + text);
    }
}

// ---- definition grids ----

void TOstrel::FillBoardKindTree(ITreeGrid& grid) {
    TGridUpdate update(grid);
    grid.Clear();
    ComPtr<IEPM_ClassInfo> info = GetClassInfo();
    auto batches = Loaded(info, &IEPM_ClassInfo::AssemblyBatchesCount,
                          &IEPM_ClassInfo::GetAssemblyBatchesItem);
    for (auto& kind :
         Loaded(info, &IEPM_ClassInfo::BoardKindsCount, &IEPM_ClassInfo::GetBoardKindsItem)) {
        ITreeGridRow* row = grid.AddRow();
        row->SetText(0, Utf8(kind, &IEPM_BoardKind::GetBoardKindName));
        row->SetText(1, Utf8(kind, &IEPM_BoardKind::GetDesignItemID));
        row->SetText(2, Utf8(kind, &IEPM_BoardKind::GetGUID));
        row->SetText(3, kTypeBoardKind);
        WideString kindGuid = Text(kind, &IEPM_BoardKind::GetGUID);
        for (auto& batch : batches) {
            if (Text(batch, &IEPM_AssemblyBatch::GetBoardKindGUID) != kindGuid || !IsOpen(batch)) {
                continue;
            }
            ITreeGridRow* child = row->AddChild();
            child->SetText(0, Utf8(batch, &IEPM_AssemblyBatch::GetInstanceName));
            child->SetText(
                1, DisplayDateTime(Field(batch.Get(), &IEPM_AssemblyBatch::GetLastModifiedDate)));
            child->SetText(2, Utf8(batch, &IEPM_AssemblyBatch::GetGUID));
            child->SetText(3, kTypeAssemblyBatch);
        }
    }
}

void TOstrel::FillKindBatches(ITreeGrid& grid, IEPM_BoardKind* kind) {
    TGridUpdate update(grid);
    grid.Clear();
    TRecords<IEPM_AssemblyBatch> batches;
    GetKindBatches(kind, batches);
    for (auto& batch : batches) {
        ITreeGridRow* row = grid.AddRow();
        row->SetText(0, Utf8(batch, &IEPM_AssemblyBatch::GetInstanceName));
        row->SetText(1,
                     DisplayDateTime(Field(batch.Get(), &IEPM_AssemblyBatch::GetLastModifiedDate)));
        row->SetText(2, Utf8(batch, &IEPM_AssemblyBatch::GetGUID));
    }
}

void TOstrel::FillInstructions(ITreeGrid& grid, IEPM_Test* test) {
    TGridUpdate update(grid);
    grid.Clear();
    TRecords<IEPM_TestInstruction> instructions;
    GetTestInstructions(test, instructions);
    for (auto& instruction : instructions) {
        ITreeGridRow* row = grid.AddRow();
        row->SetText(0, Utf8(instruction, &IEPM_TestInstruction::GetIndex));
        row->SetText(1, Utf8(instruction, &IEPM_TestInstruction::GetDetail));
        row->SetText(2, Utf8(instruction, &IEPM_TestInstruction::GetGUID));
    }
}

void TOstrel::FillEquipment(ITreeGrid& grid, IEPM_Test* test) {
    TGridUpdate update(grid);
    grid.Clear();
    if (!test) {
        return;
    }
    ComPtr<IEPM_ClassInfo> info = GetClassInfo();
    WideString configurationGuid = Text(test, &IEPM_Test::GetStationConfigurationGUID);
    auto usages = Loaded(info, &IEPM_ClassInfo::TestEquipmentUsagesCount,
                         &IEPM_ClassInfo::GetTestEquipmentUsagesItem);
    auto classes = Loaded(info, &IEPM_ClassInfo::TestEquipmentClassesCount,
                          &IEPM_ClassInfo::GetTestEquipmentClassesItem);
    for (auto& configuration : Loaded(info, &IEPM_ClassInfo::StationConfigurationsCount,
                                      &IEPM_ClassInfo::GetStationConfigurationsItem)) {
        if (Text(configuration, &IEPM_StationConfiguration::GetGUID) != configurationGuid) {
            continue;
        }
        for (auto& usage : usages) {
            if (Text(usage, &IEPM_TestEquipmentUsage::GetStationConfigurationGUID) !=
                configurationGuid) {
                continue;
            }
            WideString equipmentGuid = Text(usage, &IEPM_TestEquipmentUsage::GetTestEquipmentGUID);
            for (auto& equipment : classes) {
                if (Text(equipment, &IEPM_TestEquipmentClass::GetGUID) != equipmentGuid) {
                    continue;
                }
                ITreeGridRow* row = grid.AddRow();
                row->SetText(0,
                             Utf8(equipment, &IEPM_TestEquipmentClass::GetTestEquipmentClassName));
                row->SetText(1, Utf8(equipment, &IEPM_TestEquipmentClass::GetDescription));
                row->SetText(2, Utf8(equipment, &IEPM_TestEquipmentClass::GetGUID));
            }
        }
    }
}

// ---- server queries ----

bool TOstrel::IsSignedIn() {
    ComPtr<IPortalAccess> portal = Portal();
    bool signedIn = false;
    return portal && Succeeded(portal->GetSignedIn(&signedIn)) && signedIn;
}

void TOstrel::StoreCallResult(const WideString& message, IPRT_Result* result) {
    LastServerMessage = message;
    uint8_t success = 0;
    LastCallSucceeded =
        result && Succeeded(result->GetSuccess(&success)) && success != 0 && success != kNilBoolean;
}

ComPtr<IEPM_BoardDetails> TOstrel::FetchBoardDetails(const std::vector<std::string>& uniqueIds) {
    ComPtr<IEPM_BoardDetails> details;
    if (!IsSignedIn()) {
        return details;
    }
    LastBoardDetails = nullptr;
    auto store = [this](const WideString&, IPRT_Result* result) {
        LastBoardDetails = QueryRecordInterface<IEPM_BoardDetails>(result);
    };
    try {
        if (ComPtr<IManualCache_EPM> cache = ManualCache()) {
            CheckStatus(cache->QueryBoardDetails(1, WideString::FromUtf8(CommaText(uniqueIds)),
                                                 MakePortalCallback(store)),
                        "QueryBoardDetails");
        }
    } catch (const std::exception&) {
        // The station shows no error for a failed look-up: the boards simply
        // stay unregistered.
    }
    details = LastBoardDetails;
    LastBoardDetails = nullptr;
    return details;
}

bool TOstrel::LoadRegisteredBoards() {
    if (!IsSignedIn() || ScannedBoards.empty()) {
        return false;
    }
    RegisteredBoards.clear();
    BoardResults.clear();
    LastBoardDetails = nullptr;
    std::vector<std::string> ids;
    for (auto& board : ScannedBoards) {
        ids.push_back(Utf8(board, &IEPM_Board::GetUniqueID));
    }
    auto store = [this](const WideString&, IPRT_Result* result) {
        LastBoardDetails = QueryRecordInterface<IEPM_BoardDetails>(result);
    };
    if (ComPtr<IManualCache_EPM> cache = ManualCache()) {
        CheckStatus(cache->QueryBoardDetails(1, WideString::FromUtf8(CommaText(ids)),
                                             MakePortalCallback(store)),
                    "QueryBoardDetails");
    }
    if (LastBoardDetails) {
        int32_t count = 0;
        CheckStatus(LastBoardDetails->BoardsCount(&count));
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IEPM_Board> board;
            CheckStatus(LastBoardDetails->GetBoardsItem(i, board.Out()));
            if (board) {
                RegisteredBoards.push_back(board);
            }
        }
        CheckStatus(LastBoardDetails->TestResultsCount(&count));
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IEPM_TestResult> result;
            CheckStatus(LastBoardDetails->GetTestResultsItem(i, result.Out()));
            if (result) {
                BoardResults.push_back(result);
            }
        }
    }
    LastBoardDetails = nullptr;
    return true;
}

namespace {
template <class I> void FillIdentity(I* record) {
    TWorkstationIdentity identity = Workstation().Identity();
    CheckStatus(record->SetComputerName(WideString::FromUtf8(identity.ComputerName)));
    CheckStatus(record->SetComputerUserName(WideString::FromUtf8(identity.UserName)));
    CheckStatus(record->SetComputerDomainName(WideString::FromUtf8(identity.DomainName)));
    CheckStatus(record->SetAddress_HDD(WideString::FromUtf8(identity.VolumeSerial)));
    CheckStatus(record->SetAddress_MAC(WideString::FromUtf8(identity.MacAddresses)));
}
} // namespace

void TOstrel::FillWorkstationIdentity(IEPM_Board* board) {
    FillIdentity(board);
}

void TOstrel::FillWorkstationIdentity(IEPM_TestResult* result) {
    FillIdentity(result);
}

bool TOstrel::RegisterBoard(IEPM_Board* board) {
    if (!board || !Text(board, &IEPM_Board::GetGUID).Empty()) {
        return false;
    }
    ComPtr<IPortalAccess> portal = Portal();
    ComPtr<IManualCache_EPM> cache = ManualCache();
    if (!portal || !cache) {
        return false;
    }
    FillWorkstationIdentity(board);
    CheckStatus(board->SetOperatorGUID(Field(portal.Get(), &IPortalAccess::GetUserGUID)));
    if (auto batch = FindAssemblyBatchByName(Text(board, &IEPM_Board::GetBoardBatchName))) {
        CheckStatus(board->SetBoardBatchGUID(Text(batch, &IEPM_AssemblyBatch::GetGUID)));
    }
    if (auto kind = FindBoardKindByName(Text(board, &IEPM_Board::GetBoardKindName))) {
        CheckStatus(board->SetBoardKindGUID(Text(kind, &IEPM_BoardKind::GetGUID)));
    }
    if (Text(board, &IEPM_Board::GetBoardKindGUID).Empty() ||
        Text(board, &IEPM_Board::GetBoardBatchGUID).Empty()) {
        return false;
    }
    try {
        CheckStatus(board->SetSessionGUID(Field(portal.Get(), &IPortalAccess::GetSessionGUID)));
        CheckStatus(board->SetGUID(WideString()));
        auto store = [this](const WideString& message, IPRT_Result* result) {
            StoreCallResult(message, result);
        };
        LastCallSucceeded = false;
        CheckStatus(cache->AddBoard(1, board, MakePortalCallback(store)), "AddBoard");
        if (!LastCallSucceeded) {
            portal->ReportMessage(WideString::FromUtf8("Failed to Add Board with UniqueID :" +
                                                       Utf8(board, &IEPM_Board::GetUniqueID)));
            portal->ReportMessage(
                WideString::FromUtf8("Portal Server Returned:" + LastServerMessage.ToUtf8()));
        }
        return LastCallSucceeded;
    } catch (const std::exception&) {
        return false;
    }
}

void TOstrel::LoadBoardResults(IEPM_Board* board) {
    if (!board) {
        return;
    }
    ComPtr<IEPM_BoardDetails> details = FetchBoardDetails({Utf8(board, &IEPM_Board::GetUniqueID)});
    if (!details) {
        return;
    }
    WideString boardGuid = Text(board, &IEPM_Board::GetGUID);
    BoardResults.clear();
    int32_t count = 0;
    CheckStatus(details->TestResultsCount(&count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IEPM_TestResult> result;
        CheckStatus(details->GetTestResultsItem(i, result.Out()));
        if (result && Text(result, &IEPM_TestResult::GetBoardGUID) == boardGuid) {
            BoardResults.push_back(result);
        }
    }
}

// ---- the process-wide instance ----

namespace {
struct TInstanceHolder {
    TOstrel* Instance = nullptr;
    ~TInstanceHolder() {
        if (Instance) {
            Instance->Release();
        }
    }
};
TInstanceHolder gInstance;
} // namespace

TOstrel& OstrelInstance() {
    if (!gInstance.Instance) {
        gInstance.Instance = new TOstrel();
        gInstance.Instance->AddRef();
    }
    return *gInstance.Instance;
}

} // namespace ostrel

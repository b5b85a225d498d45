// Portal record behaviour through the interfaces: copies, cross-kind
// assignment, list entries, index errors and references.
#include "records/epm_results.h"
#include "records/registry.h"
#include "tests/support/wide_text.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::W;

std::string Text(HResult (IEPM_BoardKind::*get)(WideString*), IEPM_BoardKind* kind) {
    WideString value;
    EXPECT_EQ((kind->*get)(&value), S_OK);
    return value.ToUtf8();
}

TEST(PortalRecordTest, QueryInterfaceAnswersEveryInterfaceOfTheChain) {
    auto board = NewRecord<TEPM_Board>();
    for (const Guid& iid : {IUnknown::IID, IPortalObject::IID, IPRT_Object::IID, IEPM_Board::IID}) {
        SCOPED_TRACE(iid.ToString());
        ComPtr<IUnknown> answer;
        EXPECT_EQ(board->QueryInterface(iid, answer.OutVoid()), S_OK);
        EXPECT_TRUE(answer);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(board->QueryInterface(IPRT_Result::IID, none.OutVoid()), E_NOINTERFACE);
    EXPECT_EQ(board->QueryInterface(IEPM_TestStage::IID, none.OutVoid()), E_NOINTERFACE);
    // One identity whatever interface it was reached through.
    EXPECT_EQ(board.As<IUnknown>().Get(), board.As<IPRT_Object>().As<IUnknown>().Get());
}

TEST(PortalRecordTest, ClassNamesAndRegisteredNames) {
    struct Case {
        ComPtr<IPortalObject> Record;
        const char* ClassName;
    };
    const Case kCases[] = {
        {NewRecord<TEPM_Board>().As<IPortalObject>(), "TEPM_Board"},
        {NewRecord<TEPM_QuendleSession>().As<IPortalObject>(), "TEPM_QuendleSession"},
        {NewRecord<TResult_GetEPM_Boards>().As<IPortalObject>(), "TResult_GetEPM_Boards"},
        {NewRecord<TPRT_Attachment>().As<IPortalObject>(), "TPRT_Attachment"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ClassName);
        WideString name;
        ASSERT_EQ(c.Record->GetClassName(&name), S_OK);
        EXPECT_EQ(name.ToUtf8(), c.ClassName);
        TSerializable* object = nullptr;
        ASSERT_EQ(c.Record->GetObject(&object), S_OK);
        EXPECT_EQ(GetSerializableName(object), std::string(c.ClassName).substr(1));
    }
}

TEST(PortalRecordTest, RegistryKnowsEveryClassButTheTwoBases) {
    EXPECT_EQ(&FindSerializableClass("EPM_ClassInfo", TSerializable::StaticClass()),
              &TEPM_ClassInfo::StaticClass());
    EXPECT_EQ(&FindSerializableClass("EPM_Board", TPRT_Object::StaticClass()),
              &TEPM_Board::StaticClass());
    // A data object is not a result.
    EXPECT_EQ(&FindSerializableClass("EPM_Board", TPRT_Result::StaticClass()),
              &TPRT_Result::StaticClass());
    EXPECT_EQ(&FindSerializableClass("PRT_Object", TSerializable::StaticClass()),
              &TSerializable::StaticClass());
    EXPECT_EQ(&FindSerializableClass("PRT_Result", TSerializable::StaticClass()),
              &TSerializable::StaticClass());
}

TEST(PortalRecordTest, AssignToAcrossUnrelatedKindsCopiesNothing) {
    auto board = NewRecord<TEPM_Board>();
    board->SetGUID(W("{BOARD}"));
    board->SetLastModifiedDate(45000);
    auto stage = NewRecord<TEPM_TestStage>();
    stage->SetGUID(W("{STAGE}"));
    EXPECT_EQ(board->AssignTo(stage.Get()), S_OK);
    WideString guid;
    stage->GetGUID(&guid);
    EXPECT_EQ(guid.ToUtf8(), "{STAGE}");
    TDateTime modified = 1;
    stage->GetLastModifiedDate(&modified);
    EXPECT_EQ(modified, 0);
}

TEST(PortalRecordTest, AssignToCopiesBaseAndOwnFieldsOfATestResult) {
    auto source = NewRecord<TEPM_TestResult>();
    source->SetLastModifiedDate(45001.5);
    source->SetLastRefreshed(45002.5);
    source->SetGUID(W("{G}"));
    source->SetOwnerGUID(W("{O}"));
    using Setter = HResult (IEPM_TestResult::*)(const WideString&);
    using Getter = HResult (IEPM_TestResult::*)(WideString*);
    const std::pair<Setter, Getter> kOwn[] = {
        {&IEPM_TestResult::SetInstanceName, &IEPM_TestResult::GetInstanceName},
        {&IEPM_TestResult::SetTestGUID, &IEPM_TestResult::GetTestGUID},
        {&IEPM_TestResult::SetBoardGUID, &IEPM_TestResult::GetBoardGUID},
        {&IEPM_TestResult::SetTestResult, &IEPM_TestResult::GetTestResult},
        {&IEPM_TestResult::SetStationGUID, &IEPM_TestResult::GetStationGUID},
        {&IEPM_TestResult::SetStationName, &IEPM_TestResult::GetStationName},
        {&IEPM_TestResult::SetSessionGUID, &IEPM_TestResult::GetSessionGUID},
        {&IEPM_TestResult::SetSessionName, &IEPM_TestResult::GetSessionName},
        {&IEPM_TestResult::SetOperatorGUID, &IEPM_TestResult::GetOperatorGUID},
        {&IEPM_TestResult::SetOperatorName, &IEPM_TestResult::GetOperatorName},
        {&IEPM_TestResult::SetAddress_HDD, &IEPM_TestResult::GetAddress_HDD},
        {&IEPM_TestResult::SetAddress_MAC, &IEPM_TestResult::GetAddress_MAC},
        {&IEPM_TestResult::SetAddress_IP, &IEPM_TestResult::GetAddress_IP},
        {&IEPM_TestResult::SetComputerName, &IEPM_TestResult::GetComputerName},
        {&IEPM_TestResult::SetComputerUserName, &IEPM_TestResult::GetComputerUserName},
        {&IEPM_TestResult::SetComputerDomainName, &IEPM_TestResult::GetComputerDomainName},
    };
    for (size_t i = 0; i < std::size(kOwn); ++i) {
        ((*source).*kOwn[i].first)(W(("v" + std::to_string(i)).c_str()));
    }
    auto target = NewRecord<TEPM_TestResult>();
    ASSERT_EQ(source->AssignTo(target.Get()), S_OK);
    TDateTime date = 0;
    target->GetLastModifiedDate(&date);
    EXPECT_EQ(date, 45001.5);
    target->GetLastRefreshed(&date);
    EXPECT_EQ(date, 45002.5);
    WideString text;
    target->GetGUID(&text);
    EXPECT_EQ(text.ToUtf8(), "{G}");
    target->GetOwnerGUID(&text);
    EXPECT_EQ(text.ToUtf8(), "{O}");
    for (size_t i = 0; i < std::size(kOwn); ++i) {
        SCOPED_TRACE(i);
        ((*target).*kOwn[i].second)(&text);
        EXPECT_EQ(text.ToUtf8(), "v" + std::to_string(i));
    }
}

TEST(PortalRecordTest, CloneOfAListResultHoldsClonesOfTheEntries) {
    auto result = NewRecord<TResult_GetEPM_BoardKinds>();
    result->SetExecutionDate(45000.5);
    result->SetMessage(W("ok"));
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetBoardKindName(W("Quendle-A"));
    result->AddRecordsItem(kind.Get());

    ComPtr<IPortalObject> copy;
    ASSERT_EQ(result->Clone(copy.Out()), S_OK);
    auto typed = copy.As<IResult_GetEPM_BoardKinds>();
    ASSERT_TRUE(typed);
    TDateTime date = 0;
    typed->GetExecutionDate(&date);
    EXPECT_EQ(date, 45000.5);
    ComPtr<IEPM_BoardKind> copiedKind;
    ASSERT_EQ(typed->GetRecordsItem(0, copiedKind.Out()), S_OK);
    EXPECT_NE(copiedKind.Get(), kind.Get());
    copiedKind->SetBoardKindName(W("changed"));
    EXPECT_EQ(Text(&IEPM_BoardKind::GetBoardKindName, kind.Get()), "Quendle-A");
}

TEST(PortalRecordTest, CloneOfClassInfoAndStationConfigurationIsDeep) {
    auto info = NewRecord<TEPM_ClassInfo>();
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetBoardKindName(W("Quendle-A"));
    info->AddBoardKindsItem(kind.Get());
    auto config = NewRecord<TEPM_StationConfiguration>();
    auto instruction = NewRecord<TEPM_ConfigurationInstruction>();
    instruction->SetDetail(W("Plug in the JTAG cable"));
    config->AddInstructionsItem(instruction.Get());
    config->AddEquipmentItem(NewRecord<TEPM_TestEquipmentUsage>().Get());
    info->AddStationConfigurationsItem(config.Get());

    ComPtr<IPortalObject> copy;
    ASSERT_EQ(info->Clone(copy.Out()), S_OK);
    auto copied = copy.As<IEPM_ClassInfo>();
    ComPtr<IEPM_BoardKind> copiedKind;
    copied->GetBoardKindsItem(0, copiedKind.Out());
    copiedKind->SetBoardKindName(W("changed"));
    EXPECT_EQ(Text(&IEPM_BoardKind::GetBoardKindName, kind.Get()), "Quendle-A");

    ComPtr<IEPM_StationConfiguration> copiedConfig;
    copied->GetStationConfigurationsItem(0, copiedConfig.Out());
    ASSERT_TRUE(copiedConfig);
    EXPECT_NE(copiedConfig.Get(), config.Get());
    int32_t count = 0;
    copiedConfig->EquipmentCount(&count);
    EXPECT_EQ(count, 1);
    ComPtr<IEPM_ConfigurationInstruction> copiedInstruction;
    copiedConfig->GetInstructionsItem(0, copiedInstruction.Out());
    EXPECT_NE(copiedInstruction.Get(), instruction.Get());
    WideString detail;
    copiedInstruction->GetDetail(&detail);
    EXPECT_EQ(detail.ToUtf8(), "Plug in the JTAG cable");
}

TEST(PortalRecordTest, AssignToReplacesTheTargetsListEntries) {
    auto source = NewRecord<TEPM_BoardDetails>();
    source->AddBoardsItem(NewRecord<TEPM_Board>().Get());
    auto target = NewRecord<TEPM_BoardDetails>();
    target->AddBoardsItem(NewRecord<TEPM_Board>().Get());
    target->AddBoardsItem(NewRecord<TEPM_Board>().Get());
    target->AddTestResultsItem(NewRecord<TEPM_TestResult>().Get());
    ASSERT_EQ(source->AssignTo(target.Get()), S_OK);
    int32_t boards = 0, results = 0;
    target->BoardsCount(&boards);
    target->TestResultsCount(&results);
    EXPECT_EQ(boards, 1);
    EXPECT_EQ(results, 0);
}

// The entries of a list, by identity.
template <class I, class IEntry>
std::vector<IEntry*> Entries(I* record, HResult (I::*count)(int32_t*),
                             HResult (I::*item)(int32_t, IEntry**)) {
    int32_t n = 0;
    EXPECT_EQ((record->*count)(&n), S_OK);
    std::vector<IEntry*> entries;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IEntry> entry;
        EXPECT_EQ((record->*item)(i, entry.Out()), S_OK);
        entries.push_back(entry.Get());
    }
    return entries;
}

// A record assigned to itself, through any of its interfaces, keeps its
// fields and the very entries of its lists.
TEST(PortalRecordTest, AssignToItselfLeavesTheRecordUnchanged) {
    // The entries stay referenced here, so that no copy can take their place
    // at the same address.
    auto first = NewRecord<TEPM_Board>();
    auto second = NewRecord<TEPM_Board>();
    auto result = NewRecord<TEPM_TestResult>();
    auto details = NewRecord<TEPM_BoardDetails>();
    details->SetMessage(W("two boards"));
    details->SetSuccess(1);
    details->AddBoardsItem(first.Get());
    details->AddBoardsItem(second.Get());
    details->AddTestResultsItem(result.Get());
    const std::vector<IEPM_Board*> boards{first.Get(), second.Get()};
    const std::vector<IEPM_TestResult*> results{result.Get()};

    const std::pair<const char*, ComPtr<IPortalObject>> kTargets[] = {
        {"IEPM_BoardDetails", details.As<IPortalObject>()},
        {"IPRT_Result", details.As<IPRT_Result>().As<IPortalObject>()},
    };
    for (const auto& [through, target] : kTargets) {
        SCOPED_TRACE(through);
        ASSERT_EQ(details->AssignTo(target.Get()), S_OK);
        EXPECT_EQ(Entries(details.Get(), &IEPM_BoardDetails::BoardsCount,
                          &IEPM_BoardDetails::GetBoardsItem),
                  boards);
        EXPECT_EQ(Entries(details.Get(), &IEPM_BoardDetails::TestResultsCount,
                          &IEPM_BoardDetails::GetTestResultsItem),
                  results);
        WideString message;
        details->GetMessage(&message);
        EXPECT_EQ(message.ToUtf8(), "two boards");
        uint8_t success = 0;
        details->GetSuccess(&success);
        EXPECT_EQ(success, 1);
    }

    // A record with lists of records that hold lists themselves.
    auto config = NewRecord<TEPM_StationConfiguration>();
    config->SetGUID(W("{CONFIG}"));
    config->AddInstructionsItem(NewRecord<TEPM_ConfigurationInstruction>().Get());
    config->AddEquipmentItem(NewRecord<TEPM_TestEquipmentUsage>().Get());
    auto info = NewRecord<TEPM_ClassInfo>();
    info->AddStationConfigurationsItem(config.Get());
    ASSERT_EQ(info->AssignTo(info.As<IPortalObject>().Get()), S_OK);
    EXPECT_EQ(Entries(info.Get(), &IEPM_ClassInfo::StationConfigurationsCount,
                      &IEPM_ClassInfo::GetStationConfigurationsItem),
              std::vector<IEPM_StationConfiguration*>{config.Get()});
    ASSERT_EQ(config->AssignTo(config.As<IPortalObject>().Get()), S_OK);
    int32_t instructions = 0, equipment = 0;
    config->InstructionsCount(&instructions);
    config->EquipmentCount(&equipment);
    EXPECT_EQ(instructions, 1);
    EXPECT_EQ(equipment, 1);
    WideString guid;
    config->GetGUID(&guid);
    EXPECT_EQ(guid.ToUtf8(), "{CONFIG}");
}

TEST(PortalRecordTest, IndexOutsideAListFailsWithUnexpectedAndNoEntry) {
    auto info = NewRecord<TEPM_ClassInfo>();
    info->AddBoardsItem(NewRecord<TEPM_Board>().Get());
    info->AddBoardsItem(NewRecord<TEPM_Board>().Get());
    IEPM_Board* board = reinterpret_cast<IEPM_Board*>(0x1);
    EXPECT_EQ(info->GetBoardsItem(2, &board), E_UNEXPECTED);
    EXPECT_EQ(board, nullptr);
    EXPECT_EQ(info->GetBoardsItem(-1, &board), E_UNEXPECTED);
    EXPECT_EQ(info->DeleteBoardsItem(2), E_UNEXPECTED);
    int32_t count = 0;
    info->BoardsCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(info->AddBoardsItem(nullptr), E_POINTER);
    EXPECT_EQ(info->BoardsCount(nullptr), E_POINTER);
}

TEST(PortalRecordTest, ListEntriesAreHeldByReference) {
    auto kind = NewRecord<TEPM_BoardKind>();
    TSerializable* object = nullptr;
    kind->GetObject(&object);
    {
        auto info = NewRecord<TEPM_ClassInfo>();
        info->AddBoardKindsItem(kind.Get());
        info->AddBoardKindsItem(kind.Get());
        EXPECT_EQ(object->RefCount(), 3u);
        info->DeleteBoardKindsItem(0);
        EXPECT_EQ(object->RefCount(), 2u);
    }
    EXPECT_EQ(object->RefCount(), 1u);
}

TEST(PortalRecordTest, NewRecordsHoldInitialValues) {
    auto element = NewRecord<TEPM_TestElement>();
    WideString text = W("x");
    element->GetInstanceName(&text);
    EXPECT_TRUE(text.Empty());
    uint8_t flag = 9;
    element->GetDownloadFlashWrite(&flag);
    EXPECT_EQ(flag, 0);
    TestElementKind kind = TestElementKind::eTestElement_RecordTestResults;
    element->GetKind(&kind);
    EXPECT_EQ(kind, TestElementKind::eTestElement_Download);
    int32_t identifier = 9;
    element->GetTestIdentifier(&identifier);
    EXPECT_EQ(identifier, 0);
}

} // namespace
} // namespace ostrel

// The EPM operations in-process: what boards need to be registered, who may
// change definitions, and what the server fills in.
#include "platform/portal/server/demo_factory.h"
#include "platform/portal/server/epm_service.h"
#include "platform/portal/server/session_service.h"
#include "store_fixture.h"
#include "tests/support/wide_text.h"

namespace ostrel {
namespace {

using testing::W;

class EpmServiceTest : public testing::StoreTest {
protected:
    void SetUp() override {
        sessions_.AddAccount("editor", "pw", TAccountRole::Editor);
        sessions_.AddAccount("operator", "pw", TAccountRole::Operator);
        CreateDemoFactory(*store_, *store_->FindAccount("editor"), clock_.Now());
    }

    TCaller Caller(const char* name) {
        ComPtr<IResult_SignIn> signIn = sessions_.SignIn(name, "pw");
        WideString token;
        signIn->GetSessionToken(&token);
        return sessions_.Authenticate(token.ToUtf8(), "10.0.0.7");
    }

    std::string Guid(const char* table, const std::string& where) {
        return testing::QueryDatabase(folder_ / "portal.db",
                                      std::string("SELECT GUID FROM ") + table + " WHERE " + where);
    }

    TSessionService sessions_{*store_, clock_, std::chrono::minutes(60)};
    TEpmService epm_{*store_, clock_};
};

TEST_F(EpmServiceTest, BoardsGoOnlyIntoOpenBatchesOfKnownKindsUnderNewIdentifiers) {
    TCaller caller = Caller("operator");
    std::string kind = Guid("EPM_BoardKind", "BoardKindName = 'QB-KX2'");
    std::string open = Guid("EPM_AssemblyBatch", "InstanceName = 'AB-0000012'");
    std::string closed = Guid("EPM_AssemblyBatch", "InstanceName = 'AB-0000011'");
    struct Case {
        const char* Why;
        std::string Guid, UniqueId, Kind, Batch;
        TRefusal Refusal;
    };
    const Case kCases[] = {
        {"has a GUID already", "{X}", "NEW1", kind, open, TRefusal::BadRequest},
        {"no UniqueID", "", "", kind, open, TRefusal::BadRequest},
        {"unknown kind", "", "NEW1", "{NOPE}", open, TRefusal::Refused},
        {"unknown batch", "", "NEW1", kind, "{NOPE}", TRefusal::Refused},
        {"closed batch", "", "NEW1", kind, closed, TRefusal::Refused},
        {"registered already", "", "0900000a1b2c3d01", kind, open, TRefusal::Conflict},
    };
    size_t boards = store_->ReadAll(*FindRecordTable("EPM_Board")).size();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Why);
        auto board = NewRecord<TEPM_Board>();
        board->SetGUID(W(c.Guid));
        board->SetUniqueID(W(c.UniqueId));
        board->SetBoardKindGUID(W(c.Kind));
        board->SetBoardBatchGUID(W(c.Batch));
        try {
            epm_.AddBoard(caller, board.Get());
            ADD_FAILURE() << "accepted";
        } catch (const ERequestRefused& refused) {
            EXPECT_EQ(refused.Kind(), c.Refusal) << refused.what();
        }
    }
    EXPECT_EQ(store_->ReadAll(*FindRecordTable("EPM_Board")).size(), boards);

    auto board = NewRecord<TEPM_Board>();
    board->SetUniqueID(W("NEW1"));
    board->SetBoardKindGUID(W(kind));
    board->SetBoardBatchGUID(W(open));
    ComPtr<IResult_AddUpdate> added = epm_.AddBoard(caller, board.Get());
    WideString guid;
    added->GetGUID(&guid);
    auto stored = store_->FindRecord(guid.ToUtf8()).As<IEPM_Board>();
    ASSERT_TRUE(stored);
    WideString text;
    stored->GetOperatorName(&text);
    EXPECT_EQ(text.ToUtf8(), "operator");
    stored->GetBoardBatchName(&text);
    EXPECT_EQ(text.ToUtf8(), "AB-0000012");
    stored->GetAddress_IP(&text);
    EXPECT_EQ(text.ToUtf8(), "10.0.0.7");
    stored->GetOwnerGUID(&text);
    EXPECT_EQ(text.ToUtf8(), caller.SignedIn.Account.Guid);
    TDateTime modified = 0;
    stored->GetLastModifiedDate(&modified);
    EXPECT_EQ(modified, clock_.Now());
}

TEST_F(EpmServiceTest, OnlyEditorsChangeDefinitionsAndAllOrNothingMeansIt) {
    auto stage = NewRecord<TEPM_TestStage>();
    stage->SetStageName(W("Copy"));
    auto board = NewRecord<TEPM_Board>();
    std::vector<ComPtr<IPRT_Object>> records = {stage.As<IPRT_Object>(), board.As<IPRT_Object>()};
    EXPECT_THROW(epm_.AddRecords(Caller("operator"), {stage.As<IPRT_Object>()},
                                 TEpmService::TAddMode::AllOrNothing),
                 ERequestRefused);
    EXPECT_THROW(epm_.UpdateOwnership(Caller("operator"), "{O}", {}), ERequestRefused);

    size_t stages = store_->ReadAll(*FindRecordTable("EPM_TestStage")).size();
    TCaller editor = Caller("editor");
    EXPECT_THROW(epm_.AddRecords(editor, records, TEpmService::TAddMode::AllOrNothing),
                 ERequestRefused);
    EXPECT_EQ(store_->ReadAll(*FindRecordTable("EPM_TestStage")).size(), stages);

    // Fresh records: a refused request may have stamped the ones it was given.
    auto freshStage = NewRecord<TEPM_TestStage>();
    records = {freshStage.As<IPRT_Object>(), NewRecord<TEPM_Board>().As<IPRT_Object>()};
    ComPtr<IResult_AddUpdateList> each =
        epm_.AddRecords(editor, records, TEpmService::TAddMode::EachOnItsOwn);
    int32_t count = 0;
    each->RecordsCount(&count);
    uint8_t success = 1;
    each->GetSuccess(&success);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(store_->ReadAll(*FindRecordTable("EPM_TestStage")).size(), stages + 1);
}

TEST_F(EpmServiceTest, ClassInfoCarriesAttachmentsWithoutBodiesAndConfigurationsWithLists) {
    ComPtr<IEPM_ClassInfo> info = epm_.ClassInfo(
        Caller("operator"), "PRT_Attachment, EPM_StationConfiguration,EPM_StationConfiguration");
    int32_t count = 0;
    info->AttachmentsCount(&count);
    EXPECT_EQ(count, 10);
    info->BoardKindsCount(&count);
    EXPECT_EQ(count, 0);
    ComPtr<IPRT_Attachment> attachment;
    info->GetAttachmentsItem(0, attachment.Out());
    WideString body;
    int32_t length = 0;
    attachment->GetBody(&body);
    attachment->GetBodyLength(&length);
    EXPECT_TRUE(body.Empty());
    EXPECT_GT(length, 0);
    info->StationConfigurationsCount(&count);
    ASSERT_EQ(count, 2);
    ComPtr<IEPM_StationConfiguration> configuration;
    info->GetStationConfigurationsItem(1, configuration.Out());
    configuration->EquipmentCount(&count);
    EXPECT_EQ(count, 2);
    configuration->InstructionsCount(&count);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace ostrel

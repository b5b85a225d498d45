// The station's way to the portal, end to end: a real epm-server on a free
// loopback port with a fresh demonstration database, reached through the
// cache library as the EPM automatic manager finds it.
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "production/auto_manager_epm.h"
#include "production/ostrel.h"
#include "records/date_time_text.h"
#include "tests/support/test_server.h"
#include "tests/support/wide_text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::W;

using testing::StoreKindName;
using testing::TStoreKind;
using testing::TTestServer;

// Calls an interface getter through a member pointer on a record held as R, which must derive from
// I. A failing getter is recorded as a test failure, but its value is still returned as UTF-8.
template <class I, class R>
std::string Text(const ComPtr<R>& record, HResult (I::*get)(WideString*)) {
    WideString value;
    EXPECT_EQ(((*record).*get)(&value), S_OK);
    return value.ToUtf8();
}

// What a completion callback received.
struct TAnswer {
    // Counts calls so each test can check that the callback ran exactly once before the call
    // returned.
    int Calls = 0;
    std::string Message;
    ComPtr<IPRT_Result> Result;
    void operator()(const WideString& message, IPRT_Result* result) {
        ++Calls;
        Message = message.ToUtf8();
        // Held in a ComPtr so the result stays alive after the callback returns.
        Result = ComPtr<IPRT_Result>(result);
    }
    bool Success() const {
        uint8_t success = 0;
        // A null result counts as failure, and so does any success flag other than 1.
        return Result && Result->GetSuccess(&success) == S_OK && success == 1;
    }
};

class PortalEndToEndTest : public ::testing::TestWithParam<TStoreKind> {
protected:
    void SetUp() override {
        // The cache keeps its files per user; here in the test's own folder.
        setenv("XDG_CACHE_HOME", (server_.Folder() / "cache").c_str(), 1);
        // Created after the variable is set, so anything the manager reads while it is built
        // already sees the test folder.
        manager_ = ComPtr<IAutoManager_EPM>(new TAutoManager_EPM());
    }

    // The static_cast holds because SetUp creates manager_ as a TAutoManager_EPM.
    TAutoManager_EPM& Manager() { return *static_cast<TAutoManager_EPM*>(manager_.Get()); }
    ComPtr<IPortalConnection> Connection() { return Manager().Portal().As<IPortalConnection>(); }

    // Returns the HResult instead of asserting, so tests can check refusals such as
    // E_ACCESSDENIED. The message is dropped.
    HResult SignIn(const std::string& user, const std::string& password) {
        WideString message;
        return Connection()->SignIn(W(server_.Address()), W(user), W(password), &message);
    }
    void SignInAs(const std::string& user) {
        // server_.Password gives the password the test server set up for that user.
        ASSERT_EQ(SignIn(user, server_.Password(user)), S_OK);
    }

    // The identifiers are one comma-separated text. The answer must arrive through the callback
    // before QueryBoardDetails returns.
    TAnswer QueryBoards(const std::string& commaText) {
        TAnswer answer;
        EXPECT_EQ(
            Manager().ManualCache()->QueryBoardDetails(1, W(commaText), MakePortalCallback(answer)),
            S_OK);
        EXPECT_EQ(answer.Calls, 1);
        return answer;
    }

    // Takes the kind and batch GUIDs from a batch found in the cache, so RequestClasses must have
    // run first.
    ComPtr<IEPM_Board> NewBoardFor(const std::string& uniqueId, const std::string& batchName) {
        ComPtr<IEPM_Board> board = Manager().NewBoard();
        ComPtr<IEPM_AssemblyBatch> batch = Manager().FindAssemblyBatchByName(W(batchName));
        board->SetUniqueID(W(uniqueId));
        board->SetBoardKindGUID(W(Text(batch, &IEPM_AssemblyBatch::GetBoardKindGUID)));
        board->SetBoardBatchGUID(W(Text(batch, &IEPM_AssemblyBatch::GetGUID)));
        return board;
    }

    TAnswer AddBoard(const ComPtr<IEPM_Board>& board) {
        TAnswer answer;
        Manager().ManualCache()->AddBoard(1, board.Get(), MakePortalCallback(answer));
        EXPECT_EQ(answer.Calls, 1);
        return answer;
    }

    // Initialised from GetParam, so each run has its own server with the store under test.
    TTestServer server_{GetParam()};
    ComPtr<IAutoManager_EPM> manager_;
};

TEST_P(PortalEndToEndTest, StationLoadsProductionDataAndLooksRecordsUp) {
    SignInAs("operator");
    // The counts below are those of the demonstration database.
    Manager().RequestClasses(W(kProductionClasses), 1);
    ASSERT_TRUE(Manager().IsCacheReady());
    EXPECT_EQ(Manager().BoardKindsCount(), 3);
    EXPECT_EQ(Manager().AssemblyBatchesCount(), 5);
    EXPECT_EQ(Manager().TestEquipmentClassesCount(), 3);
    EXPECT_EQ(Manager().StationConfigurationsCount(), 2);
    // Three board pictures, three equipment pictures, four programming files.
    EXPECT_EQ(Manager().AttachmentsCount(), 10);

    // The look-up uses lower case while the stored name is QB-KX2, so name look-up ignores letter
    // case.
    ComPtr<IEPM_BoardKind> kind = Manager().FindBoardKindByName(W("qb-kx2"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(Text(kind, &IEPM_BoardKind::GetBoardKindName), "QB-KX2");
    // A GUID look-up gives back the same object, not a copy. One extra character makes it miss.
    EXPECT_EQ(Manager().FindBoardKindByGUID(W(Text(kind, &IPRT_Object::GetGUID))).Get(),
              kind.Get());
    EXPECT_FALSE(Manager().FindBoardKindByGUID(W(Text(kind, &IPRT_Object::GetGUID) + "x")));
    ComPtr<IEPM_AssemblyBatch> batch = Manager().FindAssemblyBatchByName(W("ab-0000012"));
    ASSERT_TRUE(batch);
    EXPECT_EQ(Manager().FindAssemblyBatchByGUID(W(Text(batch, &IPRT_Object::GetGUID))).Get(),
              batch.Get());

    // Every element kind is in the demonstration programme, and each element's
    // test and stage are found.
    std::set<TestElementKind> kinds;
    // Each element's test and stage GUIDs must resolve in the loaded data, and its own GUID must
    // lead back to the same object.
    for (int32_t i = 0; i < Manager().TestElementsCount(); ++i) {
        ComPtr<IEPM_TestElement> element = Manager().GetTestElementsItem(i);
        TestElementKind elementKind{};
        element->GetKind(&elementKind);
        kinds.insert(elementKind);
        EXPECT_TRUE(Manager().FindTestByGUID(W(Text(element, &IEPM_TestElement::GetTestGUID))));
        EXPECT_TRUE(
            Manager().FindTestStageByGUID(W(Text(element, &IEPM_TestElement::GetTestStageGUID))));
        EXPECT_EQ(Manager().FindTestElementByGUID(W(Text(element, &IPRT_Object::GetGUID))).Get(),
                  element.Get());
    }
    // Six distinct kinds across all elements.
    EXPECT_EQ(kinds.size(), 6u);
}

TEST_P(PortalEndToEndTest, BoardsAndResultsAreRegisteredAndQueried) {
    SignInAs("operator");
    Manager().RequestClasses(W(kProductionClasses), 1);

    // Known identifiers in any letter case; an unknown one quoted because it
    // holds a comma.
    TAnswer details = QueryBoards("0900000a1b2c3d01,\"NO,SUCH\",0900000A1B2C3D02");
    ASSERT_TRUE(details.Success()) << details.Message;
    auto found = details.Result.As<IEPM_BoardDetails>();
    int32_t boards = 0;
    int32_t results = 0;
    found->BoardsCount(&boards);
    found->TestResultsCount(&results);
    // Two of the three identifiers are known, and together they hold three results. The quotes
    // keep NO,SUCH as one identifier instead of two.
    EXPECT_EQ(boards, 2);
    EXPECT_EQ(results, 3);

    TAnswer added = AddBoard(NewBoardFor("09000000CAFE0001", "AB-0000012"));
    ASSERT_TRUE(added.Success()) << added.Message;
    std::string boardGuid = Text(added.Result.As<IResult_AddUpdate>(), &IResult_AddUpdate::GetGUID);
    EXPECT_TRUE(Guid::TryParse(boardGuid).has_value()) << boardGuid;
    // Parsing the returned GUID and printing it again gives the same text, so the server answers
    // in Guid's canonical form.
    EXPECT_EQ(boardGuid, Guid::TryParse(boardGuid)->ToString());

    struct Refusal {
        const char* Why;
        std::string UniqueId;
        const char* Batch;
        const char* Message;
    };
    // The first refusal shows that unique IDs are compared without letter case. The second needs
    // batch AB-0000011 to be closed in the demonstration data.
    const Refusal kRefusals[] = {
        {"registered already, other letter case", "09000000cafe0001", "AB-0000012",
         "registered already"},
        {"closed batch", "09000000CAFE0002", "AB-0000011", "not open"},
    };
    for (const auto& refusal : kRefusals) {
        SCOPED_TRACE(refusal.Why);
        TAnswer refused = AddBoard(NewBoardFor(refusal.UniqueId, refusal.Batch));
        EXPECT_FALSE(refused.Success());
        EXPECT_NE(refused.Message.find(refusal.Message), std::string::npos) << refused.Message;
    }
    ComPtr<IEPM_Board> unknownKind = NewBoardFor("09000000CAFE0003", "AB-0000012");
    unknownKind->SetBoardKindGUID(W("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(AddBoard(unknownKind).Success());

    // The first loaded element supplies a real test GUID.
    ComPtr<IEPM_TestElement> element = Manager().GetTestElementsItem(0);
    ComPtr<IEPM_TestResult> result = Manager().NewTestResult();
    result->SetBoardGUID(W(boardGuid));
    result->SetTestGUID(W(Text(element, &IEPM_TestElement::GetTestGUID)));
    result->SetTestResult(W("Pass"));
    TAnswer stored;
    Manager().ManualCache()->AddTestResult(1, result.Get(), MakePortalCallback(stored));
    ASSERT_TRUE(stored.Success()) << stored.Message;

    const std::string testGuid = Text(element, &IEPM_TestElement::GetTestGUID);
    const std::string unknown = "{00000000-0000-0000-0000-000000000001}";
    struct TUnknown {
        std::string Board, Test, Message;
    };
    // The same result object is reused, with its board and test GUIDs set each round. When both
    // are unknown the message names the board, so the board is checked first.
    for (const auto& [board, test, message] : {TUnknown{unknown, testGuid, "unknown board"},
                                               TUnknown{boardGuid, unknown, "unknown test"},
                                               TUnknown{unknown, unknown, "unknown board"}}) {
        SCOPED_TRACE(message);
        result->SetBoardGUID(W(board));
        result->SetTestGUID(W(test));
        TAnswer refused;
        Manager().ManualCache()->AddTestResult(1, result.Get(), MakePortalCallback(refused));
        EXPECT_FALSE(refused.Success());
        EXPECT_NE(refused.Message.find(message), std::string::npos) << refused.Message;
    }

    // The server filled in who stored the result, in which session.
    TAnswer again = QueryBoards("09000000CAFE0001");
    // This board was registered in this test, so index 0 is the result stored above.
    auto registered = again.Result.As<IEPM_BoardDetails>();
    ComPtr<IEPM_TestResult> read;
    ASSERT_EQ(registered->GetTestResultsItem(0, read.Out()), S_OK);
    EXPECT_EQ(Text(read, &IEPM_TestResult::GetOperatorName), "operator");
    WideString session;
    Manager().Portal()->GetSessionGUID(&session);
    EXPECT_EQ(Text(read, &IEPM_TestResult::GetSessionGUID), session.ToUtf8());
    // Only the prefix of the instance name the server gave is checked.
    EXPECT_EQ(Text(read, &IEPM_TestResult::GetInstanceName).substr(0, 3), "TR-");
}

TEST_P(PortalEndToEndTest, AttachmentsDownloadIntoThePrivateCacheFolder) {
    SignInAs("operator");
    Manager().RequestClasses(W(kProductionClasses), 1);
    // Keyed by extension. When several files share one, the last file read wins.
    std::map<std::string, std::string> firstBytes;
    for (int32_t i = 0; i < Manager().AttachmentsCount(); ++i) {
        ComPtr<IPRT_Attachment> attachment = Manager().GetAttachmentsItem(i);
        std::string name = Text(attachment, &IPRT_Attachment::GetAttachmentName);
        WideString path;
        ASSERT_EQ(Manager().Portal()->DownloadAttachment(attachment.Get(), &path), S_OK);
        std::filesystem::path file(path.ToUtf8());
        SCOPED_TRACE(name);
        // The file sits one folder below <cache>/ostrel/portal and keeps the extension of the
        // attachment's name.
        EXPECT_EQ(file.parent_path().parent_path(),
                  server_.Folder() / "cache" / "ostrel" / "portal");
        EXPECT_EQ(file.extension(), std::filesystem::path(name).extension());
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        // Permission bits 0600: only the owner may read and write.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        int32_t length = 0;
        attachment->GetBodyLength(&length);
        // The file size must equal the body length the record announces.
        EXPECT_EQ(static_cast<int32_t>(info.st_size), length);
        std::ifstream in(file, std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        firstBytes[std::filesystem::path(name).extension()] = head;
    }
    // The first bytes must match each file format's signature, so the files hold the real content.
    EXPECT_EQ(firstBytes[".jpg"].substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(firstBytes[".elf"], "\x7F"
                                  "ELF");
    EXPECT_EQ(firstBytes[".hex"].substr(0, 1), ":");
}

TEST_P(PortalEndToEndTest, DefinitionChangesAreForEditorsOnly) {
    SignInAs("operator");
    Manager().RequestClasses(W(kProductionClasses), 1);
    ComPtr<IEPM_TestStage> source = Manager().GetTestStagesItem(0);
    // Makes an unsaved copy of a stage, with the name prefixed and the same index and board kind.
    // The copy is wrapped in an object list, the form AddRecords takes.
    auto cloneOf = [&](const ComPtr<IEPM_TestStage>& stage) {
        ComPtr<IEPM_TestStage> copy = Manager().NewTestStage();
        copy->SetStageName(W("Copy of " + Text(stage, &IEPM_TestStage::GetStageName)));
        copy->SetIndex(W(Text(stage, &IEPM_TestStage::GetIndex)));
        copy->SetBoardKindGUID(W(Text(stage, &IEPM_TestStage::GetBoardKindGUID)));
        auto list = NewRecord<TResult_ObjectList>();
        list->AddObjectsItem(copy.As<IPRT_Object>().Get());
        return std::pair{copy, list};
    };
    auto [refusedCopy, refusedList] = cloneOf(source);
    bool canEdit = true;
    // Starts at true so that a getter which writes nothing fails the check.
    Manager().Portal()->GetCanEditDefinitions(&canEdit);
    EXPECT_FALSE(canEdit);
    TAnswer refused;
    Manager().ManualCache()->AddRecords(1, refusedList.Get(), 0, MakePortalCallback(refused));
    EXPECT_FALSE(refused.Success());
    EXPECT_NE(refused.Message.find("definition editors"), std::string::npos) << refused.Message;
    // Counted after the refusal, so the +1 below is the editor's stage alone.
    std::string stages = server_.Query("SELECT COUNT(*) FROM EPM_TestStage");

    // Signing in again on the same connection switches to a user with editing rights.
    SignInAs("editor");
    Manager().Portal()->GetCanEditDefinitions(&canEdit);
    EXPECT_TRUE(canEdit);
    // A fresh copy, so nothing from the refused attempt is reused.
    auto [copy, list] = cloneOf(source);
    TAnswer added;
    Manager().ManualCache()->AddRecords(1, list.Get(), 0, MakePortalCallback(added));
    ASSERT_TRUE(added.Success()) << added.Message;
    auto items = added.Result.As<IResult_AddUpdateList>();
    ComPtr<IResult_AddUpdate> first;
    ASSERT_EQ(items->GetRecordsItem(0, first.Out()), S_OK);
    std::string newGuid = Text(first, &IResult_AddUpdate::GetGUID);
    EXPECT_EQ(std::stoi(stages) + 1,
              std::stoi(server_.Query("SELECT COUNT(*) FROM EPM_TestStage")));

    // The station adds the copy to the loaded stages; the look-up finds it.
    copy->SetGUID(W(newGuid));
    // Added to the station's loaded list by hand; the server's answer does not put it there.
    Manager().GetClassInfo()->AddTestStagesItem(copy.Get());
    EXPECT_EQ(Manager().FindTestStageByGUID(W(newGuid)).Get(), copy.Get());

    // Elements copied each on its own; ownership handed to the kind's owner.
    auto elements = NewRecord<TResult_ObjectList>();
    // Two elements under the new stage, indexed 1 and 2.
    for (int i = 0; i < 2; ++i) {
        ComPtr<IEPM_TestElement> element = Manager().NewTestElement();
        element->SetTestStageGUID(W(newGuid));
        element->SetIndex(W(std::to_string(i + 1)));
        elements->AddObjectsItem(element.As<IPRT_Object>().Get());
    }
    TAnswer listed;
    Manager().ManualCache()->AddRecordList(1, elements.Get(), 0, MakePortalCallback(listed));
    int32_t count = 0;
    listed.Result.As<IResult_AddUpdateList>()->RecordsCount(&count);
    EXPECT_EQ(count, 2);

    TAnswer owned;
    Manager().Portal()->UpdateOwnership(0, W("{11111111-2222-3333-4444-555555555555}"), list.Get(),
                                        MakePortalCallback(owned));
    EXPECT_TRUE(owned.Success()) << owned.Message;
    // The owner GUID passed to UpdateOwnership must now be on the new stage's row.
    EXPECT_EQ(server_.Query("SELECT OwnerGUID FROM EPM_TestStage WHERE GUID = '" + newGuid + "'"),
              "{11111111-2222-3333-4444-555555555555}");
}

TEST_P(PortalEndToEndTest, WrongPasswordAndExpiredSessionAreRefused) {
    // A wrong password and an unknown user get the same E_ACCESSDENIED, so the answer does not
    // reveal whether the name exists.
    EXPECT_EQ(SignIn("operator", "not the password"), E_ACCESSDENIED);
    EXPECT_EQ(SignIn("nobody", "x"), E_ACCESSDENIED);
    bool signedIn = true;
    Manager().Portal()->GetSignedIn(&signedIn);
    EXPECT_FALSE(signedIn);

    SignInAs("operator");
    EXPECT_TRUE(QueryBoards("0900000A1B2C3D01").Success());
    // The session runs out on the server.
    server_.Query("UPDATE Sessions SET ExpiresAt = 1");
    // After every session row has its expiry set to 1, the query must be refused as expired and
    // the portal must report itself signed out.
    TAnswer expired = QueryBoards("0900000A1B2C3D01");
    EXPECT_FALSE(expired.Success());
    EXPECT_NE(expired.Message.find("expired"), std::string::npos) << expired.Message;
    Manager().Portal()->GetSignedIn(&signedIn);
    EXPECT_FALSE(signedIn);
}

TEST_P(PortalEndToEndTest, UserAddTakesThePasswordFromStandardInput) {
    // The real server program, pointed at this test's database. The user name and role are
    // appended on each call.
    const std::string server = std::string(OSTREL_BINARY_DIR) + "/bin/epm-server --db '" +
                               server_.DatabaseArgument() + "' user add ";
    // popen in write mode feeds the password to the command's standard input. pclose returns the
    // command's exit status, which must be 0.
    FILE* input = popen((server + "line.lead --role editor > /dev/null").c_str(), "w");
    ASSERT_NE(input, nullptr);
    std::fputs("correct horse 9\n", input);
    EXPECT_EQ(pclose(input), 0);
    EXPECT_EQ(SignIn("line.lead", "correct horse 9"), S_OK);
    bool canEdit = false;
    Manager().Portal()->GetCanEditDefinitions(&canEdit);
    EXPECT_TRUE(canEdit);
    // With empty input and the admin role, adding the user must fail.
    EXPECT_NE(std::system((server + "x --role admin < /dev/null 2> /dev/null").c_str()), 0);
    // A short password is refused.
    EXPECT_NE(
        std::system(("echo short9 | " + server + "shorty --role operator 2> /dev/null").c_str()),
        0);
    // The refused user was not created either.
    EXPECT_EQ(SignIn("shorty", "short9"), E_ACCESSDENIED);
    // The name is taken.
    EXPECT_NE(
        std::system(
            ("echo pw-long-enough | " + server + "LINE.LEAD --role operator 2> /dev/null").c_str()),
        0);
}

TEST_P(PortalEndToEndTest, RecordPagesShowOneRecordEscaped) {
    std::string guid =
        server_.Query("SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'QB-KX2'");
    // Markup characters are stored in the description so the page's escaping can be checked.
    server_.Query("UPDATE EPM_BoardKind SET Description = '<b>&\"' WHERE GUID = '" + guid + "'");
    httplib::Client client("127.0.0.1", server_.Port());
    auto anonymous = client.Get("/records/" + guid);
    ASSERT_TRUE(anonymous);
    // Without credentials the page is refused, with a header asking for authentication.
    EXPECT_EQ(anonymous->status, 401);
    EXPECT_TRUE(anonymous->has_header("WWW-Authenticate"));

    client.set_basic_auth("operator", server_.Password("operator"));
    auto page = client.Get("/records/" + guid);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("QB-KX2"), std::string::npos);
    // The escaped form appears and the raw markup does not.
    EXPECT_NE(page->body.find("&lt;b&gt;&amp;&quot;"), std::string::npos);
    EXPECT_EQ(page->body.find("<b>&"), std::string::npos);
    auto missing = client.Get("/records/{00000000-0000-0000-0000-000000000000}");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_P(PortalEndToEndTest, ReloadWithUnchangedDefinitionsKeepsTheRecordsUntilOneChanges) {
    SignInAs("editor");
    Manager().RequestClasses(W(kProductionClasses), 1);
    ComPtr<IEPM_BoardKind> kind = Manager().GetBoardKindsItem(0);
    ComPtr<IEPM_TestStage> stage = Manager().GetTestStagesItem(0);
    // The stage's refresh time from the first load is kept. The kind's time is then reset to 0, so
    // a later value at or above firstAnswer shows the next answer refreshed it.
    TDateTime firstAnswer = 0;
    stage->GetLastRefreshed(&firstAnswer);
    ASSERT_GT(firstAnswer, 0);
    std::string message = Text(Manager().GetClassInfo(), &IEPM_ClassInfo::GetMessage);
    kind->SetLastRefreshed(0);

    // Not modified: the same records, refreshed at the time of the answer.
    Manager().RequestClasses(W(kProductionClasses), 1);
    ASSERT_TRUE(Manager().IsCacheReady());
    // Pointer equality shows the records were kept, not rebuilt, after the unchanged answer.
    EXPECT_EQ(Manager().GetBoardKindsItem(0).Get(), kind.Get());
    EXPECT_EQ(Manager().GetTestStagesItem(0).Get(), stage.Get());
    EXPECT_EQ(Manager().BoardKindsCount(), 3);
    EXPECT_EQ(Manager().AttachmentsCount(), 10);
    TDateTime refreshed = 0;
    kind->GetLastRefreshed(&refreshed);
    EXPECT_GE(refreshed, firstAnswer);
    EXPECT_EQ(Text(Manager().GetClassInfo(), &IEPM_ClassInfo::GetMessage), message);
    bool offline = true;
    TDateTime fetchedAt = 0;
    // The class info came from the server rather than an offline copy, and it has a fetch time.
    Connection()->GetClassInfoOrigin(&offline, &fetchedAt);
    EXPECT_FALSE(offline);
    EXPECT_GT(fetchedAt, 0);
    // The same classes named in another order are the same request.
    Manager().RequestClasses(W(std::string("PRT_Attachment, ") + kProductionClasses), 1);
    EXPECT_EQ(Manager().GetBoardKindsItem(0).Get(), kind.Get());

    // The editor adds a stage: the next request downloads the new data.
    int32_t stages = Manager().TestStagesCount();
    ComPtr<IEPM_TestStage> added = Manager().NewTestStage();
    added->SetStageName(W("Burn-in chamber"));
    added->SetBoardKindGUID(W(Text(kind, &IPRT_Object::GetGUID)));
    auto list = NewRecord<TResult_ObjectList>();
    list->AddObjectsItem(added.As<IPRT_Object>().Get());
    TAnswer stored;
    Manager().ManualCache()->AddRecords(1, list.Get(), 0, MakePortalCallback(stored));
    ASSERT_TRUE(stored.Success()) << stored.Message;
    Manager().RequestClasses(W(kProductionClasses), 1);
    EXPECT_EQ(Manager().TestStagesCount(), stages + 1);
    // A new object at index 0 shows the whole list was loaded again.
    EXPECT_NE(Manager().GetBoardKindsItem(0).Get(), kind.Get());

    // So is a change written into the database by another program.
    kind = Manager().GetBoardKindsItem(0);
    // Written straight into the database, bypassing the server's requests, and the next request is
    // still expected to load in full.
    server_.Query("UPDATE EPM_BoardKind SET Description = 'Changed by hand'");
    Manager().RequestClasses(W(kProductionClasses), 1);
    EXPECT_NE(Manager().GetBoardKindsItem(0).Get(), kind.Get());
    EXPECT_EQ(Text(Manager().GetBoardKindsItem(0), &IEPM_BoardKind::GetDescription),
              "Changed by hand");
}

TEST_P(PortalEndToEndTest, AnotherClassListIsLoadedInFull) {
    SignInAs("operator");
    Manager().RequestClasses(W(kProductionClasses), 1);
    ComPtr<IEPM_BoardKind> kind = Manager().GetBoardKindsItem(0);
    std::string name = Text(kind, &IEPM_BoardKind::GetBoardKindName);
    Manager().RequestClasses(W("EPM_BoardKind"), 1);
    // A different class list replaces the loaded records with new objects.
    EXPECT_NE(Manager().GetBoardKindsItem(0).Get(), kind.Get());
    // A record the caller still holds outlives the list it came from.
    EXPECT_EQ(Text(kind, &IEPM_BoardKind::GetBoardKindName), name);
    kind = Manager().GetBoardKindsItem(0);
    Manager().RequestClasses(W("EPM_BoardKind"), 1);
    // Asking again for the same single class keeps the objects.
    EXPECT_EQ(Manager().GetBoardKindsItem(0).Get(), kind.Get());
    Manager().RequestClasses(W(kProductionClasses), 1);
    EXPECT_NE(Manager().GetBoardKindsItem(0).Get(), kind.Get());
    // Going back to the production list loads it in full, stages included.
    EXPECT_GT(Manager().TestStagesCount(), 0);
}

// A list a caller changed after the load is not what the server's tag
// stands for: the next request loads it in full and the change is gone.
TEST_P(PortalEndToEndTest, ListChangedByACallerIsLoadedAgain) {
    SignInAs("operator");
    Manager().RequestClasses(W(kProductionClasses), 1);
    int32_t stages = Manager().TestStagesCount();
    ComPtr<IEPM_TestStage> local = Manager().NewTestStage();
    local->SetStageName(W("Only here"));
    // Added only on the station and never sent.
    Manager().GetClassInfo()->AddTestStagesItem(local.Get());
    ASSERT_EQ(Manager().TestStagesCount(), stages + 1);
    Manager().RequestClasses(W(kProductionClasses), 1);
    EXPECT_EQ(Manager().TestStagesCount(), stages);
    // Unchanged again, it is kept.
    ComPtr<IEPM_TestStage> first = Manager().GetTestStagesItem(0);
    Manager().RequestClasses(W(kProductionClasses), 1);
    EXPECT_EQ(Manager().GetTestStagesItem(0).Get(), first.Get());
}

TEST_P(PortalEndToEndTest, ConditionalClassInfoRequestsAreCheckedLikeAnyOther) {
    httplib::Client client("127.0.0.1", server_.Port());
    // Signs in over plain HTTP with a basic authentication header and an empty body, then reads
    // the session token from the XML answer.
    auto signIn = client.Post(
        portal::kSignInPath,
        {httplib::make_basic_authentication_header("operator", server_.Password("operator"))}, "",
        portal::kTextContentType);
    ASSERT_TRUE(signIn);
    auto signedIn = NewRecord<TResult_SignIn>();
    ReadRecordXml(signIn->body, signedIn.As<IPortalObject>().Get(), 8);
    const std::string token = Text(signedIn, &IResult_SignIn::GetSessionToken);
    // Sends a class-info request for the given classes. An empty bearer or tag leaves that header
    // out.
    auto get = [&](const std::string& classes, const std::string& bearer,
                   const std::string& ifNoneMatch) {
        httplib::Headers headers;
        if (!bearer.empty()) {
            headers.emplace("Authorization", "Bearer " + bearer);
        }
        if (!ifNoneMatch.empty()) {
            headers.emplace("If-None-Match", ifNoneMatch);
        }
        return client.Get(
            httplib::append_query_params(portal::kClassInfoPath, {{"classes", classes}}), headers);
    };
    auto full = get(kProductionClasses, token, "");
    ASSERT_TRUE(full);
    ASSERT_EQ(full->status, 200);
    const std::string tag = full->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());

    struct TConditional {
        const char* Why;
        std::string Classes;
        std::string Bearer;
        std::string IfNoneMatch;
        int Status;
    };
    // A matching tag, even weak or listed after another, or * gives 304. A different tag or
    // another class list gives a full 200. A missing or unknown session gives 401 whatever the
    // tag.
    const TConditional kCases[] = {
        {"current tag", kProductionClasses, token, tag, 304},
        {"current tag in a list, weak", kProductionClasses, token, "\"other\", W/" + tag, 304},
        {"any tag", kProductionClasses, token, "*", 304},
        {"another tag", kProductionClasses, token, "\"other\"", 200},
        {"the tag of another class list", "EPM_BoardKind, EPM_Test", token, tag, 200},
        {"no session", kProductionClasses, "", tag, 401},
        {"unknown session", kProductionClasses, std::string(64, '0'), tag, 401},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Why);
        auto answer = get(c.Classes, c.Bearer, c.IfNoneMatch);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.Status);
        if (c.Status == 304) {
            EXPECT_TRUE(answer->body.empty());
            EXPECT_EQ(answer->get_header_value("ETag"), tag);
            // A 304 carries no body, repeats the tag, and gives an answer time that parses to a
            // value above 0.
            EXPECT_GT(ParseDateTimeText(answer->get_header_value(portal::kAnswerTimeHeader),
                                        TDateTimeKind::DateTime, /*xmlFormat=*/true,
                                        DefaultLocaleSettings()),
                      0);
        } else if (c.Status == 200) {
            // The tag of the answer given: this one's for the same classes.
            EXPECT_EQ(answer->get_header_value("ETag") == tag, c.Classes == kProductionClasses);
            EXPECT_NE(answer->body.find("<EPM_ClassInfo"), std::string::npos);
        } else {
            // A refusal is read as an add/update result whose success flag must be 0. The flag
            // starts at 1, so an unread flag fails.
            auto refusal = NewRecord<TResult_AddUpdate>();
            ReadRecordXml(answer->body, refusal.As<IPortalObject>().Get(), 8);
            uint8_t success = 1;
            refusal->GetSuccess(&success);
            EXPECT_EQ(success, 0) << answer->body;
        }
    }

    // An expired session is refused too, and the station keeps what it holds.
    SignInAs("operator");
    // The station loads with its own session before every session is expired.
    Manager().RequestClasses(W(kProductionClasses), 1);
    server_.Query("UPDATE Sessions SET ExpiresAt = 1");
    // The raw token, now expired, is refused even with the current tag.
    auto expired = get(kProductionClasses, token, tag);
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 401);
    ComPtr<IEPM_BoardKind> kind = Manager().GetBoardKindsItem(0);
    // The station's reload after expiry leaves it signed out but keeps the records it already
    // held.
    Manager().RequestClasses(W(kProductionClasses), 1);
    bool stillSignedIn = true;
    Manager().Portal()->GetSignedIn(&stillSignedIn);
    EXPECT_FALSE(stillSignedIn);
    EXPECT_TRUE(Manager().IsCacheReady());
    EXPECT_EQ(Manager().GetBoardKindsItem(0).Get(), kind.Get());
}

// Each test runs once per store, named by StoreKindName.
INSTANTIATE_TEST_SUITE_P(Stores, PortalEndToEndTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel

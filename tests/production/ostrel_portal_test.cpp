// The production controller against a real epm-server with the
// demonstration factory, through the portal cache library, filling the
// in-memory grid.
#include "common/memory_tree_grid.h"
#include "common/testing/fake_services.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "tests/production/demo_portal_suite.h"
#include "tests/support/wide_text.h"

#include <gtest/gtest.h>
#include <tuple>

namespace ostrel {
namespace {

using testing::W;

using testing::FakeOperatorMessages;

// Reads one text field from each record through the getter member pointer, keeping the records'
// order, so a whole record list can be compared with one vector of expected names.
template <class R>
std::vector<std::string> Names(const TRecords<R>& records, HResult (R::*get)(WideString*)) {
    std::vector<std::string> names;
    for (const auto& record : records) {
        names.push_back(Utf8(record, get));
    }
    return names;
}

// Visits only the grid's top-level rows and never their children. For example, a kind tree of
// three kinds, each with batch children, yields exactly three texts.
std::vector<std::string> Column(ITreeGrid& grid, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < grid.RowCount(); ++i) {
        texts.push_back(grid.Row(i)->Text(column));
    }
    return texts;
}

// Each test gets a fresh station whose portal connection writes every reported line into
// reported_, so tests can check both the lines and their order.
class OstrelPortalTest : public testing::DemoPortalSuite {
protected:
    void SetUp() override {
        ostrel_ = ComPtr<TOstrel>(new TOstrel());
        connection_ = Ostrel().Portal().As<IPortalConnection>();
        ASSERT_TRUE(connection_);
        // The sink is a plain function with a context pointer, so the lambda captures nothing and
        // receives &reported_ as its context.
        connection_->SetMessageSink(TPortalMessageSink{
            [](void* context, const WideString& line) {
                static_cast<std::vector<std::string>*>(context)->push_back(line.ToUtf8());
            },
            &reported_});
    }
    void TearDown() override {
        // Signing out here runs even when a test has already signed out itself, as two of the
        // tests do.
        connection_->SignOut();
        // An empty sink detaches the lambda, so nothing is pushed into reported_ once this fixture
        // is gone.
        connection_->SetMessageSink(TPortalMessageSink{});
    }

    TOstrel& Ostrel() { return *ostrel_; }

    void SignInAs(const std::string& user) { SignInAndLoad(Ostrel(), user); }

    // EXPECT rather than ASSERT: an unknown name records a failure but still returns the null
    // pointer, and the test goes on.
    ComPtr<IEPM_BoardKind> Kind(const char* name) {
        ComPtr<IEPM_BoardKind> kind = Ostrel().FindBoardKindByName(W(name));
        EXPECT_TRUE(kind) << name;
        return kind;
    }

    // The board is appended to the station's ScannedBoards, so LoadRegisteredBoards and
    // FindScannedBoardByUniqueID see it. The returned pointer refers to that same board.
    ComPtr<IEPM_Board> ScannedBoard(const std::string& uniqueId, const std::string& kind,
                                    const std::string& batch) {
        ComPtr<IEPM_Board> board = Ostrel().NewBoard();
        board->SetUniqueID(W(uniqueId));
        board->SetBoardKindName(W(kind));
        board->SetBoardBatchName(W(batch));
        Ostrel().ScannedBoards.push_back(board);
        return board;
    }

    // Tests set the fake operator messages' answers and read back what was asked and which browser
    // pages were opened.
    testing::FakeServices fakes_;
    ComPtr<TOstrel> ostrel_;
    ComPtr<IPortalConnection> connection_;
    std::vector<std::string> reported_;
};

TEST_F(OstrelPortalTest, NavigationOverTheLoadedDefinitions) {
    SignInAs("operator");
    auto kind = Kind("QB-KX2");
    TRecords<IEPM_TestStage> stages;
    // QB-KX2's three stages come back in the order checked here.
    Ostrel().GetKindStages(kind.Get(), stages);
    EXPECT_EQ(Names(stages, &IEPM_TestStage::GetStageName),
              (std::vector<std::string>{"Identification", "Programming", "Functional"}));
    TRecords<IEPM_TestElement> elements;
    // stages[1] is "Programming", so these are its three elements.
    Ostrel().GetStageElements(stages[1].Get(), elements);
    EXPECT_EQ(
        Names(elements, &IEPM_TestElement::GetDescription),
        (std::vector<std::string>{"Configure the FPGA", "Load the monitor", "Program the CPLD"}));
    TRecords<IEPM_TestElement> all;
    Ostrel().GetKindElements(kind.Get(), all);
    // Seven elements in total across QB-KX2's three stages.
    EXPECT_EQ(all.size(), 7u);
    // A second call into the same vector adds to it instead of replacing it: 7 + 7 = 14.
    Ostrel().GetKindElements(kind.Get(), all);
    EXPECT_EQ(all.size(), 14u) << "GetKindElements appends";

    // elements[0] is "Configure the FPGA", and the element links back to both its stage and its
    // kind.
    ComPtr<IEPM_Test> test = Ostrel().GetElementTest(elements[0].Get());
    ASSERT_TRUE(test);
    EXPECT_EQ(Utf8(test, &IEPM_Test::GetTestClassName), "FPGA Configuration");
    EXPECT_EQ(Ostrel().GetElementStage(elements[0].Get()).Get(), stages[1].Get());
    EXPECT_EQ(Ostrel().GetElementBoardKind(elements[0].Get()).Get(), kind.Get());
    TRecords<IEPM_TestInstruction> instructions;
    Ostrel().GetTestInstructions(test.Get(), instructions);
    EXPECT_EQ(Names(instructions, &IEPM_TestInstruction::GetDetail),
              (std::vector<std::string>{"Press Download Now.", "Watch the DONE LED."}));

    TRecords<IEPM_AssemblyBatch> batches;
    Ostrel().GetKindBatches(kind.Get(), batches);
    EXPECT_EQ(Names(batches, &IEPM_AssemblyBatch::GetInstanceName),
              std::vector<std::string>{"AB-0000012"});
    // Number 12 finds the batch named AB-0000012. No batch exists for 13.
    EXPECT_EQ(Ostrel().FindBatchByNumber(12).Get(), batches[0].Get());
    EXPECT_FALSE(Ostrel().FindBatchByNumber(13));
    // Of these two kinds, only TB-BIST is marked as recording results.
    EXPECT_FALSE(Ostrel().KindRecordsResults(kind.Get()));
    EXPECT_TRUE(Ostrel().KindRecordsResults(Kind("TB-BIST").Get()));

    ComPtr<IPRT_Attachment> picture = Ostrel().FindAttachmentByName(W("qb-kx2.JPG"));
    ASSERT_TRUE(picture);
    // The lookup by the picture name "QB-KX2" yields a file path ending in lower-case ".jpg",
    // although the attachment is named "qb-kx2.JPG". An unknown name yields an empty string.
    std::string path = Ostrel().GetAttachmentFile(W("QB-KX2"));
    EXPECT_FALSE(path.empty());
    EXPECT_TRUE(path.ends_with(".jpg")) << path;
    EXPECT_EQ(Ostrel().GetAttachmentFile(W("No such picture")), "");
}

TEST_F(OstrelPortalTest, DefinitionGridFills) {
    SignInAs("operator");
    TMemoryTreeGrid grid;
    // Column 0 holds the kind names, column 1 the numbers, column 2 a GUID and column 3 the record
    // type. Batch rows hang under their kind.
    Ostrel().FillBoardKindTree(grid);
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"QB-KX2", "DB-IO8", "TB-BIST"}));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"DI-1001", "DI-2001", "DI-9001"}));
    EXPECT_EQ(grid.Row(0)->Text(3), "EPM_BoardKind");
    ASSERT_EQ(grid.Row(0)->ChildCount(), 1) << "closed batches are left out";
    EXPECT_EQ(grid.Row(0)->Child(0)->Text(0), "AB-0000012");
    EXPECT_FALSE(grid.Row(0)->Child(0)->Text(1).empty());
    EXPECT_TRUE(Guid::TryParse(grid.Row(0)->Child(0)->Text(2)));
    EXPECT_EQ(grid.Row(0)->Child(0)->Text(3), "EPM_AssemblyBatch");
    // The fill leaves the grid's update depth back at zero.
    EXPECT_EQ(grid.UpdateDepth(), 0);

    // This refill replaces the whole grid with DB-IO8's batch rows alone.
    Ostrel().FillKindBatches(grid, Kind("DB-IO8").Get());
    EXPECT_EQ(Column(grid, 0), std::vector<std::string>{"AB-0000021"});

    ComPtr<IEPM_Test> power;
    TRecords<IEPM_TestElement> elements;
    Ostrel().GetKindElements(Kind("QB-KX2").Get(), elements);
    // The "Power Rails" test is found by scanning QB-KX2's elements. If several elements matched,
    // the last one would be kept.
    for (auto& element : elements) {
        auto test = Ostrel().GetElementTest(element.Get());
        if (test && Utf8(test, &IEPM_Test::GetTestClassName) == "Power Rails") {
            power = test;
        }
    }
    ASSERT_TRUE(power);
    Ostrel().FillInstructions(grid, power.Get());
    // Instruction texts go into column 1, in the order of the test's instructions.
    EXPECT_EQ(Column(grid, 1),
              (std::vector<std::string>{"Measure TP2 (3.3 V).", "Measure TP3 (1.2 V)."}));
    Ostrel().FillEquipment(grid, power.Get());
    EXPECT_GE(grid.RowCount(), 1);
    for (int i = 0; i < grid.RowCount(); ++i) {
        // Column 2 of each equipment row holds a GUID that must resolve to a loaded equipment
        // class.
        EXPECT_TRUE(Ostrel().FindEquipmentClassByGUID(W(grid.Row(i)->Text(2))));
    }
    // A null test leaves the equipment grid empty.
    Ostrel().FillEquipment(grid, nullptr);
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(OstrelPortalTest, RegisteredBoardsAndTheirResults) {
    SignInAs("operator");
    // With nothing scanned there is nothing to look up, so the call fails.
    EXPECT_FALSE(Ostrel().LoadRegisteredBoards()) << "nothing scanned";
    ScannedBoard("0900000A1B2C3D01", "QB-KX2", "AB-0000012");
    // The second identifier is in lower case and is still found registered. The third names no
    // registered board, so two of the three scanned boards are registered.
    ScannedBoard("0900000a1b2c3d02", "QB-KX2", "AB-0000012");
    ScannedBoard("not, registered", "QB-KX2", "AB-0000012");
    ASSERT_TRUE(Ostrel().LoadRegisteredBoards());
    EXPECT_EQ(Ostrel().RegisteredBoards.size(), 2u);
    // Three results are loaded, and the reload below shows that all three belong to the first
    // registered board.
    EXPECT_EQ(Ostrel().BoardResults.size(), 3u);
    // Lookup by unique identifier ignores case: "...D02" finds the board scanned as "...d02".
    EXPECT_TRUE(Ostrel().FindScannedBoardByUniqueID(W("0900000A1B2C3D02")));

    ComPtr<IEPM_Board> registered = Ostrel().RegisteredBoards[0];
    ComPtr<IEPM_TestResult> first = Ostrel().BoardResults[0];
    EXPECT_EQ(Ostrel().FindBoardResult(Text(first, &IEPM_TestResult::GetGUID)).Get(), first.Get());
    // Clearing the list and then loading one board's results rebuilds the same three.
    Ostrel().BoardResults.clear();
    Ostrel().LoadBoardResults(registered.Get());
    EXPECT_EQ(Ostrel().BoardResults.size(), 3u);

    // Once signed out, both lookups fail instead of answering from the cache.
    connection_->SignOut();
    EXPECT_FALSE(Ostrel().LoadRegisteredBoards());
    EXPECT_FALSE(Ostrel().FetchBoardDetails({"0900000A1B2C3D01"}));
}

// A unique identifier holding a blank, a comma or a double quote is one
// identifier: it must not be read as a list that names a registered board.
TEST_F(OstrelPortalTest, OneUniqueIdentifierIsNeverReadAsAList) {
    SignInAs("operator");
    ScannedBoard("0900000A1B2C3D01", "QB-KX2", "AB-0000012");
    ASSERT_TRUE(Ostrel().LoadRegisteredBoards());
    ASSERT_EQ(Ostrel().RegisteredBoards.size(), 1u);
    WideString registeredGuid = Text(Ostrel().RegisteredBoards[0], &IEPM_Board::GetGUID);

    // Returns -1 when no details object comes back, otherwise the count of boards the server
    // matched.
    auto boardsFound = [&](const std::string& uniqueId) {
        ComPtr<IEPM_BoardDetails> details = Ostrel().FetchBoardDetails({uniqueId});
        int32_t count = -1;
        if (details) {
            details->BoardsCount(&count);
        }
        return count;
    };
    EXPECT_EQ(boardsFound("0900000A1B2C3D01"), 1);
    // Each identifier contains the registered one plus a blank, a comma or a double quote, and
    // each must match no board.
    for (const char* uniqueId : {"0900000A1B2C3D01 X", "0900000A1B2C3D01,X", "X,0900000A1B2C3D01",
                                 "\"0900000A1B2C3D01\" X"}) {
        SCOPED_TRACE(uniqueId);
        EXPECT_EQ(boardsFound(uniqueId), 0);

        // A board carrying the registered board's GUID under such an
        // identifier gets no results of the registered board.
        ComPtr<IEPM_Board> board = Ostrel().NewBoard();
        board->SetUniqueID(W(uniqueId));
        board->SetGUID(registeredGuid);
        Ostrel().LoadBoardResults(board.Get());
        EXPECT_TRUE(Ostrel().BoardResults.empty());
    }
}

// Kind and batch names in lower case are accepted for registration.
TEST_F(OstrelPortalTest, RegisteringBoards) {
    SignInAs("operator");
    ComPtr<IEPM_Board> board = ScannedBoard("0900000A1B2C3D77", "qb-kx2", "ab-0000012");
    ASSERT_TRUE(Ostrel().RegisterBoard(board.Get()));
    // A successful registration fills in the station's computer name and disk address and the
    // session and operator GUIDs on the board object itself.
    EXPECT_EQ(Utf8(board, &IEPM_Board::GetComputerName), "BENCH-07");
    EXPECT_EQ(Utf8(board, &IEPM_Board::GetAddress_HDD), "1A2B-3C4D");
    EXPECT_FALSE(Utf8(board, &IEPM_Board::GetSessionGUID).empty());
    EXPECT_FALSE(Utf8(board, &IEPM_Board::GetOperatorGUID).empty());
    // A success reports no line to the sink.
    EXPECT_TRUE(reported_.empty());

    // The same unique identifier again: the server refuses it.
    ComPtr<IEPM_Board> again = ScannedBoard("0900000a1b2c3d77", "QB-KX2", "AB-0000012");
    EXPECT_FALSE(Ostrel().RegisterBoard(again.Get()));
    // A refusal reports two lines in order: the identifier after "UniqueID :" with no blank, then
    // the server's own message, which is also kept in LastServerMessage.
    ASSERT_EQ(reported_.size(), 2u);
    EXPECT_EQ(reported_[0], "Failed to Add Board with UniqueID :0900000a1b2c3d77");
    EXPECT_EQ(reported_[1], "Portal Server Returned:" + Ostrel().LastServerMessage.ToUtf8());
    EXPECT_FALSE(Ostrel().LastServerMessage.Empty());

    reported_.clear();
    struct Case {
        const char* Kind;
        const char* Batch;
    };
    // An unknown kind or an unknown batch makes registration fail.
    const Case kUnknown[] = {{"NO-SUCH-KIND", "AB-0000012"}, {"QB-KX2", "AB-9999999"}};
    for (const auto& c : kUnknown) {
        SCOPED_TRACE(c.Kind);
        EXPECT_FALSE(
            Ostrel().RegisterBoard(ScannedBoard("0900000A1B2C3D78", c.Kind, c.Batch).Get()));
    }
    ComPtr<IEPM_Board> known = ScannedBoard("0900000A1B2C3D79", "QB-KX2", "AB-0000012");
    // With a GUID set beforehand, registration fails before any station field is filled in.
    known->SetGUID(W("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(Ostrel().RegisterBoard(known.Get()));
    EXPECT_EQ(Utf8(known, &IEPM_Board::GetComputerName), "") << "nothing was filled in";
    // None of these three failures reports a line, unlike the server's refusal above.
    EXPECT_TRUE(reported_.empty());
}

// A board the cache library cannot write: it does not give up its record
// object, so its registration fails inside the cache before any answer.
class TUnwritableBoard : public TEPM_Board {
public:
    // Returning E_FAIL withholds the record object, so the cache cannot serialise the board.
    HResult GetObject(TSerializable**) override { return E_FAIL; }
};

TEST_F(OstrelPortalTest, AFailedRegistrationDoesNotKeepTheLastSuccess) {
    SignInAs("operator");
    ASSERT_TRUE(
        Ostrel().RegisterBoard(ScannedBoard("0900000A1B2C3D80", "QB-KX2", "AB-0000012").Get()));
    // The first registration succeeds, so the next check shows that a failure clears
    // LastCallSucceeded rather than leaving it set.
    ASSERT_TRUE(Ostrel().LastCallSucceeded);

    ComPtr<IEPM_Board> unwritable = CreateSerializable<TUnwritableBoard>()->Interface();
    unwritable->SetUniqueID(W("0900000A1B2C3D81"));
    unwritable->SetBoardKindName(W("QB-KX2"));
    unwritable->SetBoardBatchName(W("AB-0000012"));
    EXPECT_FALSE(Ostrel().RegisterBoard(unwritable.Get()));
    EXPECT_FALSE(Ostrel().LastCallSucceeded);
    // A failure inside the cache, before any server answer, reports no line.
    EXPECT_TRUE(reported_.empty());
}

TEST_F(OstrelPortalTest, RecordingAResultAndTheProgramme) {
    SignInAs("operator");
    ComPtr<IEPM_Board> board = ScannedBoard("0900000A1B2C3D02", "QB-KX2", "AB-0000012");
    ASSERT_TRUE(Ostrel().LoadRegisteredBoards());
    // The scanned board takes the registered record's GUID and kind GUID, so the programme can
    // find the board's results and its kind's stages.
    board->SetGUID(Text(Ostrel().RegisteredBoards[0], &IEPM_Board::GetGUID));
    board->SetBoardKindGUID(Text(Ostrel().RegisteredBoards[0], &IEPM_Board::GetBoardKindGUID));

    TMemoryTreeGrid grid;
    TColor color;
    std::string text;
    TTestCounters counters;
    // The kind argument is null here, yet the grid shows QB-KX2's three stages and its seven
    // tests, none of them run yet.
    ASSERT_TRUE(
        Ostrel().UpdateTestProgram(grid, board.Get(), false, color, text, counters, nullptr));
    EXPECT_EQ(counters.Total, 7);
    EXPECT_EQ(counters.NotRun, 7);
    EXPECT_EQ(text, "None of the 7 tests have been run");
    EXPECT_EQ(Column(grid, kTestsDescription),
              (std::vector<std::string>{"Identification", "Programming", "Functional"}));

    // Row 2 is the "Functional" stage, and its first element is the one whose test gets recorded.
    ITreeGridRow* powerRow = grid.Row(2)->Child(0);
    ComPtr<IEPM_TestElement> element =
        Ostrel().FindTestElementByGUID(W(powerRow->Text(kTestsGUID)));
    ComPtr<IEPM_Test> power = Ostrel().GetElementTest(element.Get());
    // Focusing the element row before recording lets the later update be checked for restoring
    // that focus.
    grid.FocusRow(powerRow);
    ASSERT_TRUE(Ostrel().RecordTestResult(power.Get(), board.Get(), W("Pass")));
    // Reloading from the server shows the recorded result, stamped with the station's computer
    // name.
    Ostrel().LoadBoardResults(board.Get());
    ASSERT_EQ(Ostrel().BoardResults.size(), 1u);
    EXPECT_EQ(Utf8(Ostrel().BoardResults[0], &IEPM_TestResult::GetComputerName), "BENCH-07");
    EXPECT_EQ(Utf8(Ostrel().BoardResults[0], &IEPM_TestResult::GetTestResult), "Pass");

    ASSERT_TRUE(
        Ostrel().UpdateTestProgram(grid, board.Get(), false, color, text, counters, nullptr));
    // One pass out of seven with no failure gives the "incomplete" text and olive.
    EXPECT_EQ(text, "Testing is incomplete. 1 of 7 tests have been run successfully");
    EXPECT_EQ(color, kOlive);
    ITreeGridRow* refocused = grid.FocusedRow();
    ASSERT_TRUE(refocused);
    // powerRow is not null here, so the refocused row's GUID must equal the station's
    // FocusedRowGUID.
    EXPECT_EQ(refocused->Text(kTestsGUID), powerRow ? Ostrel().FocusedRowGUID() : "");
    EXPECT_EQ(refocused->Text(kTestsResult), "Pass");
    // After the update, the element row carries one child row for the new result.
    ASSERT_EQ(refocused->ChildCount(), 1);
    EXPECT_EQ(refocused->Child(0)->Text(kTestsType), "EPM_TestResult");
}

// The elements of the stage copy, as the server now holds them, carry every
// field of the source stage's elements but their own GUID and InstanceName,
// and belong to the copy.
void ExpectCopiedElements(TOstrel& ostrel, IEPM_TestStage* source, const WideString& copyGuid) {
    // The source's elements are read before the reload. LoadProductionData then brings in the copy
    // as the server stores it.
    TRecords<IEPM_TestElement> originals;
    ostrel.GetStageElements(source, originals);
    ostrel.LoadProductionData(1);
    ComPtr<IEPM_TestStage> copy = ostrel.FindTestStageByGUID(copyGuid);
    ASSERT_TRUE(copy);
    TRecords<IEPM_TestElement> copies;
    ostrel.GetStageElements(copy.Get(), copies);
    // Elements are paired by position below, so both lists must have the same length.
    ASSERT_EQ(copies.size(), originals.size());
    using TText = HResult (IEPM_TestElement::*)(WideString*);
    // These text fields must match one for one. Non-text fields are compared through Field further
    // down.
    const TText kCopied[] = {&IEPM_TestElement::GetTestGUID,
                             &IEPM_TestElement::GetDescription,
                             &IEPM_TestElement::GetIndex,
                             &IEPM_TestElement::GetDownloadDevice_Board,
                             &IEPM_TestElement::GetDownloadDevice_Hard,
                             &IEPM_TestElement::GetDownloadDevice_Soft,
                             &IEPM_TestElement::GetDownloadFilename_Board,
                             &IEPM_TestElement::GetDownloadFilename_Hard,
                             &IEPM_TestElement::GetDownloadFilename_Soft,
                             &IEPM_TestElement::GetDownloadAddress_Board,
                             &IEPM_TestElement::GetDownloadAddress_Soft,
                             &IEPM_TestElement::GetDownloadLocation_Board};
    for (size_t i = 0; i < copies.size(); ++i) {
        IEPM_TestElement* original = originals[i].Get();
        IEPM_TestElement* element = copies[i].Get();
        SCOPED_TRACE(Utf8(original, &IEPM_TestElement::GetDescription));
        for (TText field : kCopied) {
            EXPECT_EQ(Utf8(element, field), Utf8(original, field));
        }
        EXPECT_EQ(Field(element, &IEPM_TestElement::GetKind),
                  Field(original, &IEPM_TestElement::GetKind));
        EXPECT_EQ(Field(element, &IEPM_TestElement::GetDownloadFlashWrite),
                  Field(original, &IEPM_TestElement::GetDownloadFlashWrite));
        EXPECT_EQ(Field(element, &IEPM_TestElement::GetDownloadReset),
                  Field(original, &IEPM_TestElement::GetDownloadReset));
        EXPECT_EQ(Field(element, &IEPM_TestElement::GetTestIdentifier),
                  Field(original, &IEPM_TestElement::GetTestIdentifier));
        // The copy's elements point to the copy's stage and have fresh GUIDs.
        EXPECT_EQ(Text(element, &IEPM_TestElement::GetTestStageGUID), copyGuid);
        EXPECT_NE(Text(element, &IEPM_TestElement::GetGUID),
                  Text(original, &IEPM_TestElement::GetGUID));
        // Each copy has an empty InstanceName, while every original has one.
        EXPECT_EQ(Utf8(element, &IEPM_TestElement::GetInstanceName), "");
        EXPECT_NE(Utf8(original, &IEPM_TestElement::GetInstanceName), "");
    }
}

TEST_F(OstrelPortalTest, MaintenanceNeedsAnEditor) {
    SignInAs("operator");
    auto stageOf = [&](const char* kind, int index) {
        TRecords<IEPM_TestStage> stages;
        Ostrel().GetKindStages(Kind(kind).Get(), stages);
        // at() throws on a bad index instead of reading past the stage list.
        return stages.at(static_cast<size_t>(index));
    };
    // Every confirmation is answered yes, so only the account's rights stop the operator's clone.
    fakes_.Messages.DefaultAnswer = true;
    Ostrel().CloneTestStage(stageOf("DB-IO8", 1).Get());
    // The operator's clone fails, and no browser page is opened.
    EXPECT_FALSE(Ostrel().LastCallSucceeded) << "an operator may not change definitions";
    EXPECT_TRUE(fakes_.Browser.Opened.empty());
    connection_->SignOut();

    SignInAs("editor");
    fakes_.Messages.Entries.clear();
    ComPtr<IEPM_TestStage> source = stageOf("DB-IO8", 1);
    Ostrel().CloneTestStage(source.Get());
    // Exactly one confirmation is asked, naming the stage "Test" and its 2 elements.
    ASSERT_EQ(fakes_.Messages.TextsOf(FakeOperatorMessages::Kind::Confirmation),
              std::vector<std::string>{"Clone Test Stage Test with 2 Elements"});
    EXPECT_TRUE(Ostrel().LastCallSucceeded);
    ASSERT_EQ(fakes_.Browser.Opened.size(), 1u);
    std::string page = fakes_.Browser.Opened[0];
    // The browser opens the server's record page of the newly added stage, identified by
    // LastAddedGUID.
    EXPECT_EQ(page, "http://" + server_->Address() + "/records/" + Ostrel().LastAddedGUID.ToUtf8());
    TRecords<IEPM_TestStage> stages;
    Ostrel().GetKindStages(Kind("DB-IO8").Get(), stages);
    // The copy is appended as a third stage named "Copy of Test".
    EXPECT_EQ(Names(stages, &IEPM_TestStage::GetStageName),
              (std::vector<std::string>{"Registration", "Test", "Copy of Test"}));
    ExpectCopiedElements(Ostrel(), source.Get(), Text(stages.at(2), &IEPM_TestStage::GetGUID));

    // Declining asks once and sends nothing.
    fakes_.Messages.DefaultAnswer = false;
    fakes_.Browser.Opened.clear();
    // When the confirmation is declined, the clone is not sent and no page is opened.
    Ostrel().CloneTestStage(source.Get());
    EXPECT_TRUE(fakes_.Browser.Opened.empty());

    // Ownership: the demonstration records all belong to the kind's owner.
    fakes_.Messages.Entries.clear();
    // All the demonstration records already have the kind's owner, so no message is raised.
    Ostrel().UpdateKindOwnership(Kind("QB-KX2").Get());
    EXPECT_TRUE(fakes_.Messages.Entries.empty()) << "nothing to change, nothing asked";
}

// A programme built in the loaded class info: a kind with stages indexed
// "10", "2" and "x", one element per stage with its own test, and results
// added by the test.
class OstrelProgrammeTest : public OstrelPortalTest {
protected:
    // The records are added straight into the loaded class info, not sent to the server, so only
    // the station's local programme logic is exercised.
    void SetUp() override {
        OstrelPortalTest::SetUp();
        SignInAs("operator");
        info_ = Ostrel().GetClassInfo();
        kind_ = NewRecord<TEPM_BoardKind>();
        kind_->SetGUID(W("{0000000A-0000-4000-8000-000000000001}"));
        board_ = NewRecord<TEPM_Board>();
        board_->SetGUID(W("{0000000B-0000-4000-8000-000000000001}"));
        int n = 0;
        for (const char* index : {"10", "2", "x"}) {
            ++n;
            auto stage = NewRecord<TEPM_TestStage>();
            // Eleven zeros plus the single digit n = 1..3 make the twelve-digit last group, for
            // example ...000000000002.
            stage->SetGUID(W("{0000000C-0000-4000-8000-00000000000" + std::to_string(n) + "}"));
            stage->SetBoardKindGUID(Text(kind_, &IEPM_BoardKind::GetGUID));
            stage->SetIndex(W(index));
            stage->SetStageName(W(std::string("Stage ") + index));
            info_->AddTestStagesItem(stage.Get());
            auto test = NewRecord<TEPM_Test>();
            test->SetGUID(W("{0000000D-0000-4000-8000-00000000000" + std::to_string(n) + "}"));
            test->SetTestClassName(W(std::string("Test ") + index));
            info_->AddTestsItem(test.Get());
            tests_.push_back(test);
            auto element = NewRecord<TEPM_TestElement>();
            element->SetGUID(W("{0000000E-0000-4000-8000-00000000000" + std::to_string(n) + "}"));
            element->SetTestStageGUID(Text(stage, &IEPM_TestStage::GetGUID));
            element->SetTestGUID(Text(test, &IEPM_Test::GetGUID));
            info_->AddTestElementsItem(element.Get());
        }
    }

    void AddResult(int test, const char* outcome, TDateTime date, const char* name) {
        auto result = NewRecord<TEPM_TestResult>();
        // name supplies the last two digits of the GUID and also the instance name, so it must be
        // two characters: "05" gives ...000000000005.
        result->SetGUID(W(std::string("{0000000F-0000-4000-8000-0000000000") + name + "}"));
        result->SetTestGUID(Text(tests_[static_cast<size_t>(test)], &IEPM_Test::GetGUID));
        result->SetBoardGUID(Text(board_, &IEPM_Board::GetGUID));
        result->SetTestResult(W(outcome));
        result->SetInstanceName(W(name));
        result->SetLastModifiedDate(date);
        // The result goes straight into BoardResults, so UpdateTestProgram sees it without any
        // server call.
        Ostrel().BoardResults.push_back(result);
    }

    bool Update(IEPM_Board* board) {
        // The kind is passed explicitly, so the programme comes from kind_ whatever the board
        // carries.
        return Ostrel().UpdateTestProgram(grid_, board, false, color_, text_, counters_,
                                          kind_.Get());
    }

    ComPtr<IEPM_ClassInfo> info_;
    ComPtr<IEPM_BoardKind> kind_;
    ComPtr<IEPM_Board> board_;
    TRecords<IEPM_Test> tests_;
    TMemoryTreeGrid grid_;
    TColor color_;
    std::string text_;
    TTestCounters counters_;
};

TEST_F(OstrelProgrammeTest, StagesInIndexOrderAndNoBoardSelected) {
    ASSERT_TRUE(Update(nullptr));
    // Indexes compare as numbers, so "2" precedes "10", and the non-numeric "x" comes before both.
    EXPECT_EQ(Column(grid_, kTestsIndex), (std::vector<std::string>{"x", "2", "10"}));
    EXPECT_EQ(text_, "No board selected");
    // With no board, each of the three tests counts as not run.
    EXPECT_EQ(counters_.NotRun, 3);
    EXPECT_EQ(counters_.Total, 3);
    // Stage rows are expanded, and element rows stay collapsed.
    EXPECT_TRUE(grid_.Row(0)->Expanded());
    EXPECT_FALSE(grid_.Row(0)->Child(0)->Expanded());
    EXPECT_EQ(grid_.Row(0)->Child(0)->Text(kTestsType), "EPM_TestElement");
}

// Elements of one stage follow the exchange rule of the definition screens,
// which does not keep equal indexes in their loaded order; an element of a
// stage outside the kind is not shown.
TEST_F(OstrelProgrammeTest, ElementsInExchangeOrderAndOnlyTheKindsStages) {
    int n = 0;
    for (auto [index, description, stage] :
         {std::tuple{"5", "5a", "2"}, {"5", "5b", "2"}, {"1", "1", "2"}, {"1", "elsewhere", "9"}}) {
        auto element = NewRecord<TEPM_TestElement>();
        element->SetGUID(W("{0000001E-0000-4000-8000-00000000000" + std::to_string(++n) + "}"));
        // The stage digit picks a SetUp stage's GUID: "2" is the stage indexed "2", while "9"
        // matches no stage of the kind.
        element->SetTestStageGUID(
            W(std::string("{0000000C-0000-4000-8000-00000000000") + stage + "}"));
        element->SetIndex(W(index));
        element->SetDescription(W(description));
        info_->AddTestElementsItem(element.Get());
    }
    ASSERT_TRUE(Update(nullptr));
    ITreeGridRow* stage = grid_.Row(1);
    ASSERT_EQ(stage->Text(kTestsIndex), "2");
    std::vector<std::string> shown;
    for (int i = 0; i < stage->ChildCount(); ++i) {
        shown.push_back(stage->Child(i)->Text(kTestsDescription));
    }
    // The SetUp element, with no index and no description, comes first and shows its test's name.
    // Then "1" comes before "5b" and "5a", and the two equal indexes appear swapped.
    EXPECT_EQ(shown, (std::vector<std::string>{"Test 2", "1", "5b", "5a"}));
    int elements = 0;
    for (int i = 0; i < grid_.RowCount(); ++i) {
        elements += grid_.Row(i)->ChildCount();
    }
    // Three SetUp elements plus the three added to stage "2" make six; the "elsewhere" element is
    // not shown.
    EXPECT_EQ(elements, 6);
    // Elements without a test are listed but not counted.
    EXPECT_EQ(counters_.Total, 3);
}

TEST_F(OstrelProgrammeTest, LatestResultWinsAndEqualDatesKeepTheFirst) {
    // Test 0 sits in stage "10", shown last, and test 1 sits in stage "2", shown second. The
    // values are TDateTime day numbers.
    AddResult(0, "Fail", 45000.5, "01");
    AddResult(0, "Pass", 45001.5, "02");
    AddResult(1, "Fail", 45002.5, "03");
    AddResult(1, "Pass", 45002.5, "04");
    ASSERT_TRUE(Update(board_.Get()));
    // Stage "2" holds test 1 and comes second.
    ITreeGridRow* equalDates = grid_.Row(1)->Child(0);
    // Results "03" and "04" share one date, so the first added, "03" Fail, is kept as the result.
    EXPECT_EQ(equalDates->Text(kTestsResult), "Fail");
    EXPECT_EQ(equalDates->Text(kTestsResultName), "03");
    // Both results of the test are still listed as child rows.
    EXPECT_EQ(equalDates->ChildCount(), 2);
    ITreeGridRow* later = grid_.Row(2)->Child(0);
    EXPECT_EQ(later->Text(kTestsResult), "Pass");
    EXPECT_EQ(counters_.Passed, 1);
    EXPECT_EQ(counters_.Failed, 1);
    EXPECT_EQ(counters_.NotRun, 1);
    // Test 0 passed, test 1 failed and test 2 was not run, and a failure turns the colour red.
    EXPECT_EQ(text_, "Testing is incomplete. 2 of 3 tests have been run with 1 failure");
    EXPECT_EQ(color_, kRed);
}

TEST_F(OstrelProgrammeTest, FocusReturnsToElementRowsButNotToResultRows) {
    AddResult(2, "Pass", 45000.5, "05");
    ASSERT_TRUE(Update(board_.Get()));
    // Row 0 is stage "x", whose element holds test 2 with result "05".
    ITreeGridRow* element = grid_.Row(0)->Child(0);
    grid_.FocusRow(element);
    ASSERT_TRUE(Update(board_.Get()));
    ASSERT_TRUE(grid_.FocusedRow());
    EXPECT_EQ(grid_.FocusedRow()->Text(kTestsGUID), grid_.Row(0)->Child(0)->Text(kTestsGUID));
    // After the update, focus returns to the element row with the same GUID, and the grid scrolls
    // to it.
    EXPECT_EQ(grid_.ScrolledTo(), grid_.FocusedRow());

    // Focusing the result row is remembered by its GUID but not restored: no row is focused after
    // the update.
    grid_.FocusRow(grid_.Row(0)->Child(0)->Child(0));
    ASSERT_TRUE(Update(board_.Get()));
    EXPECT_EQ(grid_.FocusedRow(), nullptr);
    EXPECT_EQ(Ostrel().FocusedRowGUID(), "{0000000F-0000-4000-8000-000000000005}");
}

TEST_F(OstrelProgrammeTest, KindWithoutStagesAndNoKindAtAll) {
    auto empty = NewRecord<TEPM_BoardKind>();
    empty->SetGUID(W("{0000000A-0000-4000-8000-000000000002}"));
    // A kind with no stages gives an empty grid, a zero-test text and green.
    ASSERT_TRUE(Ostrel().UpdateTestProgram(grid_, board_.Get(), false, color_, text_, counters_,
                                           empty.Get()));
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(text_, "None of the 0 tests have been run");
    EXPECT_EQ(color_, kGreen);
    text_ = "unchanged";
    // With neither a board nor a kind, the call fails and leaves the status text untouched.
    EXPECT_FALSE(
        Ostrel().UpdateTestProgram(grid_, nullptr, false, color_, text_, counters_, nullptr));
    EXPECT_EQ(text_, "unchanged");
}

} // namespace
} // namespace ostrel

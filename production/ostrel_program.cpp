// The test programme of a board, recording results, and the definition
// maintenance commands of the production controller.
#include "common/ascii_text.h"
#include "common/services/services.h"
#include "production/display_date.h"
#include "production/ostrel.h"
#include "production/production_texts.h"
#include "production/record_access.h"
#include "production/stage_elements.h"

#include <optional>
#include <string_view>

namespace ostrel {

namespace {

// A result counts as passed only when its text matches "Pass" under SameAsciiText; any other text,
// empty included, is counted as failed by FillTestProgram.
bool IsPass(const WideString& result) {
    return SameAsciiText(result, WideString(u"Pass"));
}

// Every field of source through its AssignTo, which also copies what makes a
// record itself; copy keeps its own GUID, OwnerGUID, dates and InstanceName.
void CopyElementFields(IEPM_TestElement* source, IEPM_TestElement* copy) {
    // These five values have to be read before AssignTo, because AssignTo overwrites them with the
    // source's; the setters after it put them back on the copy.
    WideString guid = Text(copy, &IEPM_TestElement::GetGUID);
    WideString owner = Text(copy, &IEPM_TestElement::GetOwnerGUID);
    WideString name = Text(copy, &IEPM_TestElement::GetInstanceName);
    TDateTime modified = Field(copy, &IEPM_TestElement::GetLastModifiedDate);
    TDateTime refreshed = Field(copy, &IEPM_TestElement::GetLastRefreshed);
    CheckStatus(source->AssignTo(copy), "AssignTo");
    CheckStatus(copy->SetGUID(guid));
    CheckStatus(copy->SetOwnerGUID(owner));
    CheckStatus(copy->SetInstanceName(name));
    CheckStatus(copy->SetLastModifiedDate(modified));
    CheckStatus(copy->SetLastRefreshed(refreshed));
}

// The programme's records, indexed once per refill: the elements of the
// kind's stages by stage, sorted by Index, and the board's results by test in
// the order BoardResults holds them. Elements of other kinds' stages are
// passed over.
class TProgramIndex {
public:
    // Without a board, resultsByTest_ stays empty, so TestResults gives nullptr for every test.
    TProgramIndex(IEPM_ClassInfo* info, const TRecords<IEPM_TestStage>& stages,
                  const TRecords<IEPM_TestResult>& results, IEPM_Board* board)
        : elementsByStage_(ElementsByStage(info, stages)) {
        if (!board) {
            return;
        }
        WideString boardGuid = Text(board, &IEPM_Board::GetGUID);
        for (auto& result : results) {
            // GUIDs are compared as exact text, so results of every other board are skipped.
            if (Text(result, &IEPM_TestResult::GetBoardGUID) != boardGuid) {
                continue;
            }
            WideString testGuid = Text(result, &IEPM_TestResult::GetTestGUID);
            // The lookup goes by view, so a std::u16string key is built only the first time a test
            // is seen, not once per result.
            auto test = resultsByTest_.find(testGuid.View());
            if (test == resultsByTest_.end()) {
                test = resultsByTest_.try_emplace(std::u16string(testGuid.View())).first;
            }
            // Within one test the results keep the order of the results container, which the
            // strictly-later rule in FillTestProgram relies on for ties; every list made here
            // holds at least one result.
            test->second.push_back(result);
        }
    }

    // Precondition: stageGuid has an entry in elementsByStage_, because the found iterator is
    // dereferenced without a check; FillTestProgram asks only for the stages it passed to the
    // constructor.
    const TRecords<IEPM_TestElement>& StageElements(const WideString& stageGuid) const {
        return elementsByStage_.find(stageGuid.View())->second;
    }

    // None when the board has no result of the test.
    const TRecords<IEPM_TestResult>* TestResults(const WideString& testGuid) const {
        auto it = resultsByTest_.find(testGuid.View());
        return it == resultsByTest_.end() ? nullptr : &it->second;
    }

private:
    // Keyed by the stage GUID text.
    TByGuid<TRecords<IEPM_TestElement>> elementsByStage_;
    // Keyed by test GUID; holds only the results of the board given to the constructor.
    TByGuid<TRecords<IEPM_TestResult>> resultsByTest_;
};

// Columns 3 to 6 of a result row, kept to be written again into the element
// row when the result is the latest.
struct TResultCells {
    std::string Name;
    std::string Tester;
    std::string Date;
    std::string Result;

    // Date is formatted from the date passed in; FillTestProgram passes the result's
    // LastModifiedDate, the same value it uses to choose the latest result.
    TResultCells(IEPM_TestResult* result, TDateTime date)
        : Name(Utf8(result, &IEPM_TestResult::GetInstanceName)),
          Tester(Utf8(result, &IEPM_TestResult::GetOperatorName)), Date(DisplayDateTime(date)),
          Result(Utf8(result, &IEPM_TestResult::GetTestResult)) {}

    // The tester column of a result row stays untouched when the result
    // names none; an element row always takes it.
    void WriteTo(ITreeGridRow* row, bool alwaysTester) const {
        row->SetText(kTestsResultName, Name);
        // With alwaysTester false and an empty Tester, SetText is skipped and the result row's
        // tester cell is left as it is.
        if (alwaysTester || !Tester.empty()) {
            row->SetText(kTestsTester, Tester);
        }
        row->SetText(kTestsDate, Date);
        row->SetText(kTestsResult, Result);
    }
};

} // namespace

// Only two levels are searched: the top rows and their direct children, which are stage and
// element rows. A saved GUID of a result row, one level deeper, is not found, and focus stays
// wherever Clear left it.
void TOstrel::RestoreFocus(ITreeGrid& grid) {
    // An empty GUID means no row was focused when UpdateTestProgram saved it.
    if (focusedRowGUID_.empty()) {
        return;
    }
    // The saved GUID is converted once, outside the search, and matched against each row's GUID
    // cell with SameAsciiText.
    std::u16string wanted = WideString::FromUtf8(focusedRowGUID_).CStr();
    auto matches = [&](ITreeGridRow* row) {
        return SameAsciiText(WideString::FromUtf8(row->Text(kTestsGUID)).View(), wanted);
    };
    for (int i = 0; i < grid.RowCount(); ++i) {
        ITreeGridRow* top = grid.Row(i);
        if (matches(top)) {
            grid.FocusRow(top);
            return;
        }
        for (int j = 0; j < top->ChildCount(); ++j) {
            if (matches(top->Child(j))) {
                grid.FocusRow(top->Child(j));
                return;
            }
        }
    }
}

bool TOstrel::UpdateTestProgram(ITreeGrid& grid, IEPM_Board* board, bool /*flag*/, TColor& color,
                                std::string& text, TTestCounters& counters, IEPM_BoardKind* kind) {
    // Counters are reset first, so a false return leaves them all zero.
    counters = TTestCounters{};
    ITreeGridRow* focused = grid.FocusedRow();
    // The focused GUID has to be saved before Clear removes the rows; RestoreFocus looks for it
    // again in the rows that are rebuilt.
    focusedRowGUID_ = focused ? focused->Text(kTestsGUID) : std::string();
    TGridUpdate update(grid);
    grid.Clear();
    // The kind is chosen in order: the kind passed in, then the board's kind GUID, then the
    // board's kind name. The board is used only when no kind is passed in.
    ComPtr<IEPM_BoardKind> programmeKind(kind);
    if (!programmeKind && board) {
        programmeKind = FindBoardKindByGUID(Text(board, &IEPM_Board::GetBoardKindGUID));
        if (!programmeKind) {
            programmeKind = FindBoardKindByName(Text(board, &IEPM_Board::GetBoardKindName));
        }
    }
    // With no kind the grid stays empty and false is returned; color and text are not changed.
    if (!programmeKind) {
        RestoreFocus(grid);
        return false;
    }
    FillTestProgram(grid, board, programmeKind.Get(), counters);
    RestoreFocus(grid);
    // The summary depends on whether a board was given and on the counters that FillTestProgram
    // has just filled.
    TTestSummary summary = TestSummary(board != nullptr, counters);
    color = summary.Color;
    text = summary.Text;
    return true;
}

// Builds three levels: stage rows, element rows under them and result rows under the elements. An
// element with a test adds 1 to Total and then exactly 1 to NotRun, Passed or Failed. Example:
// results Fail at 10:00 and Pass at 11:00 give two result rows, the element row shows the 11:00
// cells, and Passed goes up by one.
void TOstrel::FillTestProgram(ITreeGrid& grid, IEPM_Board* board, IEPM_BoardKind* kind,
                              TTestCounters& counters) {
    TRecords<IEPM_TestStage> stages;
    GetKindStages(kind, stages);
    TProgramIndex index(GetClassInfo().Get(), stages, BoardResults, board);
    for (auto& stage : stages) {
        WideString stageGuid = Text(stage, &IEPM_TestStage::GetGUID);
        ITreeGridRow* stageRow = grid.AddRow();
        stageRow->SetText(kTestsGUID, stageGuid.ToUtf8());
        stageRow->SetText(kTestsType, kTypeTestStage);
        stageRow->SetText(kTestsIndex, Utf8(stage, &IEPM_TestStage::GetIndex));
        stageRow->SetText(kTestsDescription, Utf8(stage, &IEPM_TestStage::GetStageName));
        stageRow->SetExpanded(true);
        for (auto& element : index.StageElements(stageGuid)) {
            ComPtr<IEPM_Test> test = GetElementTest(element.Get());
            ITreeGridRow* elementRow = stageRow->AddChild();
            elementRow->SetText(kTestsGUID, Utf8(element, &IEPM_TestElement::GetGUID));
            elementRow->SetText(kTestsType, kTypeTestElement);
            elementRow->SetText(kTestsIndex, Utf8(element, &IEPM_TestElement::GetIndex));
            elementRow->SetExpanded(false);
            // An element without a test shows its own description, gets no result rows and is not
            // counted in Total.
            if (!test) {
                elementRow->SetText(kTestsDescription,
                                    Utf8(element, &IEPM_TestElement::GetDescription));
                continue;
            }
            ++counters.Total;
            elementRow->SetText(kTestsDescription, Utf8(test, &IEPM_Test::GetTestClassName));
            elementRow->SetText(kTestsFunction, Utf8(test, &IEPM_Test::GetTestFunction));
            // Without a board no lookup is made, so every test counts as not run.
            const TRecords<IEPM_TestResult>* results =
                board ? index.TestResults(Text(test, &IEPM_Test::GetGUID)) : nullptr;
            if (!results) {
                ++counters.NotRun;
                continue;
            }
            // The first result is the latest until one dated strictly later
            // follows it.
            const ComPtr<IEPM_TestResult>* latest = nullptr;
            // The zero date is only a placeholder; the !latest check makes the first result the
            // latest whatever its date.
            TDateTime latestDate = 0;
            std::optional<TResultCells> latestCells;
            for (auto& result : *results) {
                TDateTime date = Field(result.Get(), &IEPM_TestResult::GetLastModifiedDate);
                TResultCells cells(result.Get(), date);
                ITreeGridRow* resultRow = elementRow->AddChild();
                resultRow->SetText(kTestsGUID, Utf8(result, &IEPM_TestResult::GetGUID));
                resultRow->SetText(kTestsType, kTypeTestResult);
                cells.WriteTo(resultRow, /*alwaysTester=*/false);
                if (!latest || date > latestDate) {
                    latest = &result;
                    latestDate = date;
                    latestCells = std::move(cells);
                }
            }
            // latestCells is always set here, because every list TestResults returns holds at
            // least one result.
            latestCells->WriteTo(elementRow, /*alwaysTester=*/true);
            if (IsPass(Text(*latest, &IEPM_TestResult::GetTestResult))) {
                ++counters.Passed;
            } else {
                ++counters.Failed;
            }
        }
        stageRow->SetExpanded(true);
    }
}

// Returns true only when the cache call reported success through the callback; a missing record,
// service or argument, or any std::exception thrown on the way, gives false.
bool TOstrel::RecordTestResult(IEPM_Test* test, IEPM_Board* board, const WideString& resultText) {
    try {
        ComPtr<IEPM_TestResult> result = NewTestResult();
        ComPtr<IPortalAccess> portal = Portal();
        ComPtr<IManualCache_EPM> cache = ManualCache();
        // The test and board are checked after the new result record and services are fetched, so
        // a null argument still costs those calls.
        if (!result || !portal || !cache || !test || !board) {
            return false;
        }
        CheckStatus(result->SetTestGUID(Text(test, &IEPM_Test::GetGUID)));
        CheckStatus(result->SetBoardGUID(Text(board, &IEPM_Board::GetGUID)));
        CheckStatus(result->SetSessionGUID(Field(portal.Get(), &IPortalAccess::GetSessionGUID)));
        CheckStatus(result->SetTestResult(resultText));
        FillWorkstationIdentity(result.Get());
        auto store = [this](const WideString& message, IPRT_Result* answer) {
            StoreCallResult(message, answer);
        };
        // Reset before the call so that a success left over from an earlier call is not returned.
        // The value is read right after AddTestResult returns, so only a callback that runs during
        // the call can set it.
        LastCallSucceeded = false;
        CheckStatus(cache->AddTestResult(1, result.Get(), MakePortalCallback(store)),
                    "AddTestResult");
        return LastCallSucceeded;
    } catch (const std::exception&) {
        return false;
    }
}

// Walks stages, their elements, each element's test and that test's instructions, and gathers
// every record whose OwnerGUID differs from the kind's. The operator confirms the count, and the
// list is sent in one UpdateOwnership call with an empty callback.
void TOstrel::UpdateKindOwnership(IEPM_BoardKind* kind) {
    if (!kind) {
        return;
    }
    WideString owner = Text(kind, &IEPM_BoardKind::GetOwnerGUID);
    auto list = NewRecord<TResult_ObjectList>();
    int count = 0;
    auto consider = [&](IPRT_Object* record) {
        // Null records and records already owned by the kind's owner are left out of the list and
        // the count.
        if (record && Text(record, &IPRT_Object::GetOwnerGUID) != owner) {
            CheckStatus(list->AddObjectsItem(record));
            ++count;
        }
    };
    TRecords<IEPM_TestStage> stages;
    GetKindStages(kind, stages);
    for (auto& stage : stages) {
        consider(stage.Get());
        TRecords<IEPM_TestElement> elements;
        GetStageElements(stage.Get(), elements);
        for (auto& element : elements) {
            consider(element.Get());
            ComPtr<IEPM_Test> test = GetElementTest(element.Get());
            if (!test) {
                continue;
            }
            consider(test.Get());
            TRecords<IEPM_TestInstruction> instructions;
            GetTestInstructions(test.Get(), instructions);
            for (auto& instruction : instructions) {
                consider(instruction.Get());
            }
        }
    }
    // When every record already has the owner, the operator is not asked and nothing is sent.
    if (count == 0) {
        return;
    }
    if (!OperatorMessages().Confirm("Update Ownership for " + std::to_string(count) +
                                    " Record on Server")) {
        return;
    }
    // Without a portal nothing is sent, even after the operator has confirmed.
    if (ComPtr<IPortalAccess> portal = Portal()) {
        CheckStatus(portal->UpdateOwnership(0, owner, list.Get(), TPortalCallback{}),
                    "UpdateOwnership");
    }
}

// Order matters: the new stage is added first, and its server GUID is then set on the element
// copies, which go in a second call. The stage copy keeps the source's index and kind but gets the
// name prefixed with "Copy of ".
void TOstrel::CloneTestStage(IEPM_TestStage* stage) {
    if (!stage) {
        return;
    }
    TRecords<IEPM_TestElement> elements;
    GetStageElements(stage, elements);
    std::string stageName = Utf8(stage, &IEPM_TestStage::GetStageName);
    if (!OperatorMessages().Confirm("Clone Test Stage " + stageName + " with " +
                                    std::to_string(elements.size()) + " Elements")) {
        return;
    }
    ComPtr<IEPM_TestStage> copy = NewTestStage();
    ComPtr<IManualCache_EPM> cache = ManualCache();
    if (!copy || !cache) {
        return;
    }
    CheckStatus(copy->SetStageName(WideString::FromUtf8("Copy of " + stageName)));
    CheckStatus(copy->SetIndex(Text(stage, &IEPM_TestStage::GetIndex)));
    CheckStatus(copy->SetBoardKindGUID(Text(stage, &IEPM_TestStage::GetBoardKindGUID)));

    auto stageList = NewRecord<TResult_ObjectList>();
    CheckStatus(stageList->AddObjectsItem(copy.Get()));
    auto storeStage = [this](const WideString& message, IPRT_Result* result) {
        StoreCallResult(message, result);
        // Cleared before reading so that a GUID from an earlier call is never taken as this
        // stage's GUID.
        LastAddedGUID = WideString();
        auto added = QueryRecordInterface<IResult_AddUpdateList>(result);
        int32_t count = 0;
        if (added && Succeeded(added->RecordsCount(&count)) && count > 0) {
            ComPtr<IResult_AddUpdate> first;
            if (Succeeded(added->GetRecordsItem(0, first.Out())) && first) {
                LastAddedGUID = Text(first, &IResult_AddUpdate::GetGUID);
            }
        }
    };
    LastCallSucceeded = false;
    CheckStatus(cache->AddRecords(1, stageList.Get(), 0, MakePortalCallback(storeStage)),
                "AddRecords");
    // When the stage add fails, no elements are copied and no page is opened.
    if (!LastCallSucceeded) {
        return;
    }
    WideString newStageGuid = LastAddedGUID;
    CheckStatus(copy->SetGUID(newStageGuid));
    // The copy is added to the class info only after it has its server GUID.
    if (ComPtr<IEPM_ClassInfo> info = GetClassInfo()) {
        CheckStatus(info->AddTestStagesItem(copy.Get()));
    }

    auto elementList = NewRecord<TResult_ObjectList>();
    int copies = 0;
    for (auto& source : elements) {
        ComPtr<IEPM_TestElement> element = NewTestElement();
        if (!element) {
            continue;
        }
        // The new element keeps its own identity fields and takes every other field from the
        // source; the stage GUID copied from the source is then replaced by the new stage's.
        CopyElementFields(source.Get(), element.Get());
        CheckStatus(element->SetTestStageGUID(newStageGuid));
        CheckStatus(elementList->AddObjectsItem(element.Get()));
        ++copies;
    }
    // When no element record could be made, no AddRecordList call is made.
    if (copies > 0) {
        auto storeElements = [this](const WideString& message, IPRT_Result* result) {
            LastServerMessage = message;
            auto added = QueryRecordInterface<IResult_AddUpdateList>(result);
            int32_t count = 0;
            // Success here means the server reported at least one added record.
            LastCallSucceeded = added && Succeeded(added->RecordsCount(&count)) && count > 0;
        };
        CheckStatus(
            cache->AddRecordList(1, elementList.Get(), 0, MakePortalCallback(storeElements)),
            "AddRecordList");
    }
    // The page opens whatever the outcome of the element add.
    OpenRecordPage(newStageGuid);
}

void TOstrel::CloneTest(IEPM_Test* test) {
    if (!test) {
        return;
    }
    TRecords<IEPM_TestInstruction> instructions;
    GetTestInstructions(test, instructions);
    // Only the confirmation is shown; its answer is not used.
    OperatorMessages().Confirm("Clone Test " + Utf8(test, &IEPM_Test::GetTestClassName) + " with " +
                               std::to_string(instructions.size()) + " Instructions");
}

} // namespace ostrel

/*
 * Drives a production run over the programme grid through TProgrammeCursor, the station and the
 * controller. Every result goes through RecordResult, which moves the cursor only when the server
 * takes the result. Run keeps a summary and the pending 1-Wire programming element, whose report
 * waits for the registration element or the end of the run. ConfirmResults rebuilds the focused
 * board's programme on every way out of Run.
 */
#include "board_control/production_run.h"

#include "board_control/test_element_manager.h"
#include "common/ascii_text.h"
#include "common/services/services.h"
#include "production/record_access.h"

#include <exception>
#include <string_view>

namespace ostrel {

namespace {
constexpr const char* kPass = "Pass";
constexpr const char* kFail = "Fail";

TestElementKind KindOf(IEPM_TestElement* element) {
    return Field(element, &IEPM_TestElement::GetKind);
}

// Takes the entry at the kind's ordinal from the '|'-separated name list. For example, ordinal 2
// of "a|b|c" skips two separators and yields "c".
std::string KindName(TestElementKind kind) {
    std::string names = TEnumNames<TestElementKind>::kNames;
    size_t begin = 0;
    for (int ordinal = static_cast<int>(kind); ordinal > 0; --ordinal) {
        begin = names.find('|', begin) + 1;
    }
    std::string name = names.substr(begin, names.find('|', begin) - begin);
    const std::string prefix = "eTestElement_";
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// Two missing elements never match, so a null focus never counts as resting on a manual test.
bool SameGuid(IEPM_TestElement* first, IEPM_TestElement* second) {
    return first != nullptr && second != nullptr &&
           Text(first, &IEPM_TestElement::GetGUID) == Text(second, &IEPM_TestElement::GetGUID);
}
} // namespace

bool TProductionRun::RecordResult(const WideString& result, IEPM_Test* test, bool confirm) {
    ComPtr<IEPM_Board> board = station_.FocusedBoard();
    if (test == nullptr || !board) {
        return false;
    }
    station_.ShowStatus("Registering Test Result...");
    bool recorded = controller_.RecordTestResult(test, board.Get(), result);
    if (recorded) {
        station_.ShowStatus("Verifying Test Result...");
        // With confirm, the row's mark comes from the programme rebuilt on the server's results.
        // Without it, the result is compared with "Pass" by SameAsciiText, and any other text
        // marks the row failed.
        if (confirm) {
            RebuildProgramme(board.Get());
        } else {
            bool passed = SameAsciiText(result.View(), WideString::FromUtf8(kPass).View());
            cursor_.MarkFocusedRow(passed ? kMarkPassed : kMarkFailed);
        }
        cursor_.NextElement();
    } else {
        // Nothing on the station changes: without a word the operator would
        // not know the result is missing.
        OperatorMessages().ShowError("The result \"" + result.ToUtf8() + "\" of the test \"" +
                                     Utf8(test, &IEPM_Test::GetTestClassName) +
                                     "\" was not recorded: the server refused it or could "
                                     "not be reached.");
    }
    station_.RefreshControls();
    return recorded;
}

TRunSummary TProductionRun::Run() {
    // Each run starts from an empty summary and no pending programming element, so nothing from an
    // earlier run is reported.
    summary_ = {};
    programmedChip_ = {};
    programmedChipTest_ = {};
    try {
        // MarkPending walks the grid with the cursor. Fetching KindElements again refocuses the
        // first element, so the loop starts from there.
        MarkPending(KindElements());
        TRecords<IEPM_TestElement> elements = KindElements();
        for (auto& element : elements) {
            if (KindOf(element.Get()) == TestElementKind::eTestElement_ManualTest) {
                PassOverManualTest(element.Get());
                continue;
            }
            // A stopping element counts as the one failure and ends the loop; later elements keep
            // their Pending mark.
            if (!RunGuarded(element.Get())) {
                summary_.Stopped = true;
                summary_.Failed = 1;
                break;
            }
        }
        // A programming element still waiting for registration when the loop ends is reported as
        // Running.
        ReportProgrammedChip(kMarkRunning);
    } catch (...) {
        ConfirmResults();
        throw;
    }
    ConfirmResults();
    return summary_;
}

TRecords<IEPM_TestElement> TProductionRun::KindElements() {
    cursor_.FocusFirstElement();
    TRecords<IEPM_TestElement> elements;
    // Without a focused stage, for example in an empty grid, no elements come back and the run
    // does nothing.
    if (ComPtr<IEPM_TestStage> stage = cursor_.FocusedTestStage()) {
        controller_.GetKindElements(
            controller_.FindBoardKindByGUID(Text(stage, &IEPM_TestStage::GetBoardKindGUID)).Get(),
            elements);
    }
    return elements;
}

void TProductionRun::MarkPending(const TRecords<IEPM_TestElement>& elements) {
    for (const auto& element : elements) {
        if (KindOf(element.Get()) == TestElementKind::eTestElement_ManualTest) {
            PassOverManualTest(element.Get());
            continue;
        }
        ++summary_.Automatic;
        cursor_.MarkFocusedRow(kMarkPending);
        cursor_.NextElement();
    }
}

bool TProductionRun::RunGuarded(IEPM_TestElement* element) {
    try {
        return RunElement(element);
    } catch (const std::exception& error) {
        OperatorMessages().ShowError(error.what());
        ReportProgrammedChip(kMarkRunning);
        Report(element, kMarkRunning);
        return false;
    }
}

void TProductionRun::PassOverManualTest(IEPM_TestElement* element) {
    if (SameGuid(cursor_.FocusedTestElement().Get(), element)) {
        cursor_.NextElement();
    }
}

bool TProductionRun::RunElement(IEPM_TestElement* element) {
    TTestElementManager manager(element, controller_);
    cursor_.MarkFocusedRow(kMarkRunning);
    switch (KindOf(element)) {
    case TestElementKind::eTestElement_OneWireProg:
        // The scan before programming lists the chips as they are; the scan after it shows the
        // written identities. Both keep the operator's board in focus.
        RescanOneWire();
        if (!manager.Execute()) {
            Report(element, kMarkRunning);
            return false;
        }
        RescanOneWire();
        ReportProgrammedChip(kMarkRunning);
        programmedChip_ = ComPtr<IEPM_TestElement>(element);
        // No result is recorded here, so the cursor stays on this element's row.
        programmedChipTest_ = cursor_.FocusedTest();
        return true;
    case TestElementKind::eTestElement_BoardRegistration: {
        if (!manager.Execute()) {
            ReportProgrammedChip(kMarkRunning);
            Report(element, kMarkRunning);
            return false;
        }
        RescanOneWire();
        // The programming element's Pass is recorded first, while the cursor still rests on its
        // row. That moves the cursor to the registration row, whose test the next line then takes.
        if (programmedChipTest_) {
            ReportProgrammedChip(RecordRunResult(kPass, programmedChipTest_.Get()));
        }
        Report(element, RecordRunResult(kPass, cursor_.FocusedTest().Get()));
        return true;
    }
    default:
        if (!manager.Execute()) {
            // A failing element records Fail; when the server refuses it, the element is reported
            // as Running.
            Report(element, RecordRunResult(kFail, cursor_.FocusedTest().Get()));
            return false;
        }
        Report(element, RecordRunResult(kPass, cursor_.FocusedTest().Get()));
        return true;
    }
}

void TProductionRun::RescanOneWire() {
    ComPtr<IEPM_Board> board = station_.FocusedBoard();
    // The identifier is taken before the scan, because the rescan clears the boards that
    // FocusedBoard looks in.
    WideString uniqueId = board ? Text(board, &IEPM_Board::GetUniqueID) : WideString();
    station_.RescanOneWire();
    if (!uniqueId.Empty()) {
        station_.FocusBoard(uniqueId);
    }
}

std::string TProductionRun::RecordRunResult(const char* result, IEPM_Test* test) {
    if (!RecordResult(WideString::FromUtf8(result), test, /*confirm=*/false)) {
        // A refused result leaves the row as RunElement marked it, so Running is reported.
        return kMarkRunning;
    }
    return std::string_view(result) == kPass ? kMarkPassed : kMarkFailed;
}

void TProductionRun::Report(IEPM_TestElement* element, const std::string& mark) {
    if (mark == kMarkPassed) {
        ++summary_.Passed;
    }
    if (!OnElementDone) {
        return;
    }
    OnElementDone({Utf8(controller_.GetElementStage(element), &IEPM_TestStage::GetIndex),
                   Utf8(element, &IEPM_TestElement::GetIndex), KindName(KindOf(element)),
                   Utf8(element, &IEPM_TestElement::GetDescription), mark});
}

void TProductionRun::ReportProgrammedChip(const std::string& mark) {
    if (programmedChip_) {
        Report(programmedChip_.Get(), mark);
        programmedChip_ = {};
        programmedChipTest_ = {};
    }
}

void TProductionRun::ConfirmResults() {
    station_.ShowStatus("Confirming Results with Server...");
    // Without a focused board nothing is rebuilt, and the grid keeps the run's marks.
    if (ComPtr<IEPM_Board> board = station_.FocusedBoard()) {
        RebuildProgramme(board.Get());
    }
}

void TProductionRun::RebuildProgramme(IEPM_Board* board) {
    controller_.LoadBoardResults(board);
    station_.BuildProgramme(
        controller_.FindBoardKindByGUID(Text(board, &IEPM_Board::GetBoardKindGUID)).Get(), board);
}

} // namespace ostrel

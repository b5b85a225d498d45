/*
 * Maps the programme grid's focused row back to the controller's records through the GUID and type
 * cells the controller writes, and moves the focus by walking parent and child rows. The lookups
 * fall back from a result row to its element row and then to the row's own GUID. This way
 * FocusedTest finds a test from a result row, an element row or a test row.
 */
#include "board_control/programme_cursor.h"

#include "production/ostrel.h"

#include <exception>

namespace ostrel {

namespace {
WideString GuidOf(ITreeGridRow* row) {
    return row != nullptr ? WideString::FromUtf8(row->Text(kTestsGUID)) : WideString();
}

// The type cell must equal the given type exactly; a null row has no type.
bool IsOfType(ITreeGridRow* row, const char* type) {
    return row != nullptr && row->Text(kTestsType) == type;
}

// The row's position among its parent's children (or the top rows).
int IndexOf(ITreeGrid& grid, ITreeGridRow* row) {
    ITreeGridRow* parent = row->Parent();
    int count = parent != nullptr ? parent->ChildCount() : grid.RowCount();
    for (int index = 0; index < count; ++index) {
        if ((parent != nullptr ? parent->Child(index) : grid.Row(index)) == row) {
            return index;
        }
    }
    return -1;
}
} // namespace

ComPtr<IEPM_TestResult> TProgrammeCursor::FocusedTestResult() {
    ITreeGridRow* row = grid_.FocusedRow();
    if (!IsOfType(row, kTypeTestResult)) {
        return {};
    }
    return controller_.FindBoardResult(GuidOf(row));
}

ComPtr<IEPM_TestElement> TProgrammeCursor::FocusedTestElement() {
    ITreeGridRow* row = grid_.FocusedRow();
    if (IsOfType(row, kTypeTestResult)) {
        // A result row is answered with its parent element's record; a result row without a parent
        // gives none.
        row = row->Parent();
    } else if (!IsOfType(row, kTypeTestElement)) {
        return {};
    }
    if (row == nullptr) {
        return {};
    }
    return controller_.FindTestElementByGUID(GuidOf(row));
}

ComPtr<IEPM_TestStage> TProgrammeCursor::FocusedTestStage() {
    ITreeGridRow* row = grid_.FocusedRow();
    if (IsOfType(row, kTypeTestStage)) {
        return controller_.FindTestStageByGUID(GuidOf(row));
    }
    // Any other row is resolved through its element, using the stage the controller gives for that
    // element.
    return controller_.GetElementStage(FocusedTestElement().Get());
}

ComPtr<IEPM_Test> TProgrammeCursor::FocusedTest() {
    // Each lookup is tried only when the earlier one found nothing. The last one uses whatever
    // GUID the focused row holds.
    ComPtr<IEPM_Test> test = controller_.GetResultTest(FocusedTestResult().Get());
    if (!test) {
        test = controller_.GetElementTest(FocusedTestElement().Get());
    }
    ITreeGridRow* row = grid_.FocusedRow();
    if (!test && row != nullptr) {
        test = controller_.FindTestByGUID(GuidOf(row));
    }
    return test;
}

void TProgrammeCursor::FocusFirstElement() {
    // Top rows are checked in order, each with its direct children before the next top row;
    // grandchildren are never searched.
    for (int index = 0; index < grid_.RowCount(); ++index) {
        ITreeGridRow* top = grid_.Row(index);
        if (IsOfType(top, kTypeTestElement)) {
            grid_.FocusRow(top);
            return;
        }
        for (int child = 0; child < top->ChildCount(); ++child) {
            if (IsOfType(top->Child(child), kTypeTestElement)) {
                grid_.FocusRow(top->Child(child));
                return;
            }
        }
    }
}

void TProgrammeCursor::NextElement() {
    try {
        if (!FocusedTest()) {
            return;
        }
        ITreeGridRow* row = grid_.FocusedRow();
        if (IsOfType(row, kTypeTestResult) && row->Parent() != nullptr) {
            row = row->Parent();
        }
        ITreeGridRow* parent = row->Parent();
        if (parent == nullptr) {
            return;
        }
        // A child past the last one comes back null, which sends the focus on to the next top
        // row's first child.
        ITreeGridRow* next = parent->Child(IndexOf(grid_, row) + 1);
        if (next == nullptr) {
            ITreeGridRow* top = parent;
            while (top->Parent() != nullptr) {
                top = top->Parent();
            }
            // For example, the last element of the second stage moves to the first child of the
            // third top row. After the last top row the focus stays.
            ITreeGridRow* nextTop = grid_.Row(IndexOf(grid_, top) + 1);
            next = nextTop != nullptr ? nextTop->Child(0) : nullptr;
        }
        if (next != nullptr) {
            grid_.FocusRow(next);
        }
    } catch (const std::exception&) {
        // A failing lookup leaves the focus where it is.
    }
}

void TProgrammeCursor::MarkFocusedRow(const std::string& mark) {
    if (ITreeGridRow* row = grid_.FocusedRow()) {
        row->SetText(kTestsResult, mark);
    }
}

} // namespace ostrel

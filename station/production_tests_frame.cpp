#include "station/production_tests_frame.h"

#include "production/ostrel.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/production_test_view.h"
#include "station/station_colors.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
std::vector<TGridColumn> TestColumns() {
    return {
        {.Name = "TestGridColumn_Index", .Caption = "Stage", .Band = 0, .Width = 90},
        {.Name = "TestGridColumn_Description",
         .Caption = "Description",
         .Band = 0,
         .Background = kScanBackground,
         .Width = 270},
        {.Name = "TestGridColumn_TestFunction",
         .Caption = "Tested Feature/Function",
         .Band = 0,
         .Background = kScanBackground,
         .Width = 265},
        {.Name = "TestGridColumn_TestResultNo",
         .Caption = "Test ID",
         .Band = 1,
         .Background = kServerBackground,
         .FixedPitch = true,
         .Width = 100},
        {.Name = "TestGridColumn_Tester",
         .Caption = "Tester",
         .Band = 1,
         .Background = kServerBackground,
         .Width = 90},
        {.Name = "TestGridColumn_TestRunDate",
         .Caption = "Test Date",
         .Band = 1,
         .Background = kServerBackground,
         .Width = 140},
        {.Name = "TestGridColumn_TestResult", .Caption = "Result", .Band = 1, .Width = 141},
        {.Name = "TestGridColumn_GUID", .Band = 0, .Hidden = true},
        {.Name = "TestGridColumn_ObjectType", .Band = 0, .Hidden = true},
    };
}

const QColor kWhite(255, 255, 255);

bool Same(const std::string& text, const char* wanted, Qt::CaseSensitivity sensitivity) {
    return QString::fromStdString(text).compare(QLatin1String(wanted), sensitivity) == 0;
}

// The look of a run mark, which keeps its colours when focused; none for
// other texts.
std::optional<QColor> RunMarkBackground(const std::string& text) {
    if (Same(text, kMarkPending, Qt::CaseSensitive)) {
        return kPendingBackground;
    }
    if (Same(text, kMarkRunning, Qt::CaseInsensitive)) {
        return kRunningBackground;
    }
    if (Same(text, kMarkPassed, Qt::CaseInsensitive)) {
        return kStationGreen;
    }
    if (Same(text, kMarkFailed, Qt::CaseInsensitive)) {
        return kStationRed;
    }
    return std::nullopt;
}

template <class P, class I>
WideString GuidOrEmpty(const P& record, HResult (I::*getter)(WideString*)) {
    return record ? Text(record, getter) : WideString();
}
} // namespace

TProductionTestsFrame::TProductionTestsFrame(IProductionTestView& view, TOstrel& controller,
                                             QWidget* parent)
    : QWidget(parent), view_(view), controller_(controller),
      grid_(new TBandedTreeGrid({{"Program Stages", 625}, {"Results", 471}}, TestColumns(), this)) {
    setObjectName("TProductionTestsFrame");
    grid_->setObjectName("MainGrid");
    grid_->SetSortKeys({{kIndex, Qt::AscendingOrder}});
    grid_->SetCellLook([this](const ITreeGridRow& row, int column, bool highlighted,
                              TCellLook& look) { DrawCell(row, column, highlighted, look); });
    connect(grid_, &TBandedTreeGrid::Cleared, this, [this] {
        rowKinds_.clear();
        resultGuids_.reset();
    });
    TGridView* gridView = grid_->View();
    connect(gridView, &TGridView::Clicked, this, &TProductionTestsFrame::OnDetailsChange);
    connect(gridView, &QTreeWidget::currentItemChanged, this,
            &TProductionTestsFrame::OnDetailsChange);
    // Every change of the number of selected rows is a change of the
    // selection, so this one signal covers both.
    connect(gridView, &QTreeWidget::itemSelectionChanged, this,
            &TProductionTestsFrame::OnDetailsChange);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

TProductionTestsFrame::~TProductionTestsFrame() {
    // The grid goes after this destructor has run; what it signals while
    // it goes must not reach this frame.
    grid_->View()->disconnect(this);
    grid_->disconnect(this);
}

ComPtr<IEPM_TestResult> TProductionTestsFrame::FocusedTestResult() {
    return Cursor().FocusedTestResult();
}

ComPtr<IEPM_TestElement> TProductionTestsFrame::FocusedTestElement() {
    return Cursor().FocusedTestElement();
}

ComPtr<IEPM_TestStage> TProductionTestsFrame::FocusedTestStage() {
    return Cursor().FocusedTestStage();
}

ComPtr<IEPM_Test> TProductionTestsFrame::FocusedTest() {
    return Cursor().FocusedTest();
}

WideString TProductionTestsFrame::FocusedTestResultGUID() {
    return GuidOrEmpty(FocusedTestResult(), &IEPM_TestResult::GetGUID);
}

WideString TProductionTestsFrame::FocusedTestElementGUID() {
    return GuidOrEmpty(FocusedTestElement(), &IEPM_TestElement::GetGUID);
}

WideString TProductionTestsFrame::FocusedTestStageGUID() {
    return GuidOrEmpty(FocusedTestStage(), &IEPM_TestStage::GetGUID);
}

WideString TProductionTestsFrame::FocusedTestGUID() {
    return GuidOrEmpty(FocusedTest(), &IEPM_Test::GetGUID);
}

void TProductionTestsFrame::Clear() {
    grid_->Clear();
}

void TProductionTestsFrame::FocusFirstElement() {
    Cursor().FocusFirstElement();
}

void TProductionTestsFrame::NextElement() {
    Cursor().NextElement();
}

void TProductionTestsFrame::MarkFocusedRow(const std::string& mark) {
    Cursor().MarkFocusedRow(mark);
}

TProgrammeCursor TProductionTestsFrame::Cursor() {
    return TProgrammeCursor(*grid_, controller_);
}

void TProductionTestsFrame::OnDetailsChange() {
    view_.RefreshTestDetails();
}

bool TProductionTestsFrame::AtOrRightOfTestId(int column) const {
    const QHeaderView* header = grid_->View()->header();
    return header->visualIndex(column) >= header->visualIndex(kTestResultNo);
}

TProductionTestsFrame::TRowKind TProductionTestsFrame::RowKind(const ITreeGridRow& row) {
    std::string guid = row.Text(kGuid);
    auto known = rowKinds_.find(guid);
    if (known != rowKinds_.end()) {
        return known->second;
    }
    TRowKind kind = FindRowKind(guid, row.Text(kObjectType) == kTypeTestResult);
    rowKinds_.emplace(std::move(guid), kind);
    return kind;
}

// Results are tried first, then stages, then elements. GUIDs are unique
// across records, so a row that shows a stage or an element is found among
// those before the board's results are gathered: a programme without result
// rows never indexes the board's results.
TProductionTestsFrame::TRowKind TProductionTestsFrame::FindRowKind(const std::string& guid,
                                                                   bool resultRow) {
    if (resultRow && IsBoardResult(guid)) {
        return TRowKind::Result;
    }
    WideString wide = WideString::FromUtf8(guid);
    if (controller_.FindTestStageByGUID(wide)) {
        return TRowKind::Stage;
    }
    if (ComPtr<IEPM_TestElement> element = controller_.FindTestElementByGUID(wide)) {
        return controller_.GetElementTest(element.Get()) ? TRowKind::TestedElement
                                                         : TRowKind::Element;
    }
    if (!resultRow && IsBoardResult(guid)) {
        return TRowKind::Result;
    }
    return TRowKind::Unknown;
}

bool TProductionTestsFrame::IsBoardResult(const std::string& guid) {
    if (!resultGuids_) {
        resultGuids_.emplace();
        for (auto& result : controller_.BoardResults) {
            resultGuids_->insert(Utf8(result, &IEPM_TestResult::GetGUID));
        }
    }
    return resultGuids_->contains(guid);
}

void TProductionTestsFrame::DrawCell(const ITreeGridRow& row, int column, bool highlighted,
                                     TCellLook& look) {
    std::string text = row.Text(column);
    if (std::optional<QColor> mark = RunMarkBackground(text)) {
        look.Background = *mark;
        look.Text = kWhite;
        return;
    }
    TRowKind kind = TRowKind::Unknown;
    try {
        kind = RowKind(row);
    } catch (const std::exception&) {
        // Drawing cannot report a failing lookup; the row is drawn as one
        // of no known record.
    }
    // A result cell that is neither pass nor fail is written in its own
    // background colour, so that it does not show.
    bool hideText = false;
    switch (kind) {
    case TRowKind::Stage:
        look.Background = kStageBackground;
        look.Text = kWhite;
        look.Bold = true;
        break;
    case TRowKind::Element:
        look.Background = kElementBackground;
        look.Text = kGridText;
        break;
    case TRowKind::TestedElement:
        if (column == kTestResult) {
            if (Same(text, "Pass", Qt::CaseInsensitive)) {
                look.Background = kStationGreen;
                look.Text = kWhite;
            } else if (Same(text, "Fail", Qt::CaseInsensitive)) {
                look.Background = kStationRed;
                look.Text = kWhite;
            } else {
                look.Background = kUnratedResultBackground;
                hideText = true;
            }
        } else if (text.empty() && AtOrRightOfTestId(column)) {
            look.Background = kElementBackground;
            look.Text = kWhite;
        }
        break;
    case TRowKind::Result:
        look.Background = kGridBackground;
        look.Bold = false;
        if (column == kTestResult) {
            look.Text = Same(text, "Pass", Qt::CaseInsensitive) ? kStationGreen : kStationRed;
        } else {
            look.Text = kGridText;
        }
        break;
    case TRowKind::Unknown:
        break;
    }
    if (highlighted) {
        look.Background = Brightened(look.Background);
    }
    if (hideText) {
        look.Text = look.Background;
    }
}

} // namespace ostrel

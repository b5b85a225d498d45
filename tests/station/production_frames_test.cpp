// The boards frame and the tests frame as an operator uses them: filled by
// the controller from a board-chain scan and the demonstration factory on a
// real epm-server, driven by clicks and key presses, with their look read
// from the grids' drawing roles.
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"
#include "station/station_colors.h"
#include "station/tree_grid_row.h"
#include "tests/production/station_fixture.h"
#include "tests/station/demo_board_chain.h"
#include "tests/station/grid_operator.h"
#include "tests/station/recording_view.h"
#include "tests/station/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <ostream>

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;
using Boards = TProductionBoardsFrame;
using Tests = TProductionTestsFrame;

// Builds one shown window with the boards frame above the tests frame, both given the same
// recording view and the fixture's controller. The helpers below fill the grids the way the form
// does and drive them with real mouse and key events, so each test sees what operator input
// produces. The recording view counts and reports the refresh requests that the frames send.
class ProductionFramesTest : public StationTest {
protected:
    void SetUp() override {
        // The base set-up runs before either frame is built from Ostrel() and view_.
        StationTest::SetUp();
        // Both frames are created as Qt children of window_, so the window deletes them and the
        // raw pointers need no cleanup.
        boards_ = new Boards(view_, Ostrel(), &window_);
        tests_ = new Tests(view_, Ostrel(), &window_);
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(boards_);
        // The stretch factor of 1 gives the spare height to the tests grid, and the boards grid
        // keeps its natural height.
        layout->addWidget(tests_, 1);
        window_.resize(1300, 760);
        // The window must be shown and active for the clicks, key presses and focus checks to
        // work, for example window_.focusWidget() after the boards timer fires.
        window_.show();
        QApplication::setActiveWindow(&window_);
    }

    // The frames hand out their grids as pointers, and these helpers dereference them, so they are
    // only used after SetUp has built the frames.
    TBandedTreeGrid& BoardsGrid() { return *boards_->MainGrid(); }
    TBandedTreeGrid& TestsGrid() { return *tests_->MainGrid(); }

    // "Scan Quendles" as the form does it: the board chain read, the grid
    // filled and the registered boards merged in.
    void ScanBoards() {
        // The demonstration chain must be installed on the bench before the controller reads it.
        UseBench(StationBench(kDemoBoardChain));
        ASSERT_TRUE(Ostrel().ReadBoardChain());
        // The order matters. The grid is filled from the scan first, and the registered boards are
        // loaded and merged into those rows afterwards. An ASSERT here only returns from this
        // helper, not from the calling test.
        Ostrel().FillScannedBoardsGrid(BoardsGrid());
        ASSERT_TRUE(Ostrel().LoadRegisteredBoards());
        Ostrel().MergeRegisteredBoards(BoardsGrid());
        // Five rows: the three unregistered and two registered boards listed in the first test's
        // table.
        ASSERT_EQ(BoardsGrid().RowCount(), 5);
    }

    ITreeGridRow* BoardRow(const std::string& uniqueId) {
        return ScannedBoardRow(BoardsGrid(), uniqueId);
    }

    std::string UniqueIdOf(const ComPtr<IEPM_Board>& board) {
        // "none" stands in for a null board so that the result can be compared with expected
        // strings, as the tables below do.
        return board ? Utf8(board, &IEPM_Board::GetUniqueID) : "none";
    }

    // The test programme of a scanned board, built as the form does it.
    void BuildProgramme(const std::string& uniqueId) {
        ComPtr<IEPM_Board> board = Ostrel().FindScannedBoardByUniqueID(W(uniqueId));
        ASSERT_TRUE(board);
        TColor color;
        std::string text;
        TTestCounters counters;
        // Only the filling of the tests grid is used; the colour, text and counters that come back
        // are discarded.
        ASSERT_TRUE(Ostrel().UpdateTestProgram(TestsGrid(), board.Get(), true, color, text,
                                               counters, nullptr));
    }

    // The first row of the type, depth first in the order shown, whose
    // column holds the text.
    ITreeGridRow* TestRow(int column, const std::string& text, const char* type) {
        // The search is a std::function because the lambda calls itself. It checks a row before
        // its children, so a matching parent wins over any matching descendant. The type check
        // keeps element and result rows apart when they share a text.
        std::function<ITreeGridRow*(ITreeGridRow*)> search = [&](ITreeGridRow* row) {
            if (row->Text(column) == text && row->Text(Tests::kObjectType) == type) {
                return row;
            }
            for (int i = 0; i < row->ChildCount(); ++i) {
                if (ITreeGridRow* found = search(row->Child(i))) {
                    return found;
                }
            }
            // The cast gives both return paths the same type, so the lambda's return type deduces
            // to ITreeGridRow*.
            return static_cast<ITreeGridRow*>(nullptr);
        };
        // Top-level rows are searched in the grid's row order, each with its whole subtree before
        // the next.
        for (int i = 0; i < TestsGrid().RowCount(); ++i) {
            if (ITreeGridRow* found = search(TestsGrid().Row(i))) {
                return found;
            }
        }
        // A non-fatal failure that names the type, text and column. The test goes on with a null
        // row.
        ADD_FAILURE() << "no " << type << " row with " << text << " in column " << column;
        return nullptr;
    }
    // The first element row of a test or, without a test, of a description.
    ITreeGridRow* Element(const std::string& name) {
        // The element is searched for by its description text, and a result by its Test ID text,
        // such as "TR-0000003".
        return TestRow(Tests::kDescription, name, kTypeTestElement);
    }
    ITreeGridRow* Result(const std::string& name) {
        return TestRow(Tests::kTestResultNo, name, kTypeTestResult);
    }

    // A left click on a row's cell, as the operator gives it.
    void Click(TBandedTreeGrid& grid, ITreeGridRow* row, int column,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        TGridView* view = grid.View();
        // The view is sorted before the row's rectangle is read, so the point clicked is where the
        // row is actually drawn.
        view->EnsureSorted();
        // Only rows of the concrete tree-widget type can be expanded into view and located; for
        // any other kind of row the cast gives null.
        auto* item = dynamic_cast<TTreeGridRow*>(row);
        // Every ancestor is expanded, since a row under a collapsed parent has no visible
        // rectangle to click.
        for (QTreeWidgetItem* parent = item->parent(); parent != nullptr;
             parent = parent->parent()) {
            parent->setExpanded(true);
        }
        // Scrolling brings the row into the viewport so the computed point lands on it and not
        // outside.
        view->scrollToItem(item);
        QRect rect = view->visualItemRect(item);
        // The point is 8 pixels into the column's header section, at the row's vertical centre, in
        // viewport coordinates.
        QPoint at(view->header()->sectionViewportPosition(column) + 8, rect.center().y());
        // The click goes to the viewport, which is where an item view takes its mouse events, and
        // carries any Control or Shift modifier for selection tests.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    }

    std::string FocusedText(TBandedTreeGrid& grid, int column) {
        // "none" when no row has the focus, so the result still compares as a string.
        return grid.FocusedRow() ? grid.FocusedRow()->Text(column) : "none";
    }

    // The view records each programme and details refresh the frames ask for. The tests read its
    // counters and hook OnRefreshTestProgram.
    TRecordingView view_;
    // Declared after view_, so it is destroyed first, and the frames it owns go before the view
    // they were given.
    QWidget window_;
    Boards* boards_ = nullptr;
    Tests* tests_ = nullptr;
};

// ---- boards frame ----

TEST_F(ProductionFramesTest, EachBoardRowFindsItsOwnBoardRegisteredOrNot) {
    ScanBoards();
    // Board type, then batch: the three unregistered boards have empty
    // GUIDs, and each still finds its own record.
    const struct {
        const char* UniqueId;
        bool Registered;
        const char* Kind;
        const char* Batch;
    } rows[] = {
        {"0900000A1B2C3E77", false, "none", "none"},
        {"0900000A1B2C3E78", false, "none", "none"},
        {"0900000A1B2C3D03", false, "none", "none"},
        {"0900000A1B2C3D01", true, "QB-KX2", "AB-0000012"},
        {"0900000A1B2C3D02", true, "QB-KX2", "AB-0000012"},
    };
    // Before any click, no row is focused, so the frame gives no board, no GUID and no board type.
    EXPECT_EQ(boards_->FocusedBoard(), nullptr);
    EXPECT_TRUE(boards_->FocusedBoardGUID().Empty());
    EXPECT_EQ(boards_->FocusedBoardKind(), nullptr);
    for (int i = 0; i < 5; ++i) {
        const auto& expected = rows[i];
        SCOPED_TRACE(expected.UniqueId);
        ITreeGridRow* row = BoardsGrid().Row(i);
        ASSERT_EQ(row->Text(Boards::kUniqueIdScan), expected.UniqueId);
        // Clicking the Unique-ID cell makes that row the focused one, which the frame's Focused*
        // accessors then read.
        Click(BoardsGrid(), row, Boards::kUniqueIdScan);
        ComPtr<IEPM_Board> board = boards_->FocusedBoard();
        EXPECT_EQ(UniqueIdOf(board), expected.UniqueId);
        // The frame gives the same board object that the controller's own lookup finds.
        EXPECT_EQ(board, Ostrel().FindScannedBoardByUniqueID(W(expected.UniqueId)));
        // The focused GUID is the text of the row's hidden GUID column, which stays empty for
        // unregistered boards.
        EXPECT_EQ(boards_->FocusedBoardGUID().ToUtf8(), row->Text(Boards::kGuid));
        EXPECT_EQ(boards_->FocusedBoardGUID().Empty(), !expected.Registered);
        ComPtr<IEPM_BoardKind> kind = boards_->FocusedBoardKind();
        EXPECT_EQ(kind ? Utf8(kind, &IEPM_BoardKind::GetBoardKindName) : "none", expected.Kind);
        ComPtr<IEPM_AssemblyBatch> batch = boards_->FocusedAssemblyBatch();
        EXPECT_EQ(batch ? Utf8(batch, &IEPM_AssemblyBatch::GetInstanceName) : "none",
                  expected.Batch);
    }
    // The rows are kept sorted by scanned board type and then by batch, both ascending, which
    // gives the order of the table above.
    EXPECT_EQ(BoardsGrid().View()->SortKeys(),
              (std::vector<TGridSortKey>{{Boards::kClassIdScan, Qt::AscendingOrder},
                                         {Boards::kBatchIdScan, Qt::AscendingOrder}}));

    // Clearing the frame empties the grid and drops the focused board along with it.
    boards_->Clear();
    EXPECT_EQ(BoardsGrid().RowCount(), 0);
    EXPECT_EQ(boards_->FocusedBoard(), nullptr);
    EXPECT_TRUE(boards_->FocusedBoardGUID().Empty());
}

TEST_F(ProductionFramesTest, QuickMovesThroughTheBoardsRefreshTheProgrammeOnce) {
    ScanBoards();
    std::vector<std::string> refreshedFor;
    // The board focused at the moment of each refresh is recorded, to show which board the
    // programme was built for.
    view_.OnRefreshTestProgram = [&] {
        refreshedFor.push_back(UniqueIdOf(boards_->FocusedBoard()));
    };
    // The timer is idle until the focus moves, and it waits 300 ms.
    EXPECT_FALSE(boards_->Timer_UpdateTestGrid().Enabled());
    EXPECT_EQ(boards_->Timer_UpdateTestGrid().Interval(), 300ms);

    // Every move restarts the wait. The click at 0 ms starts it. The click at 200 ms restarts it.
    // The key press at 400 ms moves on from D03 to D01 and restarts it again, so 699 ms is still 1
    // ms short of the refresh due at 700 ms.
    Click(BoardsGrid(), BoardRow("0900000A1B2C3E77"), Boards::kBatchIdScan);
    EXPECT_TRUE(boards_->Timer_UpdateTestGrid().Enabled());
    fakes_.Clock.Advance(200ms);
    Click(BoardsGrid(), BoardRow("0900000A1B2C3D03"), Boards::kBatchIdScan);
    fakes_.Clock.Advance(200ms);
    QTest::keyClick(BoardsGrid().View(), Qt::Key_Down);
    fakes_.Clock.Advance(299ms);
    EXPECT_TRUE(refreshedFor.empty()) << "each move waits 300 ms anew";

    // The tests grid has the keyboard focus meanwhile; the tick gives it
    // back to the boards.
    TestsGrid().setFocus();
    // At 700 ms there is a single refresh, made for the board focused last.
    fakes_.Clock.Advance(1ms);
    EXPECT_EQ(refreshedFor, std::vector<std::string>{"0900000A1B2C3D01"});
    // The timer fires once and stops, so the further 2000 ms below bring no second refresh.
    EXPECT_FALSE(boards_->Timer_UpdateTestGrid().Enabled());
    EXPECT_EQ(window_.focusWidget(), BoardsGrid().View());
    fakes_.Clock.Advance(2000ms);
    EXPECT_EQ(view_.TestProgramRefreshes, 1);

    // A click on the focused row waits again, too.
    Click(BoardsGrid(), BoardRow("0900000A1B2C3D01"), Boards::kUniqueIdScan);
    // Even a click that leaves the focus where it is restarts the wait, and 300 ms later gives a
    // second refresh.
    fakes_.Clock.Advance(300ms);
    EXPECT_EQ(view_.TestProgramRefreshes, 2);
}

TEST_F(ProductionFramesTest, ARowMatchingNoBoardStartsNoTimerAndDrawsNoRed) {
    ScanBoards();
    ITreeGridRow* stranger = BoardRow("0900000A1B2C3D02");
    // A GUID that matches no registered board means the row's board is no longer found.
    stranger->SetText(Boards::kGuid, "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(boards_->RowBoard(stranger), nullptr);

    // The timer starts with the click on D01. Moving the focus to a row without a board stops it,
    // so even after 1000 ms no refresh happens and no board is focused.
    Click(BoardsGrid(), BoardRow("0900000A1B2C3D01"), Boards::kUniqueIdScan);
    fakes_.Clock.Advance(100ms);
    Click(BoardsGrid(), stranger, Boards::kUniqueIdScan);
    EXPECT_FALSE(boards_->Timer_UpdateTestGrid().Enabled());
    fakes_.Clock.Advance(1000ms);
    EXPECT_EQ(view_.TestProgramRefreshes, 0);
    EXPECT_EQ(boards_->FocusedBoard(), nullptr);
    // The focused stranger's server cells are only brightened. Red marks a board that was found
    // but is unregistered, and this row has no board at all.
    EXPECT_EQ(Shown(stranger, Boards::kClassIdSF).Background, Brightened(kServerBackground));

    // A board row with neither a GUID nor a scanned Unique-ID finds nothing
    // either.
    ITreeGridRow* unknown = BoardRow("0900000A1B2C3E78");
    // Row E78 has no GUID, and its Unique-ID is changed to one the scan never read, so the lookup
    // finds nothing. Its server cells keep the plain background, neither red nor brightened.
    unknown->SetText(Boards::kUniqueIdScan, "FFFF");
    EXPECT_EQ(boards_->RowBoard(unknown), nullptr);
    EXPECT_EQ(Shown(unknown, Boards::kModifiedBySF).Background, kServerBackground);
}

TEST_F(ProductionFramesTest, BoardCellsAreBrightenedWhenFocusedAndRedWhereUnregistered) {
    ScanBoards();
    ITreeGridRow* registered = BoardRow("0900000A1B2C3D01");
    ITreeGridRow* unregistered = BoardRow("0900000A1B2C3E77");
    // D02 is selected first so that the check after the loop can show that a plain click elsewhere
    // deselects it.
    Click(BoardsGrid(), BoardRow("0900000A1B2C3D02"), Boards::kUniqueIdScan);
    struct {
        int Column;
        QColor Plain;
        QColor Brightened;
    } const columns[] = {
        {Boards::kUniqueIdScan, kScanBackground, {228, 244, 231}},
        {Boards::kVendorIdScan, kScanBackground, {228, 244, 231}},
        {Boards::kDescription, kDescriptionBackground, {254, 246, 213}},
        // 240 brightened is capped at 255.
        {Boards::kModifiedBySF, kServerBackground, {255, 254, 253}},
        {Boards::kVendorIdSF, kServerBackground, {255, 254, 253}},
    };
    // The first pass reads both rows unselected. The second pass selects the registered row with a
    // click and adds the unregistered one with Control-click, so both are drawn brightened.
    for (bool focused : {false, true}) {
        if (focused) {
            Click(BoardsGrid(), registered, Boards::kUniqueIdScan);
            Click(BoardsGrid(), unregistered, Boards::kUniqueIdScan, Qt::ControlModifier);
        }
        for (const auto& column : columns) {
            SCOPED_TRACE(::testing::Message()
                         << "column " << column.Column << (focused ? ", focused" : ""));
            QColor expected = focused ? column.Brightened : column.Plain;
            EXPECT_EQ(Shown(registered, column.Column), (TShown{expected, kGridText, false}));
            // The server columns are those from kModifiedBySF onwards in column order; the columns
            // before it hold scan and description data.
            bool serverData = column.Column >= Boards::kModifiedBySF;
            // An unregistered row's server cells are red whether or not it is selected, because
            // red is never brightened. Its other cells follow the same plain or brightened colour
            // as the registered row.
            EXPECT_EQ(Shown(unregistered, column.Column),
                      (TShown{serverData ? kStationRed : expected, kGridText, false}));
        }
    }
    EXPECT_EQ(Shown(BoardRow("0900000A1B2C3D02"), Boards::kUniqueIdScan).Background,
              kScanBackground)
        << "no longer selected";

    // The delegate paints those roles.
    QImage shown = BoardsGrid().View()->viewport()->grab().toImage();
    auto pixel = [&](ITreeGridRow* row, int column) {
        QRect rect = BoardsGrid().View()->visualItemRect(dynamic_cast<TTreeGridRow*>(row));
        // The pixel is read 2 pixels into the cell, on the background, clear of the text.
        int x = BoardsGrid().View()->header()->sectionViewportPosition(column) + 2;
        return QColor(shown.pixel(x, rect.center().y()));
    };
    EXPECT_EQ(pixel(unregistered, Boards::kClassIdSF), kStationRed);
    // The unregistered row is still selected here, so its scan cell shows the brightened scan
    // colour.
    EXPECT_EQ(pixel(unregistered, Boards::kClassIdScan), QColor(228, 244, 231));
    EXPECT_EQ(pixel(BoardRow("0900000A1B2C3D02"), Boards::kDescription), kDescriptionBackground);
    // The frame is saved as an image, and a non-empty returned path means the save succeeded.
    EXPECT_FALSE(SaveScreenshot(*boards_, "boards_frame").isEmpty());
}

TEST_F(ProductionFramesTest, TypingInTheBoardsGridFindsTheFocusedColumnsText) {
    ScanBoards();
    // The click focuses the board type column, and typing then searches that column's text.
    Click(BoardsGrid(), BoardRow("0900000A1B2C3E77"), Boards::kClassIdScan);
    BoardsGrid().View()->setFocus();
    // "qb-kx" moves the focus from E77 to D03, the first row after it whose board type begins with
    // the typed text.
    QTest::keyClicks(BoardsGrid().View(), "qb-kx");
    EXPECT_EQ(FocusedText(BoardsGrid(), Boards::kUniqueIdScan), "0900000A1B2C3D03");
    // With "9" added, no row matches. The focus stays where it is, and the search text drops the
    // extra key and stays "qb-kx".
    QTest::keyClicks(BoardsGrid().View(), "9");
    EXPECT_EQ(FocusedText(BoardsGrid(), Boards::kUniqueIdScan), "0900000A1B2C3D03");
    EXPECT_EQ(BoardsGrid().View()->SearchText().toStdString(), "qb-kx");

    // A new search from a QB-KX2 row wraps round to the daughter boards;
    // each move is a focus change that the programme follows.
    QTest::keyClick(BoardsGrid().View(), Qt::Key_Down);
    QTest::keyClicks(BoardsGrid().View(), "D");
    EXPECT_EQ(FocusedText(BoardsGrid(), Boards::kUniqueIdScan), "0900000A1B2C3E77");
    // The search and arrow moves all happen at the same clock time, so the restarts collapse into
    // one refresh 300 ms later.
    fakes_.Clock.Advance(300ms);
    EXPECT_EQ(view_.TestProgramRefreshes, 1);
}

// ---- tests frame ----

TEST_F(ProductionFramesTest, StagesSortByTheirIndexText) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    std::vector<std::string> stages;
    // The stages are the grid's top-level rows, read in their shown order as index followed by
    // description.
    for (int i = 0; i < TestsGrid().RowCount(); ++i) {
        stages.push_back(TestsGrid().Row(i)->Text(Tests::kIndex) + " " +
                         TestsGrid().Row(i)->Text(Tests::kDescription));
    }
    // The index is sorted as text, so "10" comes between "1" and "2".
    EXPECT_EQ(stages,
              (std::vector<std::string>{"1 Identification", "10 Functional", "2 Programming"}));
    // Stages are shown expanded and elements collapsed, so the results under an element are hidden
    // until it is opened.
    EXPECT_TRUE(TestsGrid().Row(0)->Expanded());
    EXPECT_EQ(TestsGrid().Row(0)->Child(0)->Text(Tests::kDescription), "Identity Chip");
    EXPECT_FALSE(TestsGrid().Row(0)->Child(0)->Expanded());
    EXPECT_FALSE(SaveScreenshot(*tests_, "tests_frame").isEmpty());
}

TEST_F(ProductionFramesTest, FocusedRowsGiveTheirRecordsAndResultRowsTheirParents) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    ITreeGridRow* power = Element("Power Rails");
    // Power Rails has two results. The cases below use TR-0000003 as the result row under it.
    ASSERT_EQ(power->ChildCount(), 2);
    std::string powerResult = power->Text(Tests::kTestResultNo);
    auto powerTest =
        Ostrel().GetElementTest(Ostrel().FindTestElementByGUID(W(power->Text(Tests::kGuid))).Get());
    ASSERT_TRUE(powerTest);
    std::string powerTestGuid = Utf8(powerTest, &IEPM_Test::GetGUID);
    // Row 1 is the Functional stage, the second in text order.
    std::string functional = TestsGrid().Row(1)->Text(Tests::kGuid);

    struct {
        const char* Name;
        ITreeGridRow* Row;
        std::string Result, Element, Stage, Test;
    } const cases[] = {
        {"stage row", TestsGrid().Row(1), "", "", functional, ""},
        {"element row", power, "", power->Text(Tests::kGuid), functional, powerTestGuid},
        {"result row", Result("TR-0000003"), Result("TR-0000003")->Text(Tests::kGuid),
         power->Text(Tests::kGuid), functional, powerTestGuid},
    };
    // With nothing focused, no test GUID is given.
    EXPECT_TRUE(tests_->FocusedTestGUID().Empty()) << "nothing focused";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(TestsGrid(), c.Row, Tests::kDescription);
        ASSERT_EQ(TestsGrid().FocusedRow(), c.Row);
        EXPECT_EQ(tests_->FocusedTestResultGUID().ToUtf8(), c.Result);
        EXPECT_EQ(tests_->FocusedTestElementGUID().ToUtf8(), c.Element);
        EXPECT_EQ(tests_->FocusedTestStageGUID().ToUtf8(), c.Stage);
        EXPECT_EQ(tests_->FocusedTestGUID().ToUtf8(), c.Test);
        // Each record is given exactly when its GUID is; an empty GUID means no record.
        EXPECT_EQ(static_cast<bool>(tests_->FocusedTestResult()), !c.Result.empty());
        EXPECT_EQ(static_cast<bool>(tests_->FocusedTestElement()), !c.Element.empty());
        EXPECT_EQ(static_cast<bool>(tests_->FocusedTestStage()), !c.Stage.empty());
        EXPECT_EQ(static_cast<bool>(tests_->FocusedTest()), !c.Test.empty());
    }
    // The result's own test counts, not its element's: give the result
    // another test and the focused test follows.
    ComPtr<IEPM_TestResult> result = tests_->FocusedTestResult();
    auto identity = Ostrel().GetElementTest(
        Ostrel().FindTestElementByGUID(W(Element("Identity Chip")->Text(Tests::kGuid))).Get());
    ASSERT_TRUE(result && identity);
    // The result is pointed at Identity Chip's test. The focused test follows that change, while
    // the focused element is still Power Rails, taken from the row's parent.
    ASSERT_EQ(result->SetTestGUID(Text(identity, &IEPM_Test::GetGUID)), S_OK);
    EXPECT_EQ(tests_->FocusedTestGUID(), Text(identity, &IEPM_Test::GetGUID));
    EXPECT_EQ(tests_->FocusedTestElementGUID().ToUtf8(), power->Text(Tests::kGuid));
    EXPECT_FALSE(powerResult.empty());

    // Clearing the frame empties the grid and drops every focused GUID with it.
    tests_->Clear();
    EXPECT_EQ(TestsGrid().RowCount(), 0);
    EXPECT_TRUE(tests_->FocusedTestGUID().Empty());
    EXPECT_TRUE(tests_->FocusedTestStageGUID().Empty());
}

TEST_F(ProductionFramesTest, EveryFocusOrSelectionChangeRefreshesTheDetailsAtOnce) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    ITreeGridRow* identity = Element("Identity Chip");
    ITreeGridRow* registration = Element("Registration");
    // Each step must raise the details refresh count above its value before the step; more than
    // one refresh per step is allowed.
    auto refreshes = [&] { return view_.TestDetailsRefreshes; };
    struct {
        const char* Name;
        std::function<void()> Act;
    } const steps[] = {
        {"click on a row", [&] { Click(TestsGrid(), identity, Tests::kDescription); }},
        {"click on the focused row", [&] { Click(TestsGrid(), identity, Tests::kDescription); }},
        {"key down", [&] { QTest::keyClick(TestsGrid().View(), Qt::Key_Down); }},
        {"control-click adds a row to the selection",
         [&] { Click(TestsGrid(), identity, Tests::kDescription, Qt::ControlModifier); }},
        {"selection changed alone",
         [&] { dynamic_cast<TTreeGridRow*>(registration)->setSelected(false); }},
        {"focus set by the controller", [&] { TestsGrid().FocusRow(identity); }},
        {"the grid cleared", [&] { tests_->Clear(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        int before = refreshes();
        step.Act();
        EXPECT_GT(refreshes(), before);
    }
}

TEST_F(ProductionFramesTest, FocusFirstElementAndNextElementWalkTheProgramme) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    // The first element is the first child of the first stage in shown order.
    tests_->FocusFirstElement();
    // The rows as shown: stages in text order, elements in index order; the
    // last element of the last stage keeps the focus.
    std::vector<std::string> walked{FocusedText(TestsGrid(), Tests::kDescription)};
    // Eight steps make nine readings in all. The repeats at the end show that the focus stops at
    // the last element of the last stage and stays there.
    for (int step = 0; step < 8; ++step) {
        tests_->NextElement();
        walked.push_back(FocusedText(TestsGrid(), Tests::kDescription));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Identity Chip", "Registration", "Power Rails",
                                                "LED Walk", "FPGA Configuration",
                                                "FPGA Configuration", "FPGA Configuration",
                                                "FPGA Configuration", "FPGA Configuration"}));
    // The last element is the third child of Row(2), the Programming stage, which comes last in
    // text order.
    ITreeGridRow* last = TestsGrid().Row(2)->Child(2);
    EXPECT_EQ(TestsGrid().FocusedRow(), last);

    // A stage row moves nothing; a result row moves on from its element.
    TestsGrid().FocusRow(TestsGrid().Row(1));
    tests_->NextElement();
    EXPECT_EQ(TestsGrid().FocusedRow(), TestsGrid().Row(1));
    // From a result row, the focus moves to the element after the result's parent element.
    TestsGrid().FocusRow(Result("TR-0000003"));
    tests_->NextElement();
    EXPECT_EQ(TestsGrid().FocusedRow(), Element("LED Walk"));
    TestsGrid().FocusRow(Result("TR-0000001"));
    tests_->NextElement();
    EXPECT_EQ(TestsGrid().FocusedRow(), Element("Registration"));
}

TEST_F(ProductionFramesTest, FocusMovesStopWhereThereIsNoElementToGoTo) {
    ScanBoards();
    // A programme by hand: an empty stage between two stages, and a stage
    // row whose elements are not of the controller's records.
    BuildProgramme("0900000A1B2C3D01");
    std::string identityGuid = Element("Identity Chip")->Text(Tests::kGuid);
    // BuildProgramme ran only to get the GUID of a real element. The grid is then rebuilt by hand.
    TestsGrid().Clear();
    ITreeGridRow* first = TestsGrid().AddRow();
    first->SetText(Tests::kIndex, "1");
    first->SetText(Tests::kObjectType, kTypeTestStage);
    ITreeGridRow* element = first->AddChild();
    element->SetText(Tests::kIndex, "1");
    element->SetText(Tests::kGuid, identityGuid);
    element->SetText(Tests::kObjectType, kTypeTestElement);
    ITreeGridRow* empty = TestsGrid().AddRow();
    empty->SetText(Tests::kIndex, "2");
    empty->SetText(Tests::kObjectType, kTypeTestStage);
    // The third stage row has no object type, and its child element has no GUID, so it matches
    // none of the controller's records.
    ITreeGridRow* third = TestsGrid().AddRow();
    third->SetText(Tests::kIndex, "3");
    third->AddChild()->SetText(Tests::kObjectType, kTypeTestElement);

    // The hand-built element that carries a real GUID is the one found first.
    tests_->FocusFirstElement();
    ASSERT_EQ(TestsGrid().FocusedRow(), element);
    tests_->NextElement();
    EXPECT_EQ(TestsGrid().FocusedRow(), element) << "the next stage has no elements";

    // No element row at all: nothing changes.
    TestsGrid().Clear();
    // The only row is untyped, and its child is typed as a stage, so there are no element rows and
    // FocusFirstElement leaves the focus null.
    TestsGrid().AddRow()->AddChild()->SetText(Tests::kObjectType, kTypeTestStage);
    tests_->FocusFirstElement();
    EXPECT_EQ(TestsGrid().FocusedRow(), nullptr);
}

TEST_F(ProductionFramesTest, StageElementAndResultRowsAreDrawnByKind) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    // The first programming element loses its test for this test, and the
    // LED walk gets a newer result that is neither pass nor fail.
    struct TTestRestored {
        ComPtr<IEPM_TestElement> Element;
        WideString Test;
        ~TTestRestored() { Element->SetTestGUID(Test); }
    };
    ComPtr<IEPM_TestElement> configure =
        Ostrel().FindTestElementByGUID(W(Element("FPGA Configuration")->Text(Tests::kGuid)));
    ASSERT_TRUE(configure);
    TTestRestored restored{configure, Text(configure, &IEPM_TestElement::GetTestGUID)};
    // An empty GUID takes the test away from the element.
    ASSERT_EQ(configure->SetTestGUID(WideString()), S_OK);
    // A result that is neither "Pass" nor "Fail" is added for LED Walk's test on this board, and
    // the programme is rebuilt so that the grid shows it along with the removed test.
    ComPtr<IEPM_TestResult> unrated = Ostrel().NewTestResult();
    ComPtr<IEPM_Board> board = Ostrel().FindScannedBoardByUniqueID(W("0900000A1B2C3D01"));
    ComPtr<IEPM_TestElement> leds =
        Ostrel().FindTestElementByGUID(W(Element("LED Walk")->Text(Tests::kGuid)));
    ASSERT_TRUE(unrated && board && leds);
    unrated->SetGUID(W("{11111111-2222-3333-4444-555555555555}"));
    unrated->SetInstanceName(W("TR-LOCAL"));
    unrated->SetTestGUID(Text(leds, &IEPM_TestElement::GetTestGUID));
    unrated->SetBoardGUID(Text(board, &IEPM_Board::GetGUID));
    unrated->SetTestResult(W("Incomplete"));
    unrated->SetLastModifiedDate(90000);
    Ostrel().BoardResults.push_back(unrated);
    BuildProgramme("0900000A1B2C3D01");

    ITreeGridRow* stage = TestsGrid().Row(0);
    ITreeGridRow* pass = Element("Identity Chip");
    ITreeGridRow* fail = Element("Power Rails");
    ITreeGridRow* other = Element("LED Walk");
    // Without its test, the element is found by its own description text.
    ITreeGridRow* untested = Element("Configure the FPGA");
    ITreeGridRow* passRow = Result("TR-0000001");
    ITreeGridRow* failRow = Result("TR-0000002");
    ITreeGridRow* otherRow = Result("TR-LOCAL");
    // An element's result cell shows its newest result text, and it is empty when the element has
    // none, as for Registration.
    ASSERT_EQ(pass->Text(Tests::kTestResult), "Pass");
    ASSERT_EQ(fail->Text(Tests::kTestResult), "Fail");
    ASSERT_EQ(other->Text(Tests::kTestResult), "Incomplete");
    ASSERT_EQ(Element("Registration")->Text(Tests::kTestResult), "");

    // "hidden" uses the same grey for background and text, so the text cannot be seen. Focused
    // colours are the plain ones times 1.1, rounded and capped at 255: grey 128 gives 141, 220
    // gives 242, and 240 gives 264, capped to 255.
    const QColor grey(128, 128, 128), lightGrey(240, 240, 240), hidden(220, 220, 220);
    struct {
        const char* Name;
        ITreeGridRow* Row;
        int Column;
        TShown Plain;
        TShown Focused;
    } const cases[] = {
        {"stage",
         stage,
         Tests::kDescription,
         {grey, kWhite, true},
         {{141, 141, 141}, kWhite, true}},
        {"stage, result column",
         stage,
         Tests::kTestResult,
         {grey, kWhite, true},
         {{141, 141, 141}, kWhite, true}},
        {"element without a test",
         untested,
         Tests::kDescription,
         {lightGrey, kGridText, false},
         {{255, 255, 255}, kGridText, false}},
        {"element passed",
         pass,
         Tests::kTestResult,
         {kStationGreen, kWhite, false},
         {{0, 141, 0}, kWhite, false}},
        {"element failed",
         fail,
         Tests::kTestResult,
         {kStationRed, kWhite, false},
         {kStationRed, kWhite, false}},
        {"element, other result",
         other,
         Tests::kTestResult,
         {hidden, hidden, false},
         {{242, 242, 242}, {242, 242, 242}, false}},
        {"element, no result",
         Element("Registration"),
         Tests::kTestResult,
         {hidden, hidden, false},
         {{242, 242, 242}, {242, 242, 242}, false}},
        {"element, empty cell right of Test ID",
         Element("Registration"),
         Tests::kTester,
         {lightGrey, kWhite, false},
         {{255, 255, 255}, kWhite, false}},
        {"element, filled cell right of Test ID",
         pass,
         Tests::kTester,
         {kServerBackground, kGridText, false},
         {{255, 254, 253}, kGridText, false}},
        {"element, description",
         pass,
         Tests::kDescription,
         {kScanBackground, kGridText, false},
         {{228, 244, 231}, kGridText, false}},
        {"element, stage column",
         pass,
         Tests::kIndex,
         {kGridBackground, kGridText, false},
         {kGridBackground, kGridText, false}},
        {"result passed",
         passRow,
         Tests::kTestResult,
         {kGridBackground, kStationGreen, false},
         {kGridBackground, kStationGreen, false}},
        {"result failed",
         failRow,
         Tests::kTestResult,
         {kGridBackground, kStationRed, false},
         {kGridBackground, kStationRed, false}},
        {"result, other",
         otherRow,
         Tests::kTestResult,
         {kGridBackground, kStationRed, false},
         {kGridBackground, kStationRed, false}},
        {"result, test ID",
         passRow,
         Tests::kTestResultNo,
         {kGridBackground, kGridText, false},
         {kGridBackground, kGridText, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A click elsewhere comes first, on the first stage or, for that stage's own cases, on the
        // second, so the row is read unfocused. It is then clicked to read it focused. Red, the
        // stage column and result-row backgrounds are the same either way.
        Click(TestsGrid(), c.Row == stage ? TestsGrid().Row(1) : stage, Tests::kDescription);
        EXPECT_EQ(Shown(c.Row, c.Column), c.Plain);
        Click(TestsGrid(), c.Row, Tests::kDescription);
        EXPECT_EQ(Shown(c.Row, c.Column), c.Focused);
    }
    // The test identifiers are in a fixed-pitch font.
    EXPECT_EQ(dynamic_cast<TTreeGridRow*>(passRow)
                  ->data(Tests::kTestResultNo, Qt::FontRole)
                  .value<QFont>()
                  .family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // The frame is saved as an image, and a non-empty returned path means the save succeeded.
    EXPECT_FALSE(SaveScreenshot(*tests_, "tests_frame_results").isEmpty());
}

TEST_F(ProductionFramesTest, RunMarksKeepTheirColoursWhenFocused) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    ITreeGridRow* row = Element("Power Rails");
    ITreeGridRow* elsewhere = Element("Registration");
    const struct {
        std::string Mark;
        // The background expected for a mark, or none where the mark is not recognised and the
        // cell falls back to the hidden grey.
        std::optional<QColor> Background;
    } marks[] = {
        {kMarkPending, QColor(250, 200, 50)},
        {kMarkRunning, QColor(0, 0, 128)},
        {kMarkPassed, kStationGreen},
        {kMarkFailed, kStationRed},
        {"RUNNING", QColor(0, 0, 128)},
        {"passed", kStationGreen},
        {"FAILED", kStationRed},
        // "Pending" is compared with its letter case.
        {"pending", std::nullopt},
    };
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.Mark);
        Click(TestsGrid(), row, Tests::kDescription);
        // The mark is written as the text of the focused row's result cell.
        tests_->MarkFocusedRow(mark.Mark);
        EXPECT_EQ(row->Text(Tests::kTestResult), mark.Mark);
        // The focused colours are read first. The focus then moves to Registration so that the
        // plain colours can be read.
        TShown focused = Shown(row, Tests::kTestResult);
        Click(TestsGrid(), elsewhere, Tests::kDescription);
        TShown plain = Shown(row, Tests::kTestResult);
        if (mark.Background) {
            EXPECT_EQ(plain, (TShown{*mark.Background, kWhite, false}));
            // Recognised marks are drawn with white text and are not brightened when focused,
            // unlike the hidden grey, which goes from 220 to 242.
            EXPECT_EQ(focused, plain);
        } else {
            EXPECT_EQ(plain.Background, QColor(220, 220, 220));
            EXPECT_EQ(focused.Background, QColor(242, 242, 242));
        }
    }
    Click(TestsGrid(), row, Tests::kDescription);
    tests_->MarkFocusedRow(kMarkRunning);
    EXPECT_FALSE(SaveScreenshot(*tests_, "tests_frame_run_mark").isEmpty());
}

TEST_F(ProductionFramesTest, CopyingGivesTheSelectedProgrammeRows) {
    ScanBoards();
    BuildProgramme("0900000A1B2C3D01");
    Click(TestsGrid(), Element("Identity Chip"), Tests::kDescription);
    // Shift-click selects every row shown between the two, across the stage boundary: Identity
    // Chip, Registration, the Functional stage row and Power Rails, which are the four lines
    // expected.
    Click(TestsGrid(), Element("Power Rails"), Tests::kDescription, Qt::ShiftModifier);
    TestsGrid().View()->setFocus();
    // Control+C is sent to the focused view, which puts the selected rows on the system clipboard.
    QTest::keyClick(TestsGrid().View(), Qt::Key_C, Qt::ControlModifier);
    QStringList lines = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 4);
    QStringList first = lines[0].split('\t');
    // Seven fields per line: the nine columns of the tests grid minus the hidden GUID and object
    // type columns.
    ASSERT_EQ(first.size(), 7) << "the visible columns";
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "Identity Chip");
    EXPECT_EQ(first[3], "TR-0000001");
    EXPECT_EQ(first[6], "Pass");
    EXPECT_EQ(lines[1].split('\t')[1], "Registration");
    EXPECT_EQ(lines[2].split('\t').mid(0, 2), (QStringList{"10", "Functional"}));
    EXPECT_EQ(lines[3].split('\t')[1], "Power Rails");
}

} // namespace
} // namespace ostrel::testing

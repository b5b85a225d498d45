// The banded tree-list grid as the controller's ITreeGrid, and as a person
// sees it: bands, hidden columns, sorting, focus, copying.
#include "station/band_header.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

std::vector<std::string> Column(ITreeGrid& grid, int column) {
    std::vector<std::string> texts;
    for (int index = 0; index < grid.RowCount(); ++index) {
        texts.push_back(grid.Row(index)->Text(column));
    }
    return texts;
}

void AddRows(ITreeGrid& grid, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& cells : rows) {
        ITreeGridRow* row = grid.AddRow();
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            row->SetText(column, cells[column]);
        }
    }
}

TEST(BandedTreeGridTest, RowsCellsAndChildren) {
    TBandedTreeGrid grid({{"Band", 0}},
                         {{.Name = "A", .Caption = "A"}, {.Name = "B", .Caption = "B"}});
    ITreeGridRow* row = grid.AddRow();
    row->SetText(1, "cell");
    ITreeGridRow* child = row->AddChild();
    child->SetText(0, "child");

    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Row(0), row);
    EXPECT_EQ(grid.Row(1), nullptr);
    EXPECT_EQ(grid.Row(-1), nullptr);
    EXPECT_EQ(row->Text(1), "cell");
    EXPECT_EQ(row->Text(0), "");
    EXPECT_EQ(row->ChildCount(), 1);
    EXPECT_EQ(row->Child(0), child);
    EXPECT_EQ(row->Child(1), nullptr);
    EXPECT_EQ(child->Parent(), row);
    EXPECT_EQ(row->Parent(), nullptr);
    row->SetExpanded(true);
    EXPECT_TRUE(row->Expanded());
    row->SetExpanded(false);
    EXPECT_FALSE(row->Expanded());

    grid.FocusRow(child);
    EXPECT_EQ(grid.FocusedRow(), child);
    grid.FocusRow(nullptr);
    EXPECT_EQ(grid.FocusedRow(), nullptr);
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.FocusedRow(), nullptr);
}

TEST(BandedTreeGridTest, BoardsSortByTypeThenBatch) {
    TProductionBoardsFrame frame;
    ITreeGrid& grid = *frame.MainGrid();
    AddRows(
        grid,
        {{"U1", "QB", "AB-2"}, {"U2", "qa", "AB-9"}, {"U3", "QB", "AB-1"}, {"U4", "QA", "AB-3"}});
    EXPECT_EQ(Column(grid, TProductionBoardsFrame::kUniqueIdScan),
              (std::vector<std::string>{"U4", "U2", "U3", "U1"}));
}

TEST(BandedTreeGridTest, StagesSortByIndexTextAndChildrenToo) {
    TProductionTestsFrame frame;
    ITreeGrid& grid = *frame.MainGrid();
    AddRows(grid, {{"2", "second"}, {"10", "tenth"}, {"1", "first"}});
    ITreeGridRow* stage = grid.Row(2);
    for (const char* index : {"b", "a"}) {
        stage->AddChild()->SetText(0, index);
    }
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"first", "tenth", "second"}));
    EXPECT_EQ(stage->Child(0)->Text(0), "a");
}

TEST(BandedTreeGridTest, UpdateBracketSortsOnceAtTheEnd) {
    TProductionTestsFrame frame;
    TBandedTreeGrid& grid = *frame.MainGrid();
    grid.BeginUpdate();
    grid.BeginUpdate();
    AddRows(grid, {{"3"}, {"1"}});
    grid.EndUpdate();
    EXPECT_EQ(grid.View()->topLevelItem(0)->text(0).toStdString(), "3") << "still held";
    grid.EndUpdate();
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(grid.View()->updatesEnabled());
    EXPECT_THROW(grid.EndUpdate(), std::logic_error);
}

TEST(BandedTreeGridTest, HeaderClicksChooseTheSortKeys) {
    TBandedTreeGrid grid({{"Band", 0}},
                         {{.Name = "A", .Caption = "A"}, {.Name = "B", .Caption = "B"}});
    grid.resize(400, 200);
    grid.show();
    AddRows(grid, {{"x", "2"}, {"y", "1"}, {"x", "1"}});
    QHeaderView* header = grid.View()->header();
    auto click = [&](int column, Qt::KeyboardModifiers modifiers) {
        QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    };

    click(0, Qt::NoModifier);
    EXPECT_EQ(grid.View()->SortKeys(), (std::vector<TGridSortKey>{{0, Qt::AscendingOrder}}));
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(grid.View()->SortKeys(),
              (std::vector<TGridSortKey>{{0, Qt::AscendingOrder}, {1, Qt::AscendingOrder}}));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"1", "2", "1"}));
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"y", "x", "x"}));
    click(1, Qt::NoModifier);
    click(1, Qt::NoModifier);
    EXPECT_EQ(grid.View()->SortKeys(), (std::vector<TGridSortKey>{{1, Qt::DescendingOrder}}));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"2", "1", "1"}));
}

TEST(BandedTreeGridTest, CopyGivesTheSelectedRowsVisibleCells) {
    TBandedTreeGrid grid({{"Band", 0}}, {{.Name = "A", .Caption = "A"},
                                         {.Name = "Hidden", .Hidden = true},
                                         {.Name = "B", .Caption = "B"}});
    AddRows(grid, {{"a1", "secret", "b1"}, {"a2", "secret", "b2"}});
    grid.View()->selectAll();
    QTest::keySequence(grid.View(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a1\tb1\na2\tb2");
}

TEST(BandedTreeGridTest, BandsSpanTheirVisibleColumns) {
    TProductionBoardsFrame frame;
    TBandedTreeGrid& grid = *frame.MainGrid();
    frame.resize(1200, 300);
    frame.show();
    ASSERT_EQ(grid.BandCount(), 3);
    EXPECT_EQ(grid.BandCaption(0).toStdString(), "1-Wire Codes / Unique-ID Barcodes");
    QRect first = grid.Bands()->BandRect(0);
    QRect second = grid.Bands()->BandRect(1);
    EXPECT_NEAR(first.width(), 388, 4);
    EXPECT_NEAR(second.width(), 259, 4);
    EXPECT_EQ(second.left(), first.right() + 1);

    grid.SetBandCaption(0, "1-Wire Data From Quendle");
    EXPECT_EQ(grid.BandCaption(0).toStdString(), "1-Wire Data From Quendle");
}

} // namespace
} // namespace ostrel

// The banded tree-list grid as the controller's ITreeGrid, and as a person
// sees it: bands, hidden columns, sorting, focus, incremental search,
// copying, and cells drawn as their roles say.
#include "production/ostrel.h"
#include "station/band_header.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"
#include "station/station_colors.h"
#include "station/tree_grid_row.h"
#include "tests/station/recording_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TRecordingView;

// What the frames are built with: a view and a controller without a portal.
struct TFrameOwner {
    TRecordingView View;
    ComPtr<TOstrel> Controller{new TOstrel};
};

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
    TFrameOwner owner;
    TProductionBoardsFrame frame(owner.View, *owner.Controller);
    ITreeGrid& grid = *frame.MainGrid();
    AddRows(
        grid,
        {{"U1", "QB", "AB-2"}, {"U2", "qa", "AB-9"}, {"U3", "QB", "AB-1"}, {"U4", "QA", "AB-3"}});
    EXPECT_EQ(Column(grid, TProductionBoardsFrame::kUniqueIdScan),
              (std::vector<std::string>{"U4", "U2", "U3", "U1"}));
}

TEST(BandedTreeGridTest, StagesSortByIndexTextAndChildrenToo) {
    TFrameOwner owner;
    TProductionTestsFrame frame(owner.View, *owner.Controller);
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
    TFrameOwner owner;
    TProductionTestsFrame frame(owner.View, *owner.Controller);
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

TEST(BandedTreeGridTest, CopyGivesTheSelectedRowsVisibleCellsAsShown) {
    TBandedTreeGrid grid({{"Band", 0}}, {{.Name = "A", .Caption = "A"},
                                         {.Name = "Hidden", .Hidden = true},
                                         {.Name = "B", .Caption = "B"}});
    grid.SetSortKeys({{0, Qt::AscendingOrder}});
    AddRows(grid, {{"a3", "secret", "b3"}, {"a1", "secret", "b1"}, {"a2", "secret", "b2"}});
    ITreeGridRow* child = grid.Row(0)->AddChild();
    child->SetText(0, "c1");
    child->SetText(2, "d1");
    grid.View()->expandAll();
    // Selected last row first: the copy still follows the rows as shown.
    auto* last = static_cast<TTreeGridRow*>(grid.Row(2));
    last->setSelected(true);
    static_cast<TTreeGridRow*>(grid.Row(0))->setSelected(true);
    static_cast<TTreeGridRow*>(child)->setSelected(true);
    QTest::keySequence(grid.View(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a1\tb1\nc1\td1\na3\tb3");

    // Columns moved by the operator are copied where they are shown.
    grid.View()->header()->moveSection(2, 0);
    QTest::keySequence(grid.View(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "b1\ta1\nd1\tc1\nb3\ta3");
}

// A grid of names under "Name" and their towns under "Town", shown, with the
// keyboard focus.
class IncrementalSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetSortKeys({{0, Qt::AscendingOrder}});
        AddRows(grid,
                {{"Alpha", "Oslo"}, {"beta", "Bergen"}, {"Bravo", "Oslo"}, {"charlie", "Bodo"}});
        grid.resize(400, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.View()->setFocus();
    }
    std::string Focused() { return grid.FocusedRow() ? grid.FocusedRow()->Text(0) : "none"; }
    void Type(const char* text) { QTest::keyClicks(grid.View(), text); }

    TBandedTreeGrid grid{
        {{"Band", 0}}, {{.Name = "Name", .Caption = "Name"}, {.Name = "Town", .Caption = "Town"}}};
};

TEST_F(IncrementalSearchTest, TypingMovesTheFocusToTheFirstRowStartingWithTheText) {
    Type("b");
    EXPECT_EQ(Focused(), "beta") << "letter case aside";
    Type("r");
    EXPECT_EQ(Focused(), "Bravo");
    Type("x");
    EXPECT_EQ(Focused(), "Bravo") << "a key that matches nothing is not taken";
    EXPECT_EQ(grid.View()->SearchText().toStdString(), "br");
    QTest::keyClick(grid.View(), Qt::Key_Backspace);
    EXPECT_EQ(grid.View()->SearchText().toStdString(), "b");
    EXPECT_EQ(Focused(), "Bravo") << "the focused row still starts with the shorter text";
    EXPECT_TRUE(static_cast<TTreeGridRow*>(grid.FocusedRow())->isSelected());

    // Another key ends the search; the next one starts from the focused row
    // and wraps round to the top.
    QTest::keyClick(grid.View(), Qt::Key_Down);
    EXPECT_EQ(grid.View()->SearchText().toStdString(), "");
    EXPECT_EQ(Focused(), "charlie");
    Type("a");
    EXPECT_EQ(Focused(), "Alpha");
}

TEST_F(IncrementalSearchTest, TheFocusedColumnIsSearched) {
    ITreeGridRow* alpha = grid.Row(0);
    QHeaderView* header = grid.View()->header();
    QRect row = grid.View()->visualItemRect(static_cast<TTreeGridRow*>(alpha));
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      {header->sectionViewportPosition(1) + 5, row.center().y()});
    ASSERT_EQ(grid.View()->SearchColumn(), 1);
    Type("b");
    EXPECT_EQ(Focused(), "beta");
    Type("o");
    EXPECT_EQ(Focused(), "charlie");
    // A click ends the search.
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      {header->sectionViewportPosition(1) + 5, row.center().y()});
    EXPECT_EQ(grid.View()->SearchText().toStdString(), "");
}

TEST(BandedTreeGridTest, ClearTakesTheFocusAndSelectionAwayFirst) {
    TBandedTreeGrid grid({{"Band", 0}}, {{.Name = "A", .Caption = "A"}});
    AddRows(grid, {{"a"}, {"b"}});
    grid.FocusRow(grid.Row(1));
    QSignalSpy focus(grid.View(), &QTreeWidget::currentItemChanged);
    QSignalSpy selection(grid.View(), &QTreeWidget::itemSelectionChanged);
    QSignalSpy cleared(&grid, &TBandedTreeGrid::Cleared);
    grid.Clear();
    EXPECT_GE(focus.count(), 1);
    EXPECT_GE(selection.count(), 1);
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(BandedTreeGridTest, CellsAreDrawnAsTheirRolesSay) {
    const QColor shade(100, 150, 200);
    TBandedTreeGrid grid(
        {{"Band", 0}}, {{.Name = "Plain", .Caption = "Plain"},
                        {.Name = "Shaded", .Caption = "Shaded", .Background = shade, .Bold = true},
                        {.Name = "Code", .Caption = "Code", .FixedPitch = true}});
    AddRows(grid, {{"x", "y", "z"}, {"u", "v", "w"}});
    auto* first = static_cast<TTreeGridRow*>(grid.Row(0));
    auto* second = static_cast<TTreeGridRow*>(grid.Row(1));
    auto background = [](QTreeWidgetItem* row, int column) {
        return row->data(column, Qt::BackgroundRole).value<QBrush>().color();
    };
    auto font = [](QTreeWidgetItem* row, int column) {
        return row->data(column, Qt::FontRole).value<QFont>();
    };

    // Without a rule: the column's look.
    EXPECT_EQ(background(first, 0), kGridBackground);
    EXPECT_EQ(background(first, 1), shade);
    EXPECT_EQ(first->data(1, Qt::ForegroundRole).value<QBrush>().color(), kGridText);
    EXPECT_FALSE(font(first, 0).bold());
    EXPECT_TRUE(font(first, 1).bold());
    EXPECT_EQ(font(first, 2).family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    // A rule sees whether the row is focused or selected.
    grid.SetCellLook([](const ITreeGridRow&, int column, bool highlighted, TCellLook& look) {
        if (highlighted && column == 1) {
            look.Background = kStationRed;
            look.Text = Qt::white;
            look.Bold = false;
        }
    });
    grid.FocusRow(second);
    EXPECT_EQ(background(first, 1), shade);
    EXPECT_EQ(background(second, 1), kStationRed);
    EXPECT_EQ(second->data(1, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(font(second, 1).bold());
    EXPECT_EQ(background(second, 0), kGridBackground);

    // The delegate paints what the roles say, with no highlight of its own.
    grid.resize(400, 200);
    grid.show();
    TGridView* view = grid.View();
    QImage shown = view->viewport()->grab().toImage();
    auto pixel = [&](QTreeWidgetItem* row, int column) {
        QRect rect = view->visualItemRect(row);
        int x = view->header()->sectionViewportPosition(column) + 2;
        return QColor(shown.pixel(x, rect.center().y()));
    };
    EXPECT_EQ(pixel(first, 1), shade);
    EXPECT_EQ(pixel(second, 1), kStationRed);
    EXPECT_EQ(pixel(second, 0), kGridBackground);
}

TEST(BandedTreeGridTest, BandsSpanTheirVisibleColumns) {
    TFrameOwner owner;
    TProductionBoardsFrame frame(owner.View, *owner.Controller);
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

// The boards frame's grid, shown, and its bands as the operator drags them.
class BandDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.resize(1200, 300);
        frame.show();
    }
    TBandedTreeGrid& Grid() { return *frame.MainGrid(); }
    QHeaderView* Header() { return Grid().View()->header(); }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Grid().Bands(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Grid().Bands(), to);
        QTest::mouseRelease(Grid().Bands(), Qt::LeftButton, Qt::NoModifier, to);
    }
    QPoint Middle(int band) { return Grid().Bands()->BandRect(band).center(); }
    // The shown columns' bands from left to right, one entry per run.
    std::vector<int> BandOrder() {
        std::vector<int> order;
        for (int visual = 0; visual < Header()->count(); ++visual) {
            int column = Header()->logicalIndex(visual);
            if (!Header()->isSectionHidden(column) &&
                (order.empty() || order.back() != Grid().Column(column).Band)) {
                order.push_back(Grid().Column(column).Band);
            }
        }
        return order;
    }

    TFrameOwner owner;
    TProductionBoardsFrame frame{owner.View, *owner.Controller};
};

TEST_F(BandDragTest, DraggingARightEdgeSizesTheBandsLastColumn) {
    QRect first = Grid().Bands()->BandRect(0);
    int vendor = Header()->sectionSize(TProductionBoardsFrame::kVendorIdScan);
    int edge = first.left() + first.width() - 1;
    Drag({edge, first.center().y()}, {edge + 40, first.center().y()});
    EXPECT_EQ(Grid().Bands()->BandRect(0).width(), first.width() + 40);
    EXPECT_EQ(Header()->sectionSize(TProductionBoardsFrame::kVendorIdScan), vendor + 40);
    EXPECT_EQ(Grid().Bands()->BandRect(1).left(), first.left() + first.width() + 40);
}

TEST_F(BandDragTest, DraggingACaptionMovesTheBandWithItsColumns) {
    Drag(Middle(2), Middle(0));
    EXPECT_EQ(BandOrder(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(Header()->logicalIndex(0), TProductionBoardsFrame::kModifiedBySF);
    EXPECT_LT(Grid().Bands()->BandRect(2).left(), Grid().Bands()->BandRect(0).left());
    Drag(Middle(2), Middle(1));
    EXPECT_EQ(BandOrder(), (std::vector<int>{0, 1, 2}));
    // The columns keep their order inside the band.
    EXPECT_LT(Header()->visualIndex(TProductionBoardsFrame::kModifiedBySF),
              Header()->visualIndex(TProductionBoardsFrame::kVendorIdSF));
    Drag(Middle(0), Middle(0));
    EXPECT_EQ(BandOrder(), (std::vector<int>{0, 1, 2}));
}

TEST_F(BandDragTest, AColumnMovesOnlyInsideItsBand) {
    int description = Header()->visualIndex(TProductionBoardsFrame::kDescription);
    Header()->moveSection(description, 0);
    EXPECT_EQ(Header()->visualIndex(TProductionBoardsFrame::kDescription), description);
    EXPECT_EQ(BandOrder(), (std::vector<int>{0, 1, 2}));
    Header()->moveSection(Header()->visualIndex(TProductionBoardsFrame::kVendorIdScan), 0);
    EXPECT_EQ(Header()->logicalIndex(0), TProductionBoardsFrame::kVendorIdScan);
}

TEST_F(BandDragTest, AHiddenColumnShownLaterStandsInItsBand) {
    Grid().View()->setColumnHidden(TProductionBoardsFrame::kPageScan, false);
    EXPECT_EQ(BandOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Header()->visualIndex(TProductionBoardsFrame::kPageScan),
              Header()->visualIndex(TProductionBoardsFrame::kVendorIdScan) + 1);
    QRect first = Grid().Bands()->BandRect(0);
    EXPECT_EQ(first.left() + first.width(), Grid().Bands()->BandRect(1).left());
    // The operator can still move columns.
    Header()->moveSection(Header()->visualIndex(TProductionBoardsFrame::kPageScan), 0);
    EXPECT_EQ(Header()->logicalIndex(0), TProductionBoardsFrame::kPageScan);
}

} // namespace
} // namespace ostrel

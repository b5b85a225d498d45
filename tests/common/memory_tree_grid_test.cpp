// The in-memory tree grid that controller tests read back.
#include "common/memory_tree_grid.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MemoryTreeGridTest, RowsChildrenCellsAndFocus) {
    TMemoryTreeGrid grid;
    {
        TGridUpdate update(grid);
        EXPECT_EQ(grid.UpdateDepth(), 1);
        ITreeGridRow* stage = grid.AddRow();
        stage->SetText(7, "{S}");
        ITreeGridRow* element = stage->AddChild();
        element->SetText(0, "1");
        stage->SetExpanded(true);
        grid.FocusRow(element);
    }
    EXPECT_EQ(grid.UpdateDepth(), 0);
    ASSERT_EQ(grid.RowCount(), 1);
    ITreeGridRow* stage = grid.Row(0);
    EXPECT_EQ(stage->Text(7), "{S}");
    EXPECT_EQ(stage->Text(3), "");
    EXPECT_TRUE(stage->Expanded());
    ASSERT_EQ(stage->ChildCount(), 1);
    EXPECT_EQ(stage->Child(0)->Parent(), stage);
    EXPECT_EQ(stage->Child(1), nullptr);
    EXPECT_EQ(grid.FocusedRow(), stage->Child(0));
    EXPECT_EQ(grid.ScrolledTo(), stage->Child(0));
    EXPECT_EQ(grid.Row(1), nullptr);

    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.FocusedRow(), nullptr);
    EXPECT_EQ(grid.ScrolledTo(), nullptr);
}

TEST(MemoryTreeGridTest, UnbalancedEndUpdateIsAnError) {
    TMemoryTreeGrid grid;
    EXPECT_THROW(grid.EndUpdate(), std::logic_error);
}

} // namespace
} // namespace ostrel

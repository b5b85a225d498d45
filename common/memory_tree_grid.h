// TMemoryTreeGrid: the tree grid held in memory, for tests and headless runs.
// It records what a person would have seen: the focused row, whether it was
// scrolled into view, and how many update brackets were opened.
#pragma once

#include "common/tree_grid.h"

#include <memory>
#include <vector>

namespace ostrel {

class TMemoryTreeGridRow : public ITreeGridRow {
public:
    explicit TMemoryTreeGridRow(TMemoryTreeGridRow* parent) : parent_(parent) {}
    std::string Text(int column) const override;
    void SetText(int column, const std::string& text) override;
    ITreeGridRow* AddChild() override;
    int ChildCount() const override { return static_cast<int>(children_.size()); }
    ITreeGridRow* Child(int index) const override;
    ITreeGridRow* Parent() const override { return parent_; }
    bool Expanded() const override { return expanded_; }
    void SetExpanded(bool expanded) override { expanded_ = expanded; }

private:
    TMemoryTreeGridRow* parent_;
    // By column; columns past the end were never written.
    std::vector<std::string> cells_;
    std::vector<std::unique_ptr<TMemoryTreeGridRow>> children_;
    bool expanded_ = false;
};

class TMemoryTreeGrid : public ITreeGrid {
public:
    void BeginUpdate() override;
    // Throws std::logic_error without a matching BeginUpdate.
    void EndUpdate() override;
    void Clear() override;
    ITreeGridRow* AddRow() override;
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    ITreeGridRow* Row(int index) const override;
    ITreeGridRow* FocusedRow() const override { return focused_; }
    void FocusRow(ITreeGridRow* row) override;

    int UpdateDepth() const { return updateDepth_; }
    int UpdatesOpened() const { return updatesOpened_; }
    // The row last scrolled into view (null after Clear).
    ITreeGridRow* ScrolledTo() const { return scrolledTo_; }

private:
    std::vector<std::unique_ptr<TMemoryTreeGridRow>> rows_;
    ITreeGridRow* focused_ = nullptr;
    ITreeGridRow* scrolledTo_ = nullptr;
    int updateDepth_ = 0;
    int updatesOpened_ = 0;
};

} // namespace ostrel

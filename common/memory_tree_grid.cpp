#include "common/memory_tree_grid.h"

#include <stdexcept>

namespace ostrel {

std::string TMemoryTreeGridRow::Text(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= cells_.size()) {
        return {};
    }
    return cells_[static_cast<size_t>(column)];
}

void TMemoryTreeGridRow::SetText(int column, const std::string& text) {
    if (column < 0) {
        throw std::out_of_range("negative grid column");
    }
    if (static_cast<size_t>(column) >= cells_.size()) {
        cells_.resize(static_cast<size_t>(column) + 1);
    }
    cells_[static_cast<size_t>(column)] = text;
}

ITreeGridRow* TMemoryTreeGridRow::AddChild() {
    children_.push_back(std::make_unique<TMemoryTreeGridRow>(this));
    return children_.back().get();
}

ITreeGridRow* TMemoryTreeGridRow::Child(int index) const {
    if (index < 0 || index >= ChildCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)].get();
}

void TMemoryTreeGrid::BeginUpdate() {
    ++updateDepth_;
    ++updatesOpened_;
}

void TMemoryTreeGrid::EndUpdate() {
    if (updateDepth_ == 0) {
        throw std::logic_error("EndUpdate without BeginUpdate");
    }
    --updateDepth_;
}

void TMemoryTreeGrid::Clear() {
    rows_.clear();
    focused_ = nullptr;
    scrolledTo_ = nullptr;
}

ITreeGridRow* TMemoryTreeGrid::AddRow() {
    rows_.push_back(std::make_unique<TMemoryTreeGridRow>(nullptr));
    return rows_.back().get();
}

ITreeGridRow* TMemoryTreeGrid::Row(int index) const {
    if (index < 0 || index >= RowCount()) {
        return nullptr;
    }
    return rows_[static_cast<size_t>(index)].get();
}

void TMemoryTreeGrid::FocusRow(ITreeGridRow* row) {
    focused_ = row;
    if (row) {
        scrolledTo_ = row;
    }
}

} // namespace ostrel

// A tree of rows with text cells addressed by column number: what the
// production controller fills and reads. The station implements it over a Qt
// tree view with bands; TMemoryTreeGrid implements it in memory for tests and
// headless runs.
#pragma once

#include <string>

namespace ostrel {

class ITreeGridRow {
public:
    virtual ~ITreeGridRow() = default;
    // Empty for a column never written.
    virtual std::string Text(int column) const = 0;
    virtual void SetText(int column, const std::string& text) = 0;
    // Appends a child row; the row lives until its grid is cleared.
    virtual ITreeGridRow* AddChild() = 0;
    virtual int ChildCount() const = 0;
    // Null outside 0..ChildCount-1.
    virtual ITreeGridRow* Child(int index) const = 0;
    // Null for a top row.
    virtual ITreeGridRow* Parent() const = 0;
    virtual bool Expanded() const = 0;
    virtual void SetExpanded(bool expanded) = 0;
};

class ITreeGrid {
public:
    virtual ~ITreeGrid() = default;
    // Changes between BeginUpdate and the matching EndUpdate are shown at
    // once at the end. Brackets nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Removes every row; row pointers taken before become invalid.
    virtual void Clear() = 0;
    // Appends a top row.
    virtual ITreeGridRow* AddRow() = 0;
    virtual int RowCount() const = 0;
    // Null outside 0..RowCount-1.
    virtual ITreeGridRow* Row(int index) const = 0;
    // Null when no row has the focus.
    virtual ITreeGridRow* FocusedRow() const = 0;
    // Focuses the row (null: none) and scrolls it into view.
    virtual void FocusRow(ITreeGridRow* row) = 0;
};

// Holds a grid's update bracket for the lifetime of the scope.
class TGridUpdate {
public:
    explicit TGridUpdate(ITreeGrid& grid) : grid_(grid) { grid_.BeginUpdate(); }
    ~TGridUpdate() { grid_.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    ITreeGrid& grid_;
};

} // namespace ostrel

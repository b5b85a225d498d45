// TTreeGridRow: one row of a banded grid, seen by the production controller
// as an ITreeGridRow. The row is a QTreeWidgetItem owned by its view; its
// background, foreground and font roles are those its grid's drawing rule
// gives.
#pragma once

#include "common/tree_grid.h"

#include <QTreeWidgetItem>

namespace ostrel {

class TGridView;

class TTreeGridRow : public QTreeWidgetItem, public ITreeGridRow {
public:
    explicit TTreeGridRow(TGridView* view);
    explicit TTreeGridRow(TTreeGridRow* parent);

    std::string Text(int column) const override;
    void SetText(int column, const std::string& text) override;
    ITreeGridRow* AddChild() override;
    int ChildCount() const override { return childCount(); }
    ITreeGridRow* Child(int index) const override;
    ITreeGridRow* Parent() const override;
    bool Expanded() const override { return isExpanded(); }
    void SetExpanded(bool expanded) override { setExpanded(expanded); }

    QVariant data(int column, int role) const override;

    // Compares by every sort key of the view, each in its own order; ties
    // keep their order (the view sorts stably).
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    TGridView* View() const;
};

} // namespace ostrel

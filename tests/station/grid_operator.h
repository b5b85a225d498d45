// What an operator does with a banded grid and what he sees of it: clicks on
// a row's cell, and a cell's colours and weight as the grid's drawing roles
// give them.
#pragma once

#include "common/testing/fake_services.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/production_boards_frame.h"
#include "station/tree_grid_row.h"

#include <QHeaderView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel::testing {

// A left click in the middle of a row's cell, clear of the tree's expand
// marks; the row's parents are expanded and the row scrolled into view
// first, as the operator would.
inline void ClickCell(TBandedTreeGrid& grid, ITreeGridRow* row, int column) {
    TGridView* view = grid.View();
    view->EnsureSorted();
    auto* item = dynamic_cast<TTreeGridRow*>(row);
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
        parent->setExpanded(true);
    }
    view->scrollToItem(item);
    QRect rect = view->visualItemRect(item);
    QHeaderView* header = view->header();
    QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
              rect.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A cell as its grid's roles give it.
struct TShown {
    QColor Background;
    QColor Text;
    bool Bold = false;
    friend bool operator==(const TShown&, const TShown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TShown& shown) {
        auto rgb = [&](const QColor& color) {
            out << color.red() << "," << color.green() << "," << color.blue();
        };
        out << "background ";
        rgb(shown.Background);
        out << ", text ";
        rgb(shown.Text);
        return out << (shown.Bold ? ", bold" : "");
    }
};

inline TShown Shown(ITreeGridRow* row, int column) {
    auto* item = dynamic_cast<TTreeGridRow*>(row);
    return {item->data(column, Qt::BackgroundRole).value<QBrush>().color(),
            item->data(column, Qt::ForegroundRole).value<QBrush>().color(),
            item->data(column, Qt::FontRole).value<QFont>().bold()};
}

// The first row, depth first in the grid's order, whose column holds text
// and that the filter accepts.
inline ITreeGridRow* FindRow(
    ITreeGrid& grid, int column, const std::string& text,
    const std::function<bool(const ITreeGridRow&)>& accept = [](const ITreeGridRow&) {
        return true;
    }) {
    std::function<ITreeGridRow*(ITreeGridRow*)> search = [&](ITreeGridRow* row) {
        if (row->Text(column) == text && accept(*row)) {
            return row;
        }
        for (int i = 0; i < row->ChildCount(); ++i) {
            if (ITreeGridRow* found = search(row->Child(i))) {
                return found;
            }
        }
        return static_cast<ITreeGridRow*>(nullptr);
    };
    for (int i = 0; i < grid.RowCount(); ++i) {
        if (ITreeGridRow* found = search(grid.Row(i))) {
            return found;
        }
    }
    return nullptr;
}

// The boards grid's row of the scanned board with the unique identifier; a
// failure of the test when there is none.
inline ITreeGridRow* ScannedBoardRow(TBandedTreeGrid& boards, const std::string& uniqueId) {
    ITreeGridRow* row = FindRow(boards, TProductionBoardsFrame::kUniqueIdScan, uniqueId);
    EXPECT_NE(row, nullptr) << "no row for " << uniqueId;
    return row;
}

// Clicks the scanned board's row and lets the boards frame's wait for
// quick moves pass on the fake clock.
inline void FocusScannedBoard(TBandedTreeGrid& boards, FakeClock& clock,
                              const std::string& uniqueId) {
    ClickCell(boards, ScannedBoardRow(boards, uniqueId), TProductionBoardsFrame::kUniqueIdScan);
    clock.Advance(TProductionBoardsFrame::kUpdateTestGridInterval);
}

// The texts of one column in the top rows, in the grid's order.
inline std::vector<std::string> ColumnTexts(TBandedTreeGrid& grid, int column) {
    grid.View()->EnsureSorted();
    std::vector<std::string> texts;
    for (int i = 0; i < grid.RowCount(); ++i) {
        texts.push_back(grid.Row(i)->Text(column));
    }
    return texts;
}

} // namespace ostrel::testing

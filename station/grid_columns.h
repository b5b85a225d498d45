// The description of a banded tree-list grid: its bands, its columns, the
// columns it sorts by and the rule its cells are drawn by.
#pragma once

#include "common/tree_grid.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace ostrel {

struct TGridBand {
    QString Caption{};
    // Initial width in pixels, shared out among the band's visible columns
    // that have no width of their own; 0 leaves those at their default
    // width.
    int Width = 0;
};

struct TGridColumn {
    QString Name{};
    QString Caption{};
    // Index of the band the column sits under.
    int Band = 0;
    // Nothing: the grid's own background.
    std::optional<QColor> Background{};
    bool Hidden = false;
    bool Bold = false;
    bool FixedPitch = false;
    // Text wraps and rows grow to fit it.
    bool MultiLine = false;
    // Initial width in pixels; 0 takes a share of what the band's width
    // leaves.
    int Width = 0;
};

struct TGridSortKey {
    int Column = 0;
    Qt::SortOrder Order = Qt::AscendingOrder;
    friend bool operator==(const TGridSortKey&, const TGridSortKey&) = default;
};

// How one cell is drawn: the grid's model gives it as the background,
// foreground and font roles, and its delegate paints exactly that.
struct TCellLook {
    QColor Background{};
    QColor Text{};
    bool Bold = false;
};

// A grid's drawing rule. It receives the look the cell takes from its column
// (the column's background or the grid's, black text, the column's weight)
// and changes what the rule says for this row and column; highlighted is
// true when the row is focused or selected.
using TCellLookRule =
    std::function<void(const ITreeGridRow& row, int column, bool highlighted, TCellLook& look)>;

} // namespace ostrel

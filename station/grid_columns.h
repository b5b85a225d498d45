// The description of a banded tree-list grid: its bands, its columns and the
// columns it sorts by.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace ostrel {

struct TGridBand {
    QString Caption{};
    // Initial width in pixels, shared out among the band's visible columns;
    // 0 leaves the columns at their default width.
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
};

struct TGridSortKey {
    int Column = 0;
    Qt::SortOrder Order = Qt::AscendingOrder;
    friend bool operator==(const TGridSortKey&, const TGridSortKey&) = default;
};

} // namespace ostrel

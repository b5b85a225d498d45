#include "station/banded_tree_grid.h"

#include "station/band_header.h"
#include "station/grid_delegate.h"
#include "station/grid_view.h"
#include "station/tree_grid_row.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <stdexcept>

namespace ostrel {

namespace {
// Columns with a width of their own take it; the rest of the band's width
// is shared out among its other visible columns.
void SetInitialWidths(QTreeView* view, const std::vector<TGridBand>& bands,
                      const std::vector<TGridColumn>& columns) {
    for (int band = 0; band < static_cast<int>(bands.size()); ++band) {
        std::vector<int> shared;
        int left = bands[band].Width;
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            const TGridColumn& described = columns[column];
            if (described.Band != band || described.Hidden) {
                continue;
            }
            if (described.Width > 0) {
                view->setColumnWidth(column, described.Width);
                left -= described.Width;
            } else {
                shared.push_back(column);
            }
        }
        if (bands[band].Width <= 0 || shared.empty() || left <= 0) {
            continue;
        }
        for (int column : shared) {
            view->setColumnWidth(column, left / static_cast<int>(shared.size()));
        }
    }
}
// Each band's columns, hidden ones too, stand together in band order, so that
// a hidden column shown later appears inside its band.
void GroupColumnsByBand(QHeaderView* header, const std::vector<TGridBand>& bands,
                        const std::vector<TGridColumn>& columns) {
    int visual = 0;
    for (int band = 0; band < static_cast<int>(bands.size()); ++band) {
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            if (columns[column].Band == band) {
                header->moveSection(header->visualIndex(column), visual++);
            }
        }
    }
}
} // namespace

TBandedTreeGrid::TBandedTreeGrid(std::vector<TGridBand> bands, std::vector<TGridColumn> columns,
                                 QWidget* parent)
    : QWidget(parent), bands_(std::move(bands)), columns_(std::move(columns)),
      view_(new TGridView(columns_, this)), bandHeader_(nullptr) {
    QStringList captions;
    for (const TGridColumn& column : columns_) {
        captions << column.Caption;
    }
    view_->setColumnCount(static_cast<int>(columns_.size()));
    view_->setHeaderLabels(captions);
    view_->setItemDelegate(new TGridDelegate(columns_, view_));
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
        view_->setColumnHidden(column, columns_[column].Hidden);
    }
    SetInitialWidths(view_, bands_, columns_);
    GroupColumnsByBand(view_->header(), bands_, columns_);

    bandHeader_ = new TBandHeader(bands_, columns_, view_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bandHeader_);
    layout->addWidget(view_);
    setFocusProxy(view_);
}

TBandedTreeGrid::~TBandedTreeGrid() = default;

QString TBandedTreeGrid::BandCaption(int band) const {
    return bands_.at(band).Caption;
}

void TBandedTreeGrid::SetBandCaption(int band, const QString& caption) {
    bands_.at(band).Caption = caption;
    bandHeader_->update();
}

const TGridColumn& TBandedTreeGrid::Column(int column) const {
    return columns_.at(column);
}

int TBandedTreeGrid::ColumnIndex(const QString& name) const {
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
        if (columns_[column].Name == name) {
            return column;
        }
    }
    return -1;
}

void TBandedTreeGrid::SetColumnHidden(int column, bool hidden) {
    columns_.at(column).Hidden = hidden;
    view_->setColumnHidden(column, hidden);
    bandHeader_->update();
}

void TBandedTreeGrid::SetSortKeys(std::vector<TGridSortKey> keys) {
    view_->SetSortKeys(std::move(keys));
}

void TBandedTreeGrid::SetRootShown(bool shown) {
    view_->setRootIsDecorated(shown);
}

void TBandedTreeGrid::SetCellLook(TCellLookRule rule) {
    view_->SetCellLook(std::move(rule));
}

void TBandedTreeGrid::BeginUpdate() {
    if (updateDepth_++ == 0) {
        view_->HoldSorting(true);
        view_->setUpdatesEnabled(false);
    }
}

void TBandedTreeGrid::EndUpdate() {
    if (updateDepth_ == 0) {
        throw std::logic_error("EndUpdate without BeginUpdate");
    }
    if (--updateDepth_ == 0) {
        view_->HoldSorting(false);
        view_->setUpdatesEnabled(true);
    }
}

void TBandedTreeGrid::Clear() {
    view_->setCurrentItem(nullptr);
    view_->clearSelection();
    view_->clear();
    emit Cleared();
}

ITreeGridRow* TBandedTreeGrid::AddRow() {
    auto* row = new TTreeGridRow(view_);
    view_->SortLater();
    return row;
}

int TBandedTreeGrid::RowCount() const {
    return view_->topLevelItemCount();
}

ITreeGridRow* TBandedTreeGrid::Row(int index) const {
    view_->EnsureSorted();
    if (index < 0 || index >= view_->topLevelItemCount()) {
        return nullptr;
    }
    return static_cast<TTreeGridRow*>(view_->topLevelItem(index));
}

ITreeGridRow* TBandedTreeGrid::FocusedRow() const {
    return static_cast<TTreeGridRow*>(view_->currentItem());
}

void TBandedTreeGrid::FocusRow(ITreeGridRow* row) {
    view_->EnsureSorted();
    auto* item = dynamic_cast<TTreeGridRow*>(row);
    view_->setCurrentItem(item, std::max(0, view_->currentColumn()));
    if (item != nullptr) {
        view_->scrollToItem(item);
    }
}

} // namespace ostrel

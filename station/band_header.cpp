#include "station/band_header.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <algorithm>

namespace ostrel {

namespace {
// How near to a band's right edge a press sizes the band.
constexpr int kEdgeGrip = 4;
constexpr int kNarrowestColumn = 16;
} // namespace

TBandHeader::TBandHeader(std::vector<TGridBand>& bands, const std::vector<TGridColumn>& columns,
                         QTreeView* view, QWidget* parent)
    : QWidget(parent), bands_(bands), columns_(columns), view_(view) {
    for (int band = 0; band < static_cast<int>(bands_.size()); ++band) {
        bandOrder_.push_back(band);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    auto repaint = [this] { update(); };
    connect(view_->header(), &QHeaderView::sectionResized, this, repaint);
    connect(view_->header(), &QHeaderView::sectionMoved, this, repaint);
    connect(view_->header(), &QHeaderView::sectionMoved, this, &TBandHeader::KeepColumnInBand);
    connect(view_->header(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize TBandHeader::sizeHint() const {
    return {0, view_->header()->sizeHint().height()};
}

QRect TBandHeader::BandRect(int band) const {
    const QHeaderView* header = view_->header();
    int offset = view_->frameWidth();
    int left = 0;
    int right = 0;
    bool any = false;
    for (int column : ShownColumns(band)) {
        int start = header->sectionViewportPosition(column) + offset;
        int end = start + header->sectionSize(column);
        left = any ? std::min(left, start) : start;
        right = any ? std::max(right, end) : end;
        any = true;
    }
    return any ? QRect(left, 0, right - left, height()) : QRect();
}

int TBandHeader::BandAt(const QPoint& point) const {
    for (int band = 0; band < static_cast<int>(bands_.size()); ++band) {
        QRect rect = BandRect(band);
        if (point.x() >= rect.left() && point.x() < rect.left() + rect.width()) {
            return band;
        }
    }
    return -1;
}

void TBandHeader::MoveBand(int band, int target) {
    std::vector<int> moving = ShownColumns(band);
    std::vector<int> beside = ShownColumns(target);
    if (band == target || moving.empty() || beside.empty()) {
        return;
    }
    QHeaderView* header = view_->header();
    bool before = header->visualIndex(beside.front()) < header->visualIndex(moving.front());
    bandOrder_.erase(std::find(bandOrder_.begin(), bandOrder_.end(), band));
    auto place = std::find(bandOrder_.begin(), bandOrder_.end(), target);
    bandOrder_.insert(before ? place : place + 1, band);
    movingColumns_ = true;
    if (before) {
        int to = header->visualIndex(beside.front());
        for (int column : moving) {
            header->moveSection(header->visualIndex(column), to++);
        }
    } else {
        int to = header->visualIndex(beside.back());
        for (int column : moving) {
            header->moveSection(header->visualIndex(column), to);
        }
    }
    movingColumns_ = false;
    update();
}

std::vector<int> TBandHeader::ShownColumns(int band) const {
    const QHeaderView* header = view_->header();
    std::vector<int> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        int column = header->logicalIndex(visual);
        if (column < static_cast<int>(columns_.size()) && columns_[column].Band == band &&
            !header->isSectionHidden(column)) {
            shown.push_back(column);
        }
    }
    return shown;
}

int TBandHeader::EdgeAt(int x) const {
    for (int band = 0; band < static_cast<int>(bands_.size()); ++band) {
        QRect rect = BandRect(band);
        if (!rect.isEmpty() && std::abs(x - (rect.left() + rect.width())) <= kEdgeGrip) {
            return band;
        }
    }
    return -1;
}

std::vector<int> TBandHeader::ShownBandOrder() const {
    const QHeaderView* header = view_->header();
    std::vector<int> order;
    for (int visual = 0; visual < header->count(); ++visual) {
        int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column) || column >= static_cast<int>(columns_.size())) {
            continue;
        }
        if (order.empty() || order.back() != columns_[column].Band) {
            order.push_back(columns_[column].Band);
        }
    }
    return order;
}

void TBandHeader::KeepColumnInBand(int, int oldVisual, int newVisual) {
    if (movingColumns_) {
        return;
    }
    std::vector<int> shown = ShownBandOrder();
    std::vector<int> expected;
    for (int band : bandOrder_) {
        if (std::find(shown.begin(), shown.end(), band) != shown.end()) {
            expected.push_back(band);
        }
    }
    if (shown == expected) {
        return;
    }
    movingColumns_ = true;
    view_->header()->moveSection(newVisual, oldVisual);
    movingColumns_ = false;
}

void TBandHeader::SizeBand(int x) {
    int width = std::max(kNarrowestColumn, drag_->StartWidth + x - drag_->StartX);
    view_->header()->resizeSection(drag_->Column, width);
}

void TBandHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    int x = event->position().toPoint().x();
    int edge = EdgeAt(x);
    int band = edge >= 0 ? edge : BandAt(event->position().toPoint());
    if (band < 0) {
        return;
    }
    TDrag drag{.Band = band, .Sizing = edge >= 0, .StartX = x};
    if (drag.Sizing) {
        drag.Column = ShownColumns(band).back();
        drag.StartWidth = view_->header()->sectionSize(drag.Column);
    }
    drag_ = drag;
}

void TBandHeader::mouseMoveEvent(QMouseEvent* event) {
    int x = event->position().toPoint().x();
    if (drag_ && drag_->Sizing) {
        SizeBand(x);
        return;
    }
    setCursor(!drag_ && EdgeAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TBandHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_ || event->button() != Qt::LeftButton) {
        return;
    }
    if (drag_->Sizing) {
        SizeBand(event->position().toPoint().x());
    } else {
        int target = BandAt(event->position().toPoint());
        if (target >= 0) {
            MoveBand(drag_->Band, target);
        }
    }
    drag_.reset();
}

void TBandHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int band = 0; band < static_cast<int>(bands_.size()); ++band) {
        QRect rect = BandRect(band);
        if (rect.isEmpty()) {
            continue;
        }
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = rect;
        option.text = bands_[band].Caption;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

} // namespace ostrel

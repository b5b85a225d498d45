#include "station/band_header.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTreeView>

namespace ostrel {

TBandHeader::TBandHeader(std::vector<TGridBand>& bands, const std::vector<TGridColumn>& columns,
                         QTreeView* view, QWidget* parent)
    : QWidget(parent), bands_(bands), columns_(columns), view_(view) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    connect(view_->header(), &QHeaderView::sectionResized, this, repaint);
    connect(view_->header(), &QHeaderView::sectionMoved, this, repaint);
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
    for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
        if (columns_[column].Band != band || header->isSectionHidden(column)) {
            continue;
        }
        int start = header->sectionViewportPosition(column) + offset;
        int end = start + header->sectionSize(column);
        left = any ? std::min(left, start) : start;
        right = any ? std::max(right, end) : end;
        any = true;
    }
    return any ? QRect(left, 0, right - left, height()) : QRect();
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

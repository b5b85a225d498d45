#include "station/record_flow_picture.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {
constexpr int kBoxWidth = 130;
constexpr int kBoxHeight = 28;

struct TFlowBox {
    const char* Name;
    const char* Caption;
    QPoint Position;
};

// Board records on the right, the test programme on the left.
const TFlowBox kBoxes[] = {
    {"Label_OpenBoardKind", "Board Type", {10, 8}},
    {"Label_OpenBatch", "Assembly Batch", {170, 8}},
    {"Label_OpenBoard", "Board Instance", {170, 58}},
    {"Label_OpenTestStage", "Test Stage", {10, 58}},
    {"Label_OpenTestElement", "Test Element", {10, 108}},
    {"Label_OpenTest", "Test", {10, 158}},
    {"Label_OpenTestResult", "Test Result", {170, 158}},
};

// Arrows between boxes, by index in kBoxes.
const std::pair<int, int> kArrows[] = {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {4, 5}, {5, 6}, {2, 6}};

QRect BoxRect(int index) {
    return {kBoxes[index].Position, QSize(kBoxWidth, kBoxHeight)};
}

void DrawArrow(QPainter& painter, QPoint from, QPoint to) {
    painter.drawLine(from, to);
    QLineF line(to, from);
    QLineF wing1 = line;
    wing1.setLength(7);
    wing1.setAngle(line.angle() + 25);
    QLineF wing2 = line;
    wing2.setLength(7);
    wing2.setAngle(line.angle() - 25);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(wing1.p2());
    head.lineTo(wing2.p2());
    head.closeSubpath();
    painter.fillPath(head, painter.pen().color());
}

// From the edge of one box to the facing edge of the other.
std::pair<QPoint, QPoint> ArrowEnds(const QRect& from, const QRect& to) {
    if (from.right() < to.left()) {
        return {{from.right(), from.center().y()}, {to.left(), to.center().y()}};
    }
    return {{from.center().x(), from.bottom()}, {to.center().x(), to.top()}};
}
} // namespace

TRecordFlowPicture::TRecordFlowPicture(QWidget* parent) : QWidget(parent) {
    for (int index = 0; index < static_cast<int>(std::size(kBoxes)); ++index) {
        auto* link = new QLabel(kBoxes[index].Caption, this);
        link->setObjectName(kBoxes[index].Name);
        link->setAlignment(Qt::AlignCenter);
        link->setGeometry(BoxRect(index).adjusted(2, 2, -2, -2));
        link->setCursor(Qt::PointingHandCursor);
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        link->setStyleSheet("QLabel { color: rgb(0, 0, 255); } QLabel:disabled { color: gray; }");
    }
}

QSize TRecordFlowPicture::sizeHint() const {
    return {310, 196};
}

QLabel* TRecordFlowPicture::Link(const QString& name) const {
    return findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}

void TRecordFlowPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(96, 96, 96), 1.5));
    for (auto [from, to] : kArrows) {
        auto [start, end] = ArrowEnds(BoxRect(from), BoxRect(to));
        DrawArrow(painter, start, end);
    }
    for (int index = 0; index < static_cast<int>(std::size(kBoxes)); ++index) {
        QRect box = BoxRect(index);
        painter.setBrush(QColor(236, 242, 250));
        painter.drawRoundedRect(box, 5, 5);
    }
}

} // namespace ostrel

#include "station/form_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

QLabel* MakeCaption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    QFont font = caption->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    caption->setFont(font);
    caption->setAutoFillBackground(true);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::Window, QColor(222, 230, 242));
    caption->setPalette(palette);
    caption->setContentsMargins(6, 3, 6, 3);
    return caption;
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QColor TextColor(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

QWidget* Section(QWidget* parent, std::initializer_list<QWidget*> widgets, int stretchIndex) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    int index = 0;
    for (QWidget* widget : widgets) {
        layout->addWidget(widget, index++ == stretchIndex ? 1 : 0);
    }
    return section;
}

QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretchBeforeLast) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    int last = static_cast<int>(widgets.size()) - 1;
    for (QWidget* widget : widgets) {
        if (stretchBeforeLast && index++ == last) {
            layout->addStretch(1);
        }
        layout->addWidget(widget);
    }
    return row;
}

QWidget* CaptionWithLabel(QLabel* caption, QLabel* label, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    bar->setPalette(caption->palette());
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 6, 0);
    caption->setParent(bar);
    label->setParent(bar);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(caption, 1);
    layout->addWidget(label);
    return bar;
}

QWidget* Border(const QString& name, QWidget* content, QWidget* parent) {
    auto* border = new QWidget(parent);
    border->setObjectName(name);
    auto* layout = new QVBoxLayout(border);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(border);
    layout->addWidget(content);
    return border;
}

} // namespace ostrel

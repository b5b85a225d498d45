// Small builders for the station's forms: caption bars, named buttons and
// labels, coloured text, and the panels that stack or line them up.
#pragma once

#include <QColor>
#include <QString>
#include <initializer_list>

class QLabel;
class QPushButton;
class QWidget;

namespace ostrel {

// A bold caption over a section of a form.
QLabel* MakeCaption(const QString& text, QWidget* parent);
QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent);
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent);
void SetTextColor(QWidget* widget, const QColor& color);
QColor TextColor(const QWidget* widget);

// A panel with the widgets one below the other; the one at stretchIndex
// takes the height left over.
QWidget* Section(QWidget* parent, std::initializer_list<QWidget*> widgets, int stretchIndex = -1);
// A panel with the widgets side by side, the last one pushed to the right
// edge when stretchBeforeLast is set.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretchBeforeLast);
// A caption bar with a right-aligned label inside it.
QWidget* CaptionWithLabel(QLabel* caption, QLabel* label, QWidget* parent);
// A named panel holding one widget that fills it.
QWidget* Border(const QString& name, QWidget* content, QWidget* parent);

} // namespace ostrel

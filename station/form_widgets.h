// Small builders for the station's forms: caption bars, named buttons and
// labels, coloured text.
#pragma once

#include <QColor>
#include <QString>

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

} // namespace ostrel

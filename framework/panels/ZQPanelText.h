#pragma once

#include <QColor>

class QLabel;
class QWidget;

// Text colours of the panels' labels and text views.
namespace PanelText {

// The colour of a label's text, wherever the label is.
void setColor(QLabel* label, const QColor& color);
// The colour the label draws its text in.
QColor color(const QLabel* label);

} // namespace PanelText

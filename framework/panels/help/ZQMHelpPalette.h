#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// Colours and the section title of the help form.
namespace ZQMHelpPalette {

inline const QColor Dark{52, 52, 82};
inline const QColor Row{68, 68, 104};
inline const QColor Hover{85, 85, 126};
inline const QColor Selected{99, 129, 250};
inline const QColor GreyText{187, 192, 206};

// A white label in the 18 px system font at `frame`.
QLabel* sectionTitle(const QString& text, const QRect& frame, QWidget* parent);
void setTextColour(QWidget* view, const QColor& colour);
void setBackground(QWidget* view, const QColor& colour);

} // namespace ZQMHelpPalette

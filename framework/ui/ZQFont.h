#pragma once

#include <QFont>

// Fonts of the views. Sizes are in the unit of the views' geometry, logical
// pixels: a 12 in a layout is a 12 px font, whatever the screen's DPI, so a
// text measured against a frame of the same layout fits it on every screen.
namespace ZQFont {

// The size a view gets when it asks for none: the platform's standard
// control text.
constexpr qreal StandardSize = 13;

// The application's font at `size` logical pixels (zero or less gives the
// standard size) and `weight`.
QFont system(qreal size, QFont::Weight weight = QFont::Normal);

} // namespace ZQFont

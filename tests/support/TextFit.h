#pragma once

#include <QStringList>

class QWidget;

namespace TestSupport {

// What a person would read as cut under `root` (itself included): for every
// visible label and button with a text, the glyphs of the text, laid out at
// the widget's font the way the widget draws it (one line or wrapped, placed
// by its alignment, with the fallback fonts a Chinese text takes), must lie
// inside the widget; and what the widget draws (a label's text, a button's
// whole face) must lie inside each of its ancestors up to `root`, as must
// every view in between that paints a face (a filled control holding the
// label). A scrolled document counts only with the part its scroll area
// shows, within the area's width. A pixel of slack each way. One line per fault, naming the widget, its text
// and where it falls; empty when everything fits.
QStringList textFitProblems(const QWidget* root);

} // namespace TestSupport

#pragma once

#include <QStringList>

class QWidget;

namespace TestSupport {

// What a person would read as cut under `root` (itself included): for every
// visible label and button with a text, the text at its widget's font must fit
// the widget's contents (a wrapping label by its wrapped height, any other by
// one line's width and the ink's height), and every such widget must lie inside
// each of its ancestors up to `root`. One line per fault, naming the widget,
// its text, what it needs and what it has; empty when everything fits.
QStringList textFitProblems(const QWidget* root);

} // namespace TestSupport

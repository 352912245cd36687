#pragma once

#include <QPointF>

class QWidget;

// Presses that fall through tile views. Qt hands a press that a widget
// ignores to the widget's parent, never to the sibling beneath, and a widget
// transparent for mouse events makes its buttons transparent too. So a tile
// view that lets presses through (ZQMHitTestable) hands each press it declines
// itself, mapped, to the topmost sibling beneath it that takes it, and that
// view gets the moves and the release of the same press.
namespace ZQMPassThrough {

// The overlays' rule: the deepest shown view of `view` under the point (in
// the coordinates of `view`'s parent) when that is a button, enabled or not;
// null otherwise.
QWidget* visibleButtonAt(const QWidget* view, const QPointF& point);

// The view that takes a press at the point (in the coordinates of `view`'s
// parent) among the shown siblings beneath `view`, topmost first: the one a
// hit-testable sibling names, or a shown button of any other sibling. Null
// when none does.
QWidget* takerBeneath(const QWidget* view, const QPointF& point);

// Makes `view`, which must be a ZQMHitTestable, pass on the presses its hit
// test declines, with their moves and release, and show, wherever it declines
// the pointer, the cursor of the view beneath that would take a press there.
// A press that its hit test gives to one of its disabled buttons goes nowhere;
// one that it declines and nothing beneath takes never reaches the view (it
// goes on to the view's parent, as Qt passes on an ignored press).
void install(QWidget* view);

} // namespace ZQMPassThrough

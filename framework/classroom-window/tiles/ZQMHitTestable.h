#pragma once

#include <QCursor>
#include <QPointF>

class QWidget;

// A tile view that decides which presses it takes. Tile views lie on one
// another as siblings (container, state overlay, command overlay, card
// animation); a press that the upper ones decline goes to the ones beneath,
// as ZQMPassThrough arranges.
class ZQMHitTestable {
public:
    virtual ~ZQMHitTestable() = default;

    // The view that takes a press at `point`, given in the coordinates of this
    // view's parent: this view, one of its subviews, or null to let the press
    // through to the views beneath.
    virtual QWidget* hitTest(const QPointF& point) const = 0;

    // The cursor shown at `point` (parent coordinates) where this view takes
    // the press; an overlay above that lets the point through shows it too.
    virtual QCursor cursorAt(const QPointF& point) const;
};

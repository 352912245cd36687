/*
 * Copies a painter path and closes its last figure if that was left open; a path without elements
 * gives none.
 */
#include "ZQCGPath.h"

namespace ZQCGPath {

std::optional<QPainterPath> quartzPath(const QPainterPath& path) {
    if (path.elementCount() == 0)
        return std::nullopt;
    QPainterPath result = path;
    bool closed = true;
    QPointF figureStart;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            figureStart = element;
        } else if (element.isLineTo() || element.type == QPainterPath::CurveToDataElement) {
            // A curve's end point is its last data element.
            const bool curveEnds = element.type == QPainterPath::CurveToDataElement &&
                                   (i + 1 == path.elementCount() ||
                                    path.elementAt(i + 1).type != QPainterPath::CurveToDataElement);
            // Each segment overwrites the result, so only the last one drawn decides. Lines from
            // (0,0) to (10,0) to (10,10) end away from the start, and the figure is closed.
            if (element.isLineTo() || curveEnds)
                closed = QPointF(element) == figureStart;
        }
    }
    if (!closed)
        result.closeSubpath();
    return result;
}

} // namespace ZQCGPath

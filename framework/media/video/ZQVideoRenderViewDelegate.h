#pragma once

#include <QPointF>

class ZQVideoView;

// Hears a render view being dragged. Every callback is optional: the default
// does nothing. Points are in the coordinates of the view's window.
class ZQVideoRenderViewDelegate {
public:
    virtual ~ZQVideoRenderViewDelegate() = default;

    virtual void videoViewTouchesBeganPoint(ZQVideoView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
    virtual void videoViewTouchesMovePoint(ZQVideoView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
    virtual void videoViewTouchesEndPoint(ZQVideoView* view, const QPointF& point) {
        Q_UNUSED(view)
        Q_UNUSED(point)
    }
};

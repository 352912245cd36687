#pragma once

#include <QRectF>

class QWidget;

// A star counter: the count, and a bounce when a star arrives.
class ZQMStateStarProtocol {
public:
    virtual ~ZQMStateStarProtocol() = default;
    virtual void starsArrival(qint64 count) = 0;
    virtual void starAquired() = 0;
    virtual void starAquiredBy(qint64 count) = 0;
    // The star picture's frame in the view's coordinates.
    virtual QRectF locationInView(const QWidget* view) const = 0;
};

#pragma once

#include "ZQMVideoMode.h"

#include <QList>
#include <QRectF>
#include <memory>

// The before-class grid of the tiles.
class ZQActiveLayoutForBC {
public:
    virtual ~ZQActiveLayoutForBC() = default;
    virtual void layoutForNodes(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion) = 0;
};

// The layouts the live business applies to its tiles: it makes a before-class
// grid when the class has not begun, puts every student on or off stage, and
// opens or closes the big mode of a double-clicked tile.
class ZQMVideoLayouts {
public:
    virtual ~ZQMVideoLayouts() = default;
    virtual std::unique_ptr<ZQActiveLayoutForBC> makeActiveLayoutForBC() = 0;
    virtual void allActiveLayout(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion,
                                 bool onStage) = 0;
    virtual void doubleClickLayoutForNodes(const QList<ZQMVideoModePtr>& nodes,
                                           const ZQMVideoModePtr& videoModel) = 0;
};

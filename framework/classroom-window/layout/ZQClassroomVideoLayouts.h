#pragma once

#include "classroom-window/services/ZQMVideoLayouts.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// The before-class grid: the students who are in the room, two to a row for up
// to four, three to a row for more, across the stage at 4:3.
class ZQActiveGridForBC : public ZQActiveLayoutForBC {
public:
    void layoutForNodes(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion) override;
};

// Every student in the room on stage, four in the first row and three in each
// further one; or every student back to the slot.
namespace ZQAllActiveLayout {
// A tile on stage: a quarter of the stage's width less the gaps, at 4:3,
// both cut to whole points.
QSizeF getActiveSize(const QRectF& activeRegion);
void layoutForNodes(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion, bool onStage);
} // namespace ZQAllActiveLayout

// A double click on a tile: a tile on stage goes back to its slot; otherwise
// every tile in the room goes back and the clicked one fills the stage's width.
namespace ZQDoubleClickLayoutForBC {
void doubleClickLayoutForNodes(const QList<ZQMVideoModePtr>& nodes, const ZQMVideoModePtr& videoModel);
} // namespace ZQDoubleClickLayoutForBC

// The three layouts as the live business asks for them.
class ZQClassroomVideoLayouts : public ZQMVideoLayouts {
public:
    std::unique_ptr<ZQActiveLayoutForBC> makeActiveLayoutForBC() override;
    void allActiveLayout(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion,
                         bool onStage) override;
    void doubleClickLayoutForNodes(const QList<ZQMVideoModePtr>& nodes,
                                   const ZQMVideoModePtr& videoModel) override;
};

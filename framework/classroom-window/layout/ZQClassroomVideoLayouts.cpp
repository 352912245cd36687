/*
 * Places the video tiles on the stage in three ways: a before-class grid, all students on or off
 * stage, and one double-clicked tile enlarged. The functions keep no state of their own; they read
 * each tile's online and stage flags and write frames back through the tile's interface. Both
 * grids drop the teacher and absent students first, so those leave no hole, and fill rows from the
 * region's top-left corner in list order.
 */
#include "ZQClassroomVideoLayouts.h"

#include <cmath>

namespace {

// The students' tiles whose users are in the media room or, failing that, in the signalling.
QList<ZQMVideoModePtr> studentsInRoom(const QList<ZQMVideoModePtr>& nodes) {
    QList<ZQMVideoModePtr> students;
    for (const ZQMVideoModePtr& node : nodes) {
        if (node && !node->isTeacher() && (node->isLiveKitOnline() || node->isSignalOnline()))
            students.append(node);
    }
    return students;
}

} // namespace

void ZQActiveGridForBC::layoutForNodes(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion) {
    const QList<ZQMVideoModePtr> students = studentsInRoom(nodes);
    const qsizetype count = students.size();
    // With nobody to place, the tiles keep the frames they had.
    if (count == 0)
        return;
    const double regionWidth = activeRegion.width();
    double width = regionWidth;
    double height = 0.75 * regionWidth;
    double rowStep = 0;
    // A region 802 wide gives two tiles of 400 by 300 with rows 301.5 apart; for five or more, 604
    // gives three of 200 by 150 with rows 152 apart. A lone student takes the whole width and
    // needs no row step.
    if (count >= 2 && count <= 4) {
        width = (regionWidth - 2) * 0.5;
        height = 0.75 * width;
        rowStep = height + 1.5;
    } else if (count >= 5) {
        width = (regionWidth - 4) / 3;
        height = 0.75 * width;
        rowStep = height + 2;
    }
    // Steps use the uncut width while frames are cut to whole points, so rounding can widen a gap
    // but never make tiles overlap.
    const double columnStep = width + 2;
    double x = activeRegion.x();
    double y = activeRegion.y();
    for (qsizetype i = 0; i < count; ++i) {
        students.at(i)->setVideoFrame(QRectF(x, y, std::trunc(width), std::trunc(height)));
        const bool newRow = count <= 4 ? i == 1 : (i + 1) % 3 == 0;
        if (newRow) {
            x = activeRegion.x();
            y += rowStep;
        } else {
            x += columnStep;
        }
    }
}

QSizeF ZQAllActiveLayout::getActiveSize(const QRectF& activeRegion) {
    // Four tiles have three gaps of 2 between them, hence the 6: a region 806 wide gives tiles of
    // 200 by 150.
    const double width = (activeRegion.width() - 6) * 0.25;
    return QSizeF(std::trunc(width), std::trunc(width * 3 * 0.25));
}

void ZQAllActiveLayout::layoutForNodes(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion,
                                       bool onStage) {
    if (!onStage) {
        // Going off stage covers absent students too, unlike going on, so a tile whose user has
        // left does not stay behind on stage.
        for (const ZQMVideoModePtr& node : nodes) {
            if (node && !node->isTeacher())
                node->resetVideoFrame();
        }
        return;
    }
    const QSizeF size = getActiveSize(activeRegion);
    const QList<ZQMVideoModePtr> students = studentsInRoom(nodes);
    double x = activeRegion.x();
    double y = activeRegion.y();
    for (qsizetype i = 0; i < students.size(); ++i) {
        const ZQMVideoModePtr& student = students.at(i);
        // Big mode is left in place, without a trip back to the slot, because the stage frame
        // follows at once.
        if (student->isBigVideoMode())
            student->resetBigMode();
        student->setVideoFrameForActive(QRectF(QPointF(x, y), size));
        // The first row holds four tiles, every later one three.
        if (i > 0 && i % 3 == 0) {
            x = activeRegion.x();
            y += size.height() + 2;
        } else {
            x += size.width() + 2;
        }
    }
}

void ZQDoubleClickLayoutForBC::doubleClickLayoutForNodes(const QList<ZQMVideoModePtr>& nodes,
                                                         const ZQMVideoModePtr& videoModel) {
    if (!videoModel)
        return;
    if (videoModel->isOnStage()) {
        videoModel->resetVideoFrame();
        return;
    }
    for (const ZQMVideoModePtr& node : nodes) {
        // Being in the signalling is not enough here: tiles outside the media room are passed
        // over, even the clicked one, which then does not open although the others still go back.
        // The teacher's tile takes part like the rest.
        if (!node || !node->isLiveKitOnline())
            continue;
        if (node == videoModel)
            node->doubleClickToRefreshLayout();
        else
            node->resetVideoFrame();
    }
}

std::unique_ptr<ZQActiveLayoutForBC> ZQClassroomVideoLayouts::makeActiveLayoutForBC() {
    return std::make_unique<ZQActiveGridForBC>();
}

void ZQClassroomVideoLayouts::allActiveLayout(const QList<ZQMVideoModePtr>& nodes, const QRectF& activeRegion,
                                              bool onStage) {
    ZQAllActiveLayout::layoutForNodes(nodes, activeRegion, onStage);
}

void ZQClassroomVideoLayouts::doubleClickLayoutForNodes(const QList<ZQMVideoModePtr>& nodes,
                                                        const ZQMVideoModePtr& videoModel) {
    ZQDoubleClickLayoutForBC::doubleClickLayoutForNodes(nodes, videoModel);
}

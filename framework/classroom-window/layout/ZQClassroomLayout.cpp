/*
 * Turns one content rectangle into the window's frames. A margin search in layoutForRect settles
 * the courseware and tile sizes, then the slots are stacked downwards and stored. The role classes
 * feed that search through the virtual coursewareRatio and itemVPercent, and afterwards map tile
 * indexes onto the stored slots. Until layoutForRect has succeeded once there are no slots, so
 * tile lookups give zero rectangles.
 */
#include "ZQClassroomLayout.h"

#include <QLoggingCategory>
#include <QWidget>
#include <cmath>

Q_LOGGING_CATEGORY(lcClassroomLayout, "tandeo.classroom.layout")

namespace {

bool isLayable(const QRectF& rect) {
    // An infinite height would make the content infinitely wide, leaving the free space below zero
    // at whatever margin the search tries.
    for (const double value : {rect.x(), rect.y(), rect.width(), rect.height()}) {
        if (!std::isfinite(value) || std::abs(value) > double(QWIDGETSIZE_MAX))
            return false;
    }
    return true;
}

} // namespace

ZQClassroomLayout::ZQClassroomLayout(quint64 itemCount, quint64 hideItemCount, double topBarHeight)
    : m_itemCount(itemCount == 0 ? 4 : itemCount)
    , m_hideItemCount(hideItemCount)
    , m_topBarHeight(topBarHeight) {}

void ZQClassroomLayout::measureRatio(const std::function<void(double, double, double)>& callback) const {
    if (callback)
        callback(coursewareRatio(), 0, 0);
}

double ZQClassroomLayout::itemVPercent(quint64 index) const {
    Q_UNUSED(index)
    return 1.0 / double(m_itemCount);
}

bool ZQClassroomLayout::layoutForRect(const QRectF& rect) {
    if (!isLayable(rect) || !std::isfinite(m_topBarHeight)) {
        qCWarning(lcClassroomLayout) << "no layout for" << rect;
        return false;
    }
    const double W = rect.width();
    const double H = rect.height();
    const double T = m_topBarHeight;
    const double n = double(m_itemCount);
    const double ratio = coursewareRatio();

    const double room = H - Padding - Padding - T;
    const double gaps = (n - 1) * Gap;

    // The margin grows from 20 until the content fits the width, or shrinks
    // to 4 at the least while there is room to spare; it never shrinks after
    // it grew. The last pass's figures are the result.
    double margin = FirstMargin;
    double shortfall = 0;
    double column = 0;
    double tiles = 0;
    double tileWidth = 0;
    double courseware = 0;
    double side = 0;
    m_marginPasses.clear();
    // With W 1000, H 600, T 40, four slots and a 4:3 courseware, margin 20 leaves 106.67 on either
    // side, so it shrinks to 4, where the column is 504, the tiles 162 wide and the side 80. With
    // W 830 margin 6 gives -1.67, so it returns to 8 and stops at 1.67: the recorded shortfall
    // keeps it from swinging between the two for ever.
    for (;;) {
        column = room - 2 * margin;
        tiles = column - gaps;
        tileWidth = itemVPercent(0) * tiles * 4.0 / 3.0;
        courseware = ratio * column;
        side = (W - tileWidth - courseware - Gap) * 0.5;
        if (m_marginPasses.size() < MaxRecordedPasses)
            m_marginPasses.append({margin, side});
        if (side < 0) {
            shortfall = side;
            margin += MarginStep;
            continue;
        }
        if (side > 0 && margin >= SmallestMargin + MarginStep && shortfall >= 0) {
            margin -= MarginStep;
            continue;
        }
        break;
    }

    const double top = T + Padding + margin;
    m_videoFrames.clear();
    const quint64 slotCount = m_itemCount + m_hideItemCount;
    double y = top;
    for (quint64 i = 0; i < slotCount; ++i) {
        const double height = itemVPercent(i) * tiles;
        m_videoFrames.append(QRectF(W - side - tileWidth, y, tileWidth, height));
        // Past the last visible slot the stacking restarts at the rectangle's bottom edge, so
        // hidden slots keep a full size but lie out of view.
        y = (i == m_itemCount - 1) ? rect.y() + H : y + height + Gap;
    }
    m_webViewFrame = QRectF(std::trunc(rect.x() + side), top, std::trunc(courseware), std::trunc(column));
    m_topBarFrame = QRectF(0, 0, W, T);
    return true;
}

QRectF ZQClassroomLayout::slot(quint64 index) const {
    if (index >= quint64(m_videoFrames.size()))
        return QRectF();
    return m_videoFrames.at(qsizetype(index));
}

QRectF ZQClassroomLayout::frameAtIndex(quint64 index) const {
    return slot(index);
}

QRectF ZQCLayoutForTeacher::frameAtIndex(quint64 index) const {
    if (index > 0)
        return slot(index - 1);
    // On a courseware 747 wide the own tile is 150 by 112.5, while activeRegion starts 157 in,
    // just clear of it.
    const QRectF ppt = frameOfPPT();
    const double width = ppt.width() * OwnTileShare;
    return QRectF(ppt.topLeft(), QSizeF(width, 3 * width * 0.25));
}

QRectF ZQCLayoutForTeacher::activeRegion() const {
    const QRectF ppt = frameOfPPT();
    const double cut = ppt.width() * StageCut;
    return QRectF(ppt.x() + cut, ppt.y(), ppt.width() - cut, ppt.height());
}

std::unique_ptr<ZQCLayoutForStudent> ZQCLayoutForStudent::forDisguise(quint64 hideItemCount,
                                                                      double topBarHeight) {
    auto layout = std::make_unique<ZQCLayoutForStudent>(3, hideItemCount, topBarHeight);
    layout->m_isDisguise = true;
    return layout;
}

double ZQCLayoutForStudent::itemVPercent(quint64 index) const {
    if (!m_isDisguise)
        return ZQClassroomLayout::itemVPercent(index);
    // Two shares of 0.35 and one of 0.3 add up to 1, so the three visible slots and their gaps
    // fill the column exactly.
    return index == 2 ? 0.3 : 0.35;
}

QRectF ZQCLayoutForStudent::frameAtIndex(quint64 index) const {
    // In the mock single-student class the third slot is the card shelf.
    if (m_isDisguise && index >= 2)
        return slot(index + 1);
    return slot(index);
}

QRectF ZQCLayoutForStudent::frameForCard() const {
    return m_isDisguise ? slot(2) : QRectF();
}

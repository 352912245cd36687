/*
 * Turns a width and a height into slot frames, filled row by row; the rectangle's own position is
 * ignored, so frames are measured from (0, 0).
 */
#include "ZQNCardLayoutTool.h"

void ZQNCardLayoutTool::layoutForRect(const QRectF& rect) {
    const qreal width = rect.width();
    const qreal height = rect.height();
    m_radioW = width / BaseWidth;
    const qreal cardWidth = CardWidth * m_radioW;
    const qreal cardHeight = CardHeight * m_radioW;
    const qreal gapX = (width - 4 * cardWidth) / 5;
    const qreal gapY = (height - 2 * cardHeight) / 3;
    m_allFrames.clear();
    // At 213 × 164 the gaps are 9 and 10, so slot 5 (column 1, row 1) starts at (60, 87).
    for (int i = 0; i < SlotCount; ++i)
        m_allFrames.append(QRectF((i % 4) * (cardWidth + gapX) + gapX, (i / 4) * (cardHeight + gapY) + gapY,
                                  cardWidth, cardHeight));
}

QRectF ZQNCardLayoutTool::cardFrameAtIndex(qsizetype index) const {
    if (index < 0 || index >= m_allFrames.size())
        return {};
    return m_allFrames.at(index);
}

#pragma once

#include <QList>
#include <QRectF>

// The card shelf's eight slots: two rows of four cards of 42 × 67 at a shelf
// width of 213, scaled with the width, with equal gaps around them.
class ZQNCardLayoutTool {
public:
    static constexpr int SlotCount = 8;
    static constexpr qreal BaseWidth = 213;
    static constexpr qreal CardWidth = 42;
    static constexpr qreal CardHeight = 67;

    void layoutForRect(const QRectF& rect);
    // The zero rectangle outside 0-7 or before any layout.
    QRectF cardFrameAtIndex(qsizetype index) const;

    qreal radioW() const { return m_radioW; }
    QList<QRectF> allFrames() const { return m_allFrames; }

private:
    qreal m_radioW = 0;
    QList<QRectF> m_allFrames;
};

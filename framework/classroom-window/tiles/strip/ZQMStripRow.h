#pragma once

#include <QRectF>
#include <QSizeF>

// The lower row of a tile's user strip, shared by the live and the replayed
// tile: the pen colour at the left, the name beside it up to the star counter
// (or the edge), and the counter's box at the right on the pen's centre line.
// Sizes scale by r, the strip's width over the reference tile's, at most 1.
struct ZQMStripRow {
    static constexpr qreal LabelFont = 12;

    QRectF pen;
    QRectF name;
    // The counter's box in the strip; the star and the count inside the box.
    QRectF starBox;
    QRectF star;
    QRectF count;

    static ZQMStripRow layout(const QSizeF& strip, qreal r, bool withCounter, qreal nameHeight,
                              const QSizeF& countSize) {
        constexpr qreal PenLeft = 14;
        constexpr qreal PenBottom = 6;
        constexpr qreal PenSide = 20;
        constexpr qreal NameGap = 5;
        constexpr qreal NameRight = 10;
        constexpr qreal NameRightBesideCounter = 75;
        constexpr qreal CounterRight = 10;
        constexpr qreal StarSide = 20;
        constexpr qreal CountGap = 5;

        const qreal w = strip.width();
        ZQMStripRow row;
        row.pen = QRectF(PenLeft * r, strip.height() - PenBottom * r - PenSide * r, PenSide * r, PenSide * r);
        const qreal centreY = row.pen.center().y();
        const qreal nameLeft = row.pen.right() + NameGap;
        const qreal nameRight = w - (withCounter ? NameRightBesideCounter * r : NameRight);
        row.name = QRectF(nameLeft, centreY - nameHeight / 2, nameRight - nameLeft, nameHeight);

        const qreal star = StarSide * r;
        const qreal boxWidth = star + CountGap * r + countSize.width();
        row.starBox = QRectF(w - CounterRight - boxWidth, centreY - star / 2, boxWidth, star);
        row.star = QRectF(0, 0, star, star);
        row.count = QRectF(QPointF(star + CountGap * r, (star - countSize.height()) / 2), countSize);
        return row;
    }
};

/*
 * Checks that converting a path adds a line back to the start when its last figure is open, adds
 * nothing when it is closed already, and gives no value for a path without elements.
 */
#include "ui/ZQCGPath.h"

#include <QPainterPath>
#include <gtest/gtest.h>

TEST(ZQCGPathTest, ClosesAnOpenLastFigureOnce) {
    EXPECT_FALSE(ZQCGPath::quartzPath(QPainterPath()).has_value());

    QPainterPath line(QPointF(0, 1));
    line.lineTo(10, 1);
    const auto closedLine = ZQCGPath::quartzPath(line);
    ASSERT_TRUE(closedLine.has_value());
    ASSERT_EQ(closedLine->elementCount(), 3);
    EXPECT_EQ(QPointF(closedLine->elementAt(2)), QPointF(0, 1));

    QPainterPath triangle(QPointF(0, 0));
    triangle.lineTo(10, 0);
    triangle.lineTo(0, 10);
    triangle.closeSubpath();
    EXPECT_EQ(ZQCGPath::quartzPath(triangle)->elementCount(), triangle.elementCount());

    QPainterPath curve(QPointF(0, 0));
    curve.cubicTo(1, 5, 9, 5, 10, 0);
    const auto closedCurve = ZQCGPath::quartzPath(curve);
    EXPECT_EQ(closedCurve->elementCount(), curve.elementCount() + 1);
    EXPECT_EQ(QPointF(closedCurve->elementAt(closedCurve->elementCount() - 1)), QPointF(0, 0));

    // A move alone has no line to close, so one element remains.
    QPainterPath lonelyMove(QPointF(3, 3));
    EXPECT_EQ(ZQCGPath::quartzPath(lonelyMove)->elementCount(), 1);
}

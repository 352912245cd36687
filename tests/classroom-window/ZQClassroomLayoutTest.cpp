/*
 * Checks the geometry that the classroom layouts compute for a window rectangle: courseware, seat
 * column, own tile, active region and card shelf. A test builds a layout from a seat count and a
 * top bar height, calls layoutForRect, and only then reads the frames, since they are the result
 * of that call. The margin search is checked through its recorded passes as well as its outcome,
 * so a change to its start, step or floor shows up even where the final frames would agree.
 */
#include "classroom-window/layout/ZQClassroomLayout.h"

#include <QLoggingCategory>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The expected values are written with few decimals, so a comparison has to allow for their
// rounding.
constexpr double Near = 0.01;

void expectRect(const QRectF& actual, const QRectF& expected) {
    // A failed EXPECT_NEAR names one number only; the trace adds the whole rectangle it belongs
    // to.
    SCOPED_TRACE(testing::Message() << "rect (" << actual.x() << ", " << actual.y() << ", " << actual.width()
                                    << ", " << actual.height() << ")");
    EXPECT_NEAR(actual.x(), expected.x(), Near);
    EXPECT_NEAR(actual.y(), expected.y(), Near);
    EXPECT_NEAR(actual.width(), expected.width(), Near);
    EXPECT_NEAR(actual.height(), expected.height(), Near);
}

// The margins of the search in order, and the sign of the room each left.
QString passes(const ZQClassroomLayout& layout) {
    QStringList list;
    // A room of exactly zero prints as plus, because it still fits.
    for (const auto& pass : layout.marginPasses())
        list << QStringLiteral("%1%2").arg(pass.first).arg(pass.second < 0 ? "-" : "+");
    return list.join(QLatin1Char(' '));
}

TEST(ClassroomLayout, TeachersWindowWithFourSeats) {
    ZQCLayoutForTeacher layout(4, 32);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 1280, 800)));
    // The search starts at 20 and, when that leaves too little room, climbs by 2 to the first
    // margin that fits. A larger margin lowers the courseware and the tiles, and as their
    // proportions are fixed they get narrower too, which is what frees the width.
    EXPECT_EQ(passes(layout), "20- 22- 24- 26- 28+");
    EXPECT_NEAR(layout.marginPasses().last().second, 2.79, Near);
    expectRect(layout.frameOfTopBar(), QRectF(0, 0, 1280, 32));
    // With margin 28 the content starts at 32 + 24 + 28 = 84 and ends 24 + 28 above the bottom, so
    // 800 - 84 - 52 = 664 is left.
    expectRect(layout.frameOfPPT(), QRectF(2, 84, 1053, 664));
    ASSERT_EQ(layout.videoFrames().size(), 4);
    // Four tiles and three gaps of 6 fill the courseware's height: (664 - 18) / 4 = 161.5, so the
    // tops are 167.5 apart.
    const double ys[] = {84, 251.5, 419, 586.5};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectRect(layout.videoFrames().at(i), QRectF(1061.88, ys[i], 215.333, 161.5));
        // Index 0 is the own tile; the students' tiles take the slots from index 1.
        expectRect(layout.frameAtIndex(quint64(i) + 1), layout.videoFrames().at(i));
    }
    // The own tile lies over the courseware's top left corner and scales with its width: 300 *
    // 1053 / 1494 = 211.45. The active region is the rest to its right, up to the courseware's
    // edge at 1055.
    expectRect(layout.frameAtIndex(0), QRectF(2, 84, 211.45, 158.58));
    expectRect(layout.activeRegion(), QRectF(223.31, 84, 831.69, 664));
    EXPECT_TRUE(layout.frameForCard().isNull());
    EXPECT_TRUE(layout.frameAtIndex(5).isNull());
    EXPECT_TRUE(layout.isForTeacher());
}

TEST(ClassroomLayout, TeachersWindowWithSixSeatsShrinksToFourAndBackToSix) {
    ZQCLayoutForTeacher layout(6, 32);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 1280, 800)));
    // Here 20 fits, so the search goes down by 2 as long as there is room. At 4 there is none, so
    // it steps back once and 6 is recorded a second time as the result.
    EXPECT_EQ(passes(layout), "20+ 18+ 16+ 14+ 12+ 10+ 8+ 6+ 4- 6+");
    expectRect(layout.frameOfPPT(), QRectF(0, 62, 1122, 708));
    // What a student's tile and the own tile tell the page as their slots.
    EXPECT_EQ(std::trunc(layout.frameAtIndex(1).width()), 150);
    // Five gaps leave (708 - 30) / 6 = 113 for a tile, and 113 * 4 / 3 = 150.67 is cut to 150.
    EXPECT_EQ(std::trunc(layout.frameAtIndex(1).height()), 113);
    EXPECT_EQ(std::trunc(layout.frameAtIndex(0).width()), 225);
    EXPECT_EQ(std::trunc(layout.frameAtIndex(0).height()), 168);
}

TEST(ClassroomLayout, TeachersStageForATallCourseware) {
    // A courseware 942 high is 1494 wide: the own tile 300 x 225, the stage 314 in and 1180 wide.
    ZQCLayoutForTeacher layout(4, 32);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 2400, 1030)));
    EXPECT_EQ(layout.marginPasses().last().first, 4);
    expectRect(layout.frameOfPPT(), QRectF(layout.frameOfPPT().x(), 60, 1494, 942));
    EXPECT_NEAR(layout.frameAtIndex(0).width(), 300, Near);
    EXPECT_NEAR(layout.frameAtIndex(0).height(), 225, Near);
    EXPECT_NEAR(layout.activeRegion().x() - layout.frameOfPPT().x(), 314, Near);
    EXPECT_NEAR(layout.activeRegion().width(), 1180, Near);
}

TEST(ClassroomLayout, MockSingleStudentWithHiddenSlotsAndTheCardShelf) {
    const auto layout = ZQCLayoutForStudent::forDisguise(3, 32);
    ASSERT_TRUE(layout->layoutForRect(QRectF(0, 0, 1440, 900)));
    EXPECT_EQ(passes(*layout), "20+ 18+ 16+ 14+ 12+ 10- 12+");
    EXPECT_NEAR(layout->marginPasses().at(5).second, -0.2, Near);
    EXPECT_NEAR(layout->marginPasses().last().second, 3.4, Near);
    expectRect(layout->frameOfPPT(), QRectF(3, 68, 1061, 796));
    expectRect(layout->activeRegion(), layout->frameOfPPT());
    const QList<QRectF>& frames = layout->videoFrames();
    ASSERT_EQ(frames.size(), 6);
    // Two gaps of 6 leave 796 - 12 = 784 for the three visible slots, which do not share it
    // equally.
    EXPECT_NEAR(frames[0].height(), 0.35 * 784, Near);
    EXPECT_NEAR(frames[2].height(), 0.3 * 784, Near);
    // The hidden slots lie below the window, stacked 6 apart.
    EXPECT_EQ(frames[3].y(), 900);
    EXPECT_NEAR(frames[4].y(), 900 + frames[3].height() + 6, Near);
    // The card shelf is the third visible slot; tiles from index 2 go one further down.
    expectRect(layout->frameForCard(), frames[2]);
    expectRect(layout->frameAtIndex(1), frames[1]);
    expectRect(layout->frameAtIndex(2), frames[3]);
    // Six slots less the shelf serve five tiles, so index 5 is the first without a frame.
    EXPECT_TRUE(layout->frameAtIndex(5).isNull());
    EXPECT_TRUE(layout->isDisguise());
}

TEST(ClassroomLayout, StudentsWindowTakesTheTeacherAndEveryStudent) {
    ZQCLayoutForStudent layout(5, 32);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 1280, 800)));
    EXPECT_EQ(layout.videoFrames().size(), 5);
    // With no card shelf in the column no index is shifted, so index and slot agree.
    for (quint64 i = 0; i < 5; ++i)
        expectRect(layout.frameAtIndex(i), layout.videoFrames().at(qsizetype(i)));
    EXPECT_TRUE(layout.frameForCard().isNull());
    double ratio = 0;
    layout.measureRatio([&](double value, double, double) { ratio = value; });
    EXPECT_DOUBLE_EQ(ratio, 4.0 / 3.0);
    // The column's bottom lies its margin and 24 above the window's bottom.
    const QRectF last = layout.videoFrames().last();
    EXPECT_NEAR(800 - last.bottom(), 24 + layout.marginPasses().last().first, Near);
}

TEST(ClassroomLayout, AWideWindowStopsShrinkingAtFour) {
    ZQCLayoutForStudent layout(5, 32);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 3000, 800)));
    // The floor of 4 still fits, so the search ends on it without the step back that a failed pass
    // causes.
    EXPECT_EQ(passes(layout), "20+ 18+ 16+ 14+ 12+ 10+ 8+ 6+ 4+");
}

TEST(ClassroomLayout, NoSeatsCountAsFour) {
    ZQClassroomLayout layout(0, 32);
    EXPECT_EQ(layout.itemCount(), 4u);
    EXPECT_DOUBLE_EQ(layout.itemVPercent(3), 0.25);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 1280, 800)));
    EXPECT_EQ(layout.videoFrames().size(), 4);
    EXPECT_TRUE(layout.activeRegion().isNull());
    EXPECT_TRUE(layout.frameAtIndex(4).isNull());
}

TEST(ClassroomLayout, RefusesRectanglesTheSearchCannotEndOn) {
    QLoggingCategory::setFilterRules(QStringLiteral("tandeo.classroom.layout.warning=false"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ZQCLayoutForTeacher layout(4, 32);
    ASSERT_TRUE(layout.layoutForRect(QRectF(0, 0, 1280, 800)));
    const QRectF before = layout.frameOfPPT();
    // The last height is finite, but the margin would have to climb by 2 to about 5e14 before the
    // courseware got narrow enough for 1280.
    for (const QRectF& rect : {QRectF(0, 0, nan, 800), QRectF(0, 0, 1280, inf), QRectF(0, 0, 1280, -inf),
                               QRectF(nan, 0, 1280, 800), QRectF(0, 0, 1280, 1e15)}) {
        SCOPED_TRACE(testing::Message() << rect.width() << " x " << rect.height());
        EXPECT_FALSE(layout.layoutForRect(rect));
        // A refused call leaves the frames of the last accepted one in place.
        EXPECT_EQ(layout.frameOfPPT(), before);
    }
    QLoggingCategory::setFilterRules(QString());
}

TEST(ClassroomLayout, DegenerateSizesStillEnd) {
    // The flat size has no height left even at margin 20 (100 - 32 - 48 - 40 = -20), and the tall
    // one drives the margin into the thousands. Only the end of the search and the slot count are
    // checked, not the frames.
    for (const QSizeF& size : {QSizeF(0, 0), QSizeF(10000, 100), QSizeF(100, 10000), QSizeF(1, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        ZQCLayoutForTeacher teacher(6, 32);
        EXPECT_TRUE(teacher.layoutForRect(QRectF(QPointF(0, 0), size)));
        EXPECT_EQ(teacher.videoFrames().size(), 6);
        const auto student = ZQCLayoutForStudent::forDisguise(3, 32);
        EXPECT_TRUE(student->layoutForRect(QRectF(QPointF(0, 0), size)));
    }
}

} // namespace

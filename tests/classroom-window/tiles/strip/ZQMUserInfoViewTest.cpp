/*
 * Resizes a user strip through a range of tile widths and compares the frames, font sizes and
 * texts of its children with worked values. The scale is width / 168, capped at 1, and the marker,
 * the star and the name and counter fonts follow it. The fixture keeps one strip in a shown
 * window, and setWidth() triggers each new layout. configureStar() brings in the counter and with
 * it a different right edge for the name, so tests that need the counter call it before the first
 * width is set.
 */
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "GrabArtefact.h"
#include "TextFit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using ZQMTileFrame::frame;

// A strip over a tile of the given width, 4:3, shown so that it lays out.
class Strip : public ::testing::Test {
protected:
    // The strip is a child of the window, which deletes it. A failed wait here is fatal and skips
    // the test body, as the isVisible() checks need a window that is really shown.
    void SetUp() override {
        window.resize(400, 300);
        strip = new ZQMUserInfoView(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void setWidth(qreal width) { ZQMTileFrame::setFrame(strip, QRectF(0, 0, width, width * 0.75)); }

    QWidget window;
    ZQMUserInfoView* strip = nullptr;
};

TEST_F(Strip, ScalesWithItsWidthUpToTheReference) {
    struct Case {
        qreal width;
        qreal radio;
        qreal pen;
        int font;
    };
    // 126 / 168 gives 0.75, so the marker is 20 × 0.75 = 15 and the font 12 × 0.75 = 9. 336 would
    // give 2 but stays at 1.
    const Case cases[] = {{84, 0.5, 10, 6}, {126, 0.75, 15, 9}, {168, 1, 20, 12}, {336, 1, 20, 12}};
    strip->configureStar();
    for (const Case& c : cases) {
        setWidth(c.width);
        const qreal h = strip->height();
        const qreal r = c.radio;
        EXPECT_DOUBLE_EQ(strip->radio(), r) << c.width;
        // The marker's bottom edge stays 6 × r above the strip's: at width 84 it starts at (7, h -
        // 13) and measures 10 × 10.
        EXPECT_EQ(frame(strip->viewColor()), QRectF(14 * r, h - 6 * r - c.pen, c.pen, c.pen)) << c.width;
        EXPECT_EQ(frame(strip->imgStar()).size(), QSizeF(c.pen, c.pen)) << c.width;
        EXPECT_EQ(strip->labName()->font().pixelSize(), c.font) << c.width;
        EXPECT_EQ(strip->countLabel()->font().pixelSize(), c.font) << c.width;
        // The counter stands 10 from the right edge, on the name's centre line.
        const QRectF holder = frame(strip->starHolder());
        EXPECT_DOUBLE_EQ(holder.right(), c.width - 10) << c.width;
        EXPECT_DOUBLE_EQ(holder.center().y(), frame(strip->viewColor()).center().y()) << c.width;
        // The name leaves 75 × r for the counter.
        EXPECT_DOUBLE_EQ(frame(strip->labName()).right(), c.width - 75 * r) << c.width;
        // The gap of 5 after the marker does not scale. At width 84 the name runs from 7 + 10 + 5
        // = 22 to 84 - 37.5 = 46.5.
        EXPECT_DOUBLE_EQ(frame(strip->labName()).left(), 14 * r + c.pen + 5) << c.width;
        // The shadow, the stage count and its backdrop never scale.
        EXPECT_EQ(frame(strip->imgShadow()), QRectF(0, 0, c.width, h - 2)) << c.width;
        EXPECT_EQ(frame(strip->starCountImgShadow()), QRectF(c.width - 42, 0, 42, 43)) << c.width;
        EXPECT_EQ(strip->labStageCount()->font().pixelSize(), 15) << c.width;
    }
}

TEST_F(Strip, ReadsOneBeforeItsFirstLayout) {
    ZQMUserInfoView fresh;
    EXPECT_DOUBLE_EQ(fresh.radio(), 1);
    EXPECT_EQ(fresh.labName()->font().pixelSize(), 12);
    EXPECT_EQ(frame(fresh.viewColor()).size(), QSizeF(20, 20));
    // A width of 0 stores 0, which reads 1 and lays nothing out again.
    fresh.setRadio(0.5);
    // The marker stays at the 10 × 10 left by 0.5; a layout at scale 1 would have made it 20 × 20.
    fresh.setRadio(0);
    EXPECT_DOUBLE_EQ(fresh.radio(), 1);
    EXPECT_EQ(frame(fresh.viewColor()).size(), QSizeF(10, 10));
}

TEST_F(Strip, WithoutCounterTheNameKeepsTenPointsFromTheRight) {
    // The last width is smaller than the one before, so shrinking is covered as well as growing.
    for (const qreal width : {84.0, 336.0, 120.0}) {
        setWidth(width);
        EXPECT_DOUBLE_EQ(frame(strip->labName()).right(), width - 10) << width;
        EXPECT_TRUE(strip->starHolder()->isHidden());
    }
}

TEST_F(Strip, ShowsCountsNameAndStageCount) {
    strip->configureStar();
    setWidth(168);
    strip->starArrival(0);
    EXPECT_EQ(strip->countLabel()->text(), QStringLiteral("0"));
    strip->starArrival(123);
    EXPECT_EQ(strip->countLabel()->text(), QStringLiteral("123"));

    // Setting the number does not show it; only showStageCount() does, together with the backdrop.
    strip->refreshStageCount(3);
    EXPECT_EQ(strip->labStageCount()->text(), QStringLiteral("3"));
    EXPECT_FALSE(strip->labStageCount()->isVisible());
    strip->showStageCount();
    EXPECT_TRUE(strip->labStageCount()->isVisible());
    EXPECT_TRUE(strip->starCountImgShadow()->isVisible());
    strip->hideStageCount();
    EXPECT_FALSE(strip->labStageCount()->isVisible());
    EXPECT_FALSE(strip->starCountImgShadow()->isVisible());

    // A null name shows as four asterisks rather than as a blank label.
    strip->showName(QString());
    EXPECT_EQ(strip->labName()->text(), QStringLiteral("****"));
    // A long name ends in an ellipsis within its room.
    strip->showName(QStringLiteral("Alexandra Konstantinopoulou-Smith"));
    // At width 168 the name has only 93 - 39 = 54 points, so the label shows a shortened text
    // while fullText() keeps the whole name.
    EXPECT_TRUE(strip->labName()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(strip->labName()->fullText(), QStringLiteral("Alexandra Konstantinopoulou-Smith"));
    EXPECT_EQ(TestSupport::textFitProblems(strip), QStringList());
}

TEST_F(Strip, SurvivesEmptyAndHugeTiles) {
    strip->configureStar();
    strip->showName(QStringLiteral("Mia"));
    // At width 1 the fixed gap of 5 alone exceeds the tile, so the name has no room left.
    for (const qreal width : {0.0, 10000.0, 1.0}) {
        setWidth(width);
        EXPECT_LE(strip->radio(), 1);
    }
}

} // namespace

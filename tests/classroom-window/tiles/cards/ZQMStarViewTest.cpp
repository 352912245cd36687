/*
 * Checks a star counter in two ways: how its number is aligned and placed, and how its picture
 * bounces when a star is won. The first test sets counts directly and compares text, alignment and
 * frames. The second plays the bounce step by step through a manual driver, so the scale can be
 * read at chosen moments without waiting for real time.
 */
#include "classroom-window/tiles/cards/ZQMStarView.h"
#include "GrabArtefact.h"
#include "ManualAnimationDriver.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"

#include <QLabel>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

TEST(StarView, AlignsItsCount) {
    ZQMStarView star;
    star.resize(80, 40);
    struct Case {
        quint64 count;
        const char* text;
        Qt::Alignment alignment;
    };
    // The switch comes with the second digit: 9 is still centred, 10 already starts at the left.
    const Case cases[] = {{0, "0", Qt::AlignCenter},
                          {9, "9", Qt::AlignCenter},
                          {10, "10", Qt::AlignLeft | Qt::AlignVCenter},
                          {123, "123", Qt::AlignLeft | Qt::AlignVCenter}};
    for (const Case& c : cases) {
        star.setCount(c.count);
        EXPECT_EQ(star.count(), c.count);
        EXPECT_EQ(star.countLabel()->text(), QLatin1String(c.text));
        EXPECT_EQ(star.countLabel()->alignment(), c.alignment) << c.count;
    }
    star.normalStar();
    EXPECT_EQ(star.countLabel()->text(), QStringLiteral("0"));
    // The star is 18 points square, 8 inside the centred holder; the number
    // 2 points to its right.
    EXPECT_EQ(ZQMTileFrame::frame(star.imgStar()), QRectF(8, 8, 18, 18));
    const QRectF number = ZQMTileFrame::frame(star.countLabel());
    // 8 of margin, 18 of star and 2 of gap put the number's left edge at 28.
    EXPECT_DOUBLE_EQ(number.left(), 8 + 18 + 2);
    EXPECT_EQ(star.countLabel()->palette().color(QPalette::WindowText), QColor(255, 221, 0));
    EXPECT_EQ(star.countLabel()->font().pixelSize(), 13);
}

TEST(StarView, ABounceInHalfASecond) {
    ManualAnimationDriver driver;
    QWidget window;
    window.resize(100, 60);
    auto* star = new ZQMStarView(&window);
    star->resize(100, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    star->starAquiredBy(5);
    EXPECT_EQ(star->countLabel()->text(), QStringLiteral("5"));
    QVariantAnimation* bounce = star->bounce();
    ASSERT_NE(bounce, nullptr);
    EXPECT_EQ(bounce->duration(), 500);
    EXPECT_EQ(bounce->loopCount(), 1);
    // The keys lie a third of the run apart, at 0, about 167, about 333 and 500 ms. Whole
    // milliseconds miss the thirds slightly, hence the tolerance of 0.02 below.
    const qreal keys[] = {1.0, 1.5, 0.8, 1.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(bounce->keyValueAt(i / 3.0).toDouble(), keys[i]) << i;
    driver.play(0);
    EXPECT_NEAR(star->imgStar()->imageScale(), 1.0, 0.02);
    driver.play(167);
    EXPECT_NEAR(star->imgStar()->imageScale(), 1.5, 0.02);
    TestSupport::saveGrab(&window, QStringLiteral("star-view-bouncing"));
    driver.play(166);
    EXPECT_NEAR(star->imgStar()->imageScale(), 0.8, 0.02);
    // 167 + 166 + 200 = 533, past the duration of 500, so the animation ends on its last key.
    driver.play(200);
    EXPECT_DOUBLE_EQ(star->imgStar()->imageScale(), 1.0);
    // Played once, the bounce is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(star->bounce(), nullptr);

    // The star's frame, where a flying star lands.
    const QRectF at = star->locationInView(&window);
    EXPECT_EQ(at.size(), QSizeF(18, 18));
    // An arrival sets the number without starting a bounce, unlike starAquiredBy().
    star->starsArrival(7);
    EXPECT_EQ(star->countLabel()->text(), QStringLiteral("7"));
    EXPECT_EQ(star->bounce(), nullptr);
}

} // namespace

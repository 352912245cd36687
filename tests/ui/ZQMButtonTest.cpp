/*
 * Drives a ZQMButton through hover, selection, colour changes and its scale animation. The fixture
 * sends enter and leave events straight to the button instead of moving the pointer, and steps the
 * animation clock by hand. Tests that expect a hover effect call activate() first, because the
 * button ignores hover while its window is inactive.
 */
#include "ui/ZQMButton.h"
#include "SteppedClock.h"
#include "ui/ZQAnimationClock.h"
#include "ui/ZQControlHelpers.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ZQMButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 100);
        // The window is the parent and deletes the button, so the fixture keeps a plain pointer.
        button = ZQMButton::withImageName("help_icon_normal", "help_icon_hover", ZQBundle::framework(),
                                          &window, clock);
        button->setImgSelected(Math::imageByName("help_icon_selected", ZQBundle::framework()));
        button->setGeometry(10, 10, 32, 32);
    }
    void activate() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void enter() {
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }
    // Copies of one image share a cache key until one of them is changed, so equal keys mean the
    // same image without comparing pixels.
    qint64 shown() const { return button->image().cacheKey(); }

    SteppedClock clock; // outlives the button
    // Members are destroyed in reverse order: the window goes before the clock and takes the
    // button with it.
    QWidget window;
    ZQMButton* button = nullptr;
};

TEST_F(ZQMButtonTest, HoverSwapsImagesUnlessSelected) {
    activate();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(button->backgroundColor().isValid());

    enter();
    EXPECT_EQ(shown(), button->imgHover().cacheKey());
    leave();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());

    button->setSelected(true);
    EXPECT_EQ(shown(), button->imgSelected().cacheKey());
    // Selection outranks hover, so neither entering nor leaving may replace the selected image.
    enter();
    EXPECT_EQ(shown(), button->imgSelected().cacheKey());
    leave();
    EXPECT_EQ(shown(), button->imgSelected().cacheKey());

    button->setSelected(false);
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
}

TEST_F(ZQMButtonTest, ColoursAndMissingImages) {
    activate();
    button->setColorHover(Qt::blue);
    button->setColorNormal(Qt::gray);
    EXPECT_FALSE(button->backgroundColor().isValid()); // setters alone change nothing shown
    enter();
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::blue));
    // Reads a rendered pixel, since backgroundColor() alone would not show that the colour is
    // painted.
    EXPECT_EQ(button->grab().toImage().pixelColor(1, 1), QColor(Qt::blue));
    leave();
    EXPECT_EQ(button->backgroundColor(), QColor(Qt::gray));

    // Without a hover image the normal one stays while the pointer is over the button.
    button->resetImageName("help_icon_normal", "no_such_image", ZQBundle::framework());
    enter();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
}

TEST_F(ZQMButtonTest, NoHoverWhileTheWindowIsInactive) {
    button->setColorHover(Qt::blue);
    // activate() is left out on purpose: the window was never shown, so the event must change
    // neither image nor colour.
    enter();
    EXPECT_EQ(shown(), button->imgNormal().cacheKey());
    EXPECT_FALSE(button->backgroundColor().isValid());
}

TEST_F(ZQMButtonTest, AutoScaleBouncesOnEnter) {
    activate();
    enter();
    EXPECT_EQ(button->scale(), 1.0);
    leave();

    button->setAutoScale(true);
    enter();
    QList<qreal> scales{button->scale()};
    // Frames through the bounce until well after its 0.45 s have passed.
    for (int ms = 0; ms < 700; ms += 10) {
        // 70 steps of 10 ms make 700 ms. With the value read right after enter(), the list ends up
        // with 71 scales.
        clock.step(10);
        scales << button->scale();
    }
    EXPECT_EQ(button->scale(), 1.0);
    // Some frame must exceed 1.0, or nothing bounced; the other two limits keep the whole movement
    // between 0.9 and 1.2.
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.0);
    EXPECT_LE(*std::max_element(scales.begin(), scales.end()), 1.2);
    EXPECT_GE(*std::min_element(scales.begin(), scales.end()), 0.9);
    // At rest the button asks for no more frames.
    EXPECT_FALSE(clock.runsFrames());
}

} // namespace

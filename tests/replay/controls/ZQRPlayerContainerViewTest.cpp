/*
 * Drives the replay controls' container in a real window under manual time, and checks both what
 * its bar shows and what it asks of its delegate. The fixture builds the window, and its time
 * helper steps delayed calls and slides together, so hiding after five seconds needs no real
 * waiting. A recording delegate logs calls in order and supplies the value that the button's
 * picture depends on. Mouse events go either through the window, to reach whatever lies under a
 * point, or straight to the button or slider under test.
 */
#include "replay/controls/ZQRPlayerContainerView.h"
#include "GrabArtefact.h"
#include "ManualAnimationDriver.h"
#include "ManualTimerSource.h"
#include "TextFit.h"
#include "replay/controls/ZQRPlayerControlView.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQMButton.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Logs calls as text in the order they come, so one list shows both sequence and arguments. A test
// sets `answer` before the click, since the button's picture is chosen from it.
class ScreenStandIn : public QObject, public ZQRPlayerControlDelegate {
public:
    uint btnActionClick() override {
        calls << QStringLiteral("btnActionClick");
        return answer;
    }
    void seekTo(double fraction) override { calls << QStringLiteral("seekTo %1").arg(fraction); }
    void progressShouldBlock() override { calls << QStringLiteral("progressShouldBlock"); }
    void progressShouldRelease() override { calls << QStringLiteral("progressShouldRelease"); }
    uint answer = 0;
    QStringList calls;
};

class ReplayControls : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1024, 688);
        container = new ZQRPlayerContainerView(&window, timers);
        container->setGeometry(0, 80, 1024, 608);
        window.show();
        // Clicks go through the native window, which has to exist first. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ZQRPlayerControlView* bar() const { return container->playerControl(); }
    // Time passes for the delayed calls and the slides alike. An animation
    // that never ends keeps Qt's animation timer running: started again, it
    // would take the manual clock's whole time for the first step of a slide.
    void pass(int ms) {
        if (keepTicking.state() != QAbstractAnimation::Running) {
            keepTicking.setDuration(1000);
            keepTicking.setLoopCount(-1);
            keepTicking.start();
        }
        // Counts in whole steps of 50 ms: 350 makes seven steps, while 120 would be rounded up to
        // 150. Small steps let a timer that falls due midway start its slide near the right moment
        // instead of after the whole span.
        for (int done = 0; done < ms; done += 50) {
            timers.advance(50);
            animations.play(50);
        }
    }
    void press(QPoint inContainer = QPoint(500, 200)) {
        // Sent to the window rather than to the container, so Qt picks the widget under the point
        // as for a real click. The default (500, 200) becomes (500, 280) in the window, well above
        // the bar.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, container->mapTo(&window, inContainer));
    }
    // Compared as QImage, whose equality goes by content.
    QImage buttonImage() const { return bar()->btnAction()->imgNormal().toImage(); }
    static QImage image(const char* name) {
        return Math::imageByName(QLatin1String(name), ZQBundle::framework()).toImage();
    }

    // Members are destroyed in reverse order: the window, with the container in it, goes while the
    // timer source and the animation driver still exist. Keep both declared before it.
    ManualAnimationDriver animations;
    QVariantAnimation keepTicking;
    ManualTimerSource timers;
    QWidget window;
    ZQRPlayerContainerView* container = nullptr;
};

TEST_F(ReplayControls, BarHidesFiveSecondsAfterItWasLastNeeded) {
    EXPECT_EQ(bar()->geometry(), QRect(0, 608 - 84, 1024, 84));
    TestSupport::saveGrab(&window, QStringLiteral("replay-controls-first"));
    pass(4000);
    press();
    // Now 8950 ms from the start but 4950 from the press: a bar still shown means the press began
    // the five seconds anew. The next 100 ms cross the limit.
    pass(4950);
    EXPECT_TRUE(container->isShown());
    EXPECT_FALSE(container->isHiding());
    pass(100);
    EXPECT_TRUE(container->isHiding());
    // A press while it slides away changes nothing.
    press();
    pass(350);
    EXPECT_FALSE(container->isShown());
    EXPECT_FALSE(container->isHiding());
    // Hidden, the bar's top lies on the container's bottom edge. The slide also leaves it 50 high
    // instead of 84, so shown again it stands at 608 - 50 = 558.
    EXPECT_EQ(bar()->geometry(), QRect(0, 608, 1024, 50));

    press();
    pass(100);
    EXPECT_TRUE(container->isShowing());
    pass(300);
    EXPECT_TRUE(container->isShown());
    EXPECT_EQ(bar()->geometry(), QRect(0, 558, 1024, 50));
    TestSupport::saveGrab(&window, QStringLiteral("replay-controls-shown"));
    // This is 5300 ms after the press that brought the bar back, so the five seconds run from a
    // later moment than that press.
    pass(4900);
    EXPECT_TRUE(container->isShown());
    EXPECT_FALSE(container->isHiding());
    pass(500);
    EXPECT_FALSE(container->isShown());
}

TEST_F(ReplayControls, ShowWhileShownAndHideWhileHiddenDoNothing) {
    container->showControl();
    pass(400);
    EXPECT_FALSE(container->isShowing());
    // A slide would have left the bar 50 high, so 84 shows that none ran.
    EXPECT_EQ(bar()->height(), 84);
    container->hideControl();
    pass(400);
    EXPECT_FALSE(container->isShown());
    container->hideControl();
    pass(400);
    EXPECT_FALSE(container->isHiding());
    EXPECT_EQ(bar()->geometry(), QRect(0, 608, 1024, 50));
}

TEST_F(ReplayControls, ButtonFollowsTheScreen) {
    const QImage play = image("replay_btn_play");
    const QImage pause = image("replay_btn_pause");
    // Two equal pictures, or two that failed to load, would make the comparisons below
    // meaningless.
    ASSERT_NE(play, pause);
    EXPECT_EQ(buttonImage(), play);
    // Begins with 0 to move away from the first play picture, and ends with 0 so that the click
    // without a delegate starts from pause.
    for (uint state : {0u, 1u, 4u, 7u, 0u}) {
        container->changeBtnState(state);
        EXPECT_EQ(buttonImage(), state == 0 ? pause : play) << state;
    }

    // Without the screen the button changes nothing.
    QTest::mouseClick(bar()->btnAction(), Qt::LeftButton);
    EXPECT_EQ(buttonImage(), pause);
    ScreenStandIn screen;
    container->setDelegate(&screen);
    // The button shows pause here, so an answer of 1 has to turn it to play.
    screen.answer = 1;
    QTest::mouseClick(bar()->btnAction(), Qt::LeftButton);
    EXPECT_EQ(buttonImage(), play);
    screen.answer = 0;
    // Asks the delegate just as a click does, hence the second entry in the log.
    container->playAutomatically();
    EXPECT_EQ(buttonImage(), pause);
    EXPECT_EQ(screen.calls, (QStringList{"btnActionClick", "btnActionClick"}));
}

TEST_F(ReplayControls, TimesAndProgress) {
    EXPECT_EQ(bar()->labTimeStart()->text(), " 00:00 ");
    EXPECT_EQ(bar()->labTimeEnd()->text(), " 00:00 ");
    container->refreshTime(QStringLiteral("01:15"), QStringLiteral("100:00"));
    EXPECT_EQ(bar()->labTimeStart()->text(), "01:15");
    EXPECT_EQ(bar()->labTimeEnd()->text(), "100:00");
    // The same texts again leave the labels alone.
    bar()->labTimeStart()->setText(QStringLiteral("touched"));
    container->refreshTime(QStringLiteral("01:15"), QStringLiteral("100:00"));
    EXPECT_EQ(bar()->labTimeStart()->text(), "touched");
    container->refreshTime(QString(), QStringLiteral("100:00"));
    EXPECT_EQ(bar()->labTimeStart()->text(), "****");

    container->seekToPercent(0.5);
    QSlider* slider = bar()->sliderProgress();
    EXPECT_DOUBLE_EQ(bar()->sliderFraction(), 0.5);
    // The knob stands in the middle of the slider.
    QStyleOptionSlider option;
    // Copies general widget state such as the rectangle and palette. Range, position and
    // orientation must be filled in by hand, or the style would place the knob for a default
    // slider.
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.orientation = Qt::Horizontal;
    const QRect knob =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    EXPECT_NEAR(knob.center().x(), slider->width() / 2.0, 2);
    EXPECT_EQ(TestSupport::textFitProblems(bar()), QStringList());
}

// Holding the slider stops the display following the teacher; letting it go
// seeks everyone there and tells the page.
TEST_F(ReplayControls, DraggingTheSliderSeeks) {
    ScreenStandIn screen;
    container->setDelegate(&screen);
    QSlider* slider = bar()->sliderProgress();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(4, slider->height() / 2));
    QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_EQ(screen.calls.size(), 3) << qPrintable(screen.calls.join(", "));
    EXPECT_EQ(screen.calls[0], "progressShouldBlock");
    // The prefix accepts 0.70 up to just under 0.80, which leaves room around the 3/4 point.
    EXPECT_TRUE(screen.calls[1].startsWith("seekTo 0.7")) << qPrintable(screen.calls[1]);
    EXPECT_EQ(screen.calls[2], "progressShouldRelease");
}

// A press on the track beside the knob seeks to where it lands, as a drag
// does; the wheel moves nothing.
TEST_F(ReplayControls, PressOnTheTrackSeeksWhereItLands) {
    ScreenStandIn screen;
    container->setDelegate(&screen);
    // Puts the knob in the middle, so that the first press lands left of it and the second right
    // of it.
    container->seekToPercent(0.5);
    QSlider* slider = bar()->sliderProgress();
    for (const double at : {0.2, 0.8}) {
        SCOPED_TRACE(at);
        screen.calls.clear();
        QTest::mouseClick(slider, Qt::LeftButton, {},
                          QPoint(qRound(slider->width() * at), slider->height() / 2));
        ASSERT_EQ(screen.calls.size(), 3) << qPrintable(screen.calls.join(", "));
        EXPECT_EQ(screen.calls[0], "progressShouldBlock");
        ASSERT_TRUE(screen.calls[1].startsWith("seekTo ")) << qPrintable(screen.calls[1]);
        // Skips the seven characters of "seekTo ", so "seekTo 0.2" is read as 0.2.
        EXPECT_NEAR(screen.calls[1].mid(7).toDouble(), at, 0.03);
        EXPECT_EQ(screen.calls[2], "progressShouldRelease");
        EXPECT_NEAR(bar()->sliderFraction(), at, 0.03);
    }

    screen.calls.clear();
    const double before = bar()->sliderFraction();
    const QPointF point(slider->width() / 2.0, slider->height() / 2.0);
    // The knob stands near 0.8, away from both ends, so a notch either way would have room to move
    // it.
    for (const int notches : {1, -1}) {
        QWheelEvent wheel(point, slider->mapToGlobal(point), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &wheel);
    }
    EXPECT_EQ(bar()->sliderFraction(), before);
    EXPECT_TRUE(screen.calls.isEmpty()) << qPrintable(screen.calls.join(", "));
}

TEST_F(ReplayControls, BufferingChangesApplyInOrderAfterTheEvent) {
    container->showBuffering(true);
    EXPECT_TRUE(container->imgAnimation()->isHidden());
    QCoreApplication::processEvents();
    EXPECT_TRUE(container->imgAnimation()->isVisible());
    // Centred in the container: (1024 - 100) / 2 = 462 and (608 - 100) / 2 = 254.
    EXPECT_EQ(container->imgAnimation()->geometry(), QRect(462, 254, 100, 100));
    container->showBuffering(true);
    // Both changes are pending together; applied out of order, they would leave the picture
    // visible.
    container->showBuffering(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(container->imgAnimation()->isHidden());
}

} // namespace

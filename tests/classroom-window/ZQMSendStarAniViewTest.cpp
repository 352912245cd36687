/*
 * Moves the star animation through time by hand and checks its scale, position, completion and
 * removal, then the burst of ring and particles around it. Time has three sources that are moved
 * separately: setCurrentTime for the Qt animations, the stepped clock for the particles' frames,
 * and the manual timers for switching the emitter on and off. A test has to bring each one to the
 * moment it looks at. The view removes itself by a deferred delete, so the tests hold it in a
 * QPointer and send that event themselves.
 */
#include "classroom-window/star/ZQMSendStarAniView.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "SteppedClock.h"
#include "classroom-window/star/ZQGradientLayer.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

class StarFlyIn : public ::testing::Test {
protected:
    void SetUp() override {
        window.setProperty("flipped", true);
        window.resize(1280, 800);
    }

    // A star from the window's centre into the target; its clock stands still
    // until the test moves it.
    QPointer<ZQMSendStarAniView> fly(const QRectF& target) {
        auto* star = new ZQMSendStarAniView(QRectF(window.rect()), clock, timers, &window, 7);
        star->show();
        star->showStarAnimationFromPoint(QRectF(window.rect()).center(), target, [this] { ++completions; });
        // The call above has started the group. Paused, it no longer follows real time but still
        // obeys setCurrentTime.
        star->animation()->pause();
        return star;
    }

    QWidget window;
    SteppedClock clock;
    ManualTimerSource timers;
    int completions = 0;
};

TEST_F(StarFlyIn, GrowsPulsesAndFliesIntoTheTarget) {
    const QRectF target(100, 200, 100, 75);
    QPointer<ZQMSendStarAniView> star = fly(target);
    QParallelAnimationGroup* flight = star->animation();
    EXPECT_EQ(flight->duration(), 3000);
    struct Step {
        int ms;
        double scale;
        QPointF position;
    };
    const QPointF centre(640, 400);
    // The star grows for a second, pulses until 2000 and then flies while it shrinks. Halfway
    // through the flight, at 2500, the scale is (0.85 + 0.5) / 2 = 0.675 and x is (640 + 170) / 2
    // = 405.
    for (const Step& step :
         {Step{0, 0, centre}, Step{500, 0.5, centre}, Step{1000, 1, centre}, Step{1400, 0.85, centre},
          Step{1700, 0.9, centre}, Step{2000, 0.85, centre}, Step{2500, 0.675, QPointF(405, 318.75)}}) {
        SCOPED_TRACE(step.ms);
        flight->setCurrentTime(step.ms);
        EXPECT_NEAR(star->starScale(), step.scale, 1e-6);
        EXPECT_NEAR(star->starPosition().x(), step.position.x(), 0.01);
        EXPECT_NEAR(star->starPosition().y(), step.position.y(), 0.01);
    }
    EXPECT_EQ(completions, 0);
    // Reaching the full duration makes Qt stop the group, so the completion runs within this call.
    // The removal is only posted, which is why the star can still be read below.
    flight->setCurrentTime(3000);
    // Twenty points right of the target's centre, as wide as the target.
    EXPECT_EQ(star->starPosition(), QPointF(170, 237.5));
    EXPECT_DOUBLE_EQ(star->starScale(), 0.5);
    EXPECT_EQ(star->starFrame().width(), target.width());
    EXPECT_EQ(completions, 1);
    // The view takes itself away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(star);
    // Destroying the view after a finished flight must not run the completion a second time.
    EXPECT_EQ(completions, 1);
}

TEST_F(StarFlyIn, EndsAtTheTargetsWidth) {
    // The star is 200 wide at scale 1, so a target of 300 makes it end enlarged, at 1.5.
    for (const double width : {200.0, 100.0, 300.0}) {
        SCOPED_TRACE(width);
        QPointer<ZQMSendStarAniView> star = fly(QRectF(10, 10, width, width * 0.75));
        star->animation()->setCurrentTime(3000);
        EXPECT_DOUBLE_EQ(star->starScale(), width / 200);
        delete star;
    }
}

TEST_F(StarFlyIn, ACompletionRunsOnceAlsoWhenStoppedEarly) {
    QPointer<ZQMSendStarAniView> stopped = fly(QRectF(0, 0, 100, 75));
    stopped->animation()->setCurrentTime(1000);
    // Qt emits finished() only when an animation reaches its end, so a completion tied to that
    // signal alone would be lost here, at 1000 of 3000.
    stopped->animation()->stop();
    EXPECT_EQ(completions, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(completions, 1);

    // A view taken away in flight ends the flight too.
    QPointer<ZQMSendStarAniView> dropped = fly(QRectF(0, 0, 100, 75));
    delete dropped;
    // This completion ran during the delete, so a completion cannot count on the view still being
    // whole.
    EXPECT_EQ(completions, 2);

    // Without a completion the view still goes.
    auto* bare = new ZQMSendStarAniView(QRectF(window.rect()), clock, timers, &window, 7);
    QPointer<ZQMSendStarAniView> plain(bare);
    bare->showStarAnimationFromPoint(QPointF(640, 400), QRectF(0, 0, 100, 75), {});
    bare->animation()->stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(plain);
}

TEST_F(StarFlyIn, TheBurstRingAndItsParticles) {
    QPointer<ZQMSendStarAniView> star = fly(QRectF(100, 200, 100, 75));
    ZQAnimationLayer* burst = star->animationLayer();
    ASSERT_TRUE(burst);
    // The layer is a 400 square around the star's start: 640 - 200 = 440 and 400 - 200 = 200. The
    // ring and the emitter below are in the layer's own coordinates, where the centre is (200,
    // 200).
    EXPECT_EQ(burst->geometry(), QRect(440, 200, 400, 400));
    EXPECT_EQ(burst->ringPath().boundingRect(), QRectF(30, 30, 340, 340));
    EXPECT_EQ(burst->emitterPosition(), QPointF(200, 200));
    // The ring has an animation of its own, which is held separately from the flight.
    burst->ringAnimation()->pause();
    burst->ringAnimation()->setCurrentTime(300);
    EXPECT_DOUBLE_EQ(burst->ringScale(), 0.5);
    // The line thins evenly from 100 to nothing over 800 ms, which gives 62.5 here.
    EXPECT_DOUBLE_EQ(burst->ringLineWidth(), 100 - 100 * 300.0 / 800);

    // The particles start 0.5 s in, ten a second, and go with the emitter 1.3 s later.
    clock.step(100);
    EXPECT_TRUE(burst->particles().isEmpty());
    timers.advance(500);
    EXPECT_TRUE(burst->isEmitting());
    for (int frame = 0; frame < 3; ++frame)
        clock.step(100);
    // 0.8 s in: the ring at its widest and thinning, the first particles out.
    burst->ringAnimation()->setCurrentTime(700);
    star->animation()->setCurrentTime(800);
    TestSupport::saveGrab(&window, QStringLiteral("star_burst"));
    // With the three frames before, these make one second of emission, hence at most ten births.
    // Lifetimes differ, so only one survivor is required.
    for (int frame = 0; frame < 7; ++frame)
        clock.step(100);
    // Ten born; the short-lived and the shrunk ones already gone.
    EXPECT_GE(burst->particles().size(), 1);
    EXPECT_LE(burst->particles().size(), 10);
    for (const ZQAnimationLayer::Particle& particle : burst->particles()) {
        const double speed = std::hypot(particle.velocity.x(), particle.velocity.y());
        EXPECT_GE(speed, 110);
        EXPECT_LE(speed, 190);
        EXPECT_GE(particle.scale, 0);
    }
    timers.advance(1300);
    EXPECT_FALSE(burst->isEmitting());
    // Particles still alive go at once when the emitter stops; they do not live out their time.
    EXPECT_TRUE(burst->particles().isEmpty());
    burst->ringAnimation()->setCurrentTime(800);
    EXPECT_EQ(burst->ringLineWidth(), 0);
    star->animation()->setCurrentTime(2600);
    TestSupport::saveGrab(&window, QStringLiteral("star_in_flight"));
}

TEST(StarRing, RadialColourFromYellowToOrange) {
    const QRadialGradient gradient = ZQGradientLayer::gradientFor(QRectF(0, 0, 400, 300));
    // The corners lie 250 from the centre, so a radius of 300 covers the whole rectangle.
    EXPECT_EQ(gradient.center(), QPointF(200, 150));
    EXPECT_EQ(gradient.radius(), 300);
    ASSERT_EQ(gradient.stops().size(), 2);
    // QColor also compares the colour model, so the stops are converted to RGB first.
    EXPECT_EQ(gradient.stops().first().second.toRgb(), QColor(255, 255, 3));
    EXPECT_EQ(gradient.stops().last().second.toRgb(), QColor(247, 139, 2));
    EXPECT_EQ(gradient.spread(), QGradient::PadSpread);
}

} // namespace

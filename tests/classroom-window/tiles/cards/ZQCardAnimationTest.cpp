/*
 * Checks the card that plays an animated picture over a tile and hides itself after three seconds.
 * Time moves only through ManualTimerSource, so both the frame changes and the hiding are tested
 * to the millisecond. The hiding itself also needs the real event loop, so tests first advance the
 * clock and then wait in hiddenSoon. A URL that yields no picture still shows the card, as a bare
 * veil.
 */
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/cards/ZQMAnimatedImageView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const char* const Cards[] = {"card_help",  "card_positive", "card_cooperate",     "card_creative",
                             "card_honor", "card_leave",    "card_disturb_class", "card_time"};

QUrl cardUrl(const char* name) {
    return QUrl(QStringLiteral("qrc:/tandeo/images/%1.apng").arg(QLatin1String(name)));
}

class CardAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        card = new ZQCardAnimation(timers, &window);
        ZQMTileFrame::setFrame(card, QRectF(20, 20, 240, 180));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The card hides a turn of the loop after its time is up.
    bool hiddenSoon() {
        return QTest::qWaitFor([this] { return card->isHidden(); }, 1000);
    }

    // Declared before the window, so the timers outlive the card, which the window deletes as its
    // child.
    ManualTimerSource timers;
    QWidget window;
    ZQCardAnimation* card = nullptr;
};

TEST_F(CardAnimation, NoPictureShowsTheVeilForThreeSeconds) {
    EXPECT_TRUE(card->isHidden());
    card->showAnimationBy(QUrl());
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->imgAnimation()->image().isNull());
    QImage shown(card->size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    // DrawChildren without the window background leaves the image transparent beneath the veil, so
    // the pixel gives the veil's own colour and its alpha of one half.
    card->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor veil = shown.pixelColor(5, 5);
    EXPECT_NEAR(veil.red(), 19, 2);
    EXPECT_NEAR(veil.green(), 22, 2);
    EXPECT_NEAR(veil.blue(), 26, 2);
    EXPECT_NEAR(veil.alphaF(), 0.5, 0.01);
    TestSupport::saveGrab(&window, QStringLiteral("card-veil"));
    timers.advance(2999);
    // Gives a hide that came too early the chance to take effect; without it the next check could
    // pass by mistake.
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->isVisible());
    timers.advance(1);
    EXPECT_TRUE(hiddenSoon());
}

TEST_F(CardAnimation, ALaterCardGetsItsFullThreeSeconds) {
    card->showAnimationBy(cardUrl("card_help"));
    timers.advance(1000);
    card->showAnimationBy(cardUrl("card_honor"));
    // This is 3999 ms after the first card. Had its timer survived, the card would have gone at
    // 3000, only 2000 ms into the second one.
    timers.advance(2999);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->imgAnimation()->imageURL(), cardUrl("card_honor"));
    timers.advance(1);
    EXPECT_TRUE(hiddenSoon());
    EXPECT_TRUE(card->imgAnimation()->image().isNull());
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(CardAnimation, EveryCardPlaysItsFrames) {
    for (const char* name : Cards) {
        card->showAnimationBy(cardUrl(name));
        ZQMAnimatedImageView* view = card->imgAnimation();
        ASSERT_GT(view->animation().frames.size(), 1) << name;
        EXPECT_EQ(view->currentFrame(), 0) << name;
        // Half way through, the picture shows a later frame, fitted to the view.
        int elapsed = 0;
        for (int i = 0; i < view->animation().frames.size() / 2; ++i)
            elapsed += view->animation().frames.at(i).delayMs;
        // The delays of the first half of the frames add up to the start of the middle frame: with
        // four frames, the delays of 0 and 1 lead to frame 2.
        timers.advance(elapsed);
        EXPECT_EQ(view->currentFrame(), view->animation().frames.size() / 2) << name;
        // A square picture fitted to 240 by 180 is 180 wide, which leaves (240 - 180) / 2 = 30 on
        // each side.
        EXPECT_EQ(view->imageRect(), QRectF(30, 0, 180, 180)) << name;
        TestSupport::saveGrab(&window, QStringLiteral("card-%1").arg(QLatin1String(name)));
        card->stopAnimation();
        EXPECT_EQ(view->currentFrame(), -1) << name;
        EXPECT_TRUE(view->image().isNull()) << name;
    }
}

TEST_F(CardAnimation, BrokenOrMissingPicturesShowTheVeilAlone) {
    for (const QUrl& url :
         {QUrl(QStringLiteral("qrc:/tandeo/images/no_such_card.apng")),
          QUrl(QStringLiteral("https://example.com/card.apng")),
          QUrl::fromLocalFile(QStringLiteral(TANDEO_SOURCE_DIR "/fuzz/corpus/apng/huge-canvas.apng"))}) {
        card->showAnimationBy(url);
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(card->imgAnimation()->image().isNull()) << qPrintable(url.toString());
    }
    // A damaged file still plays the frames before the damage.
    card->showAnimationBy(
        QUrl::fromLocalFile(QStringLiteral(TANDEO_SOURCE_DIR "/fuzz/corpus/apng/truncated.apng")));
    // The URLs before this one left the image null, so a picture here can only come from the
    // damaged file.
    EXPECT_FALSE(card->imgAnimation()->image().isNull());
}

} // namespace

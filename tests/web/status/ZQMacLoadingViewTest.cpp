/*
 * Runs the loading animation on a clock moved by hand and checks its dots, pictures and painting.
 * A step advances text and picture together, but only when more than 0.6 s have passed since the
 * last one, so with 0.3 s ticks it comes on every third. Starting sets the time the first step is
 * measured from, and stopping clears it and ends the clock's frames.
 */
#include "web/status/ZQMacLoadingView.h"
#include "SteppedClock.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQControlHelpers.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

class LoadingStudentRole : public ZQRoleSource {
public:
    bool isTeacher() const override { return false; }
};

class LoadingView : public ::testing::Test {
protected:
    // One 0.3 s tick of the clock.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i)
            clock.step(ZQMacLoadingView::TickIntervalMs);
    }
    QImage picture() const { return view.animatedImageView()->pixmap().toImage(); }
    // Loads the expected picture by the view's own naming, so the comparison shows which index is
    // on screen. Two null images would compare equal, which is why the test also checks that the
    // first one loads.
    static QImage frame(qint64 index) {
        return Math::imageByName(ZQMacLoadingView::imageName(index), ZQBundle::framework()).toImage();
    }

    // The view takes the role and the clock when built, so both are declared before it and outlive
    // it.
    LoadingStudentRole role;
    SteppedClock clock;
    ZQMacLoadingView view{role, nullptr, clock};
};

TEST_F(LoadingView, StepsDotsAndPicturesWhileLoading) {
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(view.animatedImageIndex(), 1);
    EXPECT_EQ(picture(), frame(1));
    ASSERT_FALSE(frame(1).isNull());

    view.startLoading();
    EXPECT_TRUE(view.isLoading());
    EXPECT_EQ(view.lastAnimateTime(), clock.now());
    // 0.6 s is not yet more than 0.6 s: the step comes on the third tick.
    tick(2);
    EXPECT_EQ(view.englishLabel()->text(), "Loading .");
    tick();
    EXPECT_EQ(view.englishLabel()->text(), "Loading ..");
    EXPECT_EQ(view.animatedImageIndex(), 2);
    EXPECT_EQ(picture(), frame(2));

    // Each further step three ticks later: dots run to three and back to one,
    // pictures to six and back to one.
    const struct {
        const char* text;
        qint64 image;
    } steps[] = {{"Loading ...", 3}, {"Loading .", 4}, {"Loading ..", 5},
                 {"Loading ...", 6}, {"Loading .", 1}, {"Loading ..", 2}};
    // The dots repeat after 3 steps and the pictures after 6, so six steps cover both wraps.
    // Starting from two dots and picture 2, the fifth step is the first to bring picture 6 back to
    // 1.
    for (const auto& s : steps) {
        tick(3);
        EXPECT_EQ(view.englishLabel()->text(), s.text);
        EXPECT_EQ(view.animatedImageIndex(), s.image);
        EXPECT_EQ(picture(), frame(s.image));
    }

    view.stopLoading();
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(view.lastAnimateTime(), 0);
    EXPECT_FALSE(view.hasDisplayLink());
    EXPECT_FALSE(clock.runsFrames());
    tick(10);
    // Ten more ticks would have made three steps, so an unchanged index shows that stopping really
    // ended them.
    EXPECT_EQ(view.animatedImageIndex(), 2);
}

TEST_F(LoadingView, ARestartReplacesTheTickAndABusyPauseMakesOneStep) {
    view.startLoading();
    view.startLoading();
    tick(3);
    EXPECT_EQ(view.animatedImageIndex(), 2) << "one tick, not two";
    // A pause of 5 s is worth several steps, but the missed ones are not made up: the index goes
    // from 2 to 3 only.
    clock.step(5000);
    EXPECT_EQ(view.animatedImageIndex(), 3);
}

// The view paints white with its green texts and the picture in the middle.
TEST_F(LoadingView, PaintsWhiteWithTheContentCentred) {
    view.resize(600, 500);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    // The picture's geometry is relative to its parent, so the parent's position is added to
    // compare it with the middle of the 600 pixel wide view.
    const QRect picture =
        view.animatedImageView()->geometry().translated(view.animatedImageView()->parentWidget()->pos());
    EXPECT_NEAR(picture.center().x(), 300, 2);
    const QRect english = view.englishLabel()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge the
    // label's distance is counted from.
    EXPECT_EQ(english.top(),
              view.animatedImageView()->geometry().bottom() + 1 + ZQMacLoadingView::EnglishLabelTop);
    EXPECT_EQ(view.chineseLabel()->geometry().top(),
              view.animatedImageView()->geometry().bottom() + 1 + ZQMacLoadingView::ChineseLabelTop);
    bool green = false;
    // Smoothed text edges have mixed colours, so the scan looks for a single pixel of the exact
    // green and stops at the first.
    for (int y = 0; y < image.height() && !green; ++y)
        for (int x = 0; x < image.width() && !green; ++x)
            green = image.pixelColor(x, y) == QColor(0x46, 0xC6, 0x61);
    EXPECT_TRUE(green);
}

} // namespace

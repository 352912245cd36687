/*
 * Checks the strip that shows a user's name, colour and stars over a replay tile, and the factory
 * that picks a state view for a user. The fixture puts one strip in an exposed window; the tests
 * set its frame, name and star count, then read the frames, fonts and texts of its parts back.
 * configureStar adds the star counter to a strip and is not undone, so the tests call it at the
 * point where they want the counter.
 */
#include "replay/tiles/ZQRUserInfoView.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "TextFit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMPassThrough.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "replay/tiles/ZQRStateViews.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ZQMTileFrame::frame;

class ReplayStrip : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        // The window deletes the strip as its child, so the fixture keeps a plain pointer.
        strip = new ZQRUserInfoView(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The height follows at three quarters: 168 wide is 126 high, 84 wide is 63.
    void setWidth(qreal width) { ZQMTileFrame::setFrame(strip, QRectF(0, 0, width, width * 0.75)); }

    QWidget window;
    ZQRUserInfoView* strip = nullptr;
};

TEST_F(ReplayStrip, ScalesWithItsWidthUpToTheReference) {
    struct Case {
        qreal width;
        qreal radio;
        qreal pen;
        int font;
    };
    // The scale is width / 168, capped at 1: 84 gives 0.5, hence a swatch of 10 and a font of 6,
    // while 336 keeps the sizes of 168.
    const Case cases[] = {{84, 0.5, 10, 6}, {168, 1, 20, 12}, {336, 1, 20, 12}};
    // The plain pass comes first because the counter stays on the strip. The second pass also goes
    // from 336 back to 84, so the sizes must shrink again.
    for (bool counter : {false, true}) {
        if (counter)
            strip->configureStar();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << (counter ? " with counter" : ""));
            setWidth(c.width);
            const qreal h = strip->height();
            const qreal r = c.radio;
            EXPECT_DOUBLE_EQ(strip->radio(), r);
            // 84 wide: a 10 × 10 swatch 7 from the left and 3 above the bottom.
            EXPECT_EQ(frame(strip->viewColor()), QRectF(14 * r, h - 6 * r - c.pen, c.pen, c.pen));
            EXPECT_EQ(strip->labName()->font().pixelSize(), c.font);
            EXPECT_EQ(strip->countLabel()->font().pixelSize(), c.font);
            EXPECT_EQ(frame(strip->imgShadow()), QRectF(0, 0, c.width, h));
            // The gap of 5 does not scale: the name starts at 7 + 10 + 5 = 22 for 84 and at 14 +
            // 20 + 5 = 39 for 168.
            EXPECT_DOUBLE_EQ(frame(strip->labName()).left(), 14 * r + c.pen + 5);
            // Beside the counter the name ends 75 × r before the edge (37.5 at
            // 84), else 10 at every width.
            EXPECT_DOUBLE_EQ(frame(strip->labName()).right(), c.width - (counter ? 75 * r : 10));
            if (counter) {
                const QRectF box = frame(strip->starBox());
                EXPECT_DOUBLE_EQ(box.right(), c.width - 10);
                EXPECT_DOUBLE_EQ(box.center().y(), frame(strip->labName()).center().y());
                EXPECT_EQ(frame(strip->imgStar()), QRectF(0, 0, c.pen, c.pen));
                // This gap does scale: the count starts at 10 + 2.5 = 12.5 for 84 and at 25 for
                // 168.
                EXPECT_DOUBLE_EQ(frame(strip->countLabel()).left(), c.pen + 5 * r);
            }
        }
    }
}

TEST_F(ReplayStrip, ZeroWidthChangesNothing) {
    strip->configureStar();
    setWidth(84);
    const QRectF pen = frame(strip->viewColor());
    // A zero width reports scale 1 but resizes nothing: the swatch and the font keep their sizes
    // from 84 wide.
    ZQMTileFrame::setFrame(strip, QRectF(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(strip->radio(), 1);
    EXPECT_EQ(frame(strip->viewColor()).size(), pen.size());
    EXPECT_EQ(strip->labName()->font().pixelSize(), 6);

    ZQRUserInfoView fresh;
    EXPECT_DOUBLE_EQ(fresh.radio(), 1);
    EXPECT_EQ(fresh.labName()->font().pixelSize(), 12);
    EXPECT_EQ(fresh.starBox(), nullptr);
}

TEST_F(ReplayStrip, TextsAndStars) {
    setWidth(168);
    // The count arrives before the counter is configured, so the strip has to remember it.
    strip->starArrival(12);
    strip->configureStar();
    EXPECT_EQ(strip->countLabel()->text(), "12");
    strip->starArrival(0);
    EXPECT_EQ(strip->countLabel()->text(), "0");
    strip->showName(QString());
    EXPECT_EQ(strip->labName()->text(), "****");
    // At 168 wide the name has the 54 units from 39 to 93, too few for this text, so it is cut
    // with an ellipsis.
    strip->showName(QStringLiteral("Alexandra Konstantinopoulou-Smith"));
    EXPECT_TRUE(strip->labName()->text().endsWith(QChar(0x2026))) << qPrintable(strip->labName()->text());
    EXPECT_LT(frame(strip->labName()).right(), frame(strip->starBox()).left());
    EXPECT_EQ(TestSupport::textFitProblems(strip), QStringList());
    TestSupport::saveGrab(strip, QStringLiteral("replay-strip-168"));
}

// The strip lies over the tile's views; a press on the name or the star
// reaches what lies beneath.
TEST_F(ReplayStrip, PressesReachTheTile) {
    auto* tile = new QPushButton(&window);
    tile->setGeometry(0, 0, 168, 126);
    tile->show();
    // The button was made after the strip and would lie above it, so without this the clicks would
    // hit it directly and prove nothing.
    strip->raise();
    strip->configureStar();
    setWidth(168);
    strip->showName(QStringLiteral("Tom"));
    QSignalSpy pressed(tile, &QPushButton::pressed);
    for (QWidget* target :
         {static_cast<QWidget*>(strip->labName()), static_cast<QWidget*>(strip->imgStar())}) {
        const QPoint centre = target->mapTo(&window, target->rect().center());
        // Clicking the native window makes Qt look for the receiver; a click sent to the label
        // itself would skip that search.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    }
    EXPECT_EQ(pressed.count(), 2);
}

TEST(ReplayStateOverlay, FactoryPicksByRoleAndOwner) {
    PanelTestKit::Role role{false};
    ManualTimerSource timers;
    struct Case {
        const char* name;
        quint64 userId;
        quint64 role;
        quint64 ownerId;
        const char* className;
        bool counter;
        bool showsIcons;
    };
    // Role 1 gets the teacher view whether or not the ids match. For role 2 the user id is
    // compared with the owner's: 2 and 2 give the own view, 3 and 2 the classmate's.
    const Case cases[] = {
        {"teacher", 1, 1, 2, "ZQRSTStateView", false, true},
        {"teacher watching", 2, 1, 2, "ZQRSTStateView", false, true},
        {"own tile", 2, 2, 2, "ZQRStudentStateView", true, true},
        {"classmate", 3, 2, 2, "ZQRSSStateView", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 300);
        ZQMStateView* view =
            ZQRStateFactory::viewForUser(c.userId, c.role, c.ownerId, {role, timers}, &window);
        EXPECT_STREQ(view->metaObject()->className(), c.className);
        EXPECT_FALSE(view->isPlaceHolderUser());
        auto* strip = dynamic_cast<ZQRUserInfoView*>(view->viewUser());
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->starBox() != nullptr, c.counter);
        view->refreshStateBy(0x01);
        EXPECT_EQ(!view->arrayViews().isEmpty(), c.showsIcons);
    }
}

} // namespace

/*
 * Drives a video tile with synthetic mouse events and checks what it does and whom it tells. A
 * press decides the gesture: a move, a resize from a corner, or nothing at all, depending on what
 * the two delegates allow; the following moves change the frame and the release sends the closing
 * report. The delegates are recorders whose answers a test can change between events, even in
 * mid-gesture. Further tests cover status cards over the video, entry and exit of the cursor, and
 * the cursor's shape by zone.
 */
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "GrabArtefact.h"
#include "PanelTestKit.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/container/ZQMContainerFactory.h"
#include "ui/ZQStringHelpers.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using TileTestKit::sendMouse;
using TileTestKit::shows;

// A teacher's tile of a student, 200 × 150 at (300, 200) in a flipped parent,
// with delegates the test answers for, in a classroom whose active region is
// 1180 wide on a screen 1920 wide.
class Container : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(1600, 1000);
        parent.setProperty("flipped", true);
        // The screen's width is passed as a callback that reads the fixture's field, so a test can
        // change it after the container has been made.
        container = new ZQMVideoContainer(ZQMContainerFactory::statusForStudnetFromTeacher(roles), false, 1.0,
                                          &parent, [this] { return screenWidth; });
        container->setDelegate(&video);
        container->setDelegateTap(&tap);
        container->setFrame(QRectF(300, 200, 200, 150));
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // The points of all these helpers are in the parent's coordinates: with the tile at (300,
    // 200), (400, 300) is its centre.
    void press(const QPointF& at) { sendMouse(container, QEvent::MouseButtonPress, at); }
    void drag(const QPointF& to) { sendMouse(container, QEvent::MouseMove, to); }
    void release(const QPointF& at) { sendMouse(container, QEvent::MouseButtonRelease, at); }
    // The order Qt delivers: the second press of a double click arrives as the double-click event
    // itself, followed by a release of its own.
    void doubleClick(const QPointF& at) {
        press(at);
        release(at);
        sendMouse(container, QEvent::MouseButtonDblClick, at);
        release(at);
    }
    // A corner drag: press at the corner point, then move by (0, dy) in steps.
    void resizeFrom(const QPointF& corner, qreal dy) {
        press(corner);
        const int steps = 3;
        for (int i = 1; i <= steps; ++i)
            drag(corner + QPointF(0, dy * i / steps));
        release(corner + QPointF(0, dy));
    }

    PanelTestKit::Role roles{true};
    TileTestKit::TapDelegate tap;
    TileTestKit::VideoDelegate video;
    qreal screenWidth = 1920;
    // Destroyed before the delegates and the roles above it, so the container it owns never
    // outlives what it points to.
    QWidget parent;
    ZQMVideoContainer* container = nullptr;
};

TEST_F(Container, SmallStepsAddUpBeforeTheTileMoves) {
    press(QPointF(400, 300));
    drag(QPointF(401, 301));
    // One point each way is too little to start a move, so the frame stays and no "move" is
    // reported.
    EXPECT_EQ(container->frame(), QRectF(300, 200, 200, 150));
    release(QPointF(401, 301));
    EXPECT_EQ(container->frame(), QRectF(300, 200, 200, 150));
    // Every release of a movable tile reports its end, moved or not.
    EXPECT_EQ(video.names(), (QStringList{"began", "end"}));
    EXPECT_EQ(video.reports.last().point, QPointF(401, 301));
    EXPECT_EQ(tap.calls, QStringList{"videoViewMoveEnd"});

    video.reports.clear();
    press(QPointF(400, 300));
    drag(QPointF(401, 300));
    drag(QPointF(402.5, 300));
    // The step to 401 was held back but not lost: the tile moves by the whole 402.5 - 400 = 2.5
    // from the press, not just by the last 1.5.
    EXPECT_EQ(container->frame(), QRectF(302.5, 200, 200, 150));
    drag(QPointF(403, 301));
    // Once the tile is moving, a small step counts at once: half a point across and one down.
    EXPECT_EQ(container->frame(), QRectF(303, 201, 200, 150));
    release(QPointF(403, 301));
    EXPECT_EQ(video.names(), (QStringList{"began", "move", "move", "end"}));
    EXPECT_EQ(video.reports.at(1).point, QPointF(402.5, 300));
    // The release clears the state of the gesture, so the next press starts afresh.
    EXPECT_FALSE(container->userClick());
    EXPECT_FALSE(container->hasDragged());
}

TEST_F(Container, CornersAreTwentyFivePoints) {
    struct Case {
        QPointF at;
        ZQMVideoContainer::Zone zone;
    };
    // Points here are in the tile's own coordinates. The limit itself is outside: 24.9 is still a
    // corner, 25 is not. Both coordinates have to be near an edge, so (100, 5), halfway along the
    // top, is no corner. On the far side the corner begins beyond 200 - 25 = 175 and 150 - 25 =
    // 125.
    const Case cases[] = {
        {{5, 5}, ZQMVideoContainer::TopLeft},         {{195, 5}, ZQMVideoContainer::TopRight},
        {{5, 145}, ZQMVideoContainer::BottomLeft},    {{195, 145}, ZQMVideoContainer::BottomRight},
        {{24.9, 24.9}, ZQMVideoContainer::TopLeft},   {{25, 25}, ZQMVideoContainer::None},
        {{100, 5}, ZQMVideoContainer::None},          {{175.1, 125.1}, ZQMVideoContainer::BottomRight},
        {{190, 140}, ZQMVideoContainer::BottomRight}, {{100, 75}, ZQMVideoContainer::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(container->getStructWithPoint(c.at), c.zone) << c.at.x() << "," << c.at.y();

    // A press in a corner of a resizable tile starts a resize, not a move.
    video.scale = true;
    press(QPointF(495, 345));
    EXPECT_TRUE(container->scaleDragged());
    EXPECT_EQ(container->scaleType(), ZQMVideoContainer::BottomRight);
    // Even without a drag the resize is closed with its own end report, and no "began" or "end" of
    // a move is sent.
    release(QPointF(495, 345));
    EXPECT_EQ(video.names(), (QStringList{"scaleBegin", "scaleEnd"}));
    EXPECT_FALSE(container->scaleDragged());
}

TEST_F(Container, CornerResizesKeepFourToThree) {
    video.scale = true;
    video.move = false;
    struct Case {
        const char* name;
        QRectF start;
        QPointF corner;
        qreal dy;
        QRectF end;
    };
    // The corner opposite the dragged one stays put. Top left: the right edge stays at 210, so 240
    // wide would start at -30; x becomes 0, the width 210 and the height 157.5, which puts y at
    // 450 - 157.5 = 292.5. Top right: the bottom stays at 160, so the height is cut from 180 to
    // 160 and the width to 213.33.
    const Case cases[] = {
        {"bottom right, 30 down: 40 wider to the right",
         {300, 200, 200, 150},
         {498, 348},
         30,
         {300, 200, 240, 180}},
        {"bottom left, 30 down: 40 wider to the left",
         {300, 200, 200, 150},
         {302, 348},
         30,
         {260, 200, 240, 180}},
        {"top left past the left edge: x pinned, shrunk by the overshoot",
         {10, 300, 200, 150},
         {12, 302},
         -30,
         {0, 292.5, 210, 157.5}},
        {"top right above the top: y pinned, shrunk by 4/3 of the overshoot",
         {300, 10, 200, 150},
         {498, 12},
         -30,
         {300, 0, 200 + 40 - 20 * 4.0 / 3.0, 160}},
        {"no larger than the area", {300, 200, 200, 150}, {498, 348}, 2000, {300, 200, 1180, 885}},
        {"no smaller than 160 of 1180", {300, 200, 200, 150}, {498, 348}, -100, {300, 200, 160, 120}},
    };
    for (const Case& c : cases) {
        container->setFrame(c.start);
        resizeFrom(c.corner, c.dy);
        const QRectF end = container->frame();
        // The thirds in the widths and the stepwise drag leave rounding errors, hence a tolerance
        // instead of equality.
        EXPECT_NEAR(end.x(), c.end.x(), 1e-4) << c.name;
        EXPECT_NEAR(end.y(), c.end.y(), 1e-4) << c.name;
        EXPECT_NEAR(end.width(), c.end.width(), 1e-4) << c.name;
        EXPECT_NEAR(end.height(), c.end.height(), 1e-4) << c.name;
    }
    // The right edge goes at most to the screen's width from the parent's left edge.
    screenWidth = 600;
    container->setFrame(QRectF(300, 200, 200, 150));
    // 120 down asks for 270 high and 360 wide, but from x = 300 only 300 are left up to 600, so
    // the height is cut to 225.
    resizeFrom(QPointF(498, 348), 120);
    EXPECT_EQ(container->frame(), QRectF(300, 200, 300, 225));
    // Without an area nothing is left of the tile, and nothing breaks.
    video.area = QRectF();
    container->setFrame(QRectF(300, 200, 200, 150));
    resizeFrom(QPointF(302, 202), -10);
    // The minimum width gives way as well: the tile does not stay at 160.
    EXPECT_EQ(container->frame().size(), QSizeF(0, 0));
}

TEST_F(Container, AProhibitedDragAlertsAtTheRelease) {
    press(QPointF(400, 300));
    // Set after the press, so the gesture has begun as a permitted move and is stopped on the way.
    tap.prohibited = true;
    drag(QPointF(420, 300));
    EXPECT_TRUE(container->spliteDrgged());
    EXPECT_EQ(container->frame(), QRectF(300, 200, 200, 150));
    release(QPointF(420, 300));
    // The alert comes once, at the release, and takes the place of the usual end: neither "end"
    // nor "videoViewMoveEnd" is sent.
    EXPECT_EQ(tap.calls, QStringList{"showAlertIfNeed"});
    EXPECT_EQ(video.names(), QStringList{"began"});
    EXPECT_FALSE(container->spliteDrgged());

    // A press while prohibited sends no begin report.
    video.reports.clear();
    tap.calls.clear();
    press(QPointF(400, 300));
    EXPECT_TRUE(video.reports.isEmpty());
}

TEST_F(Container, DoubleClicksAskTheTapDelegate) {
    doubleClick(QPointF(400, 300));
    // The first press and release make a complete gesture with its own end. The double click then
    // asks for willSendToBack before it is told, and the closing release adds nothing, since no
    // press was taken before it.
    EXPECT_EQ(tap.calls, (QStringList{"videoViewMoveEnd", "willSendToBack", "videoViewDouleClick"}));
    EXPECT_EQ(video.names(), (QStringList{"began", "end", "doubleClick"}));

    tap.calls.clear();
    // With this answer the tap delegate is left out of the double click altogether.
    tap.respondsDoubleClick = false;
    doubleClick(QPointF(400, 300));
    EXPECT_FALSE(tap.calls.contains(QStringLiteral("willSendToBack")));
    EXPECT_FALSE(tap.calls.contains(QStringLiteral("videoViewDouleClick")));

    // While stage moves are prohibited, a double click alerts instead.
    tap.calls.clear();
    tap.respondsDoubleClick = true;
    tap.prohibited = true;
    doubleClick(QPointF(400, 300));
    // Exactly one: the press and release before it had no drag, so they raise no alert of their
    // own.
    EXPECT_EQ(tap.calls.count(QStringLiteral("showAlertIfNeed")), 1);
    EXPECT_FALSE(tap.calls.contains(QStringLiteral("willSendToBack")));
}

TEST_F(Container, GesturesWithoutDelegatesDoNothing) {
    container->setDelegate(nullptr);
    container->setDelegateTap(nullptr);
    press(QPointF(400, 300));
    drag(QPointF(450, 350));
    release(QPointF(450, 350));
    doubleClick(QPointF(400, 300));
    // A drag of 50 points would have moved the tile if the delegates were there to allow it.
    EXPECT_EQ(container->frame(), QRectF(300, 200, 200, 150));
    EXPECT_FALSE(container->userClick());

    container->setDelegateTap(&tap);
    container->setDelegate(&video);
    // Gestures are the left button's.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // A release names its button but no longer lists it among those held down, hence the
        // different third argument for the two types.
        QMouseEvent right(type, QPointF(100, 100), QPointF(400, 300), QPointF(400, 300), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(container, &right);
    }
    EXPECT_TRUE(video.reports.isEmpty());
    EXPECT_TRUE(tap.calls.isEmpty());

    // A tap delegate that does not respond: no press is taken.
    tap.responds = false;
    // Both delegates are set again here, so it is the tap delegate's answer alone that stops the
    // press and its "began" report.
    press(QPointF(400, 300));
    EXPECT_FALSE(container->userClick());
    EXPECT_TRUE(video.reports.isEmpty());
}

TEST_F(Container, StatusCardsCoverTheVideo) {
    // Hides the fixture's delegate of the same name for the rest of this test. The container takes
    // the widget into its own video area, which then owns it.
    auto* video = new QWidget;
    container->configureVideo(video);
    EXPECT_EQ(video->parentWidget(), container->viewVideoContainer());
    const auto cardShown = [this] { return container->imgPlaceholder()->isVisible(); };

    // "4" beats "1" and hides the render host.
    container->refreshStatusBy(0x05);
    EXPECT_TRUE(cardShown());
    EXPECT_TRUE(video->isHidden());
    EXPECT_TRUE(shows(container->imgPlaceholder()->image(), QStringLiteral("status_camera_close")));
    EXPECT_EQ(container->labTitle()->fullText(),
              ZQLocalize::localizeStates(roles, "State_Behavior_Not_Friendly"));
    TestSupport::saveGrab(container, QStringLiteral("container-teacher-sees-student-camera-off"));

    // Absence is the placeholder's, not a card.
    container->refreshStatusBy(0x02);
    EXPECT_FALSE(cardShown());
    // Without a card the video comes back, so hiding it under a card is undone by the next status.
    EXPECT_FALSE(video->isHidden());
    EXPECT_TRUE(container->imgPlaceholder()->image().isNull());

    // The card's picture is 0.3 of the tile high and square.
    container->refreshStatusBy(0x04);
    // 0.3 of the height of 150 is 45.
    EXPECT_EQ(container->imgPlaceholder()->size(), QSize(45, 45));
    // A second video replaces the first.
    auto* second = new QWidget;
    container->configureVideo(second);
    // The replaced video is deleted later, not at once, and no event loop runs here, so the
    // pending deletion is carried out by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(container->viewVideoContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(Container, EntryAndExitAreToldOnlyInTheActiveWindowAndNotDuringADrag) {
    // A second tile to the right of the first, with delegates of its own.
    TileTestKit::TapDelegate otherTap;
    TileTestKit::VideoDelegate otherVideo;
    auto* other = new ZQMVideoContainer(ZQMContainerFactory::statusForStudnetFromTeacher(roles), false, 1.0,
                                        &parent, [this] { return screenWidth; });
    other->setDelegate(&otherVideo);
    other->setDelegateTap(&otherTap);
    other->setFrame(QRectF(600, 200, 200, 150));
    other->show();
    parent.activateWindow();
    // Entries are told only in the active window, so the test cannot go on until the activation
    // has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    QWindow* window = parent.windowHandle();
    // Parks the cursor outside both tiles, so the next move is a real entry; what this step itself
    // may report is cleared.
    QTest::mouseMove(window, QPoint(100, 100));
    tap.calls.clear();

    // The first tile is dragged across the second and let go there.
    QTest::mouseMove(window, QPoint(400, 275));
    // These events go to the window, not to the tile, so that Qt itself works out which widget is
    // entered or left.
    EXPECT_EQ(tap.calls, QStringList{"cursorMoveInVideoView"});
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(400, 275));
    QTest::mouseMove(window, QPoint(550, 275));
    QTest::mouseMove(window, QPoint(700, 280));
    // The cursor went 300 right and 5 down, and so did the tile, which now lies over the place of
    // the second. The checks below depend on this overlap.
    ASSERT_EQ(container->frame(), QRectF(600, 205, 200, 150));
    // While the button is held the first tile keeps the mouse, so the second hears nothing
    // although the cursor is above it.
    EXPECT_TRUE(otherTap.calls.isEmpty());
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(700, 280));
    // The entry is made good at the release, when the cursor is found over the second tile.
    EXPECT_EQ(otherTap.calls, QStringList{"cursorMoveInVideoView"});
    QTest::mouseMove(window, QPoint(100, 100));
    EXPECT_EQ(otherTap.calls, (QStringList{"cursorMoveInVideoView", "cursorOutOfVideoView"}));

    // Over a window that is not the active one, nothing is told.
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    tap.calls.clear();
    otherTap.calls.clear();
    // The same path in and out as before, but with another window active.
    QTest::mouseMove(window, QPoint(700, 280));
    QTest::mouseMove(window, QPoint(100, 100));
    EXPECT_TRUE(tap.calls.isEmpty());
    EXPECT_TRUE(otherTap.calls.isEmpty());
}

TEST_F(Container, CursorsFollowTheZones) {
    const auto cursorImage = [this](const QPointF& inParent) {
        // An empty pixmap means an ordinary shape cursor, so isNull() below stands for "no picture
        // cursor here".
        return container->cursorAt(inParent).pixmap();
    };
    // Movable: the move cursor inside a 20-point border.
    EXPECT_TRUE(shows(cursorImage(QPointF(400, 300)), QStringLiteral("Group_edit")));
    EXPECT_EQ(container->cursorAt(QPointF(400, 300)).hotSpot(), QPoint(0, 0));
    // Only 5 points inside the tile, within the border.
    EXPECT_TRUE(cursorImage(QPointF(305, 205)).isNull());
    // Resizable only: the diagonal cursors in 20-point corners.
    video.move = false;
    video.scale = true;
    // Opposite corners share a picture: one diagonal for top left and bottom right, the other for
    // top right and bottom left.
    EXPECT_TRUE(shows(cursorImage(QPointF(305, 205)), QStringLiteral("zoom_lurd_mouse_icon_copy")));
    EXPECT_TRUE(shows(cursorImage(QPointF(495, 345)), QStringLiteral("zoom_lurd_mouse_icon_copy")));
    EXPECT_TRUE(shows(cursorImage(QPointF(495, 205)), QStringLiteral("zoom_ldru_mouse_icon")));
    EXPECT_TRUE(shows(cursorImage(QPointF(305, 345)), QStringLiteral("zoom_ldru_mouse_icon")));
    EXPECT_EQ(container->cursorAt(QPointF(305, 345)).hotSpot(), QPoint(15, 15));
    // 22 points in from both edges is outside the cursor's 20-point corner, though a press there
    // still counts as a corner, which reaches to 25.
    EXPECT_TRUE(cursorImage(QPointF(322, 222)).isNull());
    video.scale = false;
    // Neither movable nor resizable: no picture even in a corner.
    EXPECT_TRUE(cursorImage(QPointF(305, 205)).isNull());
}

} // namespace

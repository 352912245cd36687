#include "classroom-window/tiles/ZQMPassThrough.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/command/ZQMTSCommandView.h"
#include "classroom-window/tiles/container/ZQMContainerFactory.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "classroom-window/tiles/state/ZQMTSStateView.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "ui/ZQMButton.h"

#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TileTestKit::shows;

// A student's tile as the teacher sees it, stacked as the window stacks it:
// the container with its render host, its own strip and the live volume bar
// over both (a full-size view with a 2-point line at the bottom), then the
// state overlay, the command overlay and the card animation, all at the
// slot (100, 100, 168, 126) of a flipped parent. Pointer events go through
// the window, as the platform delivers them.
class StackedTile : public ::testing::Test {
protected:
    static constexpr QRectF Slot{100, 100, 168, 126};

    void SetUp() override {
        parent.resize(600, 400);
        parent.setProperty("flipped", true);
        container = ZQMContainerFactory::containerWithUser(2, 2, 1, true, {roles, 1.0}, &parent);
        container->setDelegate(&video);
        container->setDelegateTap(&tap);
        container->configureVideo(new QWidget);
        strip = new ZQMUserInfoView(container);
        ZQMTileFrame::setFrame(strip, QRectF(0, 0, Slot.width(), Slot.height()));
        auto* volume = new QWidget(container);
        ZQMTileFrame::setFrame(volume, QRectF(0, 0, Slot.width(), Slot.height()));
        volumeLine = new QWidget(volume);
        ZQMTileFrame::setFrame(volumeLine, QRectF(0, Slot.height() - 2, Slot.width(), 2));
        container->setFrame(Slot);

        state = qobject_cast<ZQMTSStateView*>(
            ZQMStateView::viewWithUser(2, 2, 1, true, &recorder, {roles, timers}, &parent));
        ZQMTileFrame::setFrame(state, Slot);
        state->showName(QStringLiteral("Lily"));
        state->refreshStateBy(0x0D);
        state->hideCommand();
        command = qobject_cast<ZQMTSCommandView*>(
            ZQMCommandView::viewWithUser(2, 2, 1, true, &recorder, {roles, timers}, &parent));
        ZQMTileFrame::setFrame(command, Slot);
        card = new ZQCardAnimation(timers, &parent);
        ZQMTileFrame::setFrame(card, Slot);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    QWindow* window() { return parent.windowHandle(); }
    void click(const QPointF& at) {
        QTest::mousePress(window(), Qt::LeftButton, {}, at.toPoint());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at.toPoint());
    }
    // Where a subview's centre lies in the parent.
    QPoint centreOf(const QWidget* view) const { return view->mapTo(&parent, view->rect().center()); }

    PanelTestKit::Role roles{true};
    ManualTimerSource timers;
    TileTestKit::CommandRecorder recorder;
    TileTestKit::TapDelegate tap;
    TileTestKit::VideoDelegate video;
    QWidget parent;
    ZQMVideoContainer* container = nullptr;
    ZQMUserInfoView* strip = nullptr;
    QWidget* volumeLine = nullptr;
    ZQMTSStateView* state = nullptr;
    ZQMTSCommandView* command = nullptr;
    ZQCardAnimation* card = nullptr;
};

TEST_F(StackedTile, PressesOffShownButtonsReachTheContainer) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<QPoint()> at;
        QList<qint64> codes; // none: the container takes the press
    };
    const auto icon = [this] { return centreOf(state->arrayViews().first()); };
    const Case cases[] = {
        {"state icon", [] {}, icon, {}},
        {"name in the state strip",
         [] {},
         [this] { return centreOf(static_cast<ZQMUserInfoView*>(state->viewUser())->labName()); },
         {}},
        {"hidden button of the state bar",
         [] {},
         [this] { return centreOf(state->viewOperation()->btnStar()); },
         {}},
        {"command mask", [this] { command->setHidden(false); }, [] { return QPoint(184, 120); }, {}},
        {"shown command button",
         [this] { command->setHidden(false); },
         [this] { return centreOf(command->viewOperation()->btnMicophone()); },
         {6}},
        {"shown state button",
         [this] { state->showCommand(); },
         [this] { return centreOf(state->viewOperation()->btnRestore()); },
         {8}},
        {"card over the icons", [this] { card->showAnimationBy(QUrl()); }, icon, {}},
        {"card over a shown button",
         [this] {
             state->showCommand();
             card->showAnimationBy(QUrl());
         },
         [this] { return centreOf(state->viewOperation()->btnCamera()); },
         {4}},
    };
    for (const Case& c : cases) {
        c.arrange();
        const QPoint at = c.at();
        video.reports.clear();
        recorder.codes.clear();
        click(at);
        EXPECT_EQ(recorder.codes, c.codes) << c.name;
        if (c.codes.isEmpty()) {
            EXPECT_EQ(video.names(), (QStringList{"began", "end"})) << c.name;
            if (!video.reports.isEmpty()) {
                EXPECT_EQ(video.reports.first().point, QPointF(at)) << c.name;
            }
        } else {
            EXPECT_TRUE(video.reports.isEmpty()) << c.name;
        }
        command->setHidden(true);
        state->hideCommand();
        card->setHidden(true);
    }
}

TEST_F(StackedTile, WhatNothingBeneathTakesGoesNowhere) {
    // The volume bar's line is not the container's own subview: declined.
    click(centreOf(volumeLine));
    EXPECT_TRUE(video.reports.isEmpty());
    // A tile moved off its slot leaves the overlays over nothing that takes a press.
    container->setFrame(Slot.translated(250, 0));
    click(centreOf(state->arrayViews().first()));
    EXPECT_TRUE(video.reports.isEmpty());
    // The moved tile takes its own presses.
    click(QPoint(434, 163));
    EXPECT_EQ(video.names(), (QStringList{"began", "end"}));
}

TEST_F(StackedTile, APressTheMovedTileDeclinesNeitherMovesNorReportsIt) {
    const QRectF moved = Slot.translated(250, 0);
    container->setFrame(moved);
    const QPoint line = centreOf(volumeLine);
    QTest::mousePress(window(), Qt::LeftButton, {}, line);
    QTest::mouseMove(window(), line + QPoint(10, -3));
    QTest::mouseMove(window(), line + QPoint(40, -20));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, line + QPoint(40, -20));
    EXPECT_EQ(container->frame(), moved);
    EXPECT_TRUE(video.reports.isEmpty());
    EXPECT_TRUE(tap.calls.filter(QStringLiteral("videoView")).isEmpty());
    EXPECT_FALSE(container->userClick());
    // The next press on the tile itself is the tile's again.
    click(QPoint(434, 163));
    EXPECT_EQ(video.names(), (QStringList{"began", "end"}));
}

TEST_F(StackedTile, ADragThroughTheOverlayMovesTheTile) {
    const QPoint start = centreOf(state->arrayViews().first());
    QTest::mousePress(window(), Qt::LeftButton, {}, start);
    QTest::mouseMove(window(), start + QPoint(10, 0));
    QTest::mouseMove(window(), start + QPoint(30, 5));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(30, 5));
    EXPECT_EQ(container->frame(), Slot.translated(30, 5));
    EXPECT_EQ(video.names(), (QStringList{"began", "move", "move", "end"}));

    // A double click through the overlay reaches the tap delegate.
    tap.calls.clear();
    QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(200, 160));
    EXPECT_TRUE(tap.calls.contains(QStringLiteral("willSendToBack")));
    EXPECT_TRUE(tap.calls.contains(QStringLiteral("videoViewDouleClick")));
}

TEST_F(StackedTile, EntryExitAndCursorFollowTheContainersFrame) {
    QTest::mouseMove(window(), QPoint(20, 20));
    tap.calls.clear();
    // Over the state overlay, inside the container's frame.
    QTest::mouseMove(window(), QPoint(184, 160));
    EXPECT_EQ(tap.calls, QStringList{"cursorMoveInVideoView"});
    EXPECT_TRUE(shows(container->cursor().pixmap(), QStringLiteral("Group_edit")));
    EXPECT_TRUE(shows(state->cursor().pixmap(), QStringLiteral("Group_edit")));
    // Within 20 points of the edge no move cursor.
    QTest::mouseMove(window(), QPoint(105, 160));
    EXPECT_TRUE(state->cursor().pixmap().isNull());
    QTest::mouseMove(window(), QPoint(20, 20));
    EXPECT_EQ(tap.calls, (QStringList{"cursorMoveInVideoView", "cursorOutOfVideoView"}));
    // A tile that does not respond reports nothing.
    tap.responds = false;
    QTest::mouseMove(window(), QPoint(184, 160));
    EXPECT_EQ(tap.calls.size(), 2);
}

} // namespace

/*
 * Checks how the layers of the replay screen share the mouse, and how its error panel and the
 * substitute views are laid out. The fixture puts two push buttons into the root view, one as the
 * page and one as a tile, so a press that gets through the layers shows up as a signal. The
 * controls' container lies over both from 80 downwards, and showError lays a panel over everything
 * but the back button. The last two tests build the substitute views by themselves, without the
 * root.
 */
#include "replay/views/ZQReplayView.h"
#include "GrabArtefact.h"
#include "TextFit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "replay/controls/ZQRPlayerContainerView.h"
#include "replay/controls/ZQRPlayerControlView.h"
#include "replay/views/ZQRPanels.h"
#include "ui/ZQMButton.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ZQMTileFrame::frame;

class ReplayRootView : public ::testing::Test {
protected:
    void SetUp() override {
        root.resize(1024, 688);
        page = new QPushButton(QStringLiteral("page"));
        root.configurePPTWebView(page);
        tile = new QPushButton(QStringLiteral("tile"), root.contentContainer());
        // The tile runs from 20 to 170, across the container's upper edge at 80, so one tile can
        // be pressed both above and below that edge.
        tile->setGeometry(700, 20, 200, 150);
        tile->show();
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    }
    // The click goes to the native window, so the stacking of the views decides who gets it.
    void click(QPoint point) { QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, point); }

    ZQReplayView root;
    QPushButton* page = nullptr;
    QPushButton* tile = nullptr;
};

TEST_F(ReplayRootView, OnlyTheTopBandReachesThePageAndTiles) {
    EXPECT_EQ(page->geometry(), QRect(0, 0, 1024, 688));
    // The container starts at 80 and fills the rest: 688 - 80 = 608.
    EXPECT_EQ(root.containerView()->geometry(), QRect(0, 80, 1024, 608));
    QSignalSpy pagePresses(page, &QPushButton::pressed);
    QSignalSpy tilePresses(tile, &QPushButton::pressed);
    click(QPoint(300, 40));
    click(QPoint(800, 60));
    EXPECT_EQ(pagePresses.count(), 1);
    EXPECT_EQ(tilePresses.count(), 1);
    // Both points lie below 80, the second still inside the tile, yet the container keeps the
    // presses and the counts stay at 1.
    click(QPoint(300, 300));
    click(QPoint(800, 120));
    EXPECT_EQ(pagePresses.count(), 1);
    EXPECT_EQ(tilePresses.count(), 1);
    TestSupport::saveGrab(&root, QStringLiteral("replay-root"));
}

TEST_F(ReplayRootView, ErrorPanelCoversEverythingWithTheBackButtonOnTop) {
    root.showError();
    // A second failure must reuse the panel, or findChildren below would count two.
    root.showError();
    ZQRPlayFailedView* panel = root.errorView();
    EXPECT_EQ(panel->geometry(), root.rect());
    EXPECT_EQ(root.findChildren<ZQRPlayFailedView*>().size(), 1);
    for (QPoint point : {QPoint(300, 40), QPoint(800, 120), QPoint(500, 660)}) {
        QWidget* top = root.childAt(point);
        // childAt gives the deepest child, which may be the panel's picture or text, so a
        // descendant counts as well as the panel itself.
        EXPECT_TRUE(top == panel || panel->isAncestorOf(top)) << point.x() << "," << point.y();
    }
    // The centre of the back button: 34 / 2 = 17 across and 20 + 44 / 2 = 42 down.
    EXPECT_EQ(root.childAt(QPoint(17, 42)), root.btnBack());
    EXPECT_EQ(root.btnBack()->geometry(), QRect(0, 20, 34, 44));
    // The picture at its own size, its centre 65 above the middle; the text
    // 40 below it.
    const QRectF picture = frame(panel->picture());
    EXPECT_EQ(picture.size(), QSizeF(200, 150));
    // That puts the centre at 279 and the bottom at 279 + 75 = 354, so the text starts at 394.
    EXPECT_DOUBLE_EQ(picture.center().y(), 688 / 2.0 - 65);
    EXPECT_DOUBLE_EQ(frame(panel->message()).top(), picture.bottom() + 40);
    EXPECT_EQ(panel->message()->text(), QStringLiteral("视频加载失败"));
    EXPECT_EQ(TestSupport::textFitProblems(panel), QStringList());
    TestSupport::saveGrab(&root, QStringLiteral("replay-error"));

    QSignalSpy backPresses(root.btnBack(), &QAbstractButton::clicked);
    click(QPoint(17, 42));
    EXPECT_EQ(backPresses.count(), 1);
    root.hideError();
    EXPECT_FALSE(root.btnBack()->isVisible());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ReplayRootView, PassesTheControlsOn) {
    root.refreshTime(QStringLiteral("01:15"), QStringLiteral("20:00"));
    // State 0 stands for playing, as the bar's playing() confirms below.
    root.changeBtnState(0);
    root.seekToPercent(0.25);
    ZQRPlayerControlView* bar = root.containerView()->playerControl();
    EXPECT_EQ(bar->currentTime(), "01:15");
    EXPECT_EQ(bar->endTime(), "20:00");
    EXPECT_TRUE(bar->playing());
    EXPECT_DOUBLE_EQ(bar->percent(), 0.25);
}

TEST(ReplaySubstitutes, StreamFailureView) {
    ZQRPlayerFailureView view;
    view.resize(384, 288);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRectF picture = frame(view.imgError());
    // The width equals 0.333 × 384. The tolerance absorbs the rounding of such a product, which an
    // exact comparison would not.
    EXPECT_NEAR(picture.width(), 127.872, 1e-9);
    EXPECT_NEAR(picture.height(), 115, 1e-9);
    EXPECT_DOUBLE_EQ(picture.center().x(), 192);
    // The middle is at 144: the picture ends 2 above it and the text starts 10 below, which leaves
    // 12 between them.
    EXPECT_DOUBLE_EQ(picture.bottom(), 144 - 2);
    EXPECT_DOUBLE_EQ(frame(view.labMsg()).top(), 144 + 10);
    EXPECT_EQ(view.labMsg()->text(), QStringLiteral("暂无视频"));
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(38, 39, 65));
    EXPECT_EQ(TestSupport::textFitProblems(&view), QStringList());
    TestSupport::saveGrab(&view, QStringLiteral("replay-stream-failure"));
}

TEST(ReplaySubstitutes, DeviceLimitAndPortrait) {
    ZQRDeviceLimitView limit(1.0);
    limit.resize(213, 160);
    limit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&limit));
    // A 48 wide portrait centred in 213 starts at 82.5, so the frame has to keep fractions that a
    // whole-number geometry would lose.
    EXPECT_EQ(frame(limit.imgPortrait()), QRectF(213 / 2.0 - 24, 0, 48, 48));
    const QRectF box = frame(limit.box());
    EXPECT_DOUBLE_EQ(box.center().y(), 80);
    EXPECT_DOUBLE_EQ(box.width(), 213);
    EXPECT_DOUBLE_EQ(frame(limit.labTitle()).top(), 48 + 3);
    // The box ends where the subtitle ends, so centring the box at 160 / 2 = 80 centres portrait,
    // title and subtitle as one block.
    EXPECT_DOUBLE_EQ(frame(limit.labSubtitle()).bottom(), box.height());
    EXPECT_EQ(limit.labTitle()->font().pixelSize(), 12);
    TestSupport::saveGrab(&limit, QStringLiteral("replay-device-limit"));

    ZQRPortraitView portrait;
    // This view is never shown: its picture and background must be in place before any show event.
    portrait.resize(160, 120);
    EXPECT_EQ(portrait.imgPortrait()->image().isNull(), false);
    EXPECT_EQ(portrait.palette().color(QPalette::Window), QColor(38, 39, 65));
}

} // namespace

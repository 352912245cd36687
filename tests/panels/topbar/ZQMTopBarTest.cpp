/*
 * Checks the older top bar: where its elements sit, how its buttons react and what its help,
 * network and time updates show. Layout runs from both edges, and the right-hand group forms a
 * chain in which each element is placed from the one to its right, so a change of bar width moves
 * the whole group. Clicks go through a lock that runs on hand-moved timers, which lets the tests
 * stop one millisecond short of its end.
 */
#include "panels/topbar/ZQMTopBar.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "panels/topbar/ZQMNetStatusView.h"
#include "panels/topbar/ZQMRecordTimeView.h"
#include "panels/topbar/ZQMTopBarButton.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Returned as QImage because that type compares by pixels, which QPixmap does not offer.
QImage netImage(qint64 level) {
    return Math::imageByName(QStringLiteral("img_classroom_netStatus_%1").arg(level), ZQBundle::framework())
        .toImage();
}

QImage shownNetImage(ZQMTopBar* bar) {
    return bar->viewNetStatus()->imageView()->pixmap().toImage();
}

// A bar 1200 × 60 in a window, with timers the test moves on.
class OlderTopBar : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1200, 300);
        bar = new ZQMTopBar(timers, &window);
        bar->setGeometry(0, 0, 1200, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Declared before the window, so the timers outlive the bar, which the window deletes as its
    // child.
    ManualTimerSource timers;
    QWidget window;
    ZQMTopBar* bar = nullptr;
};

TEST_F(OlderTopBar, PlacesItsElementsCentredOnTheBar) {
    struct Case {
        const char* name;
        QWidget* view;
        QRect frame;
    };
    // Each x in the right-hand group builds on the one before: network 1200 - 36 - 28 = 1136,
    // settings 1136 - 20 - 80 = 1036, help 936, help progress 936 - 20 - 100 = 816. Each y centres
    // the height in 60, as (60 - 34) / 2 = 13 for the last.
    const Case cases[] = {
        {"home", bar->btnHome(), QRect(25, 10, 40, 40)},
        {"clock", bar->recordView(), QRect(105, 7, 128, 46)},
        {"network", bar->viewNetStatus(), QRect(1200 - 36 - 28, 21, 28, 18)},
        {"settings", bar->btnSetting(), QRect(1136 - 20 - 80, 10, 80, 40)},
        {"help", bar->btnService(), QRect(1036 - 20 - 80, 10, 80, 40)},
        {"help progress", bar->btnOrder(), QRect(936 - 20 - 100, 13, 100, 34)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.view->geometry(), c.frame) << c.name;
    EXPECT_TRUE(bar->btnOrder()->isHidden());
    EXPECT_EQ(bar->btnHelp(), bar->btnService());
    EXPECT_EQ(bar->labClassName(), nullptr);
    EXPECT_EQ(bar->recordView()->timeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(bar->btnOrder()->titleLabel()->text(), QStringLiteral("帮助进度"));

    // A resize keeps the right-hand group against the right edge.
    bar->resize(900, 60);
    EXPECT_EQ(bar->viewNetStatus()->geometry(), QRect(900 - 64, 21, 28, 18));
    TestSupport::saveGrab(bar, QStringLiteral("older-top-bar"));
}

// A single character shows the pill but keeps its text and size, and an empty status changes
// nothing. A longer one sets the text, makes the pill 36 wider than the rounded-up text width and
// raises its height from 34 to 40, so its y goes from 13 to 10. The right edge stays at 916.
TEST_F(OlderTopBar, HelpStatusOfTwoOrMoreCharactersResizesThePill) {
    bar->refreshHelpStatus(QStringLiteral("等"));
    EXPECT_FALSE(bar->btnOrder()->isHidden());
    EXPECT_EQ(bar->btnOrder()->titleLabel()->text(), QStringLiteral("帮助进度"));
    EXPECT_EQ(bar->btnOrder()->geometry(), QRect(816, 13, 100, 34));

    bar->refreshHelpStatus(QString());
    EXPECT_EQ(bar->btnOrder()->geometry(), QRect(816, 13, 100, 34));

    const QString status = QStringLiteral("老师正在处理您的问题");
    bar->refreshHelpStatus(status);
    const int width = int(std::ceil(QFontMetricsF(ZQFont::system(16)).horizontalAdvance(status))) + 36;
    EXPECT_EQ(bar->btnOrder()->titleLabel()->text(), status);
    EXPECT_EQ(bar->btnOrder()->geometry(), QRect(936 - 20 - width, 10, width, 40));

    // The new size survives a relayout.
    bar->resize(1000, 60);
    // At width 1000 the chain gives network 936, settings 836 and help 736, from which the pill is
    // placed.
    EXPECT_EQ(bar->btnOrder()->geometry(), QRect(736 - 20 - width, 10, width, 40));
    TestSupport::saveGrab(bar, QStringLiteral("older-top-bar-help-status"));
}

TEST_F(OlderTopBar, ButtonsFireOnReleaseOncePerHalfSecond) {
    struct Case {
        const char* name;
        void (ZQMTopBar::*wire)(QObject*, ZQTopBarProtocol::Action);
        ZQMTopBarButton* button;
    };
    const Case cases[] = {
        {"home", &ZQMTopBar::btnHome_addTarget, bar->btnHome()},
        {"help", &ZQMTopBar::btnHelp_addTarget, bar->btnService()},
        {"settings", &ZQMTopBar::btnSetting_addTarget, bar->btnSetting()},
        {"help progress", &ZQMTopBar::btnOrder_addTarget, bar->btnOrder()},
    };
    // The pill starts hidden; it is shown here so that it can be clicked like the others.
    bar->btnOrder()->show();
    for (const Case& c : cases) {
        int fired = 0;
        QObject target;
        (bar->*c.wire)(&target, [&fired] { ++fired; });
        const QPoint middle = c.button->rect().center();
        // Other buttons than the left one neither press nor fire.
        for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mousePress(c.button, other, {}, middle);
            EXPECT_EQ(c.button->currentBackColor(), c.button->backColor()) << c.name;
            QTest::mouseRelease(c.button, other, {}, middle);
            EXPECT_EQ(fired, 0) << c.name;
        }
        QTest::mousePress(c.button, Qt::LeftButton, {}, middle);
        EXPECT_EQ(fired, 0) << c.name;
        EXPECT_EQ(c.button->currentBackColor(), QColor(41, 41, 68)) << c.name;
        QTest::mouseRelease(c.button, Qt::LeftButton, {}, middle);
        EXPECT_EQ(fired, 1) << c.name;
        EXPECT_EQ(c.button->currentBackColor(), c.button->backColor()) << c.name;

        // The lock counts from the click that fired. The refused click at 499 ms does not extend
        // it, or the one at 500 ms would be refused as well.
        timers.advance(499);
        QTest::mouseClick(c.button, Qt::LeftButton, {}, middle);
        EXPECT_EQ(fired, 1) << c.name << ": a second click within half a second";

        timers.advance(1);
        QTest::mouseClick(c.button, Qt::LeftButton, {}, middle);
        EXPECT_EQ(fired, 2) << c.name;
        // Lets the lock of the last click run out before the next button is tried.
        timers.advance(500);
    }
}

TEST_F(OlderTopBar, ButtonShowsHoverAndIsAPill) {
    ZQMTopBarButton* button = bar->btnSetting();
    PanelTestKit::enter(button);
    EXPECT_EQ(button->currentBackColor(), QColor(47, 47, 76));
    PanelTestKit::leave(button);
    EXPECT_EQ(button->currentBackColor(), QColor(Qt::transparent));
    // The mask cuts the corners off, so the point (0, 0) is outside the button while its middle,
    // (40, 20) of 80 × 40, is inside.
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(button->mask().contains(QPoint(40, 20)));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // Image and title: image 20 × 20 at 9, title 10 after it.
    EXPECT_EQ(button->imageView()->geometry(), QRect(9, 10, 20, 20));
    EXPECT_EQ(button->titleLabel()->x(), 39);
    EXPECT_EQ(bar->btnHome()->imageView()->geometry(), QRect(8, 8, 24, 24));
}

TEST_F(OlderTopBar, NetworkImageFollowsTheLevelAlone) {
    for (qint64 level = 0; level <= 5; ++level) {
        bar->changeNetworkLevel(level);
        EXPECT_EQ(shownNetImage(bar), netImage(level)) << level;
    }
    // The three further numbers do not affect the picture, even poor ones; a level of -1 keeps the
    // picture of the last real level, here 2.
    bar->changeNetworkLevel(2, 90, 300, 10);
    EXPECT_EQ(shownNetImage(bar), netImage(2));
    bar->changeNetworkLevel(-1, 95, 800, 20);
    EXPECT_EQ(shownNetImage(bar), netImage(2));
    bar->changeNetworkLevel(-1);
    EXPECT_EQ(shownNetImage(bar), netImage(2));
    // Guards the comparisons above: two missing pictures would be equal, and so would two levels
    // sharing one picture.
    EXPECT_FALSE(netImage(2).isNull());
    EXPECT_NE(netImage(2), netImage(3));
}

TEST_F(OlderTopBar, ClockShowsTheTimeOrStars) {
    bar->updateRecordTime(QStringLiteral("12:34"));
    EXPECT_EQ(bar->recordView()->timeLabel()->text(), QStringLiteral("12:34"));
    bar->updateRecordTime(QString());
    EXPECT_EQ(bar->recordView()->timeLabel()->text(), QStringLiteral("****"));
    // The icon is centred in the view's 46, (46 - 20) / 2 = 13, and the label starts 6 after it.
    EXPECT_EQ(bar->recordView()->iconView()->geometry(), QRect(0, 13, 20, 20));
    EXPECT_EQ(bar->recordView()->timeLabel()->geometry(), QRect(26, 14, 75, 22));
}

} // namespace

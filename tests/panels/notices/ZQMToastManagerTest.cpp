/*
 * Checks how toasts, tip banners and chat banners are laid out, queued, timed and removed on a
 * parent view. Time moves only by hand: the timer source decides when a notice is due, the
 * animation driver plays the slide that follows, and a removed view is gone once deferred deletes
 * are delivered. The fixture joins these steps in elapse and finishSlides, so a test shows
 * notices, moves time, then reads positions, counts and texts. Layout tests build a toast or
 * banner directly, and the last test uses the shared manager in place of the fixture's own.
 */
#include "panels/notices/ZQMToastManager.h"
#include "GrabArtefact.h"
#include "ManualAnimationDriver.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "panels/alerts/ZQMAlertNSButton.h"
#include "panels/notices/ZQChatTipTapDelegate.h"
#include "panels/notices/ZQChatTipView.h"
#include "panels/notices/ZQMTips.h"
#include "panels/notices/ZQMToast.h"
#include "panels/notices/ZQMToastManagerHolder.h"
#include "platform/process/ZQSharedObject.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor Green(27, 162, 97);
const QColor Yellow(245, 160, 58);

// Counts the clicks a chat banner reports, so a test can tell that two clicks arrive as two calls.
class TapCounter : public QObject, public ZQChatTipTapDelegate {
public:
    void afterChatViewTap() override { ++taps; }
    int taps = 0;
};

// The classroom's content view with the notices' timers and slides under the
// test's hand.
class NoticesFixture : public ::testing::Test {
protected:
    // The view has to be shown, since a child of a hidden parent is not visible and the isVisible
    // check on a lasting banner would fail. Its fixed 1000 × 700 size is what the right-edge and
    // centring checks measure against.
    void SetUp() override {
        view.resize(1000, 700);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, QColor(40, 44, 52));
        view.setPalette(palette);
        view.setAutoFillBackground(true);
        view.show();
    }

    // Plays the slides to their end and lets removed views go.
    void finishSlides() {
        // The extra 50 ms carries the slide past its last frame, so whatever waits for its end has
        // run. Deferred deletes are then sent by name, because no event loop is running here to
        // deliver them.
        driver.play(ZQMToastManager::SlideMs + 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Timers go first, so a notice that falls due also slides out within the same call. Playing
    // slides adds nothing to the timers' clock, which is why tests can count to the exact
    // millisecond.
    void elapse(qint64 ms) {
        timers.advance(ms);
        finishSlides();
    }

    // Toasts on the view, top first.
    QList<ZQMToast*> toasts() const {
        // Child order says nothing about place on screen, so the toasts are sorted by y. The
        // search stops at direct children, which leaves out a queued toast that has not been put
        // on the view.
        QList<ZQMToast*> shown = view.findChildren<ZQMToast*>(QString(), Qt::FindDirectChildrenOnly);
        std::sort(shown.begin(), shown.end(), [](ZQMToast* a, ZQMToast* b) { return a->y() < b->y(); });
        return shown;
    }
    QStringList toastTexts() const {
        QStringList texts;
        for (ZQMToast* toast : toasts())
            texts << toast->messageToast();
        return texts;
    }

    // Members are destroyed in reverse order: the manager goes first, while the view and the timer
    // source it was given still exist. Keep the manager last.
    ManualAnimationDriver driver;
    ManualTimerSource timers;
    QWidget view;
    ZQMToastManager manager{timers};
};

TEST_F(NoticesFixture, ToastColourAndIconFollowTheType) {
    // Types 0, 1 and 5 are green and the others tried are yellow, including the negative one, so
    // an unknown type is expected to fall on the yellow side.
    const struct {
        qint64 type;
        QColor colour;
    } cases[] = {{0, Green},  {1, Green},  {5, Green},  {2, Yellow},
                 {3, Yellow}, {4, Yellow}, {6, Yellow}, {-1, Yellow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A new manager for each type starts with no toast showing and none queued, so flagToast
        // can only be the one just asked for.
        ZQMToastManager fresh(timers);
        fresh.showToastWithString(QStringLiteral("已切换为流畅模式"), c.type, &view);
        finishSlides();
        ZQMToast* toast = fresh.flagToast();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->messageColor(), c.colour);
        const QImage image = toast->grab().toImage();
        // Row 3 lies just inside the pill, which starts at y 2, and the middle column keeps clear
        // of its ends. This proves the colour is painted and not merely stored.
        EXPECT_EQ(image.pixelColor(toast->viewToast()->geometry().center().x(), 3).rgb(), c.colour.rgb());
        EXPECT_FALSE(toast->iconView()->pixmap().isNull());
        EXPECT_EQ(toast->label()->palette().color(QPalette::WindowText), QColor(Qt::white));
        if (c.type == 2)
            TestSupport::saveGrab(&view, QStringLiteral("notices_toast_yellow"));
        // The view outlives each manager, so its toasts are deleted here to leave it bare for the
        // next type.
        qDeleteAll(view.findChildren<ZQMToast*>(QString(), Qt::FindDirectChildrenOnly));
    }
}

TEST_F(NoticesFixture, ThreeToastsStackNewestOnTopAndTheFourthWaitsForTheFirstToGo) {
    // One a second: the first goes at 5 s, the others a second apart after it.
    for (const char* text : {"一", "二", "三", "四"}) {
        // The fourth call comes at 3 s, when three toasts are up and the first still has 2 s to
        // run, so it has to queue. The loop ends at 4 s.
        manager.showToastWithString(QString::fromUtf8(text), 1, &view);
        elapse(1000);
    }
    EXPECT_EQ(toastTexts(), QStringList({"三", "二", "一"}));
    EXPECT_EQ(manager.showCount(), 3);
    EXPECT_EQ(manager.queuedToasts(), 1);
    const QList<ZQMToast*> shown = toasts();
    for (int index = 0; index < shown.size(); ++index) {
        SCOPED_TRACE(index);
        // The step of 55 is the toast's height of 45 plus a gap of 10, giving y 0, 55 and 110 from
        // the newest down.
        EXPECT_EQ(shown.at(index)->y(), index * 55);
        EXPECT_EQ(shown.at(index)->height(), 45);
        EXPECT_NEAR(shown.at(index)->geometry().center().x(), view.width() / 2, 1);
    }
    TestSupport::saveGrab(&view, QStringLiteral("notices_toasts"));

    elapse(999); // 4.999 s after the first
    EXPECT_EQ(toastTexts(), QStringList({"三", "二", "一"}));
    // This reaches 5 s. The first toast slides out, and its place goes to the queued one on top,
    // so the count is still three while the queue is empty.
    elapse(1);
    EXPECT_EQ(toastTexts(), QStringList({"四", "三", "二"}));
    EXPECT_EQ(manager.showCount(), 3);
    EXPECT_EQ(manager.queuedToasts(), 0);
    // The second and third are due at 6 s and 7 s. The fourth appeared at 5 s and has its own full
    // five seconds, so 10 s is the earliest moment when the view is empty.
    elapse(5000);
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(manager.showCount(), 0);
}

TEST_F(NoticesFixture, APillIsItsTextPlus52AndNeverWiderThan630) {
    // Ten thousand wide characters force the 630 limit, while the short markup stays under it.
    // Because the text is plain, the tags are shown and count towards the width.
    const QString longText(10000, QChar(u'长'));
    const QString markup = QStringLiteral("<b>网络</b>");
    for (const QString& text : {markup, longText}) {
        ZQMToast toast(text, QPixmap(), Green);
        const int textWidth = toast.label()->fontMetrics().horizontalAdvance(text);
        // The 52 is the 40 before the label plus the 12 after it.
        EXPECT_EQ(toast.width(), qMin(textWidth + 52, 630));
        toast.resize(toast.sizeHint());
        EXPECT_EQ(toast.viewToast()->geometry(), QRect(0, 2, toast.width(), 40));
        EXPECT_EQ(toast.iconView()->geometry(), QRect(12, 10, 20, 20));
        // The label starts at 40: 12 of margin, the 20 wide icon and a gap of 8.
        EXPECT_EQ(toast.label()->x(), 40);
        EXPECT_EQ(toast.label()->geometry().right() + 1, toast.width() - 12);
        EXPECT_EQ(toast.label()->textFormat(), Qt::PlainText);
        // The label keeps the whole text even when the pill is too narrow to show it.
        EXPECT_EQ(toast.label()->text(), text);
    }
}

TEST_F(NoticesFixture, HideTimeIsTheDurationInWholeSeconds) {
    const struct {
        qint64 durationMs;
        qint64 hideTime;
        qint64 goneAfterMs; // 0: stays
    } cases[] = {{999, 0, 0}, {1999, 1, 1000}, {10, 0, 0}, {5000, 5, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.durationMs);
        ZQMToastManager fresh(timers);
        fresh.showMessage(QStringLiteral("老师网络不稳定"), c.durationMs, {}, &view, false, {});
        finishSlides();
        // A guarded pointer, because the last checks ask whether the banner has really been
        // deleted.
        QPointer<ZQMTips> tips = fresh.flagTip();
        ASSERT_TRUE(tips);
        EXPECT_EQ(tips->hideTime(), c.hideTime);
        EXPECT_EQ(tips->pos(), QPoint(20, 40));
        if (c.goneAfterMs == 0) {
            elapse(600000);
            EXPECT_TRUE(tips && tips->isVisible());
            // With a hide time of 0 no timer will ever take the banner away, so reset has to do it
            // before the shared checks below.
            fresh.reset();
        } else {
            elapse(c.goneAfterMs - 1);
            EXPECT_FALSE(tips->haveDismiss());
            elapse(1);
        }
        finishSlides();
        EXPECT_FALSE(tips);
        EXPECT_TRUE(fresh.tipViews().isEmpty());
    }
}

TEST_F(NoticesFixture, BannerIsAsWideAsItsContentWithTheButtonsStyledByIndex) {
    const QStringList titles = {QStringLiteral("取消"), QStringLiteral("重试"), QStringLiteral("退出")};
    for (const QStringList& buttons : {QStringList(), titles}) {
        SCOPED_TRACE(buttons.size());
        ZQMTips tips(QStringLiteral("<i>摄像头</i>被占用"), 0, buttons, {}, timers);
        const QLabel* label = tips.labMessage();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->x(), 58);
        EXPECT_LE(label->width(), 350);
        EXPECT_EQ(tips.height(), 56);
        EXPECT_EQ(tips.imgTips()->geometry(), QRect(0, 0, 48, 56));
        const int n = int(buttons.size());
        // Left of the label are 58 and at the far end 12. Buttons add a gap of 20, 80 for each and
        // 8 between them, so three buttons make the label's width plus 346, and none makes it plus
        // 70.
        const int expected =
            n == 0 ? 58 + label->width() + 12 : 58 + label->width() + 20 + 80 * n + 8 * (n - 1) + 12;
        EXPECT_EQ(tips.width(), expected);
        ASSERT_EQ(tips.buttons().size(), n);
        for (int index = 0; index < n; ++index) {
            SCOPED_TRACE(index);
            ZQMAlertNSButton* button = tips.buttons().at(index);
            // Buttons repeat every 88: 80 of width and a gap of 8. At 32 high and y 12 they sit in
            // the middle of the 56 high banner.
            EXPECT_EQ(button->geometry(), QRect(label->geometry().right() + 1 + 20 + 88 * index, 12, 80, 32));
            EXPECT_EQ(button->title(), buttons.at(index));
            // Only the first button is grey with dark text; later ones are blue with white text,
            // whatever their titles say.
            EXPECT_EQ(button->backgroundNormalColor(),
                      index == 0 ? QColor(206, 212, 220) : QColor(59, 130, 255));
            EXPECT_EQ(button->normalColor(), index == 0 ? QColor(19, 22, 26) : QColor(Qt::white));
            EXPECT_EQ(button->backgroundHoverColor(), button->backgroundNormalColor());
            EXPECT_EQ(button->backgroundColor(), button->backgroundNormalColor()); // what it shows
            EXPECT_EQ(button->titleColor(), button->normalColor());
        }
    }
    // An overlong message is held to 350 wide and may not grow past the banner's 56, so the whole
    // banner stays 420 wide.
    const QString longMessage(10000, QChar(u'字'));
    ZQMTips tips(longMessage, 0, timers);
    EXPECT_EQ(tips.labMessage()->width(), 350);
    EXPECT_LE(tips.labMessage()->height(), 56);
    EXPECT_EQ(tips.width(), 58 + 350 + 12);
}

TEST_F(NoticesFixture, AButtonHandsItsIndexToTheBlockThenTheNextBannerShows) {
    QList<int> taps;
    manager.showMessage(QStringLiteral("老师邀请你上台"), 0, {QStringLiteral("拒绝"), QStringLiteral("同意")},
                        &view, false, [&](int index) { taps << index; });
    manager.showMessage(QStringLiteral("第二条"), 0, {}, &view, false, {});
    finishSlides();
    QPointer<ZQMTips> first = manager.flagTip();
    ASSERT_TRUE(first);
    // The banner on show still counts in tipViews, so one showing and one waiting make two.
    EXPECT_EQ(manager.tipViews().size(), 2);
    ZQMTips* second = manager.tipViews().last();
    EXPECT_FALSE(second->parentWidget()); // queued, not on the view
    TestSupport::saveGrab(&view, QStringLiteral("notices_tip_banner"));

    ZQMAlertNSButton* agree = first->buttons().at(1);
    QTest::mouseClick(agree, Qt::LeftButton, {}, agree->rect().center());
    EXPECT_EQ(taps, QList<int>({1}));
    // Only when the first banner has slid out and been deleted does the second take over its place
    // at (20, 40). The tap list is checked again afterwards, since removing a banner must not call
    // the block a second time.
    finishSlides();
    EXPECT_FALSE(first);
    EXPECT_EQ(manager.flagTip(), second);
    EXPECT_EQ(second->pos(), QPoint(20, 40));
    EXPECT_EQ(taps, QList<int>({1}));
}

TEST_F(NoticesFixture, NetworkErrorBannerHangsBelowTheCurrentOneAndStaysWhenItGoes) {
    manager.hideNetErrTip(); // none yet: nothing happens
    manager.showMessage(QStringLiteral("第一条"), 2000, {}, &view, false, {});
    manager.showMessage(QStringLiteral("第二条"), 0, {}, &view, false, {});
    // The true argument marks the network error, which goes on the view at once instead of queuing
    // behind the second message.
    manager.showMessage(QStringLiteral("网络已断开"), 0, {}, &view, true, {});
    finishSlides();
    QPointer<ZQMTips> netErr = manager.netErrTip();
    ASSERT_TRUE(netErr);
    EXPECT_NE(manager.flagTip(), netErr);
    // The current banner starts at 40 and is 56 high; a gap of 20 puts the error banner at 116.
    EXPECT_EQ(netErr->pos(), QPoint(20, 40 + 56 + 20));
    EXPECT_EQ(netErr->topLayout(), 116);
    TestSupport::saveGrab(&view, QStringLiteral("notices_network_error"));

    // The first message's 2000 ms are up and the second moves in above. The error banner keeps its
    // place, neither moving up nor becoming the current one.
    elapse(2000);
    ASSERT_TRUE(manager.flagTip());
    EXPECT_EQ(manager.flagTip()->message(), QStringLiteral("第二条"));
    EXPECT_EQ(manager.flagTip()->pos(), QPoint(20, 40));
    EXPECT_EQ(netErr->pos(), QPoint(20, 116));

    manager.hideNetErrTip();
    finishSlides();
    EXPECT_FALSE(netErr);
    EXPECT_EQ(manager.flagTip()->message(), QStringLiteral("第二条"));
}

TEST_F(NoticesFixture, NetworkErrorBannerWithoutACurrentOneHoldsTheQueueUntilTheNetworkIsBack) {
    manager.showMessage(QStringLiteral("网络已断开"), 0, {}, &view, true, {});
    manager.showMessage(QStringLiteral("稍后"), 0, {}, &view, false, {});
    finishSlides();
    // With nothing else showing, the error banner is also the current one and takes the upper
    // place, so both getters return the same object.
    EXPECT_EQ(manager.flagTip(), manager.netErrTip());
    EXPECT_EQ(manager.netErrTip()->pos(), QPoint(20, 40));
    // Only the waiting message is listed: unlike an ordinary current banner, the error banner is
    // not part of tipViews.
    ASSERT_EQ(manager.tipViews().size(), 1);
    EXPECT_FALSE(manager.tipViews().first()->parentWidget());

    // Hiding the error banner frees the current place, and that lets the queue move on.
    manager.hideNetErrTip();
    finishSlides();
    ASSERT_TRUE(manager.flagTip());
    EXPECT_EQ(manager.flagTip()->message(), QStringLiteral("稍后"));
    EXPECT_EQ(manager.flagTip()->pos(), QPoint(20, 40));
}

TEST_F(NoticesFixture, ChatBannerReplacesTheOldAtOnceStaysFiveSecondsAndReportsClicks) {
    TapCounter delegate;
    manager.showChatTips(QStringLiteral("Hello"), &view, &delegate);
    finishSlides();
    elapse(3000);
    QPointer<ZQChatTipView> first = manager.chatTipView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->geometry().right() + 1, view.width() - 20);
    EXPECT_EQ(first->y(), 40);

    manager.showChatTips(QString(10000, QChar(u'聊')), &view, &delegate);
    // Deletes are delivered before any slide is played, which shows that the old banner is dropped
    // without sliding out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    finishSlides();
    QPointer<ZQChatTipView> second = manager.chatTipView();
    ASSERT_TRUE(second);
    EXPECT_LE(second->labMessage()->width(), 252);
    EXPECT_EQ(second->geometry().right() + 1, view.width() - 20);
    TestSupport::saveGrab(&view, QStringLiteral("notices_chat_banner"));

    // Two clicks give two reports, and neither one dismisses the banner.
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(delegate.taps, 2);
    EXPECT_FALSE(second->haveDismiss());

    // The replaced banner had 2 s left when this one came. Passing that point without a dismissal
    // shows that its old timer does not cut the new banner's five seconds short.
    elapse(4999);
    EXPECT_FALSE(second->haveDismiss());
    elapse(1);
    EXPECT_TRUE(second->haveDismiss());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->x(), view.width()); // out of sight, still on the view

    // The switch stops later chat banners, while removeAllTips clears the one already there. Both
    // are needed for the view to end up with none.
    manager.setShowChatTips(false);
    manager.removeAllTips();
    manager.showChatTips(QStringLiteral("Hidden"), &view, &delegate);
    finishSlides();
    EXPECT_FALSE(second);
    EXPECT_FALSE(manager.chatTipView());
}

TEST_F(NoticesFixture, ADestroyedManagerLeavesAFreshOneWithRoomForThreeToasts) {
    ZQMToastManagerHolder holder(timers);
    // While this object lives, shareToastManager finds the manager in the holder above. It is
    // declared after the holder so that it goes first.
    const ZQSharedObject<ZQMToastManagerHolder>::Installation installed(holder);
    ZQMToastManager& shared = ZQMToastManager::shareToastManager();
    EXPECT_EQ(&shared, &ZQMToastManager::shareToastManager());
    // Three toasts up, one queued and two banners give the old manager something of each kind that
    // could leak into the next one.
    for (int index = 0; index < 4; ++index)
        shared.showToastWithString(QString::number(index), 1, &view);
    shared.showMessage(QStringLiteral("a"), 0, {}, &view, false, {});
    shared.showMessage(QStringLiteral("b"), 0, {}, &view, false, {});
    EXPECT_EQ(shared.showCount(), 3);
    // Called while the slides are still unfinished, so destruction has to cope with notices that
    // are halfway in.
    ZQMToastManager::destroyToastManager();
    finishSlides();
    EXPECT_TRUE(view.findChildren<ZQMTips*>().isEmpty());

    ZQMToastManager& fresh = ZQMToastManager::shareToastManager();
    EXPECT_TRUE(fresh.showChatTips());
    // If the old count of three had survived, these would queue instead of showing.
    for (int index = 0; index < 3; ++index)
        fresh.showToastWithString(QStringLiteral("new %1").arg(index), 2, &view);
    EXPECT_EQ(fresh.showCount(), 3);
    EXPECT_EQ(fresh.queuedToasts(), 0);
    ZQMToastManager::destroyToastManager();
}

} // namespace

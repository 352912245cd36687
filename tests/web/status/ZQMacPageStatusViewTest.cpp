/*
 * Checks how the page overlay turns a status into the one view it shows. A status change tells the
 * delegate first, then asks it for a view and falls back to the overlay's own, and tells it again
 * once the new status is set. Views are kept between changes until a reload, and idle is special:
 * it has no view of its own and normally hides the overlay. A recording delegate and a hand-driven
 * clock make the order of calls and the running animation visible.
 */
#include "web/status/ZQMacPageStatusView.h"
#include "SteppedClock.h"
#include "session/ZQRoleSource.h"
#include "ui/ZQStringHelpers.h"
#include "web/status/ZQMacErrorView.h"
#include "web/status/ZQMacLoadingView.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class PageStatusRole : public ZQRoleSource {
public:
    bool teacher = false;
    bool isTeacher() const override { return teacher; }
};

// A delegate that records what it is told and gives the views a test sets.
class RecordingDelegate : public QObject, public ZQPageStatusViewDelegate {
public:
    QWidget* viewForStatus(qint64 status) override {
        calls << QStringLiteral("view %1").arg(status);
        // take() hands a view out once and gives null for a status without one, so a second
        // request for the same status would get nothing.
        return views.take(status);
    }
    void zqPageStatusViewWillShowStatus(ZQMacPageStatusView* view, qint64 status) override {
        // The view's own status is recorded with the new one, which shows that it is still the old
        // value in this call and already the new one in the call after the change.
        calls << QStringLiteral("will %1 from %2").arg(status).arg(view->status());
    }
    void zqPageStatusViewDidShowStatus(ZQMacPageStatusView* view, qint64 status) override {
        calls << QStringLiteral("did %1 at %2").arg(status).arg(view->status());
    }
    QStringList calls;
    QHash<qint64, QWidget*> views;
};

class PageStatusView : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(640, 480);
        // The window owns the overlay and deletes it. The role and the clock are declared before
        // the window, so they are still there when the overlay goes.
        overlay = new ZQMacPageStatusView(role, &window, clock);
        overlay->setGeometry(0, 0, 640, 480);
        window.show();
    }
    // The overlay's children that are shown.
    QList<QWidget*> shown() const {
        QList<QWidget*> result;
        for (QWidget* child : overlay->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden())
                result << child;
        return result;
    }

    PageStatusRole role;
    SteppedClock clock;
    QWidget window;
    ZQMacPageStatusView* overlay = nullptr;
};

TEST_F(PageStatusView, OwnViewsPerStatusWithTheOverlayHiddenOnlyWhileIdle) {
    EXPECT_EQ(overlay->status(), ZQMacPageStatusView::Idle);
    EXPECT_TRUE(overlay->hideWhenIdle());
    EXPECT_TRUE(overlay->isHidden()) << "made idle and hidden";

    // The rows run on one overlay, so each also tests the change from the row before. The last one
    // follows idle and so checks that a status other than idle shows the overlay again.
    const struct {
        qint64 status;
        const char* type; // of the view shown, none for idle
        bool hidden;
    } cases[] = {
        {ZQMacPageStatusView::Error, "ZQMacErrorView", false},
        {ZQMacPageStatusView::Loading, "ZQMacLoadingView", false},
        {ZQMacPageStatusView::Empty, "QWidget", false},
        {ZQMacPageStatusView::Idle, nullptr, true},
        {7, nullptr, false}, // any other status is idle's view, but not idle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        overlay->setStatus(c.status);
        EXPECT_EQ(overlay->status(), c.status);
        EXPECT_EQ(overlay->isHidden(), c.hidden);
        if (!c.type) {
            EXPECT_TRUE(shown().isEmpty());
            EXPECT_EQ(overlay->currentView(), nullptr);
            continue;
        }
        ASSERT_EQ(shown().size(), 1);
        // The single visible child must be the current view, so the view of the previous row has
        // been hidden and not just covered.
        EXPECT_EQ(shown().first(), overlay->currentView());
        EXPECT_STREQ(overlay->currentView()->metaObject()->className(), c.type);
        EXPECT_EQ(overlay->currentView()->geometry(), overlay->rect()) << "the view fills the overlay";
    }
    // Views are made once and kept.
    QWidget* error = overlay->errorView();
    overlay->setStatus(ZQMacPageStatusView::Error);
    // The error view was made in the first row, and several changes later the same object must
    // return.
    EXPECT_EQ(overlay->currentView(), error);

    // Without hideWhenIdle the overlay stays visible while idle.
    overlay->setHideWhenIdle(false);
    overlay->setStatus(ZQMacPageStatusView::Idle);
    EXPECT_FALSE(overlay->isHidden());
    // Setting the flag back takes effect at once, without waiting for the next status change.
    overlay->setHideWhenIdle(true);
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(PageStatusView, DelegateIsToldAroundEachChangeAndGivesViews) {
    RecordingDelegate delegate;
    auto* errorPage = new QWidget;
    delegate.views.insert(ZQMacPageStatusView::Error, errorPage);
    overlay->setDelegate(&delegate);

    overlay->setStatus(ZQMacPageStatusView::Error);
    // The order is fixed: the delegate hears of the change while the status is still 0, supplies
    // the view, and is told again when it is 3.
    EXPECT_EQ(delegate.calls, (QStringList{"will 3 from 0", "view 3", "did 3 at 3"}));
    EXPECT_EQ(overlay->currentView(), errorPage);
    // The overlay takes the delegate's widget as its child, so from here on the overlay deletes it
    // and the test must not.
    EXPECT_EQ(errorPage->parentWidget(), overlay);

    delegate.calls.clear();
    overlay->setStatus(ZQMacPageStatusView::Error);
    EXPECT_TRUE(delegate.calls.isEmpty()) << "the status it has already";

    // No delegate view for loading: the overlay's own.
    overlay->setStatus(ZQMacPageStatusView::Loading);
    // The delegate is still asked for status 1 but has no view for it, and that null answer leads
    // to the overlay's own loading view.
    EXPECT_EQ(delegate.calls, (QStringList{"will 1 from 3", "view 1", "did 1 at 1"}));
    EXPECT_TRUE(qobject_cast<ZQMacLoadingView*>(overlay->currentView()));
    EXPECT_TRUE(errorPage->isHidden());

    // A delegate that has gone is not asked: the overlay's own empty view.
    {
        RecordingDelegate gone;
        overlay->setDelegate(&gone);
    }
    // The overlay notices by itself that its delegate was destroyed. No call to
    // setDelegate(nullptr) is needed.
    EXPECT_EQ(overlay->delegate(), nullptr);
    overlay->setStatus(ZQMacPageStatusView::Empty);
    ASSERT_TRUE(overlay->currentView());
    // The label tells the overlay's own empty view from a bare widget.
    EXPECT_TRUE(overlay->currentView()->findChild<QLabel*>());
}

TEST_F(PageStatusView, IdleViewIsAskedOnEveryIdleLayoutUntilOneComes) {
    RecordingDelegate delegate;
    overlay->setDelegate(&delegate);
    overlay->setHideWhenIdle(false);
    // The overlay is idle from the start, so setting idle again would change nothing. Calling the
    // layout directly is what makes it ask for the view.
    overlay->layoutViews();
    overlay->layoutViews();
    // A null answer is not remembered, so the second layout asks again. That lets a delegate
    // supply its idle view late.
    EXPECT_EQ(delegate.calls, (QStringList{"view 0", "view 0"}));
    EXPECT_EQ(overlay->currentView(), nullptr);

    auto* idle = new QWidget;
    delegate.views.insert(ZQMacPageStatusView::Idle, idle);
    overlay->layoutViews();
    EXPECT_EQ(overlay->currentView(), idle);
    EXPECT_FALSE(idle->isHidden());
    EXPECT_TRUE(overlay->isHidden()) << "only a status change shows the overlay";
    // Qt holds back the resize event of a hidden widget until it is shown, so the overlay must be
    // visible for the resize to lay out the idle view.
    overlay->show();
    overlay->resize(300, 200);
    EXPECT_EQ(idle->geometry(), QRect(0, 0, 300, 200));
    delegate.calls.clear();
    overlay->layoutViews();
    EXPECT_TRUE(delegate.calls.isEmpty()) << "kept once given";

    // With hideWhenIdle no idle view is taken in by layout.
    RecordingDelegate other;
    auto* second = new ZQMacPageStatusView(role, &window, clock);
    second->setDelegate(&other);
    // The new overlay still has hideWhenIdle on, as the first test shows for a fresh one. It would
    // be hidden while idle, so the delegate is not even asked.
    second->layoutViews();
    EXPECT_TRUE(other.calls.isEmpty());
}

TEST_F(PageStatusView, LoadingRunsOnlyWhileTheStatusIsLoading) {
    overlay->setStatus(ZQMacPageStatusView::Loading);
    auto* loading = qobject_cast<ZQMacLoadingView*>(overlay->currentView());
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isLoading());
    EXPECT_TRUE(clock.runsFrames());

    overlay->setStatus(ZQMacPageStatusView::Idle);
    // Leaving the status must stop the animation and not only hide the view, since a kept view
    // would otherwise go on using the clock.
    EXPECT_FALSE(loading->isLoading());
    EXPECT_EQ(loading->lastAnimateTime(), 0);
    EXPECT_FALSE(loading->hasDisplayLink());
    EXPECT_FALSE(clock.runsFrames());

    overlay->setStatus(ZQMacPageStatusView::Loading);
    // The kept view is used again, so its animation has to be startable a second time after a
    // stop.
    EXPECT_EQ(overlay->currentView(), loading);
    EXPECT_TRUE(loading->isLoading());
    // Deleting the overlay takes it out of the window's children, so the window does not delete it
    // again. The pointer is cleared so that nothing uses it afterwards.
    delete overlay;
    overlay = nullptr;
    EXPECT_FALSE(clock.runsFrames()) << "the overlay's end stops the animation";
}

TEST_F(PageStatusView, ReloadMakesTheViewsAgain) {
    overlay->setStatus(ZQMacPageStatusView::Error);
    QPointer<QWidget> first = overlay->currentView();
    overlay->reloadViews();
    // The old view is gone as soon as reloadViews() returns, so pointers to views taken before a
    // reload must not be used after it.
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(overlay->currentView());
    // The status has not changed, yet the new view is already made and shown without another
    // setStatus().
    EXPECT_TRUE(qobject_cast<ZQMacErrorView*>(overlay->currentView()));
    EXPECT_FALSE(overlay->currentView()->isHidden());
}

// Every text of the overlay's own views comes from the role's table, in
// both roles.
TEST_F(PageStatusView, OwnViewsShowTableTexts) {
    for (const bool teacher : {false, true}) {
        SCOPED_TRACE(teacher);
        // The role is set before the views are made, so each pass checks texts chosen at creation.
        role.teacher = teacher;
        // The default views are made without a parent here, so the caller owns them and the
        // unique_ptr frees them.
        std::unique_ptr<QWidget> empty(ZQMacPageStatusView::defaultEmptyView(role));
        QLabel* label = empty->findChild<QLabel*>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::fromUtf8("暂无内容"));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(label->font().pixelSize(), 18);

        std::unique_ptr<QWidget> error(ZQMacPageStatusView::defaultErrorView(role));
        auto* errorView = qobject_cast<ZQMacErrorView*>(error.get());
        ASSERT_TRUE(errorView);
        // The button texts differ by role: English for a teacher, Chinese for a student. The empty
        // text above is the same for both.
        EXPECT_EQ(errorView->refreshBtn()->text(), teacher ? "Reload" : QString::fromUtf8("重新加载"));
        EXPECT_EQ(errorView->buttonEn()->text(), teacher ? "Switch line" : QString::fromUtf8("切换线路"));

        ZQMacLoadingView loading(role, nullptr, clock);
        EXPECT_EQ(loading.englishLabel()->text(), "Loading .");
        EXPECT_EQ(loading.chineseLabel()->text(), QString::fromUtf8("加载中"));
    }
}

} // namespace

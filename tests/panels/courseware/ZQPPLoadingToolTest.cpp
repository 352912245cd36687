/*
 * Drives the loading and error overlays of the courseware view through ZQPPLoadingTool, using
 * plain widgets as hosts. A test gives the tool a role source, asks it to show an overlay over a
 * host, reads positions, fonts and colours through the overlay's accessors, then hides it and
 * checks that it has left the host. The measures hang on one scale, 1 for a host 1350 wide and 0.5
 * for one 675 wide, which an overlay takes once and then keeps. The later tests pin which show
 * request counts, when the completion runs, and what happens with no host or a host without a
 * width.
 */
#include "panels/courseware/ZQPPLoadingTool.h"
#include "GrabArtefact.h"
#include "TestSupport.h"
#include "panels/alerts/ZQMAlertNSButton.h"
#include "panels/courseware/ZQMPPTErrorView.h"
#include "panels/courseware/ZQMPPTLoading.h"
#include "session/ZQRoleSource.h"

#include <QLabel>
#include <QMovie>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers the role question with a fixed value, so a test picks teacher or student without a
// session. The tests declare it before the tool, so it is destroyed after it.
class Role : public ZQRoleSource {
public:
    explicit Role(bool teacher)
        : teacher(teacher) {}
    bool isTeacher() const override { return teacher; }
    bool teacher;
};

TEST(ZQPPLoadingToolTest, OverlaysScaleWithTheViewWidth) {
    // The second row is the first at scale 0.5. Font sizes drop the fraction, so 25 gives 12 and
    // 15 gives 7, while the radius and the gaps keep it as 12.5, 38.5 and 17.5.
    const struct {
        int width;
        QSize gif, icon, button;
        int tipFont, codeFont;
        qreal radius, tipGap, buttonGap;
    } cases[] = {
        {1350, {200, 200}, {250, 180}, {140, 50}, 25, 15, 25, 77, 35},
        {675, {100, 100}, {125, 90}, {70, 25}, 12, 7, 12.5, 38.5, 17.5},
    };
    for (bool teacher : {false, true}) {
        Role role(teacher);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.width);
            QWidget courseware;
            // Integer arithmetic: the heights come out as 1012 and 506.
            courseware.resize(c.width, c.width * 3 / 4);
            courseware.show();
            ZQPPLoadingTool tool(role);
            tool.showLoadingAtView(&courseware);
            // Kept as a raw pointer because the overlay is still read after hideLoading(): hiding
            // takes it off its parent but does not delete it.
            ZQMPPTLoading* loading = tool.loadingView();
            ASSERT_TRUE(loading);
            EXPECT_EQ(loading->geometry(), courseware.rect());
            EXPECT_EQ(loading->gifView()->size(), c.gif);
            EXPECT_EQ(loading->gifView()->geometry().center(), loading->rect().center());
            ASSERT_TRUE(loading->movie());
            EXPECT_EQ(loading->movie()->state(), QMovie::Running);
            // The student pass runs first, so one picture of the full-size loading overlay is
            // enough.
            if (c.width == 1350 && !teacher)
                TestSupport::saveGrab(&courseware, QStringLiteral("courseware_loading"));
            tool.hideLoading();
            EXPECT_FALSE(loading->parentWidget());

            // The same host is used again once the loading overlay has left it, so the measures
            // below belong to the error overlay alone.
            tool.showErrorAtView(&courseware, [] {});
            ZQMPPTErrorView* error = tool.errorView();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->geometry(), courseware.rect());
            EXPECT_EQ(error->iconView()->size(), c.icon);
            EXPECT_EQ(error->tipLabel()->font().pixelSize(), c.tipFont);
            EXPECT_EQ(error->codeLabel()->font().pixelSize(), c.codeFont);
            EXPECT_EQ(error->refreshBtn()->geometry().size(), c.button);
            EXPECT_DOUBLE_EQ(error->refreshBtn()->cornerNormalRadius(), c.radius);
            EXPECT_EQ(error->refreshBtn()->backgroundColor(), QColor(99, 129, 250)); // what it shows
            EXPECT_DOUBLE_EQ(error->refreshBtn()->cornerRadius(), c.radius);
            // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the extra
            // 1 turns the difference into the count of free pixels between the two. The tolerance
            // of 0.5 lets a gap of 38.5 land on 38 or 39.
            EXPECT_NEAR(error->tipLabel()->y() - error->iconView()->geometry().bottom() - 1, c.tipGap, 0.5);
            EXPECT_NEAR(error->refreshBtn()->y() - error->codeLabel()->geometry().bottom() - 1, c.buttonGap,
                        0.5);
            // No gap here: the code label starts on the first pixel row under the tip.
            EXPECT_EQ(error->codeLabel()->y(), error->tipLabel()->geometry().bottom() + 1);
            // One pixel of slack, since halving an odd difference between container and overlay
            // has to round one way.
            EXPECT_NEAR(error->container()->geometry().center().x(), error->rect().center().x(), 1);
            EXPECT_NEAR(error->container()->geometry().center().y(), error->rect().center().y(), 1);
            // Only the words follow the role. The full-width colon and the code 1001 are the same
            // for teacher and student.
            EXPECT_EQ(error->codeLabel()->text(),
                      (teacher ? QStringLiteral("Error code") : QStringLiteral("错误码")) +
                          QStringLiteral("：1001"));
            EXPECT_EQ(error->tipLabel()->palette().color(QPalette::WindowText),
                      QColor::fromRgbF(199 / 225.0, 199 / 225.0, 223 / 225.0));
            if (c.width == 1350)
                TestSupport::saveGrab(&courseware, teacher ? QStringLiteral("courseware_error_teacher")
                                                           : QStringLiteral("courseware_error_student"));
        }
    }
}

// Hiding through the tool drops the completion without running it, while a click on the reload
// button runs it and takes the overlay away. The list records which completions ran, so a stale or
// doubled one would show up as an extra entry.
TEST(ZQPPLoadingToolTest, ReloadRunsTheCompletionTheToolsHideDoesNot) {
    Role role(false);
    QWidget courseware;
    courseware.resize(900, 600);
    courseware.show();
    // The click further down is delivered to a widget in this window, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&courseware));
    ZQPPLoadingTool tool(role);
    QStringList runs;
    tool.showErrorAtView(&courseware, [&] { runs << QStringLiteral("first"); });
    tool.showErrorAtView(&courseware, [&] { runs << QStringLiteral("second"); }); // shown already: ignored
    tool.hideError();
    EXPECT_TRUE(runs.isEmpty());
    // The overlay object stays with the tool after hiding; only its parent is gone. That lets the
    // next show request reuse it.
    EXPECT_FALSE(tool.errorView()->parentWidget());

    // With the overlay hidden, a show request counts again and brings its own completion. Neither
    // "first" nor "second" may turn up when the button is clicked.
    tool.showErrorAtView(&courseware, [&] { runs << QStringLiteral("third"); });
    ZQMAlertNSButton* reload = tool.errorView()->refreshBtn();
    QTest::mouseClick(reload, Qt::LeftButton, {}, reload->rect().center());
    EXPECT_EQ(runs, QStringList({"third"}));
    EXPECT_FALSE(tool.errorView()->parentWidget());
}

// The classroom window may ask for the error overlay before its courseware
// view has a size, or without one: the overlay then takes its scale from the
// first width it gets, so that its reload button does not stay at size 0.
TEST(ZQPPLoadingToolTest, AnErrorOverlayMadeWithoutAWidthShowsItsReloadButtonOnceSized) {
    for (bool withView : {false, true}) {
        SCOPED_TRACE(withView ? "a view 0 wide" : "no view");
        Role role(true);
        QWidget courseware;
        courseware.resize(0, 0);
        courseware.show();
        ZQPPLoadingTool tool(role);
        // Unlike the loading overlay, the error overlay is made even when the view is null.
        tool.showErrorAtView(withView ? &courseware : nullptr, [] {});
        ASSERT_TRUE(tool.errorView());
        // A scale of 0 means no width has been seen yet, which leaves the measures open until the
        // first real one.
        EXPECT_DOUBLE_EQ(tool.errorView()->radio(), 0);
        // The overlay has no parent yet, so this second request is not ignored as a repeat: it
        // puts the waiting overlay over the view, which is still 0 wide.
        if (!withView)
            tool.showErrorAtView(&courseware, [] {});
        // The first real width. 1350 gives scale 1, so the full-size measures are expected below
        // without another show request.
        courseware.resize(1350, 1000);
        ZQMPPTErrorView* error = tool.errorView();
        EXPECT_EQ(error->geometry(), courseware.rect());
        EXPECT_DOUBLE_EQ(error->radio(), 1);
        EXPECT_EQ(error->refreshBtn()->geometry().size(), QSize(140, 50));
        EXPECT_DOUBLE_EQ(error->refreshBtn()->cornerRadius(), 25);
        EXPECT_EQ(error->iconView()->size(), QSize(250, 180));
        EXPECT_EQ(error->tipLabel()->font().pixelSize(), 25);
        EXPECT_TRUE(error->refreshBtn()->isVisible());
        // Once taken, the scale stays.
        courseware.resize(675, 500);
        EXPECT_DOUBLE_EQ(error->radio(), 1);
    }
}

// A null view makes no loading overlay at all, a repeat request leaves the overlay where it is,
// and after hiding it can move to another view.
TEST(ZQPPLoadingToolTest, LoadingShowsOnceAndNotWithoutAView) {
    Role role(false);
    QWidget first;
    first.resize(1350, 900);
    first.show();
    QWidget second;
    // 675 wide, so the overlay takes scale 0.5 from this view. The widget is never shown, as the
    // test needs only its size and its parentage.
    second.resize(675, 450);
    ZQPPLoadingTool tool(role);
    tool.showLoadingAtView(nullptr);
    EXPECT_FALSE(tool.loadingView());

    tool.showLoadingAtView(&second);
    ASSERT_TRUE(tool.loadingView());
    EXPECT_EQ(tool.loadingView()->parentWidget(), &second);
    tool.showLoadingAtView(&first); // shown already, even over another view
    EXPECT_EQ(tool.loadingView()->parentWidget(), &second);
    tool.hideLoading();
    tool.showLoadingAtView(&first);
    EXPECT_EQ(tool.loadingView()->parentWidget(), &first);
    EXPECT_DOUBLE_EQ(tool.loadingView()->radio(), 0.5); // the scale stays the first view's
    EXPECT_EQ(tool.loadingView()->geometry(), first.rect());
    // The scale is fixed but the geometry is not: the overlay keeps covering its view when that
    // view is resized.
    first.resize(1000, 700);
    EXPECT_EQ(tool.loadingView()->geometry(), first.rect());
}

} // namespace

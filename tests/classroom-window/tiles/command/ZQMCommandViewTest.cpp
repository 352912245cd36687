/*
 * Checks the command overlays laid over classroom tiles: which variant the factory makes for a
 * viewer, when showing and hiding take effect, how buttons follow a status mask, and which code a
 * click sends. The fixture builds each overlay through the same factory call and hands it a
 * recorder as delegate, so a click travels from button to overlay to the recorder's list of codes.
 * Time comes from a manual timer source, while queued changes still need turns of the event loop,
 * so the tests advance the one and spin the other separately.
 */
#include "classroom-window/tiles/command/ZQMCommandView.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "TestSupport.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "classroom-window/tiles/bars/ZQTeacherOperationView.h"
#include "classroom-window/tiles/command/ZQMSSCommandView.h"
#include "classroom-window/tiles/command/ZQMTSCommandView.h"
#include "classroom-window/tiles/command/ZQMTeacherCommandView.h"
#include "ui/ZQMButton.h"
#include "ui/ZQStringHelpers.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TileTestKit::shows;
using ZQMTileFrame::frame;

class CommandOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The recorder, the roles and the timers are handed over by pointer or reference from the
    // fixture. The window is the parent, so an overlay that a test does not delete goes with the
    // window.
    ZQMCommandView* make(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher) {
        return ZQMCommandView::viewWithUser(userId, role, ownerId, isTeacher, &recorder, {roles, timers},
                                            &window);
    }
    // Shown at once, as the queued show would after a turn of the loop.
    void showAt(ZQMCommandView* view, qreal width) {
        // Bypasses showCommand(), so the geometry can be checked and the buttons clicked without
        // spinning the loop. The frame is 4:3: a width of 168 gives a height of 126.
        view->setHidden(false);
        ZQMTileFrame::setFrame(view, QRectF(10, 10, width, width * 0.75));
    }
    // Looks the text up with the same roles the overlays get, so the expected tooltip follows the
    // language tables instead of being written out here.
    QString tip(const char* key) const { return ZQLocalize::localizeTips(roles, QLatin1String(key)); }

    PanelTestKit::Role roles{false};
    ManualTimerSource timers;
    TileTestKit::CommandRecorder recorder;
    // Declared last and so destroyed first: overlays still in the window die while the recorder,
    // the timers and the roles they use are alive.
    QWidget window;
};

TEST_F(CommandOverlay, TheFactoryPicksTheViewingRole) {
    struct Case {
        quint64 userId;
        quint64 role;
        quint64 ownerId;
        bool isTeacher;
        const char* variant;
    };
    // Role 1 is a teacher's tile, role 2 a student's. When userId equals ownerId the viewer looks
    // at their own tile, and that decides before isTeacher is of interest; otherwise isTeacher
    // tells the teacher's machine from a classmate's. A userId of 0 still gives the classmate's
    // variant.
    const Case cases[] = {
        {7, 1, 7, false, "ZQMTeacherCommandView"}, {7, 1, 8, true, "ZQMSTCommandView"},
        {7, 2, 8, true, "ZQMTSCommandView"},       {7, 2, 7, false, "ZQMStudentCommandView"},
        {7, 2, 8, false, "ZQMSSCommandView"},      {0, 2, 8, false, "ZQMSSCommandView"},
    };
    for (const Case& c : cases) {
        ZQMCommandView* view = make(c.userId, c.role, c.ownerId, c.isTeacher);
        EXPECT_STREQ(view->metaObject()->className(), c.variant);
        EXPECT_TRUE(view->isHidden());
        EXPECT_EQ(view->delegate(), &recorder);
        EXPECT_TRUE(shows(view->viewBlur()->image(), QStringLiteral("mask_hover")));
        delete view;
    }
}

TEST_F(CommandOverlay, ShowAndHideTakeEffectATurnLater) {
    ZQMCommandView* view = make(7, 2, 8, false);
    view->showCommand();
    // The call only queues the change: nothing is visible until the loop turns.
    EXPECT_FALSE(view->isShowing());
    ASSERT_TRUE(TestSupport::waitFor([&] { return view->isShowing(); }));

    // In the order asked.
    view->hideCommand();
    view->showCommand();
    view->hideCommand();
    // Three requests are pending, yet the overlay has not changed. The last one, a hide, has to
    // win.
    EXPECT_TRUE(view->isShowing());
    ASSERT_TRUE(TestSupport::waitFor([&] { return !view->isShowing(); }));
    // One more turn makes sure that no earlier show is still queued and brings the overlay back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isShowing());

    view->showCommand();
    ASSERT_TRUE(TestSupport::waitFor([&] { return view->isShowing(); }));
    view->delayHide();
    timers.advance(99);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isShowing());
    timers.advance(1);
    // At 100 ms the timer fires, but it only queues the hide like hideCommand() does, so the
    // overlay stays until the loop turns.
    EXPECT_TRUE(view->isShowing());
    ASSERT_TRUE(TestSupport::waitFor([&] { return !view->isShowing(); }));

    // A change queued for an overlay that is gone is dropped.
    view->showCommand();
    delete view;
    // This turn would run the queued show on a deleted object if the overlay's end did not cancel
    // it.
    QCoreApplication::processEvents();
}

TEST_F(CommandOverlay, AClassmatesMicrophoneButton) {
    auto* view = qobject_cast<ZQMSSCommandView*>(make(7, 2, 8, false));
    ZQMButton* button = view->btnMicophone();
    EXPECT_EQ(button->toolTip(), tip("Tips_Student_Mute_Other"));
    struct Case {
        quint64 mask;
        const char* image;
        const char* hover;
        const char* tooltip;
    };
    // Only bit 0x04 counts for this button. 0x3B sets every lower bit but that one and looks like
    // 0x00, and a mask with all bits set looks like 0x04.
    const Case cases[] = {
        {0x04, "mic_normal", "mic_hover", "Tips_Student_Mute_Other"},
        {0x00, "mic_click", "mic_hover_x", "Tips_Student_Unmute_Other"},
        {0x3B, "mic_click", "mic_hover_x", "Tips_Student_Unmute_Other"},
        {~quint64(0), "mic_normal", "mic_hover", "Tips_Student_Mute_Other"},
    };
    for (const Case& c : cases) {
        view->refreshCommandBy(c.mask);
        EXPECT_TRUE(shows(button->imgNormal(), QLatin1String(c.image))) << c.mask;
        EXPECT_TRUE(shows(button->imgHover(), QLatin1String(c.hover))) << c.mask;
        EXPECT_EQ(button->toolTip(), tip(c.tooltip)) << c.mask;
    }
    // 32 × 32 whatever the width, centred, 8 above the bottom.
    for (const qreal width : {168.0, 84.0, 336.0}) {
        showAt(view, width);
        // For a width of 168 the height is 126, so the button lies at x = (168 - 32) / 2 = 68 and
        // y = 126 - 8 - 32 = 86.
        EXPECT_EQ(frame(button), QRectF((width - 32) / 2, width * 0.75 - 8 - 32, 32, 32)) << width;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(recorder.codes, QList<qint64>{9});
}

TEST_F(CommandOverlay, TheTeachersBarsSendTheirCodes) {
    struct Press {
        const char* name;
        std::function<ZQMButton*(ZQMCommandView*)> button;
        qint64 code;
    };
    // Both casts give null if the factory picked another variant, so the userId and role of a case
    // must match the bar its presses name.
    const auto teacherBar = [](ZQMCommandView* v) {
        return qobject_cast<ZQMTeacherCommandView*>(v)->viewOperation();
    };
    const auto studentBar = [](ZQMCommandView* v) {
        return qobject_cast<ZQMTSCommandView*>(v)->viewOperation();
    };
    struct Case {
        const char* name;
        quint64 userId;
        quint64 role;
        QList<Press> presses;
    };
    // The two bars share button names but not codes: the microphone sends 5 from the teacher's own
    // tile and 6 from a student's, the camera 3 and 4.
    const Case cases[] = {
        {"Teacher",
         1,
         1,
         {{"all stars", [&](ZQMCommandView* v) { return teacherBar(v)->btnAllStar(); }, 12},
          {"all on stage", [&](ZQMCommandView* v) { return teacherBar(v)->btnAllStage(); }, 13},
          {"microphone", [&](ZQMCommandView* v) { return teacherBar(v)->btnMicophone(); }, 5},
          {"all microphones", [&](ZQMCommandView* v) { return teacherBar(v)->btnSSMicophone(); }, 7},
          {"all mice", [&](ZQMCommandView* v) { return teacherBar(v)->btnMouse(); }, 10},
          {"camera", [&](ZQMCommandView* v) { return teacherBar(v)->btnCamera(); }, 3}}},
        {"TS",
         2,
         2,
         {{"microphone", [&](ZQMCommandView* v) { return studentBar(v)->btnMicophone(); }, 6},
          {"mouse", [&](ZQMCommandView* v) { return studentBar(v)->btnMouse(); }, 11},
          {"camera", [&](ZQMCommandView* v) { return studentBar(v)->btnCamera(); }, 4},
          {"star", [&](ZQMCommandView* v) { return studentBar(v)->btnStar(); }, 1}}},
    };
    for (const Case& c : cases) {
        // The owner is user 1, so user 1 gets the teacher's own overlay and user 2 that of a
        // student seen by the teacher.
        ZQMCommandView* view = make(c.userId, c.role, 1, true);
        showAt(view, 168);
        for (const Press& press : c.presses) {
            // Cleared before each click, so the comparison below also fails if one press sends a
            // second code.
            recorder.codes.clear();
            QTest::mouseClick(press.button(view), Qt::LeftButton);
            EXPECT_EQ(recorder.codes, QList<qint64>{press.code}) << c.name << " " << press.name;
        }
        delete view;
    }
}

TEST_F(CommandOverlay, BarsLieEightAboveTheBottom) {
    auto* teacher = qobject_cast<ZQMTeacherCommandView*>(make(1, 1, 1, true));
    showAt(teacher, 168);
    EXPECT_TRUE(teacher->viewOperation()->btnRestore()->isHidden());
    // At 168 wide the tile is 126 high, and the bar of 68 starts at y = 50.
    EXPECT_EQ(frame(teacher->viewOperation()), QRectF(0, 126 - 8 - 68, 168, 68));
    teacher->refreshCommandBy(0);
    EXPECT_TRUE(shows(teacher->viewOperation()->btnCamera()->imgNormal(), QStringLiteral("camera_click")));
    teacher->btnAllStageEnable(false);
    EXPECT_FALSE(teacher->viewOperation()->btnAllStage()->isEnabled());

    auto* ts = qobject_cast<ZQMTSCommandView*>(make(2, 2, 1, true));
    showAt(ts, 84);
    // The student's bar has no restore button at all, while the teacher's has one that is hidden.
    EXPECT_EQ(ts->viewOperation()->btnRestore(), nullptr);
    // At 84 wide the tile is 63 high and the bar 16, which puts it at y = 39.
    EXPECT_EQ(frame(ts->viewOperation()), QRectF(0, 63 - 8 - 16, 84, 16));
    ts->refreshCommandBy(0x06);
    EXPECT_TRUE(shows(ts->viewOperation()->btnMouse()->imgNormal(), QStringLiteral("mouse_click")));

    // One star per 3 seconds.
    ZQMButton* star = ts->viewOperation()->btnStar();
    QTest::mouseClick(star, Qt::LeftButton);
    // The second click falls into the pause after the first and must send nothing, so the list
    // holds a single 1.
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(recorder.codes, QList<qint64>{1});
    timers.advance(3000);
    EXPECT_TRUE(star->isEnabled());
}

} // namespace

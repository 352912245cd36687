/*
 * Exercises the overlay that lies on a video tile and shows either a row of state icons or a bar
 * of command buttons. The factory turns user, role, viewer and teacher flag into one of five
 * variants, and the tests compare how these differ. A state mask goes in and icons come out; a
 * button press goes out to the delegate, here a recorder, as a number. Time passes when the manual
 * timer source is advanced, so the pause between stars is tested without waiting.
 */
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/bars/ZQStudentOperationView.h"
#include "classroom-window/tiles/bars/ZQTeacherOperationView.h"
#include "classroom-window/tiles/state/ZQMSSStateView.h"
#include "classroom-window/tiles/state/ZQMSTStateView.h"
#include "classroom-window/tiles/state/ZQMStudentStateView.h"
#include "classroom-window/tiles/state/ZQMTSStateView.h"
#include "classroom-window/tiles/state/ZQMTeacherStateView.h"
#include "classroom-window/tiles/strip/ZQMUserInfoView.h"
#include "ui/ZQMButton.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TileTestKit::shows;
using ZQMTileFrame::frame;

// The five viewing roles: tile user, participant role, logged-in user, teacher.
struct Role {
    const char* name;
    quint64 userId;
    quint64 role;
    quint64 ownerId;
    bool isTeacher;
};
// Each row holds factory arguments that lead to the variant it is named after. TS and Student
// share user and role and differ in the viewer and the teacher flag; SS and Student differ in the
// user id, which equals the viewer's for Student.
const Role Teacher{"Teacher", 1, 1, 1, true};
const Role TS{"TS", 2, 2, 1, true};
const Role SS{"SS", 3, 2, 2, false};
const Role Student{"Student", 2, 2, 2, false};
const Role ST{"ST", 1, 1, 2, false};

class StateOverlay : public ::testing::Test {
protected:
    // The window has to be exposed before the tests run, because some of them send real mouse
    // clicks and ask isVisible, which is false for any child of a window that isn't shown.
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Takes the user id apart from the role row, so a test can make an empty seat by passing 0.
    // The view belongs to the window, which deletes it at the end if the test hasn't done so.
    ZQMStateView* make(const Role& r, quint64 userId) {
        ZQMStateView* view = ZQMStateView::viewWithUser(userId, r.role, r.ownerId, r.isTeacher, &recorder,
                                                        {role, timers}, &window);
        view->show();
        return view;
    }
    ZQMStateView* make(const Role& r) { return make(r, r.userId); }
    void setWidth(ZQMStateView* view, qreal width) {
        ZQMTileFrame::setFrame(view, QRectF(10, 10, width, width * 0.75));
    }

    // The window is declared last, so it is destroyed first and takes any remaining overlays with
    // it while the role, timers and recorder handed to them still exist.
    PanelTestKit::Role role{true};
    ManualTimerSource timers;
    TileTestKit::CommandRecorder recorder;
    QWidget window;
};

// With role 1 the viewer's id alone decides between Teacher and ST, and the teacher flag changes
// nothing. For other roles the flag comes next and wins over an equal id; without it, equal ids
// give Student and different ones SS.
TEST_F(StateOverlay, TheFactoryPicksTheViewingRole) {
    struct Case {
        quint64 userId;
        quint64 role;
        quint64 ownerId;
        bool isTeacher;
        const char* variant;
    };
    const Case cases[] = {
        // Role first: the teacher's tile is the teacher's own whatever the flag says.
        {7, 1, 7, false, "ZQMTeacherStateView"},
        {7, 1, 7, true, "ZQMTeacherStateView"},
        {7, 1, 8, true, "ZQMSTStateView"},
        {7, 1, 8, false, "ZQMSTStateView"},
        // Then the teacher flag, then the id.
        {7, 2, 7, true, "ZQMTSStateView"},
        {7, 2, 8, true, "ZQMTSStateView"},
        {7, 2, 7, false, "ZQMStudentStateView"},
        {7, 2, 8, false, "ZQMSSStateView"},
        {7, 3, 8, false, "ZQMSSStateView"},
        {0, 2, 8, false, "ZQMSSStateView"},
        {0, 0, 0, false, "ZQMStudentStateView"},
    };
    for (const Case& c : cases) {
        ZQMStateView* view =
            ZQMStateView::viewWithUser(c.userId, c.role, c.ownerId, c.isTeacher, &recorder, {role, timers});
        EXPECT_STREQ(view->metaObject()->className(), c.variant)
            << c.userId << " " << c.role << " " << c.ownerId;
        // The empty seat mark depends on user id 0 and not on the variant: ids 0 and 0 still
        // compare as equal and give the Student variant, marked as an empty seat.
        EXPECT_EQ(view->isPlaceHolderUser(), c.userId == 0);
        EXPECT_EQ(view->delegate(), &recorder);
        // These views are made without a parent, so nothing else would delete them.
        delete view;
    }
}

TEST_F(StateOverlay, EachRoleShowsItsIconsInItsOrder) {
    struct Case {
        Role role;
        QStringList all;
    };
    const Case cases[] = {
        {Teacher,
         {"mic_sclose_normal", "camera_sclose_normal", "stage_all_sclose_normal", "mic_all_sclose_normal",
          "mouse_all_sclose_normal"}},
        {TS, {"mic_sclose_normal", "camera_sclose_normal", "mouse_sclose_normal"}},
        {Student, {"mic_sclose_normal", "camera_sclose_normal", "mouse_sclose_normal"}},
        {ST, {"mic_sclose_normal", "camera_sclose_normal"}},
        {SS, {"mic_sclose_normal"}},
    };
    for (const Case& c : cases) {
        ZQMStateView* view = make(c.role);
        // At a width of 336 the scale is 1, which the full-size frames expected below rely on.
        setWidth(view, 336);
        // Both masks must give the same row: bits above 0x7F add no icon.
        for (const quint64 mask : {quint64(0x7F), ~quint64(0)}) {
            view->refreshStateBy(mask);
            const QList<ZQMImageView*> icons = view->arrayViews();
            ASSERT_EQ(icons.size(), c.all.size()) << c.role.name;
            for (int i = 0; i < icons.size(); ++i) {
                EXPECT_TRUE(shows(icons[i]->image(), c.all[i])) << c.role.name << " " << i;
                // Icons are 24 wide with a gap of 5, so each starts 29 further on: 14, 43, 72, 101
                // and 130.
                EXPECT_EQ(frame(icons[i]), QRectF(14 + i * 29, 7, 24, 24)) << c.role.name << " " << i;
                EXPECT_EQ(icons[i]->parentWidget(), view->stateContainer());
            }
        }
        // The container is made visible first. Under a hidden container isVisible would be false
        // for each icon anyway, and the check for leftovers would pass without proving anything.
        view->showStateInfo(true);
        // The ignored bits show nothing, and a rebuild drops the old row.
        view->refreshStateBy(0x12);
        EXPECT_TRUE(view->arrayViews().isEmpty()) << c.role.name;
        for (QWidget* icon : view->stateContainer()->findChildren<QWidget*>())
            EXPECT_FALSE(icon->isVisible()) << c.role.name;
        delete view;
    }
}

TEST_F(StateOverlay, TheStripLiesOverTheIconsAndTheBarOverTheStrip) {
    for (const Role& r : {Teacher, TS, SS, Student, ST}) {
        ZQMStateView* view = make(r);
        // Bottom first: the icon row, the strip, the operation bar where there is one.
        QList<QObject*> layers{view->stateContainer(), view->viewUser()->userInfoView()};
        if (auto* teacher = qobject_cast<ZQMTeacherStateView*>(view))
            layers << teacher->viewContainer();
        if (auto* ts = qobject_cast<ZQMTSStateView*>(view))
            layers << ts->viewContainer();
        // Keeps just the layers under test, in the order found, so other children of the overlay
        // don't affect the comparison.
        QList<QObject*> stacked;
        // Qt draws sibling widgets in the order of the children list, later ones on top, and
        // raising a widget moves it to the end. The list therefore stands for the stacking.
        for (QObject* child : view->children()) {
            if (layers.contains(child))
                stacked << child;
        }
        EXPECT_EQ(stacked, layers) << r.name;
        delete view;
    }
}

TEST_F(StateOverlay, IconsTakeTheScaleOfTheirRebuild) {
    // The tile controller refreshes a new tile before its first layout, when
    // the scale still reads 1.
    ZQMStateView* view = ZQMStateView::viewWithUser(TS.userId, TS.role, TS.ownerId, TS.isTeacher, &recorder,
                                                    {role, timers}, &window);
    // 0x0D sets bits 1, 4 and 8, which gives three icons for TS: microphone, camera and mouse.
    view->refreshStateBy(0x0D);
    EXPECT_EQ(frame(view->arrayViews().at(1)), QRectF(43, 7, 24, 24));
    view->show();
    setWidth(view, 84);
    EXPECT_DOUBLE_EQ(view->radio(), 0.5);
    // A resize keeps the row until the next rebuild.
    EXPECT_EQ(frame(view->arrayViews().at(1)).size(), QSizeF(24, 24));
    view->refreshStateBy(0x0D);
    // At scale 0.5 the icon shrinks from 24 to 12, but the left margin of 14 and the gap of 5 stay
    // as they are. The step is therefore 17, giving 14, 31 and 48, and not half of 29.
    const qreal xs[] = {14, 31, 48};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(view->arrayViews().at(i)), QRectF(xs[i], 7, 12, 12)) << i;
    view->showStateInfo(true);
    setWidth(view, 336);
    EXPECT_DOUBLE_EQ(view->radio(), 1);
}

TEST_F(StateOverlay, AnEmptySeatHidesTheStripOfTSAndSS) {
    const ZQMStateView::Services services{role, timers};
    // Takes over the view and deletes it, so the flag must be read before that. The views passed
    // in may not be used afterwards.
    const auto stripHidden = [](ZQMStateView* view) {
        const bool hidden = view->viewUser()->userInfoView()->isHidden();
        delete view;
        return hidden;
    };
    EXPECT_TRUE(stripHidden(ZQMStateView::make<ZQMTSStateView>(true, services, &window)));
    EXPECT_TRUE(stripHidden(ZQMStateView::make<ZQMSSStateView>(true, services, &window)));
    EXPECT_FALSE(stripHidden(ZQMStateView::make<ZQMTeacherStateView>(true, services, &window)));
    EXPECT_FALSE(stripHidden(ZQMStateView::make<ZQMStudentStateView>(true, services, &window)));
    EXPECT_FALSE(stripHidden(ZQMStateView::make<ZQMSTStateView>(true, services, &window)));
    // The same variant as above with the seat taken: its strip shows, so the empty seat is what
    // hides it and not the variant.
    EXPECT_FALSE(stripHidden(ZQMStateView::make<ZQMSSStateView>(false, services, &window)));
    // The factory marks user 0 as an empty seat.
    EXPECT_TRUE(stripHidden(make(SS, 0)));
}

TEST_F(StateOverlay, ShowAndHideMoveBetweenIconsAndBar) {
    // Expected after the sequence of operations: icons shown, bar shown, isShowing.
    enum Op { Show, Hide, HideAll, HideAllIgnoreMouse };
    struct Case {
        Role role;
        QList<Op> ops;
        bool icons;
        bool bar;
    };
    // Student and ST start with their icons shown, the other three with nothing. Showing the
    // command swaps the icons for the bar in Teacher and TS, merely hides the icons in SS, and
    // leaves them in ST. After hideAllState the Teacher's bar stays, while TS loses both;
    // hideAllStateIgnoreMouse gives TS its icons back.
    const Case cases[] = {
        {Teacher, {}, false, false},
        {Teacher, {Show}, false, true},
        {Teacher, {Show, Hide}, true, false},
        {Teacher, {Show, HideAll}, false, true},
        {Teacher, {Hide, HideAllIgnoreMouse}, true, false},
        {TS, {}, false, false},
        {TS, {Show}, false, true},
        {TS, {Show, Hide}, true, false},
        {TS, {Show, HideAll}, false, false},
        {TS, {Show, HideAllIgnoreMouse}, true, false},
        {SS, {}, false, false},
        {SS, {Hide}, true, false},
        {SS, {Hide, Show}, false, false},
        {SS, {Hide, HideAll}, false, false},
        {SS, {Hide, HideAllIgnoreMouse}, false, false},
        {Student, {}, true, false},
        {Student, {Show, HideAll, HideAllIgnoreMouse}, true, false},
        {ST, {}, true, false},
        {ST, {Show}, true, false},
        {ST, {Hide}, true, false},
        {ST, {HideAll}, false, false},
        {ST, {HideAll, Show}, true, false},
        {ST, {HideAllIgnoreMouse}, false, false},
    };
    for (const Case& c : cases) {
        ZQMStateView* view = make(c.role);
        for (const Op op : c.ops) {
            switch (op) {
            case Show:
                view->showCommand();
                break;
            case Hide:
                view->hideCommand();
                break;
            case HideAll:
                view->hideAllState();
                break;
            case HideAllIgnoreMouse:
                view->hideAllStateIgnoreMouse();
                break;
            }
        }
        // Stays null for the variants without a bar, and the check below then counts the bar as
        // not shown.
        QWidget* bar = nullptr;
        if (auto* teacher = qobject_cast<ZQMTeacherStateView*>(view))
            bar = teacher->viewContainer();
        if (auto* ts = qobject_cast<ZQMTSStateView*>(view))
            bar = ts->viewContainer();
        const QString at =
            QStringLiteral("%1 after %2 operations").arg(QLatin1String(c.role.name)).arg(c.ops.size());
        EXPECT_EQ(!view->stateContainer()->isHidden(), c.icons) << qPrintable(at);
        EXPECT_EQ(bar && !bar->isHidden(), c.bar) << qPrintable(at);
        // isShowing speaks of the command bar, not of the overlay or its icons: it is false while
        // the icon row is showing.
        EXPECT_EQ(view->isShowing(), c.bar) << qPrintable(at);
        delete view;
    }
}

TEST_F(StateOverlay, ButtonsSendTheirCodes) {
    struct Press {
        const char* name;
        // A function and not a pointer, because the buttons come into being with the view, which
        // is made later in the loop.
        std::function<ZQMButton*(ZQMStateView*)> button;
        // The teacher's own tile and a student's tile send different codes for the same device, 5
        // and 6 for the microphone, 3 and 4 for the camera. Restore is 8 in both.
        qint64 code;
    };
    const auto teacherBar = [](ZQMStateView* v) {
        return qobject_cast<ZQMTeacherStateView*>(v)->viewOperation();
    };
    const auto studentBar = [](ZQMStateView* v) { return qobject_cast<ZQMTSStateView*>(v)->viewOperation(); };
    const QList<std::pair<Role, QList<Press>>> cases = {
        {Teacher,
         {{"restore", [&](ZQMStateView* v) { return teacherBar(v)->btnRestore(); }, 8},
          {"microphone", [&](ZQMStateView* v) { return teacherBar(v)->btnMicophone(); }, 5},
          {"all microphones", [&](ZQMStateView* v) { return teacherBar(v)->btnSSMicophone(); }, 7},
          {"all mice", [&](ZQMStateView* v) { return teacherBar(v)->btnMouse(); }, 10},
          {"camera", [&](ZQMStateView* v) { return teacherBar(v)->btnCamera(); }, 3},
          {"all stars", [&](ZQMStateView* v) { return teacherBar(v)->btnAllStar(); }, 12},
          {"all on stage", [&](ZQMStateView* v) { return teacherBar(v)->btnAllStage(); }, 13}}},
        {TS,
         {{"microphone", [&](ZQMStateView* v) { return studentBar(v)->btnMicophone(); }, 6},
          {"mouse", [&](ZQMStateView* v) { return studentBar(v)->btnMouse(); }, 11},
          {"camera", [&](ZQMStateView* v) { return studentBar(v)->btnCamera(); }, 4},
          {"star", [&](ZQMStateView* v) { return studentBar(v)->btnStar(); }, 1},
          {"restore", [&](ZQMStateView* v) { return studentBar(v)->btnRestore(); }, 8}}},
    };
    for (const auto& [r, presses] : cases) {
        ZQMStateView* view = make(r);
        setWidth(view, 168);
        view->showCommand();
        for (const Press& press : presses) {
            // Cleared before each press, so the comparison fails both when a press sends nothing
            // and when it sends more than one code.
            recorder.codes.clear();
            QTest::mouseClick(press.button(view), Qt::LeftButton);
            EXPECT_EQ(recorder.codes, QList<qint64>{press.code}) << r.name << " " << press.name;
        }
        // Without a delegate a press does nothing.
        view->setDelegate(nullptr);
        recorder.codes.clear();
        // The first button is used on purpose: for TS that is the microphone. The star was pressed
        // a moment ago and is disabled, so its silence would say nothing about the missing
        // delegate.
        QTest::mouseClick(presses.first().button(view), Qt::LeftButton);
        EXPECT_TRUE(recorder.codes.isEmpty());
        delete view;
    }
}

// A press on the star sends its code and disables the button until the timer has run for 3000
// milliseconds.
TEST_F(StateOverlay, OneStarEveryThreeSeconds) {
    ZQMStateView* view = make(TS);
    setWidth(view, 168);
    view->showCommand();
    ZQMButton* star = qobject_cast<ZQMTSStateView*>(view)->viewOperation()->btnStar();
    QTest::mouseClick(star, Qt::LeftButton);
    // One millisecond short of the limit: the second press must be lost, leaving a single code,
    // and the step of 1 that follows must enable the button.
    timers.advance(2999);
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(recorder.codes, QList<qint64>{1});
    EXPECT_FALSE(star->isEnabled());
    timers.advance(1);
    EXPECT_TRUE(star->isEnabled());
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(recorder.codes, (QList<qint64>{1, 1}));
    // The re-enable dies with the overlay.
    delete view;
    // The second press started another wait that is still pending when the view is deleted.
    // Advancing past it must not touch the destroyed button.
    timers.advance(3000);
}

TEST_F(StateOverlay, CommandMaskAndStagePermissionReachTheBar) {
    // qobject_cast gives null for another class, so this test depends on the factory choosing the
    // variant that the role row is named after.
    auto* teacher = qobject_cast<ZQMTeacherStateView*>(make(Teacher));
    teacher->refreshCommandBy(0x2E);
    EXPECT_EQ(teacher->viewOperation()->currentState(), 0x2Eu);
    teacher->btnAllStageEnable(false);
    EXPECT_FALSE(teacher->viewOperation()->btnAllStage()->isEnabled());
    auto* ts = qobject_cast<ZQMTSStateView*>(make(TS));
    // 0x06 leaves bit 1 clear, and with that bit clear the mouse button carries the mouse_click
    // picture.
    ts->refreshCommandBy(0x06);
    EXPECT_TRUE(shows(ts->viewOperation()->btnMouse()->imgNormal(), QStringLiteral("mouse_click")));
    // Name, pen and stars go to the strip; the location is none.
    ts->showName(QStringLiteral("Lily"));
    ts->starArrival(4);
    auto* strip = static_cast<ZQMUserInfoView*>(ts->viewUser());
    EXPECT_EQ(strip->labName()->fullText(), QStringLiteral("Lily"));
    EXPECT_EQ(strip->countLabel()->text(), QStringLiteral("4"));
    EXPECT_TRUE(strip->hasStarCounter());
    // The counter belongs to the strip of a student's tile; the teacher's own strip is made
    // without one.
    EXPECT_FALSE(static_cast<ZQMUserInfoView*>(teacher->viewUser())->hasStarCounter());
    EXPECT_EQ(ts->locationInView(&window), QRectF());
}

} // namespace

// One tile's views assembled in a window's tile parent: which viewing role
// gets a command overlay and answers the container, when the container
// counts as in its slot, what the pointer reports show and hide, the meter's
// colours, and the lowering of a double-clicked tile.
#include "classroom-window/tiles/assembler/ZMKVideoUICenter.h"
#include "ClassRoomTestSupport.h"
#include "GrabArtefact.h"
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "TileTestKit.h"
#include "classroom-window/tiles/ZQMPlaceholderView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/ZQMVolumeShowView.h"
#include "classroom-window/tiles/command/ZQMCommandView.h"
#include "classroom-window/tiles/state/ZQMStateView.h"
#include "ui/ZQProgressView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr quint64 Teacher = 9001;
constexpr quint64 Student = 4242;
constexpr quint64 Classmate = 4343;
const QRectF Slot(10, 40, 168, 126);

// Callers pass role 1 for a teacher and 2 for a student. The name is the same for everyone, so
// only userid and role tell users apart.
ZQRoomUser user(quint64 uid, quint64 role) {
    ZQRoomUser made;
    made.userid = uid;
    made.role = role;
    made.username = QStringLiteral("Amy");
    return made;
}

// Each test keeps its tile in a local unique_ptr, so the tile is destroyed before the services,
// timers and parent widget it was built on.
class Assembler : public ::testing::Test {
protected:
    Assembler() {
        room.classroom.setGlobalScreenRadio(1.0);
        room.classroom.setLocalLasMics(true);
        parent.resize(1280, 800);
        parent.setProperty("flipped", true);
        // Made before `above`, and siblings stack in creation order, so the courseware starts
        // beneath it.
        ppt = new QWidget(&parent);
        ppt->setGeometry(200, 40, 1000, 700);
        above = new QWidget(&parent);
        above->setGeometry(0, 0, 10, 10);
    }

    // A student's tile as the teacher sees it, built at the slot, the user joined.
    std::unique_ptr<ZMKVideoUICenter> teachersTileOfAStudent() {
        // The login comes before the tile is made, so the teacher is the viewer from the start.
        // The join comes after setupView, which leaves the container hidden until then.
        env.login(Teacher, ZQUserManager::Teacher);
        auto center = make(user(Student, 2), true);
        center->setDelegateTap(&tap);
        center->setPptView(ppt);
        center->setupView(&parent, Slot);
        center->userJoined(true, false);
        parent.show();
        return center;
    }
    // An empty optional makes an empty seat. isTeacher follows the viewer and not the user shown:
    // the role table passes true for a student seen by the teacher and false for a teacher seen by
    // a student.
    std::unique_ptr<ZMKVideoUICenter> make(const std::optional<ZQRoomUser>& shown, bool isTeacher) {
        return std::make_unique<ZMKVideoUICenter>(ZMKVideoUICenterServices{env.user, room.classroom, timers},
                                                  shown, isTeacher, nullptr);
    }
    // The offset counts from Slot and not from where the container stands, so moves do not add up:
    // moveBy(400, 0) followed by moveBy(0, 0) brings it back to its slot.
    static void moveBy(ZMKVideoUICenter& center, qreal dx, qreal dy) {
        center.forceSetFrame(Slot.translated(dx, dy), false);
    }
    // Needs a tile that has an overlay: viewCommand is null for a teacher seen by a student and
    // for a student's own tile.
    static bool commandShowing(ZMKVideoUICenter& center) {
        // The overlay shows and hides a turn of the loop later.
        QCoreApplication::processEvents();
        return center.viewCommand()->isShowing();
    }

    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    ManualTimerSource timers;
    TileTestKit::TapDelegate tap;
    QWidget parent;
    QWidget* ppt;
    QWidget* above;
};

// The teacher gets the overlay on both tiles tried; a student gets it on a classmate's tile and an
// empty seat, but not on the teacher's tile or their own. In each row the overlay and the
// answering of the container go together.
TEST_F(Assembler, EachViewingRoleGetsItsCommandOverlayAndAnswersItsContainer) {
    const struct {
        const char* name;
        quint64 viewer;
        bool viewerTeaches;
        std::optional<ZQRoomUser> shown;
        bool isTeacher;
        bool commandOverlay;
        bool answersContainer;
    } cases[] = {
        {"teacher's own", Teacher, true, user(Teacher, 1), true, true, true},
        {"student seen by the teacher", Teacher, true, user(Student, 2), true, true, true},
        {"classmate", Student, false, user(Classmate, 2), false, true, true},
        {"teacher seen by a student", Student, false, user(Teacher, 1), false, false, false},
        {"student's own", Student, false, user(Student, 2), false, false, false},
        {"empty seat", Student, false, std::nullopt, false, true, true},
    };
    for (const auto& c : cases) {
        env.login(c.viewer, c.viewerTeaches ? ZQUserManager::Teacher : ZQUserManager::Student);
        auto center = make(c.shown, c.isTeacher);
        center->setupView(&parent, Slot);
        EXPECT_EQ(center->viewCommand() != nullptr, c.commandOverlay) << c.name;
        EXPECT_EQ(center->viewStatus()->delegateTap() == center.get(), c.answersContainer) << c.name;
        // The container waits for the user to join; the volume bars come with a user.
        EXPECT_TRUE(center->viewStatus()->isHidden()) << c.name;
        EXPECT_EQ(center->volumeShowView()->parentWidget() == center->viewStatus(), c.shown.has_value())
            << c.name;
        // Without a tap delegate of its own the tile takes nothing.
        EXPECT_FALSE(center->shouldResponds()) << c.name;
    }
}

// The limit holds for each axis by itself and includes 15: (-15, 15) still counts as embedded,
// while 16 on one axis is enough to leave.
TEST_F(Assembler, TheContainerCountsAsInItsSlotWithinFifteenPoints) {
    env.login(Teacher, ZQUserManager::Teacher);
    auto center = make(user(Student, 2), true);
    // Before any layout there is no slot: embedded.
    EXPECT_TRUE(center->isEmbed());
    center->setupView(&parent, Slot);
    // Split means no overlap with the slot, and touching edges count as split: at dx 168 the
    // container's left edge is 178, exactly the slot's right edge. At (100, 100) the two still
    // share 68 by 26 points, so the tile is neither embedded nor split.
    const struct {
        qreal dx, dy;
        bool embedded, split;
    } cases[] = {
        {0, 0, true, false},      {14, 0, true, false},   {0, -14, true, false}, {16, 0, false, false},
        {0, -16, false, false},   {-15, 15, true, false}, {168, 0, false, true}, {169, 0, false, true},
        {100, 100, false, false}, {0, 300, false, true},
    };
    for (const auto& c : cases) {
        moveBy(*center, c.dx, c.dy);
        EXPECT_EQ(center->isEmbed(), c.embedded) << c.dx << "," << c.dy;
        EXPECT_EQ(center->isSplitted(), c.split) << c.dx << "," << c.dy;
    }
}

TEST_F(Assembler, TheSlotViewsFollowTheSlotAndTheContainerOnlyWhenAsked) {
    auto center = teachersTileOfAStudent();
    const QRectF next = Slot.translated(0, 130);
    // With false the container keeps its frame while originFrame already gives the new slot, so
    // the slot can be laid out again under a container that is elsewhere.
    center->updateLayout(next, false);
    EXPECT_EQ(center->videoFrame(), Slot);
    EXPECT_EQ(ZQMTileFrame::frame(center->viewPlaceholder()), next);
    EXPECT_EQ(ZQMTileFrame::frame(center->viewState()), next);
    EXPECT_EQ(ZQMTileFrame::frame(center->viewCommand()), next);
    EXPECT_EQ(ZQMTileFrame::frame(center->bottomPlaceView()), next);
    EXPECT_EQ(center->originFrame(), next);
    center->updateLayout(Slot, true);
    EXPECT_EQ(center->videoFrame(), Slot);

    // After the class began an absent user's tile stays where it is.
    const QRectF stage(400, 200, 320, 240);
    // The tile acts as in class although classBegin has not been called. The second argument marks
    // the user as absent, which holds the frame; with false the same call moves the container.
    center->resetFrameTo(stage, true);
    EXPECT_EQ(center->videoFrame(), Slot);
    center->resetFrameTo(stage, false);
    EXPECT_EQ(center->videoFrame(), stage);
    // Outside class the absent flag no longer holds the tile. It stands on the stage here, so
    // finding it at Slot proves that the call moved it.
    center->classBegin(false);
    center->resetFrameTo(Slot, true);
    EXPECT_EQ(center->videoFrame(), Slot);
}

TEST_F(Assembler, PointerReportsShowTheCommandsInTheSlotAndTheStateOnStage) {
    auto center = teachersTileOfAStudent();
    ZQMStateView* state = center->viewState();
    QWidget* strip = center->viewUser();

    // In the slot: icons, no bar, no strip; the pointer brings the commands.
    EXPECT_FALSE(state->isHidden());
    // isHidden tells whether the state view is hidden as a whole, isShowing whether its bar is
    // out, so icons alone read as not hidden and not showing.
    EXPECT_FALSE(state->isShowing());
    EXPECT_TRUE(strip->isHidden());
    center->cursorMoveInVideoView();
    EXPECT_TRUE(commandShowing(*center));
    EXPECT_TRUE(state->isHidden());
    EXPECT_TRUE(strip->isHidden());
    center->cursorOutOfVideoView();
    EXPECT_FALSE(commandShowing(*center));
    EXPECT_FALSE(state->isHidden());
    EXPECT_FALSE(state->isShowing());
    // A plain click in the slot ends a move that moved nothing.
    center->videoViewMoveEnd();
    EXPECT_TRUE(commandShowing(*center));
    EXPECT_TRUE(state->isHidden());

    // Half out: neither commands nor the state's bar.
    moveBy(*center, 60, 0);
    // An offset of 60 is past the limit of 15 but short of the slot's width of 168, so the tile is
    // neither embedded nor split.
    center->videoViewMoveEnd();
    EXPECT_FALSE(commandShowing(*center));
    EXPECT_FALSE(state->isHidden());
    EXPECT_FALSE(strip->isHidden());

    // Fully out: the state's bar at the slot, the strip with the video, no stage count.
    moveBy(*center, 400, 0);
    // At 400 points the container is clear of the slot. Only this case brings the bar out, and the
    // pointer no longer brings the commands.
    center->videoViewMoveEnd();
    EXPECT_TRUE(state->isShowing());
    EXPECT_FALSE(state->isHidden());
    EXPECT_TRUE(center->viewCommand()->isHidden());
    EXPECT_FALSE(strip->isHidden());
    center->cursorMoveInVideoView();
    EXPECT_FALSE(commandShowing(*center));
    center->cursorOutOfVideoView();
    EXPECT_FALSE(strip->isHidden());

    // A double click on stage keeps the bar; back in the slot it shows the strip.
    center->videoViewDouleClick();
    EXPECT_TRUE(state->isShowing());
    moveBy(*center, 0, 0);
    center->videoViewDouleClick();
    EXPECT_FALSE(strip->isHidden());
    EXPECT_FALSE(state->isHidden());
}

TEST_F(Assembler, BeforeClassThePointerChangesNothingAndNothingDrags) {
    auto center = teachersTileOfAStudent();
    center->classBegin(false);
    EXPECT_FALSE(center->shouldDrag());
    const bool stateHidden = center->viewState()->isHidden();
    // The reports run in sequence on one tile, so a change left behind by one would also show up
    // after the next.
    for (auto report : {&ZMKVideoUICenter::cursorMoveInVideoView, &ZMKVideoUICenter::videoViewMoveEnd,
                        &ZMKVideoUICenter::videoViewDouleClick, &ZMKVideoUICenter::cursorOutOfVideoView}) {
        ((*center).*report)();
        EXPECT_FALSE(commandShowing(*center));
        EXPECT_EQ(center->viewState()->isHidden(), stateHidden);
    }
    EXPECT_TRUE(center->viewStatus()->cursorRects().isEmpty());
    center->classBegin(true);
    EXPECT_TRUE(center->shouldDrag());
    center->setIsBigMode(true);
    EXPECT_FALSE(center->shouldDrag());
}

TEST_F(Assembler, TheTeachersHoverSetsMoveAndCornerCursorsAndBigModeTheMoveOneOnly) {
    auto center = teachersTileOfAStudent();
    // Gathers the cursors of every rectangle that covers the point, because the rectangles
    // overlap: (5, 5) lies in two of them.
    const auto cursorsAt = [&](const QPointF& point) {
        QList<Qt::CursorShape> shapes;
        for (const auto& [rect, cursor] : center->viewStatus()->cursorRects()) {
            if (rect.contains(point))
                shapes << cursor.shape();
        }
        return shapes;
    };
    center->cursorMoveInVideoView();
    // In the slot all five rectangles move the tile.
    EXPECT_EQ(center->viewStatus()->cursorRects().size(), 5);
    EXPECT_EQ(cursorsAt(QPointF(5, 5)).size(), 2);
    center->cursorOutOfVideoView();
    moveBy(*center, 400, 0);
    center->cursorMoveInVideoView();
    const auto& rects = center->viewStatus()->cursorRects();
    ASSERT_EQ(rects.size(), 5);
    // The corners resize: the same picture on each diagonal, a different one across.
    EXPECT_EQ(rects[1].second.pixmap().toImage(), rects[4].second.pixmap().toImage());
    // Entries 1 and 4 are one pair of opposite corners, 2 and 3 the other, so the order of the
    // list matters. Images are compared because QPixmap has no equality of its own.
    EXPECT_EQ(rects[2].second.pixmap().toImage(), rects[3].second.pixmap().toImage());
    EXPECT_NE(rects[1].second.pixmap().toImage(), rects[2].second.pixmap().toImage());
    EXPECT_EQ(rects[1].second.hotSpot(), QPoint(15, 15));
    center->setIsBigMode(true);
    center->cursorMoveInVideoView();
    EXPECT_EQ(center->viewStatus()->cursorRects().size(), 1);
    EXPECT_EQ(center->viewStatus()->cursorRects().first().second.hotSpot(), QPoint(0, 0));
}

TEST_F(Assembler, WithoutAnOpenMicrophoneTheMeterIsRedWhateverTheLevel) {
    auto center = teachersTileOfAStudent();
    ZQMVolumeShowView* meter = center->volumeShowView();
    // Levels are divided by 255, so 51 gives 0.2; -5 is held at 0 and 300 at 1.
    const struct {
        qint64 level;
        qreal shown;
    } levels[] = {{0, 0}, {255, 1}, {51, 0.2}, {-5, 0}, {300, 1}};
    center->refreshCommandBy(46);
    // This is the reading before any level has come in. EXPECT_EQ is exact, and 0.1f widened to
    // qreal differs from 0.1, so the float literal is needed.
    EXPECT_EQ(meter->viewProgress()->progress(), qreal(0.1f));
    for (const auto& l : levels) {
        center->refreshVolumeWithVolume(l.level);
        EXPECT_NEAR(meter->viewProgress()->progress(), l.shown, 1e-6) << l.level;
    }
    const QColor open = meter->barColor();
    // 46 is 2 + 4 + 8 + 32; clearing 4, the microphone's bit, leaves 42. The other bits stay, so
    // the new colour comes from the microphone alone.
    center->refreshCommandBy(46 & ~quint64(4));
    const QColor closed = meter->barColor();
    EXPECT_NE(closed, open);
    for (const auto& l : levels) {
        center->refreshVolumeWithVolume(l.level);
        EXPECT_EQ(meter->barColor(), closed) << l.level;
        EXPECT_TRUE(meter->viewProgress()->isHidden()) << l.level;
    }
    center->refreshCommandBy(46);
    EXPECT_EQ(meter->barColor(), open);
}

TEST_F(Assembler, ADoubleClickLowersTheTileBeneathTheOverlaysOnlyInItsSlot) {
    auto center = teachersTileOfAStudent();
    // Qt keeps child widgets in stacking order, lowest first, and reorders the list when one is
    // raised or lowered, so this list shows the stack. Children that are not widgets are left out,
    // so that neighbours in the list are neighbours in the stack.
    const auto order = [&] {
        QList<QWidget*> children;
        for (QObject* child : parent.children()) {
            if (auto* widget = qobject_cast<QWidget*>(child))
                children << widget;
        }
        return children;
    };
    moveBy(*center, 400, 0);
    const QList<QWidget*> before = order();
    center->willSendToBack();
    EXPECT_EQ(order(), before);

    moveBy(*center, 0, 0);
    center->willSendToBack();
    const QList<QWidget*> after = order();
    const qsizetype at = after.indexOf(ppt);
    ASSERT_GE(at, 0);
    ASSERT_GE(after.size(), at + 4);
    EXPECT_EQ(after[at + 1], center->bottomPlaceView());
    EXPECT_EQ(after[at + 2], center->viewPlaceholder());
    EXPECT_EQ(after[at + 3], center->viewStatus());
    // Its own overlays and what lay above the courseware stay above the video.
    EXPECT_GT(after.indexOf(center->viewState()), at + 3);
    // indexOf gives -1 for a widget that is not in the list, so a missing overlay fails here too.
    EXPECT_GT(after.indexOf(center->viewCommand()), at + 3);
}

TEST_F(Assembler, AnEmptySeatShowsItsPictureWithoutTextsOrMeters) {
    env.login(Student, ZQUserManager::Student);
    auto center = make(std::nullopt, false);
    center->setupView(&parent, Slot);
    // A status that arrives for a seat without a user neither hides the placeholder nor brings up
    // the container.
    center->refreshStatusBy(2);
    parent.show();
    EXPECT_FALSE(center->viewPlaceholder()->isHidden());
    EXPECT_TRUE(center->viewStatus()->isHidden());
    // A null parent shows that this meter was not put into any view.
    EXPECT_EQ(center->volumeShowViewNone()->parentWidget(), nullptr);
    (void)TestSupport::saveGrab(&parent, QStringLiteral("assembler-empty-seat"));
}

} // namespace

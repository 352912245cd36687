// The teacher's machine: the teacher's own tile with the classroom-wide
// controls and the students' tiles, their commands, page events, media calls,
// records, notifications and drag reports.
#include "TileWindowKit.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "classroom-window/tiles/assembler/ZMKVideoUICenter.h"
#include "classroom-window/tiles/command/ZQMCommandView.h"
#include "classroom-window/tiles/modes/ZQMTSVideoMode.h"
#include "classroom-window/tiles/modes/ZQMTeacherVideoMode.h"
#include "classroom/records/ZQRecorderContext.h"
#include "classroom/records/ZQStageStrategy.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "ui/ZQStringHelpers.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using TileWindowKit::Tiles;
using TileWindowKit::Window;

constexpr quint64 TeacherSideTeacher = 9001;
constexpr quint64 TeacherSideStudent = 4242;
constexpr quint64 TeacherSideClassmate = 4343;

// Builds the expected event as exact text, so the key order counts: data before type, name before
// params. Both values go into one arg call; with chained calls a percent sign and digit inside the
// data could be taken for a placeholder.
QString clientToClassroom(const QString& type, const QString& data) {
    return QStringLiteral(R"({"name":"clientToClassroom","params":{"data":%1,"type":"%2"}})").arg(data, type);
}
// One entry of an event's list. The uid is quoted text, and mute is "1" for off or forbidden and
// "0" for on or allowed. Role "1" is the teacher and "2" a student.
QString userState(quint64 uid, const char* role, const char* mute) {
    return QStringLiteral(R"({"mute":"%1","role":"%2","uid":"%3"})")
        .arg(QLatin1String(mute), QLatin1String(role))
        .arg(uid);
}

// Views the window as the teacher before any tile is made. The env member has to come before
// tiles, which is built from it.
class TeacherSide : public ::testing::Test {
protected:
    TeacherSide() { tiles.viewAs(TeacherSideTeacher, true); }

    // Every call makes a new tile over the same stored records, which is how a test plays a
    // teacher who comes back. The configured ids are the students named, in this order, in the
    // classroom-wide events.
    std::shared_ptr<ZQMTeacherVideoMode> teacherTile() {
        auto tile =
            tiles.make<ZQMTeacherVideoMode>(Tiles::user(TeacherSideTeacher, 1, QStringLiteral("Tom"), 0), 0);
        tile->configureStudents({QString::number(TeacherSideStudent), QString::number(TeacherSideClassmate)});
        return tile;
    }
    // The name is Amy whatever the uid, so a tile made for the classmate differs from Amy's by id
    // and index alone.
    std::shared_ptr<ZQMTSVideoMode> studentTile(quint64 uid = TeacherSideStudent, quint64 index = 1) {
        return tiles.make<ZQMTSVideoMode>(Tiles::user(uid, 2, QStringLiteral("Amy")), index);
    }
    // Looks the text up by key for the current user, so the expectations hold in whichever
    // language the environment has.
    QString tip(const char* key) const { return ZQLocalize::localizeTips(env.user, QLatin1String(key)); }

    ZQTestEnvironment env;
    Tiles tiles{env};
};

TEST_F(TeacherSide, TheTeachersTileSendsTheClassroomWideChangesAndTheStudentsTilesFollow) {
    const auto teacher = teacherTile();
    EXPECT_TRUE(teacher->scaleEnable());
    EXPECT_TRUE(teacher->onStageEnable());
    // The students' tiles have to exist before the command is given, since they follow the
    // teacher's change by a notification sent at that moment.
    const auto amy = studentTile(TeacherSideStudent, 1);
    const auto ben = studentTile(TeacherSideClassmate, 2);

    // All microphones off, then on again.
    teacher->commandExcutedWith(7);
    // takeLast removes the event it reads, so the next check can't match an old one. The list
    // names both configured students with mute "1", which closes their microphones.
    EXPECT_EQ(
        tiles.window.events.takeLast(),
        clientToClassroom("micro", QStringLiteral("[%1,%2]").arg(userState(TeacherSideStudent, "2", "1"),
                                                                 userState(TeacherSideClassmate, "2", "1"))));
    // Bit 32 of the state marks all microphones off, while bit 8 of the command state is cleared.
    // Bit 8 of the state is something else: the forbidden mice checked further down.
    EXPECT_EQ(teacher->currentState() & 32, 32u);
    EXPECT_EQ(teacher->currentCmdState() & 8, 0u);
    EXPECT_TRUE(amy->isAudioMuted());
    EXPECT_TRUE(ben->isAudioMuted());
    // The same code toggles: with bit 32 set it sends mute "0" for both students and clears the
    // bit.
    teacher->commandExcutedWith(7);
    EXPECT_EQ(
        tiles.window.events.takeLast(),
        clientToClassroom("micro", QStringLiteral("[%1,%2]").arg(userState(TeacherSideStudent, "2", "0"),
                                                                 userState(TeacherSideClassmate, "2", "0"))));
    EXPECT_EQ(teacher->currentState() & 32, 0u);
    EXPECT_FALSE(amy->isAudioMuted());

    // Mice are forbidden at first: the first press allows them all.
    ASSERT_TRUE(amy->isMouseProhabit());
    teacher->commandExcutedWith(10);
    EXPECT_EQ(
        tiles.window.events.takeLast(),
        clientToClassroom("mouse", QStringLiteral("[%1,%2]").arg(userState(TeacherSideStudent, "2", "0"),
                                                                 userState(TeacherSideClassmate, "2", "0"))));
    EXPECT_EQ(teacher->currentState() & 8, 0u);
    EXPECT_FALSE(amy->isMouseProhabit());
    EXPECT_FALSE(ben->isMouseProhabit());

    // Without students the classroom-wide events carry no list.
    teacher->configureStudents({});
    teacher->commandExcutedWith(10);
    EXPECT_EQ(tiles.window.events.takeLast(),
              QStringLiteral(R"({"name":"clientToClassroom","params":{"type":"mouse"}})"));
}

TEST_F(TeacherSide, AStudentsTileIgnoresABroadcastWhoseObjectIsNoNumber) {
    auto amy = studentTile();
    const struct {
        QVariant object;
        bool muted;
    } cases[] = {{QVariant(true), true},      {QVariant(0), false}, {QVariant(QStringLiteral("1")), false},
                 {QVariant(2.5), true},       {QVariant(), true},   {QVariant(QVariantMap()), true},
                 {QVariant(qint64(0)), false}};
    for (const auto& c : cases) {
        env.notifications.post(QLatin1String(ZQNotificationNames::TeacherChangeMicrophones), c.object);
        EXPECT_EQ(amy->isAudioMuted(), c.muted) << c.object.typeName();
    }
    // A tile gone observes nothing; the others still do.
    const auto ben = studentTile(TeacherSideClassmate, 2);
    // Drops the test's pointer to the tile. The post after it must not reach a destroyed object,
    // while Ben's tile still gets the false that allows the mouse.
    amy.reset();
    env.notifications.post(QLatin1String(ZQNotificationNames::TeacherChangeMice), false);
    EXPECT_FALSE(ben->isMouseProhabit());
}

TEST_F(TeacherSide, AllOnStageIsRecordedForTheDayAndFollowsThePermissionAndTheProhibition) {
    const auto teacher = teacherTile();
    teacher->commandExcutedWith(13);
    // Bit 64 of the state marks all students on stage, and bit 32 of the command state is cleared
    // with it. The window is told once, with 1.
    EXPECT_EQ(teacher->currentState() & 64, 64u);
    EXPECT_EQ(teacher->currentCmdState() & 32, 0u);
    EXPECT_EQ(tiles.window.named("allStudentsOnStage"), QStringList{"allStudentsOnStage(1)"});

    // A teacher who comes back the same day finds everyone on stage.
    tiles.window.calls.clear();
    // Building the tile is enough: it reads the day's record, takes the state and tells the window
    // again without a command.
    const auto back = teacherTile();
    EXPECT_EQ(back->currentState() & 64, 64u);
    EXPECT_EQ(tiles.window.named("allStudentsOnStage"), QStringList{"allStudentsOnStage(1)"});
    back->commandExcutedWith(13);
    EXPECT_EQ(back->currentState() & 64, 0u);
    EXPECT_EQ(tiles.window.named("allStudentsOnStage").last(), "allStudentsOnStage(0)");
    tiles.window.calls.clear();
    // Switching off is recorded too, so the next tile starts with bit 64 clear.
    EXPECT_EQ(teacherTile()->currentState() & 64, 0u);
    // A record of yesterday is gone.
    teacherTile()->commandExcutedWith(13);
    // One day and one second later it is another day, whatever the time the clock started from.
    tiles.now = tiles.now.addDays(1).addSecs(1);
    EXPECT_EQ(teacherTile()->currentState() & 64, 0u);

    // Withdrawn by the page: nothing at all.
    const auto locked = teacherTile();
    // The first argument withdraws the stage permission; the second, the right to resize, stays
    // granted. Without the permission the command must end before it changes the state or calls
    // the window.
    locked->lockVideo(false, true);
    tiles.window.calls.clear();
    locked->commandExcutedWith(13);
    EXPECT_EQ(locked->currentState() & 64, 0u);
    EXPECT_TRUE(tiles.window.calls.isEmpty());

    // Prohibited: the message with one button, nothing else; without a message not even that.
    const auto prohibited = teacherTile();
    prohibited->onStage(true, QStringLiteral("Not now"));
    tiles.window.calls.clear();
    prohibited->commandExcutedWith(13);
    // The whole call list is compared, so a call to allStudentsOnStage beside the message would
    // fail the test.
    EXPECT_EQ(tiles.window.calls,
              QStringList{QStringLiteral("showAlertWithTips(Not now,%1)").arg(tip("Tips_Splite_OK"))});
    EXPECT_EQ(prohibited->currentState() & 64, 0u);
    prohibited->onStage(true, QString());
    tiles.window.calls.clear();
    prohibited->commandExcutedWith(13);
    EXPECT_TRUE(tiles.window.calls.isEmpty());
}

TEST_F(TeacherSide, TheTeachersCameraAndMicrophoneAskBeforeGoingOffAndTheWindowRemindsOfThem) {
    const auto teacher = teacherTile();
    const struct {
        qint64 code;
        const char* tip;
        const char* type;
        const char* adapterCall; // the local stream muted: "<type>,1"
        // The camera uses code 3, stream type 3 and state bit 4; the microphone uses code 5,
        // stream type 2 and state bit 1. The table keeps these numbers apart because they don't
        // follow from one another.
        quint64 stateBit;
    } cases[] = {{3, "Tips_Teacher_Close_Camera", "camera", "muteLocalStream(3,%1)", 4},
                 {5, "Tips_Teacher_Close_Micophone", "micro", "muteLocalStream(2,%1)", 1}};
    for (const auto& c : cases) {
        tiles.window.calls.clear();
        tiles.kit->calls.clear();
        teacher->commandExcutedWith(c.code);
        ASSERT_EQ(
            tiles.window.named("showConfirm"),
            QStringList{QStringLiteral("showConfirm(%1,%2|%3)")
                            .arg(tip(c.tip), tip("Tips_Btn_Title_Continue"), tip("Tips_Btn_Title_Cancel"))})
            << c.code;
        // Cancel: nothing changes, the command overlay goes.
        tiles.window.lastTap(1);
        EXPECT_EQ(teacher->currentState() & c.stateBit, 0u) << c.code;
        // The question alone must not touch the stream. A muted stream after Cancel would leave
        // the teacher unseen or unheard with the tile showing the device as on.
        EXPECT_TRUE(tiles.kit->calls.isEmpty()) << c.code;
        // After the cancel the device is still on, so the same code has to ask again. The test
        // then confirms with button 0.
        teacher->commandExcutedWith(c.code);
        tiles.window.lastTap(0);
        EXPECT_EQ(teacher->currentState() & c.stateBit, c.stateBit) << c.code;
        // For the camera this looks for muteLocalStream(3,1), and after switching back on for
        // muteLocalStream(3,0). Other media calls may stand beside it.
        EXPECT_TRUE(tiles.kit->calls.contains(QString::fromLatin1(c.adapterCall).arg(1))) << c.code;
        EXPECT_EQ(tiles.window.events.takeLast(),
                  clientToClassroom(QLatin1String(c.type),
                                    QStringLiteral("[%1]").arg(userState(TeacherSideTeacher, "1", "1"))));
        // The last value given to the window is true while the device is off and false once it is
        // on again, so the reminder goes with the state.
        EXPECT_EQ(tiles.window.mediaTips.last(), true) << c.code;
        // Back on at once, without a question.
        tiles.window.calls.clear();
        // The code toggles by the current state: with the bit set it opens the device at once.
        // This also leaves both devices on for the next row of the table.
        teacher->commandExcutedWith(c.code);
        EXPECT_TRUE(tiles.window.named("showConfirm").isEmpty()) << c.code;
        EXPECT_EQ(teacher->currentState() & c.stateBit, 0u) << c.code;
        EXPECT_TRUE(tiles.kit->calls.contains(QString::fromLatin1(c.adapterCall).arg(0))) << c.code;
        EXPECT_EQ(tiles.window.events.takeLast(),
                  clientToClassroom(QLatin1String(c.type),
                                    QStringLiteral("[%1]").arg(userState(TeacherSideTeacher, "1", "0"))));
        EXPECT_EQ(tiles.window.mediaTips.last(), false) << c.code;
    }
}

TEST_F(TeacherSide, ACancelledConfirmationTakesTheCommandOverlayAway) {
    const auto teacher = teacherTile();
    ZQMCommandView* command = teacher->uiCenter().viewCommand();
    ASSERT_TRUE(command);
    const struct {
        const char* name;
        qint64 code;
        quint64 stateBit;
    } cases[] = {{"own camera", 3, 4}, {"own microphone", 5, 1}};
    for (const auto& c : cases) {
        command->showCommand();
        // The overlay need not report itself as showing right after showCommand, so the test
        // waits. Going on too early could make the later check for a hidden overlay pass without
        // proof.
        ASSERT_TRUE(TestSupport::waitFor([&] { return command->isShowing(); })) << c.name;
        tiles.window.calls.clear();
        teacher->commandExcutedWith(c.code);
        // Exactly one question must be open, as lastTap answers the latest one.
        ASSERT_EQ(tiles.window.named("showConfirm").size(), 1) << c.name;
        tiles.window.lastTap(1);
        EXPECT_TRUE(TestSupport::waitFor([&] { return !command->isShowing(); })) << c.name;
        EXPECT_EQ(teacher->currentState() & c.stateBit, 0u) << c.name;
    }
}

TEST_F(TeacherSide, EachTileTakesItsOwnCodesAndAStudentsTileMakesEveryOtherCodeAStar) {
    const auto teacher = teacherTile();
    const auto amy = studentTile();
    // The teacher's tile ignores what is not its own.
    for (const qint64 code : {0, 1, 2, 4, 6, 9, 11, 14, 99, -1}) {
        tiles.window.calls.clear();
        const quint64 state = teacher->currentState();
        const quint64 command = teacher->currentCmdState();
        teacher->commandExcutedWith(code);
        EXPECT_TRUE(tiles.window.calls.isEmpty()) << code;
        EXPECT_EQ(teacher->currentState(), state) << code;
        EXPECT_EQ(teacher->currentCmdState(), command) << code;
    }
    // Left out are 4, 6, 8 and 11, the student's camera, microphone, return to the slot and mouse.
    // Codes with a meaning on the teacher's tile, such as 3 or 13, send a star here, so a new code
    // for this tile must be handled before that fallback.
    for (const qint64 code : {0, 1, 2, 3, 5, 7, 9, 10, 12, 13, 99}) {
        tiles.window.calls.clear();
        amy->commandExcutedWith(code);
        EXPECT_EQ(tiles.window.calls, QStringList{QStringLiteral("sendStar(Amy,%1)").arg(TeacherSideStudent)})
            << code;
    }
    // Stars for all.
    tiles.window.calls.clear();
    teacher->commandExcutedWith(12);
    // The id 0 stands for all students; the teacher's own id would give the star to the teacher.
    EXPECT_EQ(tiles.window.calls, QStringList{"sendStar(Tom,0)"});
    // Before class: a tip of type 3 and no star.
    tiles.window.began = false;
    // The pair type is spelled out with the common base class so that both tiles fit in one list.
    for (const auto& [tile, code] :
         {std::pair<ZQMTeacherSideVideoMode*, qint64>{teacher.get(), 12}, {amy.get(), 1}}) {
        tiles.window.calls.clear();
        tile->commandExcutedWith(code);
        EXPECT_EQ(tiles.window.calls,
                  QStringList{QStringLiteral("showTips(%1,3)").arg(tip("Tips_Star_Prohabit"))})
            << code;
    }
}

TEST_F(TeacherSide, AStudentsTileSendsThatStudentsStatesAndTellsTheBusiness) {
    const auto amy = studentTile();
    int microphones = 0;
    int mice = 0;
    QObject observer;
    // The lambdas hold references to the local counters. These are declared before the observer
    // and so are destroyed after it.
    env.notifications.addObserver(QLatin1String(ZQNotificationNames::StudentMicrophone), &observer,
                                  [&](const ZQNotification&) { ++microphones; });
    env.notifications.addObserver(QLatin1String(ZQNotificationNames::StudentMouse), &observer,
                                  [&](const ZQNotification&) { ++mice; });

    // Code 6 closes this one student's microphone: the event lists a single entry, and the
    // notification count rises by exactly one.
    amy->commandExcutedWith(6);
    EXPECT_EQ(
        tiles.window.events.takeLast(),
        clientToClassroom("micro", QStringLiteral("[%1]").arg(userState(TeacherSideStudent, "2", "1"))));
    EXPECT_TRUE(amy->isAudioMuted());
    EXPECT_EQ(microphones, 1);
    // The mouse starts forbidden, so the first press allows it and the event carries mute "0", the
    // opposite of the microphone's first press.
    amy->commandExcutedWith(11);
    EXPECT_EQ(
        tiles.window.events.takeLast(),
        clientToClassroom("mouse", QStringLiteral("[%1]").arg(userState(TeacherSideStudent, "2", "0"))));
    EXPECT_FALSE(amy->isMouseProhabit());
    EXPECT_EQ(mice, 1);

    // The camera: a question first; the received stream is left alone.
    amy->commandExcutedWith(4);
    EXPECT_EQ(tiles.window.named("showConfirm"),
              QStringList{QStringLiteral("showConfirm(%1,%2|%3)")
                              .arg(tip("Tips_Teacher_Behavior_Inelegant"), tip("Tips_Btn_Title_Turn_Off"),
                                   tip("Tips_Btn_Title_Cancel"))});
    // After Cancel bit 4 must stay clear, so the next press asks again and does not count as
    // switching the camera back on.
    tiles.window.lastTap(1);
    EXPECT_EQ(amy->currentState() & 4, 0u);
    amy->commandExcutedWith(4);
    tiles.window.lastTap(0);
    EXPECT_EQ(amy->currentState() & 4, 4u);
    EXPECT_EQ(
        tiles.window.events.takeLast(),
        clientToClassroom("camera", QStringLiteral("[%1]").arg(userState(TeacherSideStudent, "2", "1"))));
    // The calls were not cleared in this test, so none may have muted type 3 at any point. The
    // student is told by the event, and the teacher's side does not stop the stream itself.
    EXPECT_TRUE(tiles.kit->calls.filter("muteRemoteStream(3").isEmpty());
}

TEST_F(TeacherSide, IdsBeyondThirtyOneBitsReachThePageAsUnsignedText) {
    // Read as signed, 2 to the power 31 would turn negative in 32 bits and 2 to the power 63 in 64
    // bits. The last value, 18446744073709551615, would become -1.
    for (const quint64 uid : {quint64(1) << 31, quint64(1) << 63, std::numeric_limits<quint64>::max()}) {
        const auto tile = studentTile(uid);
        tile->commandExcutedWith(6);
        EXPECT_EQ(tiles.window.events.takeLast(),
                  clientToClassroom("micro", QStringLiteral("[%1]").arg(userState(uid, "2", "1"))))
            << uid;
        const auto teacher = teacherTile();
        // Here the id goes in as text and has to come out of the classroom-wide event unchanged, a
        // different path from the student's tile above, which starts from a number.
        teacher->configureStudents({QString::number(uid)});
        teacher->commandExcutedWith(7);
        EXPECT_EQ(tiles.window.events.takeLast(),
                  clientToClassroom("micro", QStringLiteral("[%1]").arg(userState(uid, "2", "1"))))
            << uid;
        tiles.window.calls.clear();
        tile->commandExcutedWith(1);
        EXPECT_EQ(tiles.window.calls, QStringList{QStringLiteral("sendStar(Amy,%1)").arg(uid)});
    }
}

TEST_F(TeacherSide, ReturnToTheSlotIsReportedAtTheSlotsSizeFromTheOrigin) {
    for (const auto& tile :
         {std::static_pointer_cast<ZQMTeacherSideVideoMode>(teacherTile()),
          std::static_pointer_cast<ZQMTeacherSideVideoMode>(studentTile(TeacherSideStudent, 3))}) {
        // Present: an absent student's tile stays where it is after the class began.
        ZQJSBridgeOnlineUser online;
        online.uid = tile->userOrEmpty().userid;
        online.online = true;
        tile->updateOnlineStatus(online);
        // The double click makes the tile big, which is the state that code 8 has to undo. The
        // assertion makes sure there is something to return from.
        tile->doubleClickToRefreshLayout();
        ASSERT_TRUE(tile->isBigVideoMode());
        tiles.window.calls.clear();
        tile->commandExcutedWith(8);
        EXPECT_FALSE(tile->isBigVideoMode());
        // The tile itself goes back to its real slot, but the report to the window gives the
        // position as 0,0 with the slot's size, 168 by 126. Code that reads the report must not
        // take it for the place in the window.
        EXPECT_EQ(tile->videoFrame(), Window::slot(tile->index()));
        EXPECT_EQ(tiles.window.calls, QStringList{QStringLiteral("contentViewAtIndex(%1,%2,0,0,168,126)")
                                                      .arg(tile->index())
                                                      .arg(tile->userOrEmpty().userid)});
    }
}

TEST_F(TeacherSide, AStudentsDragIsReportedOnlyOutsideItsSlotAndEveryBeginGetsItsEnd) {
    const auto amy = studentTile(TeacherSideStudent, 1);
    QWidget* view = amy->uiCenter().viewStatus();
    const QRectF slot = Window::slot(1);
    // Moves the widget first and then reports the move. The point passed is empty, so the distance
    // has to come from the widget's frame compared with the slot.
    const auto moveTo = [&](const QPointF& offset) {
        ZQMTileFrame::setFrame(view, slot.translated(offset));
        amy->touchesMovePoint(view, QPointF());
    };
    amy->touchesBeganPoint(view, QPointF());
    // An offset of 2 to the right or 2 up still counts as inside the slot. No begin was reported
    // for this drag, so its end stays silent too.
    moveTo({2, 0});
    moveTo({0, -2});
    amy->touchesEndPoint(view, QPointF());
    EXPECT_TRUE(tiles.window.calls.isEmpty());

    amy->touchesBeganPoint(view, QPointF());
    // Offset 1 is inside and reports nothing. Offset 2.5 is outside, so the held-back begin is
    // sent and then the move; offset 40 adds a second move. The first end closes the drag, and the
    // second finds nothing open.
    moveTo({1, 0});
    moveTo({2.5, 0});
    moveTo({40, 0});
    amy->touchesEndPoint(view, QPointF());
    amy->touchesEndPoint(view, QPointF());
    EXPECT_EQ(tiles.window.calls, (QStringList{QStringLiteral("touchesBegan(%1,1)").arg(TeacherSideStudent),
                                               QStringLiteral("touchesMove(%1)").arg(TeacherSideStudent),
                                               QStringLiteral("touchesMove(%1)").arg(TeacherSideStudent),
                                               QStringLiteral("touchesEnd(%1)").arg(TeacherSideStudent)}));

    // The teacher's own tile reports everything as it comes.
    const auto teacher = teacherTile();
    tiles.window.calls.clear();
    QWidget* own = teacher->uiCenter().viewStatus();
    // The widget has not left its slot, yet begin, move and end are all reported: the tolerance
    // belongs to the students' tiles and not to this one.
    teacher->touchesBeganPoint(own, QPointF());
    teacher->touchesMovePoint(own, QPointF());
    teacher->touchesEndPoint(own, QPointF());
    EXPECT_EQ(tiles.window.calls, (QStringList{QStringLiteral("touchesBegan(%1,1)").arg(TeacherSideTeacher),
                                               QStringLiteral("touchesMove(%1)").arg(TeacherSideTeacher),
                                               QStringLiteral("touchesEnd(%1)").arg(TeacherSideTeacher)}));
}

TEST_F(TeacherSide, TheTilesAnswerTheContainersQuestionsByClassPermissionAndPlace) {
    const auto teacher = teacherTile();
    const auto amy = studentTile();
    EXPECT_TRUE(teacher->shouldResponds());
    EXPECT_TRUE(amy->shouldResponds());
    EXPECT_TRUE(teacher->shouldVideoViewMove());
    // In the slot: a double click only with the right to resize; no resize there.
    EXPECT_TRUE(amy->shouldRespondsDoubleClickOnStage(false));
    EXPECT_FALSE(amy->shouldVideoViewScale());
    // Withdraws the right to resize. A double click in the slot is then refused, but one on stage
    // is still accepted, so a tile already there is not stuck.
    amy->lockVideo(false, false);
    EXPECT_FALSE(amy->shouldRespondsDoubleClickOnStage(false));
    EXPECT_TRUE(amy->shouldRespondsDoubleClickOnStage(true));
    // Being on stage is not enough to resize. The answer turns true after the right is given back
    // below, so both conditions have to hold.
    amy->setVideoFrameBySignal(QRectF(500, 300, 200, 150));
    EXPECT_FALSE(amy->shouldVideoViewScale());
    amy->lockVideo(false, true);
    EXPECT_TRUE(amy->shouldVideoViewScale());
    EXPECT_EQ(amy->getPPTFrame(), tiles.window.region);

    // Before class the teacher's tile refuses clicks, moves and double clicks, even on stage. The
    // call goes to that tile alone, and Amy's goes on answering.
    teacher->classBegin(false);
    EXPECT_FALSE(teacher->shouldResponds());
    EXPECT_FALSE(teacher->shouldVideoViewMove());
    EXPECT_FALSE(teacher->shouldRespondsDoubleClickOnStage(true));
    EXPECT_TRUE(amy->shouldResponds());
}

TEST_F(TeacherSide, AStudentWhoLeavesInBigModeGoesBackToTheSlot) {
    const auto amy = studentTile(TeacherSideStudent, 2);
    // The tile has to be big before the offline entry arrives, or there would be no return to
    // report.
    amy->doubleClickToRefreshLayout();
    ZQJSBridgeOnlineUser status;
    status.uid = TeacherSideStudent;
    status.online = false;
    tiles.window.calls.clear();
    // The offline entry alone brings the tile back, with no command from the teacher. The window
    // gets the same report as for code 8: index 2, the student's id and the slot's size from 0,0.
    amy->updateOnlineStatus(status);
    EXPECT_FALSE(amy->isBigVideoMode());
    EXPECT_EQ(tiles.window.named("contentViewAtIndex"),
              QStringList{QStringLiteral("contentViewAtIndex(2,%1,0,0,168,126)").arg(TeacherSideStudent)});
}

} // namespace

/*
 * Drives replay tile nodes through their public calls and checks what each node keeps, what it
 * asks of its player and what it reports to its delegate. The fixture's `make` builds a node, lays
 * it out and usually configures a player; the factory it hands over leaves a pointer to the newest
 * scripted player in `media`, through which a test plays the part of the media back end. State
 * reports are queued, so tests turn the event loop before reading them, while durations and times
 * arrive within the call that causes them. What sets the nodes apart is their role and whether
 * their uid equals `Owner`.
 */
#include "replay/nodes/ZQRPlayerMode.h"
#include "../ReplayPlayerFakes.h"
#include "ManualTimerSource.h"
#include "PanelTestKit.h"
#include "TestSupport.h"
#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "classroom-window/tiles/cards/ZQCardAnimation.h"
#include "classroom-window/tiles/container/ZQMVideoContainer.h"
#include "replay/tiles/ZQRUserInfoView.h"
#include "ui/ZQControlHelpers.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ReplayTest;

namespace {

// A node whose uid equals this is the watcher's own tile. The tests expect it, like the teacher's,
// to be on stage and kept in step from the start.
constexpr quint64 Owner = 2;

// Role 1 makes the teacher and role 2 a student. The seat matters only where the pen colour is
// checked.
ZQRJSBridgeUser user(quint64 uid, quint64 role, qint64 seat = 0) {
    ZQRJSBridgeUser u;
    u.uid = uid;
    u.role = role;
    u.seatNo = seat;
    u.username = QStringLiteral("user %1").arg(uid);
    return u;
}

// Takes the screen's place as delegate and writes each report as one line of text, so that a test
// can compare content and order in one go. The uid comes first and the master flag last, as 1 or
// 0: second 3 of 20 from teacher 1 reads "time 1 3/20 3000 1".
class ScreenRecorder : public QObject, public ZQRPlayerTraceDelegate {
public:
    void playerConsume(qint64 seconds, qint64 total, quint64 uid, qint64 msec, bool isMaster) override {
        events
            << QStringLiteral("time %1 %2/%3 %4 %5").arg(uid).arg(seconds).arg(total).arg(msec).arg(isMaster);
    }
    void playerStateChanged(uint state, quint64 uid, bool isMaster) override {
        events << QStringLiteral("state %1 %2 %3").arg(uid).arg(state).arg(isMaster);
    }
    void playerDurationArrival(qint64 seconds, quint64 uid, bool isMaster) override {
        events << QStringLiteral("duration %1 %2 %3").arg(uid).arg(seconds).arg(isMaster);
    }
    QStringList events;
};

// State reports take two turns of the event loop: player to node, node to screen.
void deliverReports() {
    TestSupport::deliverQueuedEvents(3);
}

class ReplayNode : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(1024, 688);
        // A child widget counts as visible only when all its ancestors are shown, so the area must
        // be up before tests ask a tile's parts for isVisible().
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
    // Ends with the loop turned, so the first state report of a configured player is already in
    // `screen.events` when the caller gets the node.
    std::unique_ptr<ZQRPlayerMode> make(const ZQRJSBridgeUser& u, bool withPlayer = true) {
        auto node = std::make_unique<ZQRPlayerMode>(u, Owner, ZQRViewCenter::Services{role, timers, 1.0},
                                                    [this]() -> std::unique_ptr<ZQRMediaPlayer> {
                                                        auto made = std::make_unique<ScriptedMediaPlayer>();
                                                        // Ownership goes to the node with the return, so the
                                                        // plain pointer has to be taken here.
                                                        media = made.get();
                                                        return made;
                                                    });
        node->layoutViewWith(QRectF(10, 10, 240, 180), &area);
        if (withPlayer)
            node->configurePlayer(QStringLiteral("http://127.0.0.1:9/%1.mp4").arg(u.uid), &screen,
                                  node->renderView(), true);
        deliverReports();
        return node;
    }

    PanelTestKit::Role role{false};
    ManualTimerSource timers;
    QWidget area;
    ScreenRecorder screen;
    // Points at the player made last and dangles once its node is gone. A test with several nodes
    // has to copy it before making the next one if it still needs the earlier player.
    ScriptedMediaPlayer* media = nullptr;
};

TEST_F(ReplayNode, SeatPensAndCards) {
    struct Pen {
        quint64 role;
        qint64 seat;
        const char* image;
    };
    // The role is looked at before the seat: teacher and student both sit at 0 here, yet get
    // different pens. Seat 9 shares the pink of seat 5.
    const Pen pens[] = {{1, 0, "brush_teacher"}, {2, 0, "brush_blue"}, {2, 2, "brush_green"},
                        {2, 4, "brush_orange"},  {2, 5, "brush_pink"}, {2, 9, "brush_pink"}};
    for (const Pen& p : pens) {
        auto node = make(user(p.role == 1 ? 1 : 3, p.role, p.seat), false);
        const QImage expected = Math::imageByName(QLatin1String(p.image), ZQBundle::framework()).toImage();
        // Two null images compare equal, so a missing resource would let the comparison below pass
        // without this check.
        ASSERT_FALSE(expected.isNull()) << p.image;
        EXPECT_EQ(node->uiCenter()->viewUser()->viewColor()->image().toImage(), expected) << p.image;
    }
    EXPECT_EQ(ZQRPlayerMode::cardUrl(1), QUrl("qrc:/tandeo/images/card_help.apng"));
    EXPECT_EQ(ZQRPlayerMode::cardUrl(9), QUrl("qrc:/tandeo/images/card_time.apng"));
    for (qint64 none : {0, 8, 10, -1})
        EXPECT_TRUE(ZQRPlayerMode::cardUrl(none).isEmpty()) << none;

    // Card 8 has no picture of its own, as just checked, but flipping it on the own tile still
    // shows the animation view and sets the total to 17.
    auto own = make(user(Owner, 2, 1), false);
    own->flipCardBy(8, 17);
    EXPECT_EQ(own->uiCenter()->viewUser()->countLabel()->text(), "17");
    EXPECT_TRUE(own->uiCenter()->viewAnimation()->isVisible());
}

// The two words are kept apart: in `status()` 0x02 stands while the user is offline, and the
// camera signal drives a 0x04 bit in both words.
TEST_F(ReplayNode, SignalsSetAndClearTheirBits) {
    auto own = make(user(Owner, 2), false);
    EXPECT_EQ(own->state(), 0x08u);
    EXPECT_EQ(own->status(), 0x02u);
    own->updateOnlineStatus(true);
    own->cameraStateChanged(true);
    // Repeating a signal must change nothing. A bit that was toggled instead of set would be lost
    // here and give 0x08 rather than 0x0C.
    own->cameraStateChanged(true);
    EXPECT_EQ(own->state(), 0x0Cu);
    EXPECT_EQ(own->status(), 0x04u);
    own->micophoneStateChanged(true);
    own->mouseStateChanged(false);
    own->cameraStateChanged(false);
    // The three signals together turn 0x0C into 0x01: the camera's 0x04 and the initial 0x08 are
    // gone, and 0x01 is new.
    EXPECT_EQ(own->state(), 0x01u);
    EXPECT_EQ(own->status(), 0x00u);
    own->updateOnlineStatus(false);
    EXPECT_EQ(own->status(), 0x02u);
}

// Who is on stage and who is kept in step, by the page's display signals.
TEST_F(ReplayNode, DisplaySignalsMoveOnlyClassmates) {
    struct Step {
        const char* signal;
        bool normalized;
        bool synchronous;
    };
    // The same nodes go through all rows, so each row starts from what the one before left.
    // "created" matches no branch below and checks the fresh nodes. "renderVideo" puts a classmate
    // in step before it is on stage; the last row follows a reset and shows that "moveCamera"
    // alone brings back both.
    const std::vector<Step> steps = {{"created", false, false},
                                     {"renderVideo", false, true},
                                     {"moveCamera", true, true},
                                     {"resetCamera", false, false},
                                     {"moveCamera", true, true}};
    auto classmate = make(user(3, 2));
    auto teacher = make(user(1, 1));
    auto own = make(user(Owner, 2));
    for (const Step& step : steps) {
        const QString signal = QLatin1String(step.signal);
        for (ZQRPlayerMode* node : {classmate.get(), teacher.get(), own.get()}) {
            if (signal == "renderVideo")
                node->playerReadyForDisplay();
            else if (signal == "moveCamera")
                node->moveViewTo(QRectF(300, 200, 240, 180));
            else if (signal == "resetCamera")
                node->reset();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(classmate->isNormalized(), step.normalized) << step.signal;
        EXPECT_EQ(classmate->isSynchronous(), step.synchronous) << step.signal;
        EXPECT_EQ(classmate->uiCenter()->viewStatus()->isVisible(), step.normalized) << step.signal;
        for (ZQRPlayerMode* always : {teacher.get(), own.get()}) {
            EXPECT_TRUE(always->isNormalized()) << step.signal;
            EXPECT_TRUE(always->isSynchronous()) << step.signal;
        }
    }
}

// A student is moved to the teacher's second when the two differ by more
// than 2000 ms.
TEST_F(ReplayNode, CorrectionAgainstTheMaster) {
    struct Case {
        qint64 masterMsec;
        qint64 ownMsec;
        std::optional<qint64> seekTo;
    };
    // Exactly 2000 ms apart (10000 against 8000) is still tolerated, 3000 ms is not, in either
    // direction. The target is cut to a whole second: a master at 12345 sends the student to
    // 12000.
    const Case cases[] = {
        {10000, 8000, std::nullopt}, {10000, 7000, 10000}, {10000, 12000, std::nullopt},
        {10000, 13000, 10000},       {12345, 9000, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.masterMsec << " vs " << c.ownMsec);
        // A new node for each row gives a player with an empty seek list, so the comparison below
        // also proves that there was exactly one seek.
        auto own = make(user(Owner, 2));
        media->open(60000);
        media->setPositionReport(c.ownMsec);
        own->synchronouseIfNeedAt(c.masterMsec);
        if (c.seekTo)
            EXPECT_EQ(media->positions, QList<qint64>{*c.seekTo});
        else
            EXPECT_TRUE(media->positions.isEmpty());
    }
}

TEST_F(ReplayNode, NotCorrectedWhenOffStageFailedFinishedOrMaster) {
    auto classmate = make(user(3, 2));
    ScriptedMediaPlayer* classmateMedia = media;
    classmateMedia->open(60000);
    classmate->synchronouseIfNeedAt(30000);
    EXPECT_TRUE(classmateMedia->positions.isEmpty());

    auto teacher = make(user(1, 1));
    media->open(60000);
    teacher->synchronouseIfNeedAt(30000);
    EXPECT_TRUE(media->positions.isEmpty());

    for (ZQRMediaPlayer::Status end : {ZQRMediaPlayer::Status::Invalid, ZQRMediaPlayer::Status::EndOfMedia}) {
        auto own = make(user(Owner, 2));
        media->open(60000);
        media->setStatus(end);
        // One turn is enough here, because only the node has to learn of the status. Without it
        // the node would decide on the state it had before.
        QCoreApplication::processEvents();
        own->synchronouseIfNeedAt(30000);
        EXPECT_TRUE(media->positions.isEmpty());
    }
}

TEST_F(ReplayNode, ReportsReachTheScreenTagged) {
    auto teacher = make(user(1, 1));
    media->open(20000);
    media->setPositionReport(3000);
    deliverReports();
    // The first entry dates from `make`. State 1 comes last although the stream opened before the
    // position was reported: duration and time are passed on at once, the state waits for the
    // event loop. 20000 ms are reported as 20 seconds.
    EXPECT_EQ(screen.events.join(", ").toStdString(),
              "state 1 0 1, duration 1 20 1, time 1 3/20 3000 1, state 1 1 1");
    EXPECT_EQ(teacher->playerState(), 1u);

    screen.events.clear();
    auto classmate = make(user(3, 2));
    media->open(20000);
    // Only the teacher's player reports time on its own.
    media->setPositionReport(3000);
    deliverReports();
    EXPECT_EQ(screen.events.join(", ").toStdString(), "state 3 0 0, duration 3 20 0, state 3 1 0");
}

TEST_F(ReplayNode, StarsAndNoPlayer) {
    auto own = make(user(Owner, 2));
    media->open(60000);
    own->startInitialTotalPoint(5);
    own->refreshStar();
    EXPECT_EQ(own->starCount(), 6);
    EXPECT_EQ(own->uiCenter()->viewUser()->countLabel()->text(), "6");
    // A seek clears the stars to 0 and does not keep the 6 counted so far; the label has to
    // follow.
    own->seekToTime(4);
    EXPECT_EQ(own->starCount(), 0);
    EXPECT_EQ(own->uiCenter()->viewUser()->countLabel()->text(), "0");

    // This node gets no player factory, no layout and no view to render in. It ends up without a
    // player, and the calls below must then do nothing and return zeros or an empty rectangle.
    ZQRPlayerMode bare(user(3, 2), Owner, {role, timers, 1.0});
    bare.configurePlayer(QStringLiteral("http://127.0.0.1:9/x.mp4"), &screen, nullptr, true);
    EXPECT_EQ(bare.player(), nullptr);
    bare.play();
    bare.seekTo(0.5);
    EXPECT_EQ(bare.currentTimeMSecond(), 0);
    EXPECT_EQ(bare.duration(), 0);
    EXPECT_EQ(bare.originalFrame(), QRectF());
}

} // namespace

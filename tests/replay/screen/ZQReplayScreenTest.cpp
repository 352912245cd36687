/*
 * Runs the whole replay screen with scripted media players, a recorder in the page's place and
 * timers moved by hand, and checks how the screen keeps the streams together, what it tells the
 * page and how the page's signals reach the tiles. `makeScreen` builds the screen, registers its
 * events and enters `Room`; `openAll` then opens the three streams, and the teacher's length
 * starts playback. From there a test reports a status or position through `mediaOf` and compares
 * play, pause and seek records with the events sent. State changes need turns of the event loop
 * before they show, while position reports take effect at once.
 */
#include "replay/screen/ZQReplayScreen.h"
#include "../ReplayPlayerFakes.h"
#include "ManualTimerSource.h"
#include "NativeClassroomFakes.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "classroom-window/tiles/ZQMTileLabel.h"
#include "panels/alerts/ZQAlertProtocol.h"
#include "platform/settings/ZQSettings.h"
#include "replay/controls/ZQRPlayerContainerView.h"
#include "replay/controls/ZQRPlayerControlView.h"
#include "replay/tiles/ZQRUserInfoView.h"
#include "replay/views/ZQRPanels.h"
#include "replay/views/ZQReplayView.h"
#include "ui/ZQMButton.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/native/cards/ZQJSInitCardEvent.h"
#include "web/events/native/cards/ZQJSSendCardEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"
#include "web/events/replay/ZQJSPlayContinuousEvent.h"
#include "web/events/replay/ZQRJSEnterRoomEvent.h"
#include <QWebEngineView>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

using namespace ReplayTest;
using Status = ZQRMediaPlayer::Status;

namespace {

// Shows no window: it keeps each question as "message|title,title" and the block to call in the
// user's place. The index given to the block is that of the title, so with "退出,重新加载" 0 leaves and
// 1 reloads.
class AlertRecorder : public ZQAlertProtocol {
public:
    void showAlertAt(QWidget*, const QString& message, const QStringList& titles,
                     TapBlock tapBlock) const override {
        shown << message + QLatin1Char('|') + titles.join(QLatin1Char(','));
        tap = tapBlock;
    }
    // The protocol's method is const, so what it records has to be mutable.
    mutable QStringList shown;
    // Belongs to the latest alert only; a new question replaces it.
    mutable TapBlock tap;
};

// Builds an event as if the page had sent `params`. Text that is not a JSON document, such as a
// bare enterRoom, is passed on as a string value, which lets a test feed a payload of the wrong
// type. Arrays and objects keep their kind.
template <class Event> std::shared_ptr<Event> event(const char* params) {
    auto made = std::make_shared<Event>();
    made->params = QJsonDocument::fromJson(params).isNull()
                       ? QJsonValue(QString::fromUtf8(params))
                       : (QJsonDocument::fromJson(params).isArray()
                              ? QJsonValue(QJsonDocument::fromJson(params).array())
                              : QJsonValue(QJsonDocument::fromJson(params).object()));
    // Reads the fields out of `params`, so it has to follow the assignment.
    made->decodeParams();
    return made;
}

// Reports cross the event loop from the player through the node to the screen.
void deliverScreenReports() {
    TestSupport::deliverQueuedEvents(4);
}

// Must match the second user in `Room`; logging in under this uid makes that tile the watcher's
// own.
constexpr quint64 Watcher = 4242;

// The third uid is 2^32 + 5, so code that cut it to 32 bits would look for uid 5 and miss the
// node. The last user has no url and therefore gets no node. The frames are the places to which a
// reset returns the tiles.
const char* const Room = R"({"users": [
    {"uid": 1, "role": 1, "username": "Teacher", "seatNo": 0, "x": 0, "y": 0, "width": 320, "height": 240,
     "url": "http://127.0.0.1:9/teacher.mp4"},
    {"uid": 4242, "role": 2, "username": "Me", "seatNo": 1, "x": 320, "y": 0, "width": 160, "height": 120,
     "url": "http://127.0.0.1:9/me.mp4"},
    {"uid": 4294967301, "role": 2, "username": "Far", "seatNo": 2, "x": 480, "y": 0, "width": 160, "height": 120,
     "url": "http://127.0.0.1:9/far.mp4"},
    {"uid": 9, "role": 2, "username": "No stream"}]})";

class ReplayScreen : public ::testing::Test {
protected:
    void SetUp() override {
        env.login(Watcher, ZQUserManager::Student);
        makeScreen();
    }
    // A new screen on the room. With a bridge, what the page sends reaches
    // the screen through it; what the screen sends is kept either way.
    void makeScreen(QObject* bridge = nullptr) {
        // The old screen goes first, and with it the players to which `media` points, so the list
        // is emptied before the new screen fills it.
        screen.reset();
        media.clear();
        ZQReplayScreenServices services{env.user, env.user, settings, alerts, timers};
        // The flag is read at each request, not when the screen is built, so a test can make the
        // module appear between two reloads.
        services.mediaPlayers = [this]() -> std::unique_ptr<ZQRMediaPlayer> {
            if (moduleMissing)
                return nullptr;
            auto made = std::make_unique<ScriptedMediaPlayer>();
            media << made.get();
            return made;
        };
        page = std::make_shared<PageEventRecorder>(bridge);
        screen = std::make_unique<ZQReplayScreen>(QUrl("http://127.0.0.1:9/replay.html"), services);
        screen->resize(1280, 800);
        // Registered before the room is entered, so the page side is in place for anything the
        // room sets off.
        screen->registerJSEvents(page);
        screen->handleEnterRoom(*event<ZQRJSEnterRoomEvent>(Room));
        deliverScreenReports();
    }
    // Gives null when the uid has no node, the node has no player, or the player was refused a
    // media player. The cast holds because the fixture's factory makes no other type.
    ScriptedMediaPlayer* mediaOf(quint64 uid) {
        ZQRPlayerMode* node = screen->nodeFor(uid);
        return node && node->player() ? static_cast<ScriptedMediaPlayer*>(node->player()->mediaPlayer())
                                      : nullptr;
    }
    // Every stream opens; the teacher's length arrives, which presses play.
    void openAll(qint64 msec = 20000) {
        // The teacher comes last, so the other streams are already open when its length starts
        // playback.
        for (quint64 uid : {Watcher, quint64(4294967301), quint64(1)})
            mediaOf(uid)->open(msec);
        deliverScreenReports();
    }
    // Turns each sent event into its name and compact JSON. QJsonObject keeps its keys sorted,
    // which is why "duration" stands before "time" in the expected texts, whatever the order of
    // insertion.
    QStringList pageEvents() const {
        QStringList list;
        for (const auto& sent : page->sent) {
            // The sending time is the event centre's own.
            QJsonObject params = sent->params.toObject();
            params.remove(QStringLiteral("timestamp"));
            list << sent->eventName + QLatin1Char(' ') +
                        QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
        }
        return list;
    }
    std::string events() const { return pageEvents().join(QStringLiteral(" | ")).toStdString(); }

    ZQTestEnvironment env;
    ZQSettings settings;
    AlertRecorder alerts;
    ManualTimerSource timers;
    std::shared_ptr<PageEventRecorder> page;
    // The media module cannot be opened: players get no media player.
    bool moduleMissing = false;
    // In order of creation. The players own them, so the pointers last no longer than the screen.
    QList<ScriptedMediaPlayer*> media;
    // Declared last, so it is destroyed first, while the settings, alerts and timers handed to it
    // still exist.
    std::unique_ptr<ZQReplayScreen> screen;
};

TEST_F(ReplayScreen, RoomMakesNodesForUsersWithStreams) {
    EXPECT_EQ(media.size(), 3);
    ASSERT_TRUE(screen->modeOfTeacher());
    EXPECT_EQ(screen->modeOfTeacher()->user().uid, 1u);
    EXPECT_TRUE(screen->nodeFor(4294967301));
    EXPECT_FALSE(screen->nodeFor(9));
    // The classmate is off stage until the page shows it.
    EXPECT_EQ(screen->onStageNodes().size(), 2);

    // A second room replaces every node.
    screen->handleEnterRoom(*event<ZQRJSEnterRoomEvent>(R"({"users": [{"uid": 7, "role": 2, "url": "u"}]})"));
    EXPECT_FALSE(screen->nodeFor(1));
    EXPECT_TRUE(screen->nodeFor(7));
    // What the page may send instead of a room empties the table.
    for (const char* bad :
         {R"([1, 2])", "enterRoom", R"({"users": "x"})", R"({"users": [5, {"uid": "x"}]})"}) {
        // In turn: an array in place of the object, plain text, users that are no list, and a list
        // without a single usable user.
        screen->handleEnterRoom(*event<ZQRJSEnterRoomEvent>(bad));
        EXPECT_FALSE(screen->nodeFor(7)) << bad;
    }
}

TEST_F(ReplayScreen, TeachersLengthStartsPlaybackAndTimesReachThePage) {
    openAll();
    EXPECT_TRUE(screen->isPlaying());
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Playing);
    EXPECT_GE(mediaOf(1)->plays, 1);
    EXPECT_GE(mediaOf(Watcher)->plays, 1);
    EXPECT_EQ(mediaOf(4294967301)->plays, 0) << "off stage";
    // No turn of the event loop follows: a position goes through node and screen to the page
    // within the call.
    mediaOf(1)->setPositionReport(1000);
    mediaOf(1)->setPositionReport(2000);
    EXPECT_EQ(pageEvents(),
              (QStringList{"timeReplayStart {\"time\":1000}", "timeReplayStart {\"time\":2000}"}));
    ZQRPlayerControlView* bar = screen->replayView()->containerView()->playerControl();
    EXPECT_EQ(bar->currentTime(), "00:02");
    EXPECT_EQ(bar->endTime(), "00:20");
    // 2000 ms of the teacher's 20000.
    EXPECT_DOUBLE_EQ(bar->percent(), 0.1);
    EXPECT_TRUE(bar->playing());

    // A second press pauses everyone and tells the page.
    page->sent.clear();
    // The button toggles, so pressing it during playback pauses. The page is given the last
    // reported time, 2000.
    EXPECT_EQ(screen->btnActionClick(), 1u);
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Paused);
    EXPECT_EQ(events(), R"(timeReplayPause {"time":2000})");
}

TEST_F(ReplayScreen, OneBufferingOnStageHoldsEveryone) {
    // Playback is asked for when the teacher's length arrives, but the watcher's stream is not
    // ready, so the screen goes to Waiting and holds the teacher with a pause instead of a play.
    mediaOf(Watcher)->open(20000, Status::Buffering);
    mediaOf(1)->open(20000);
    deliverScreenReports();
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Waiting);
    EXPECT_EQ(mediaOf(1)->plays, 0);
    EXPECT_GE(mediaOf(1)->pauses, 1);
    mediaOf(Watcher)->setStatus(Status::Buffered);
    deliverScreenReports();
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Playing);
    // Exactly one play each: the request held back is carried out once, when the last stream on
    // stage is ready.
    EXPECT_EQ(mediaOf(1)->plays, 1);
    EXPECT_EQ(mediaOf(Watcher)->plays, 1);

    // Buffering off stage holds nobody.
    mediaOf(4294967301)->open(20000, Status::Buffering);
    deliverScreenReports();
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Playing);
    // On stage, while playing, a buffer running dry (Qt's GStreamer back end
    // says so with Buffering, never Stalled): all wait and the page is told;
    // all play on once it has enough again.
    for (const Status dry : {Status::Stalled, Status::Buffering}) {
        SCOPED_TRACE(int(dry));
        page->sent.clear();
        mediaOf(Watcher)->setStatus(dry);
        deliverScreenReports();
        EXPECT_EQ(screen->playersState(), ZQReplayScreen::Waiting);
        EXPECT_EQ(events(), R"(timeReplayPause {"time":0})");
        // Taken while all wait, so the check below proves that resuming presses play once and not
        // once for each status report.
        const int plays = mediaOf(1)->plays;
        mediaOf(Watcher)->setStatus(Status::Buffered);
        deliverScreenReports();
        EXPECT_EQ(screen->playersState(), ZQReplayScreen::Playing);
        EXPECT_EQ(mediaOf(1)->plays, plays + 1);
    }
}

TEST_F(ReplayScreen, TeachersEndReturnsToTheStart) {
    openAll();
    // Puts the teacher near the end, so that the 0 expected below is a real return. The event this
    // causes is dropped by the clearing that follows.
    mediaOf(1)->setPositionReport(19000);
    page->sent.clear();
    mediaOf(1)->setStatus(Status::EndOfMedia);
    deliverScreenReports();
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Finished);
    EXPECT_FALSE(screen->isPlaying());
    // The end's own time report (0) comes first, while still playing.
    EXPECT_EQ(events(), R"(timeReplayStart {"time":0} | timeReplayJump {"duration":20000,"time":0} | )"
                        R"(timeReplayPause {"time":0})");
    // Finishing rewinds the players on stage, not just the bar, so the next play begins at the
    // start.
    EXPECT_EQ(mediaOf(1)->positions.last(), 0);
    EXPECT_EQ(mediaOf(Watcher)->positions.last(), 0);
    EXPECT_FALSE(screen->replayView()->containerView()->playerControl()->playing());
}

// The master's failure stops the whole screen and puts a question to the user. The two buttons are
// taken in turn, each after a failure of its own.
TEST_F(ReplayScreen, TeachersFailureAsksToRetryAndReloads) {
    openAll();
    emit mediaOf(1)->failed(QStringLiteral("404"));
    deliverScreenReports();
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::MasterFailed);
    EXPECT_EQ(alerts.shown, QStringList{QStringLiteral("主视频解析失败, 是否重试?|退出,重新加载")});
    EXPECT_TRUE(screen->replayView()->errorView()->isVisibleTo(screen.get()));
    const int sources = mediaOf(1)->sources.size();
    alerts.tap(1);
    // Reloading hands the source to the media player once more; it does not wait for the page to
    // send the room again.
    EXPECT_EQ(mediaOf(1)->sources.size(), sources + 1);
    EXPECT_FALSE(screen->replayView()->errorView()->isVisibleTo(screen.get()));
    // True straight after the tap, before the reloaded stream has reported anything.
    EXPECT_TRUE(screen->isPlaying());

    bool left = false;
    screen->setDismissBlock([&left] { left = true; });
    emit mediaOf(1)->failed(QStringLiteral("404"));
    deliverScreenReports();
    alerts.tap(0);
    EXPECT_TRUE(left);

    // A classmate's failure shows on its own tile only.
    emit mediaOf(Watcher)->failed(QStringLiteral("404"));
    deliverScreenReports();
    // Both alerts come from the teacher's two failures; the last failure added none.
    EXPECT_EQ(alerts.shown.size(), 2);
}

// Without the media module nothing plays: "重新加载" asks for it again. While
// it is still missing the failure and its question come back; once it is
// there the teacher's stream plays.
TEST_F(ReplayScreen, ReloadWithoutTheMediaModule) {
    moduleMissing = true;
    // The screen from SetUp had its media players, so it has to be replaced by one that is refused
    // them from the start.
    makeScreen();
    // The failure is reported on entering the room, without a stream having been tried.
    ASSERT_EQ(screen->playersState(), ZQReplayScreen::MasterFailed);
    ASSERT_EQ(alerts.shown.size(), 1);
    ZQReplayView* view = screen->replayView();
    ZQRPlayerControlView* bar = view->containerView()->playerControl();

    // The reload asks the factory again and gets null again, so the failure must come round a
    // second time with a new block in `alerts.tap`. The bar must not be left showing playback.
    alerts.tap(1);
    deliverScreenReports();
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::MasterFailed);
    EXPECT_TRUE(view->errorView()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->isPlaying());
    EXPECT_FALSE(bar->playing());

    moduleMissing = false;
    // Answers the second question, since the block was replaced.
    alerts.tap(1);
    deliverScreenReports();
    ASSERT_TRUE(mediaOf(1));
    // The url from the room was kept through both failed attempts, so the new media player gets it
    // without the page's help.
    EXPECT_EQ(mediaOf(1)->source, QUrl("http://127.0.0.1:9/teacher.mp4"));
    mediaOf(1)->open(20000);
    deliverScreenReports();
    // Still the two alerts from before: a reload that works asks nothing.
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(screen->playersState(), ZQReplayScreen::Playing);
    EXPECT_GE(mediaOf(1)->plays, 1);
    EXPECT_FALSE(view->errorView()->isVisibleTo(screen.get()));
    EXPECT_TRUE(bar->playing());
}

TEST_F(ReplayScreen, PageSignalsReachTheirNodes) {
    openAll();
    // "playBySignal" 12 999 ms: the players on stage go to second 12.
    screen->handlePlayContinuous(*event<ZQJSPlayContinuousEvent>(R"({"time": 12999})"));
    // 12999 ms is cut to second 12, not rounded to 13. The classmate off stage gets no seek at
    // all.
    EXPECT_EQ(mediaOf(1)->positions.last(), 12000);
    EXPECT_EQ(mediaOf(Watcher)->positions.last(), 12000);
    EXPECT_TRUE(mediaOf(4294967301)->positions.isEmpty());

    // Cards: the watcher's own animates, a classmate's sets its stars; a uid
    // beyond 32 bits reaches its own node.
    screen->handleSendCard(*event<ZQJSSendCardEvent>(R"({"data": [
        {"uid": 4242, "cardId": 8, "totalPoint": 3}, {"uid": 4294967301, "cardId": 2, "totalPoint": 7},
        {"uid": 5, "cardId": 10, "totalPoint": 1}, "x", 12]})"));
    EXPECT_EQ(screen->nodeFor(Watcher)->uiCenter()->viewUser()->countLabel()->text(), "3");
    EXPECT_EQ(screen->nodeFor(4294967301)->starCount(), 7);
    // A uid sent as text is accepted. Entries without a uid, of the wrong type or with a negative
    // uid are dropped, so the watcher's 3 stays. The total replaces the old one: 7 becomes 11, not
    // 18.
    screen->handleInitCard(*event<ZQJSInitCardEvent>(R"({"data": [
        {"uid": "4294967301", "totalPoint": 11}, {"totalPoint": 99}, [], {"uid": -3, "totalPoint": 1}]})"));
    EXPECT_EQ(screen->nodeFor(4294967301)->starCount(), 11);
    EXPECT_EQ(screen->nodeFor(Watcher)->uiCenter()->viewUser()->countLabel()->text(), "3");

    // "classroomToClient" signals by action type; others change nothing.
    auto signal = std::make_shared<ZQMJSClassRoomToClientEvent>();
    // Action type 2 carries a list of users, and `mute` sets the camera bit on the node of each
    // uid that is found.
    signal->params =
        QJsonDocument::fromJson(R"({"type": "mute", "actionType": 2, "data": [{"uid": 4242, "mute": true}]})")
            .object();
    signal->decodeParams();
    screen->handleClassroomToClient(*signal);
    EXPECT_TRUE(screen->nodeFor(Watcher)->state() & ZQRPlayerMode::CameraMuted);
}

// What the page and the user do to a screen that plays, the page's events
// arriving through a bridge.
TEST_F(ReplayScreen, PageAndUserActions) {
    ZQWebPage webPage;
    auto* bridge = ZQWebViewJavascriptBridge::bridgeForWebView(
        &webPage, [](const QUrl&) { return true; }, &webPage);
    // Wraps one event the way the bridge receives it from a page, as an array of objects with
    // "handlerName" and "data", and then turns the loop so that its effects can be checked.
    auto pageSends = [bridge](const char* name, const QJsonObject& data) {
        const QJsonArray messages{QJsonObject{{"handlerName", QLatin1String(name)}, {"data", data}}};
        bridge->core().handleMessagesFromPage(QString::fromUtf8(QJsonDocument(messages).toJson()));
        deliverScreenReports();
    };
    // The uid is cast because QJsonValue has no constructor for unsigned 64-bit numbers; qint64
    // holds these uids exactly.
    auto moveCamera = [&](quint64 uid, QRect frame) {
        pageSends("moveCamera", {{"uid", qint64(uid)},
                                 {"action", "end"},
                                 {"x", frame.x()},
                                 {"y", frame.y()},
                                 {"width", frame.width()},
                                 {"height", frame.height()}});
    };
    constexpr quint64 Far = 4294967301;
    // Follows the page's own order: first the classmate's video is announced, then its tile is
    // given a place on stage.
    auto showFar = [&] {
        pageSends("renderVideo", {{"data", QJsonArray{qint64(Far)}}});
        moveCamera(Far, QRect(500, 300, 320, 240));
    };
    // Looks the node up at each call, because every case runs on a new screen and a stored pointer
    // would outlive its node. `bar` does the same.
    auto tileOf = [&](quint64 uid) { return screen->nodeFor(uid)->uiCenter()->videoFrame().toRect(); };
    auto bar = [&] { return screen->replayView()->containerView()->playerControl(); };
    int dismissals = 0;

    // `act` runs on a screen that is already playing, and the loop is turned before `check`. An
    // action whose effect must be seen halfway does its own checks inside `act`.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        // As the control bar tells its delegate of a drag of its slider.
        {"a drag holds the progress and the page's time, its release seeks and jumps",
         [&] {
             mediaOf(1)->setPositionReport(2000);
             page->sent.clear();
             const int pauses = mediaOf(1)->pauses;
             // Taking hold of the slider pauses the players and tells the page the time at which
             // they stopped, 2000.
             screen->progressShouldBlock();
             EXPECT_GT(mediaOf(1)->pauses, pauses);
             // Held: the teacher's time moves neither the bar nor the page,
             // and still corrects the watcher.
             mediaOf(1)->setPositionReport(3000);
             EXPECT_EQ(bar()->currentTime(), "00:02");
             EXPECT_DOUBLE_EQ(bar()->percent(), 0.1);
             EXPECT_EQ(mediaOf(Watcher)->positions.last(), 3000);
             EXPECT_EQ(events(), R"(timeReplayPause {"time":2000})");
             page->sent.clear();
             // 0.76 of 20 s is 15.2 s, cut to second 15, so the players and the page are all sent
             // to 15000.
             screen->seekTo(0.76);
             screen->progressShouldRelease();
         },
         [&] {
             EXPECT_FALSE(screen->progressBlock());
             EXPECT_EQ(mediaOf(1)->positions.last(), 15000);
             EXPECT_EQ(mediaOf(Watcher)->positions.last(), 15000);
             EXPECT_TRUE(mediaOf(Far)->positions.isEmpty());
             const auto jumps = page->named(QStringLiteral("timeReplayJump"));
             ASSERT_EQ(jumps.size(), 1) << events();
             // The time is compared with a tolerance of 1 ms, the duration exactly.
             EXPECT_NEAR(jumps[0]->params.toObject().value("time").toDouble(), 15000, 1);
             EXPECT_EQ(jumps[0]->params.toObject().value("duration").toInteger(), 20000);
             EXPECT_TRUE(page->named(QStringLiteral("timeReplayStart")).isEmpty()) << events();
             // Let go, the bar and the page follow the teacher again.
             mediaOf(1)->setPositionReport(16000);
             EXPECT_EQ(bar()->currentTime(), "00:16");
             EXPECT_EQ(page->names().last(), "timeReplayStart");
         }},
        {"moveCamera while playing shows the tile where the page puts it and plays it", [&] { showFar(); },
         [&] {
             EXPECT_TRUE(screen->nodeFor(Far)->isNormalized());
             EXPECT_EQ(tileOf(Far), QRect(500, 300, 320, 240));
             // The layer's geometry is relative to its tile: it starts at 0, 0 and takes only the
             // size from the page's frame.
             EXPECT_EQ(screen->nodeFor(Far)->player()->playerLayer()->geometry(), QRect(0, 0, 320, 240));
             // The classmate missed the start of playback while off stage, so coming on stage has
             // to press play for it.
             EXPECT_EQ(mediaOf(Far)->plays, 1);
         }},
        {"moveCamera while paused shows the tile and plays nothing",
         [&] {
             // Pauses first, so the tile arrives on a screen that is standing still and its player
             // must not be started.
             screen->btnActionClick();
             showFar();
         },
         [&] {
             EXPECT_TRUE(screen->nodeFor(Far)->isNormalized());
             EXPECT_EQ(tileOf(Far), QRect(500, 300, 320, 240));
             EXPECT_EQ(mediaOf(Far)->plays, 0);
         }},
        {"changeTeacherVideo: the teacher's node answers to both ids, once on stage",
         [&] {
             // The new uid is added to the teacher's node and the old one stays valid. The mute
             // sent to 77 proves that later signals find the node too.
             pageSends("changeTeacherVideo", {{"uid", 77}, {"username", "Substitute"}});
             pageSends("classroomToClient",
                       {{"actionType", 2}, {"data", QJsonArray{QJsonObject{{"uid", 77}, {"mute", true}}}}});
         },
         [&] {
             ZQRPlayerMode* teacher = screen->modeOfTeacher();
             EXPECT_EQ(screen->nodeFor(77), teacher);
             EXPECT_EQ(screen->nodeFor(1), teacher);
             EXPECT_EQ(teacher->uiCenter()->viewUser()->labName()->text(), "Substitute");
             EXPECT_TRUE(teacher->state() & ZQRPlayerMode::CameraMuted);
             // Two ids lead to one node, which must be counted once: teacher and watcher make two,
             // not three.
             EXPECT_EQ(screen->onStageNodes().size(), 2);
         }},
        {"resetCamera with all puts every tile back",
         [&] {
             showFar();
             // Moves a tile that the reset does not name, to show that "all" reaches beyond the
             // given uid.
             moveCamera(1, QRect(600, 400, 320, 240));
             pageSends("resetCamera", {{"uid", qint64(Far)}, {"all", true}});
         },
         [&] {
             // The frame given in `Room`. The classmate also leaves the stage, whereas the teacher
             // goes back to its place and stays on stage.
             EXPECT_EQ(tileOf(Far), QRect(480, 0, 160, 120));
             EXPECT_FALSE(screen->nodeFor(Far)->isNormalized());
             EXPECT_FALSE(screen->nodeFor(Far)->isSynchronous());
             EXPECT_EQ(tileOf(1), QRect(0, 0, 320, 240));
             EXPECT_TRUE(screen->nodeFor(1)->isNormalized());
         }},
        {"resetCamera without all puts back the one named",
         [&] {
             showFar();
             moveCamera(1, QRect(600, 400, 320, 240));
             pageSends("resetCamera", {{"uid", qint64(Far)}});
         },
         [&] {
             EXPECT_EQ(tileOf(Far), QRect(480, 0, 160, 120));
             EXPECT_FALSE(screen->nodeFor(Far)->isNormalized());
             // The teacher was not named, so it keeps the place it was moved to.
             EXPECT_EQ(tileOf(1), QRect(600, 400, 320, 240));
         }},
        {"the back button over the error leaves",
         [&] {
             // A failed page load brings up the error over which the back button is then clicked.
             screen->didFailNavigation(nullptr, QStringLiteral("unreachable"));
             QTest::mouseClick(screen->replayView()->btnBack(), Qt::LeftButton);
         },
         [&] { EXPECT_EQ(dismissals, 1); }},
        {"returnToList leaves", [&] { pageSends("returnToList", {}); }, [&] { EXPECT_EQ(dismissals, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own screen on the shared bridge, so no position, pause or moved tile
        // carries over. The dismiss block belongs to the screen and has to be set again, together
        // with its counter.
        makeScreen(bridge);
        dismissals = 0;
        screen->setDismissBlock([&dismissals] { ++dismissals; });
        openAll();
        // Every case relies on this starting state; the paused case, for one, reaches its pause by
        // toggling from it.
        ASSERT_EQ(screen->playersState(), ZQReplayScreen::Playing);
        c.act();
        deliverScreenReports();
        c.check();
    }
}

TEST(ReplayScreenStatic, TimeTextsAndEventList) {
    struct Case {
        qint64 seconds;
        const char* text;
    };
    // Minutes are not carried over into hours: 6000 seconds are 100 minutes and read "100:00".
    for (const Case& c : {Case{0, "00:00"}, Case{75, "01:15"}, Case{6000, "100:00"}})
        EXPECT_EQ(ZQReplayScreen::timeStringBy(c.seconds), QLatin1String(c.text));

    // Registered on a real bridge, the fifteen events answer under their wire
    // names, in order.
    ZQWebPage page;
    auto* bridge = ZQWebViewJavascriptBridge::bridgeForWebView(
        &page, [](const QUrl&) { return true; }, &page);
    ZQTestEnvironment env;
    ZQSettings settings;
    AlertRecorder alerts;
    ManualTimerSource timers;
    ZQReplayScreen screen(QUrl("http://127.0.0.1:9/replay.html"),
                          {env.user, env.user, settings, alerts, timers});
    // A real event centre takes the recorder's place here, so the names registered on the bridge
    // can be read back. No room is entered, so the services need no media player factory.
    screen.registerJSEvents(std::make_shared<ZQJSEventCenter>(bridge));
    // The whole list is compared, so an event that is missing, added or registered out of order
    // makes the test fail.
    EXPECT_EQ(bridge->eventNames(),
              (QStringList{"enterRoom", "returnToList", "camera", "microphone", "moveCamera",
                           "updateOnlineUserList", "resetCamera", "changeTeacherVideo", "classroomToClient",
                           "playBySignal", "sendCard", "initCard", "renderVideo", "eventList", "getAppEnv"}));
}

} // namespace

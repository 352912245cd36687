// The web classroom end to end: the real container on the local platform's
// classroom page, as a teacher, with the Agora session over the local engine
// and a second engine in the channel as the student.
#include "MainContainerFixture.h"
#include "classroom/states/ZQPageStates.h"
#include "classroom/webroom/ZQWebRoomFacade.h"
#include "media/video/ZQVideoView.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"

#include <QTest>
#include <QUuid>
#include <QWebEngineHistory>

namespace {

// One lesson runs from entry to leaving, driven through the page: evaluate sends a bridge request,
// the page state acts on it, and the polled results object shows which events came back and in
// what order. The hub's member list and the video views are read apart from the page, so both
// sides of a step are checked. The steps build on one another: the room made at the entry is the
// one the reloaded page must take over and the last navigation must drop.
const QString kTone = QStringLiteral(TANDEO_SOURCE_DIR "/resources/sounds/test.wav");
// Sent to the container as ox, oy, owidth and oheight and later compared with the views' geometry.
// The two frames differ in x (10 and 300) and do not overlap, so views given to the wrong user
// fail the comparison.
const QRect kTeacherFrame(10, 20, 160, 120);
const QRect kStudentFrame(300, 20, 160, 120);

class WebClassroom : public MainContainer {
protected:
    // The teacher is logged in before the container is made, so the page already loads for that
    // role. The channel name is "room-" plus the first 12 hex digits of a new UUID, 17 characters,
    // which keeps the members of one run apart from another's.
    void SetUp() override {
        MainContainer::SetUp();
        env->login(1001, ZQUserManager::Teacher);
        channel = QStringLiteral("room-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        make(platform.pageUrl("classroom.html?classroom_id=88"));
        ASSERT_TRUE(waitForReadyPage());
    }
    // The engine is destroyed last, so whatever the base's teardown still ends in the room finds
    // its engine. The environment has to outlive that teardown, because it is used here
    // afterwards.
    void TearDown() override {
        MainContainer::TearDown();
        env->rtcEngines.destroyAgoraEngine();
    }

    bool waitForReadyPage() {
        return waitForPath("/pages/classroom.html") &&
               TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 20000);
    }
    // Null when the top state is of another kind. Ask again after a navigation instead of keeping
    // the pointer: a reload puts a new state in the old one's place.
    ZQClassRoomState* state() { return qobject_cast<ZQClassRoomState*>(container->topState()); }
    // Has the page request the entry and does not wait for it; callers wait for
    // "enterRoomSuccess". Each rectangle becomes object fields, the teacher's "ox: 10, oy: 20,
    // owidth: 160, oheight: 120".
    void enterRoom() {
        const auto frame = [](const QRect& r) {
            return QStringLiteral("ox: %1, oy: %2, owidth: %3, oheight: %4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        };
        evaluate(
            QStringLiteral("ask('enterRoom', {channel: '%1', uid: 1001, role: 1,"
                           " videoLine: {sdkType: 'AGORA', appid: '0123456789abcdef0123456789abcdef',"
                           " agoraToken: 't'}, users: [{uid: 1001, role: 1, %2}, {uid: 2002, role: 2, %3}]})")
                .arg(channel, frame(kTeacherFrame), frame(kStudentFrame)));
    }
    // The events the page received, by name, in order.
    QJsonArray received(const QString& name) { return TestSupport::receivedEvents(results(), name); }
    // Keeps the order of arrival, so tests compare positions. A missing name has position -1 and
    // would count as earliest, which is why the presence of an event is asserted before its
    // position is compared.
    QStringList receivedNames() {
        QStringList names;
        for (const QJsonValue& entry : results().value("received").toArray())
            names << entry.toObject().value("name").toString();
        return names;
    }
    bool waitForReceived(const QString& name, int count = 1, int timeoutMs = 20000) {
        return TestSupport::waitForReceived([this] { return results(); }, name, count, timeoutMs);
    }
    QList<ZQVideoView*> views() const { return container->findChildren<ZQVideoView*>(); }
    ZQVideoView* viewOf(quint64 uid) const {
        for (ZQVideoView* view : views()) {
            if (view->uid() == uid)
                return view;
        }
        return nullptr;
    }
    QList<quint64> members() const { return env->rtcEngines.hub()->members(channel); }
    // The page's events kept across its navigations.
    QJsonArray keptEvents() {
        // Session storage belongs to the tab and the origin, so it outlives the window.results of
        // a page that was left. The fallback '[]' gives an empty array while nothing has been
        // stored.
        return evaluate("sessionStorage.getItem('classroomReceived') || '[]'").toArray();
    }

    QString channel;
};

TEST_F(WebClassroom, ATeachersClassroomFromEntryToLeaving) {
    ASSERT_TRUE(state());
    // An endpoint result before the page entered the room waits for it.
    state()->onChooseEpResult({6, "10.0.0.9", 0.0125, 2, "https://ep.test/list"});
    // An empty list proves something only once the page has handled what was sent to it before.
    ASSERT_TRUE(TestSupport::catchUpWithPage(container->page()));
    EXPECT_TRUE(received("nativeDispatcherResult").isEmpty());

    enterRoom();
    ASSERT_TRUE(waitForReceived("enterRoomSuccess"));
    const QJsonArray dispatched = received("nativeDispatcherResult");
    ASSERT_EQ(dispatched.size(), 1);
    EXPECT_EQ(dispatched[0].toObject().value("ip"), "10.0.0.9");
    EXPECT_EQ(dispatched[0].toObject().value("success"), "1");
    EXPECT_EQ(dispatched[0].toObject().value("delay"), "0.012500");
    EXPECT_LT(receivedNames().indexOf("nativeDispatcherResult"), receivedNames().indexOf("enterRoomSuccess"));
    // Entering tells the page who is in the channel: nobody yet, in booleans
    // as the native classroom tells it.
    ASSERT_FALSE(received("clientOnlineUsers").isEmpty());
    EXPECT_EQ(received("clientOnlineUsers")[0].toObject(), (QJsonObject{{"1001", false}, {"2002", false}}));
    EXPECT_LT(receivedNames().indexOf("clientOnlineUsers"), receivedNames().indexOf("enterRoomSuccess"));
    EXPECT_EQ(env->user.userId(), 1001u);

    // The own join, with a view at the page's frame for each user.
    ASSERT_TRUE(TestSupport::waitFor([&] { return members() == QList<quint64>{1001}; }));
    ASSERT_EQ(views().size(), 2);
    ASSERT_TRUE(viewOf(1001) && viewOf(2002));
    EXPECT_EQ(viewOf(1001)->geometry(), kTeacherFrame);
    EXPECT_EQ(viewOf(2002)->geometry(), kStudentFrame);
    // The views are siblings of the web view. Their geometry is relative to the shared parent, as
    // the web view's own is.
    EXPECT_EQ(viewOf(1001)->parentWidget(), container->webView()->parentWidget());
    EXPECT_TRUE(viewOf(2002)->isHidden()) << "not joined yet";

    // The student joins, speaks, mutes and leaves.
    ZQRtcLocalEngine student(env->rtcEngines.hub(), {300, 400, 300});
    student.enableVideo(true);
    student.join(channel, 2002);
    // The reports pile up in the page, so the last one is examined. While the student's key is
    // missing the value is undefined, which does not equal true.
    ASSERT_TRUE(TestSupport::waitFor([&] {
        const QJsonArray online = received("clientOnlineUsers");
        return !online.isEmpty() && online.last().toObject().value("2002") == true;
    }));
    EXPECT_TRUE(received("clientOnlineUsers").last().toObject().contains("1001"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !viewOf(2002)->isHidden(); }));

    student.startMixing(kTone, false, false, -1);
    const qint64 speaking = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(waitForReceived("indicateAudio", 2));
    // One report in ten: reports come every 200 ms, so a page report at most every 2 s.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - speaking;
    // Between two reports lies one full interval, 10 times 200 ms, or 2000 ms. The bound of 1500
    // leaves 500 ms for timers that run unevenly.
    EXPECT_GE(elapsed, 1500);

    student.muteLocalAudio(true);
    ASSERT_TRUE(waitForReceived("muteChange"));
    EXPECT_EQ(received("muteChange")[0].toObject().value("userId"), 2002);
    EXPECT_EQ(received("muteChange")[0].toObject().value("mute"), 1);
    // Muted video hides the view although the student is still in the channel.
    student.muteLocalVideo(true);
    ASSERT_TRUE(TestSupport::waitFor([&] { return viewOf(2002)->isHidden(); }));

    student.leave();
    ASSERT_TRUE(TestSupport::waitFor(
        [&] { return received("clientOnlineUsers").last().toObject().value("2002") == false; }));

    // The platform refreshes the room: the page is told to leave and reloads,
    // and its new state takes the room over: no second join, entered again.
    const int successes = received("enterRoomSuccess").size();
    ASSERT_EQ(successes, 1);
    // A shared pointer held here would itself keep the room alive, and the check for its end after
    // the last navigation could not succeed.
    std::weak_ptr<ZQWebRoomFacade> facade = state()->roomFacade();
    QPointer<ZQClassRoomState> first = state();
    // The mark is set on the old document's window. The reload replaces that window, so a missing
    // mark tells the new page from the old one, whose own ready flag is already true.
    evaluate("window.oldPage = true; ask('classroomStatusUpdated', {action: 'refresh'})");
    ASSERT_TRUE(TestSupport::waitFor([&] {
        return !first && state() &&
               evaluate("window.oldPage === undefined && !!window.results && window.results.ready").toBool();
    }));
    EXPECT_TRUE(state()->isReload());
    const QJsonArray beforeReload = keptEvents();
    ASSERT_GE(beforeReload.size(), 2);
    EXPECT_EQ(beforeReload.last().toObject().value("name"), "exitRoom");
    EXPECT_EQ(beforeReload.last().toObject().value("data").toObject().value("uid"), 1001);
    enterRoom();
    ASSERT_TRUE(waitForReceived("enterRoomSuccess"));
    EXPECT_EQ(state()->roomFacade(), facade.lock());
    EXPECT_EQ(classRoom->lines.size(), 1) << "one media session for both pages";
    EXPECT_EQ(members(), QList<quint64>{1001});
    EXPECT_EQ(views().size(), 2);
    EXPECT_TRUE(received("nativeDispatcherResult").isEmpty() ||
                received("nativeDispatcherResult")[0].toObject().value("ip") != "10.0.0.9")
        << "the held result went to the first page only";

    // Another page: the room is left and dropped.
    const qsizetype keptBefore = keptEvents().size();
    evaluate(QStringLiteral("location.href = '%1'; true").arg(platform.pageUrl("states.html")));
    ASSERT_TRUE(waitForPath("/pages/states.html"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return members().isEmpty(); }));
    EXPECT_TRUE(facade.expired());
    ASSERT_TRUE(TestSupport::waitFor([&] { return views().isEmpty(); }));
    const QJsonArray kept = keptEvents();
    ASSERT_GT(kept.size(), keptBefore);
    EXPECT_EQ(kept.last().toObject().value("name"), "exitRoom");
    EXPECT_EQ(kept.last().toObject().value("data").toObject().value("uid"), 1001);

    // None of the classroom's events stays registered.
    ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }));
    // Earlier replies are dropped, so the one read next answers this question. Until it comes, the
    // first element of the empty array is undefined and the wait goes on.
    evaluate("window.results.replies = {}; ask('eventList')");
    QJsonValue reply;
    ASSERT_TRUE(TestSupport::waitFor([&] {
        reply = results().value("replies").toObject().value("eventList").toArray().first();
        return reply.isObject();
    }));
    QStringList names;
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(reply.toObject().value("data").toString().toUtf8()).array())
        names << entry.toObject().value("event").toString();
    // Shows that the list was really read; on an empty one the checks for absent names would pass
    // without proving anything.
    EXPECT_TRUE(names.contains("returnToList"));
    QStringList classroomNames = {
        "pageReady",   "enterRoom", "sendAudiosToClient", "classroomStatusUpdated", "restartChooseEpPoint",
        "downGrading", "leaveRoom", "forceExitRoom"};
    for (const ZQJSEventClass& cls : ZQClassRoomState::eventArr())
        classroomNames << cls.eventKey;
    for (const QString& name : classroomNames)
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
}

} // namespace

// The room information: one collection of six tasks uploaded with the
// classroom's entries, a collector let go before the end, and the delay
// after the room was entered.
#include "network/preclass/ZQRoomInfoCollecter.h"
#include "ManualTimerSource.h"
#include "PreClassTestSupport.h"
#include "RequestTestSupport.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/preclass/ZQRoomInfoCollectSchedule.h"

namespace {

struct Completion {
    // Lets a test tell one completion from none and from several.
    int calls = 0;
    QJsonValue response;
    std::optional<ZQRequestError> error;
};

class RoomInfo : public PreClassFixture {
protected:
    // Builds a callback that owns a share of the record, so it may run after the collector, or the
    // test's own scope, is gone.
    ZQRoomInfoCollecter::Complete recordInto(const std::shared_ptr<Completion>& completion) {
        return [completion](const QVariant& response, const std::optional<ZQRequestError>& error) {
            ++completion->calls;
            completion->response = response.value<QJsonValue>();
            completion->error = error;
        };
    }
};

TEST_F(RoomInfo, UploadsTheSixTasksResultsWithTheClassroomsEntries) {
    ZQRoomInfoCollecter collecter(context());
    auto completion = std::make_shared<Completion>();
    // Control goes from the six tasks through their merged result to one upload, and the callback
    // reports the answer to that upload. The wait covers all of it.
    collecter.collectRoomInfoBy("room-42", "4242", recordInto(completion));
    ASSERT_TRUE(TestSupport::waitFor([&] { return completion->calls > 0; }, 20000));
    EXPECT_FALSE(completion->error) << describe(completion->error);
    EXPECT_EQ(completion->response, QJsonValue(api.terminalInfoAnswer));

    const QList<PlatformRequest> received = terminalInfoRequests();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().path(), "/link/forward/classroom/api/v1/classroom/room-42/terminal/info");
    const QJsonObject body = QJsonDocument::fromJson(received.first().body).object();
    QStringList keys = body.keys();
    keys.sort();
    // The full set of keys is compared, so an entry that is added, renamed or lost fails here,
    // even if its value is not checked below.
    EXPECT_EQ(keys, (QStringList{"accountId",
                                 "cameraList",
                                 "city",
                                 "classroomId",
                                 "clientType",
                                 "country",
                                 "cpuMode",
                                 "cpuUsage",
                                 "diskFree",
                                 "diskSize",
                                 "dns",
                                 "ip",
                                 "location",
                                 "memoryUsage",
                                 "microphoneList",
                                 "physicalMemory",
                                 "pingThirdParty",
                                 "speed",
                                 "systemVersion",
                                 "tandeoAppVersion",
                                 "timezone",
                                 "vpnConnected"}));
    EXPECT_EQ(body.value("memoryUsage"), "30%");
    EXPECT_EQ(body.value("clientType"), "Mac");
    // A known user id is sent as a string, though it consists of digits.
    EXPECT_EQ(body.value("accountId"), "4242");
    EXPECT_EQ(body.value("classroomId"), "room-42");
    EXPECT_EQ(body.value("tandeoAppVersion"), ZQDeviceInfo::appVersionString());
    EXPECT_EQ(body.value("ip"), "203.0.113.7");
    EXPECT_EQ(body.value("speed"), "1.00Mbps");
    EXPECT_EQ(body.value("pingThirdParty").toObject().value("qq"), "12.50");
}

TEST_F(RoomInfo, NoUserIdIsTheNumberZeroAndARefusedAnswerIsAnError) {
    api.terminalInfoAnswer = QJsonObject{{"code", 500}};
    ZQRoomInfoCollecter collecter(context());
    auto completion = std::make_shared<Completion>();
    // Enters at the point where the tasks have ended, with a made-up merged result. That leaves
    // out the tasks and makes the uploaded values predictable.
    collecter.onAllTaskCompleted({{"speed", "0.0Mbps"}, {"memoryUsage", "12%"}}, "room-42", QString(),
                                 recordInto(completion));
    ASSERT_TRUE(TestSupport::waitFor([&] { return completion->calls > 0; }));
    ASSERT_TRUE(completion->error);
    // The callback reports the answer's code 500 as an error, by the same rule as for the room
    // upload sent alone.
    EXPECT_EQ(completion->error->code, ZQRequestError::InvalidReply);
    const QList<QJsonObject> bodies = terminalInfoBodies();
    ASSERT_EQ(bodies.size(), 1);
    // Without a user id the entry is still sent, as the JSON number 0 and neither as "0" nor as an
    // empty string.
    EXPECT_EQ(bodies.first().value("accountId"), QJsonValue(0));
    // The merged result said "12%", yet "30%" is uploaded: the collector overwrites this entry,
    // while "speed" passes through unchanged.
    EXPECT_EQ(bodies.first().value("memoryUsage"), "30%");
    EXPECT_EQ(bodies.first().value("speed"), "0.0Mbps");
}

TEST_F(RoomInfo, ACollectorLetGoBeforeItsTasksEndSendsNothing) {
    services.firstFile = PreClassServices::file(2 * 1024 * 1024, 64 * 1024, 20);
    auto collecter = std::make_unique<ZQRoomInfoCollecter>(context());
    auto completion = std::make_shared<Completion>();
    collecter->collectRoomInfoBy("room-42", "4242", recordInto(completion));
    // Taken while the collector still exists. Being weak, it does not prolong the run, and its
    // expiry tells when the run has ended.
    const std::weak_ptr<ZQPreClassTestManager> manager = collecter->preClassTestManager();
    collecter.reset();
    // The run goes on to its end, then nothing follows.
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager.expired(); }, 20000));
    // Whatever the run's end handed on has run, and nothing asked the platform.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    // A request still under way might not have reached the platform yet. Only with no exchange
    // open does an empty list mean that nothing was sent.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    // The callback is not called at all, not even with an error, so the code that started a
    // collection cannot count on hearing back after letting the collector go.
    EXPECT_EQ(completion->calls, 0);
    EXPECT_TRUE(terminalInfoRequests().isEmpty());
}

// Every entry makes a collection due 10 s later; one that falls due while
// another runs is dropped; the collection goes on after its owner let go.
TEST_F(RoomInfo, CollectsTenSecondsAfterEachEntryOneAtATime) {
    ManualTimerSource timers;
    auto schedule = ZQRoomInfoCollectSchedule::make(context(), timers);
    // The test follows the schedule through a weak pointer, so that it can see what keeps it
    // alive.
    const std::weak_ptr<ZQRoomInfoCollectSchedule> held = schedule;
    // On the manual clock this entry falls due at 10000 ms, and the next one, made at 5000, at
    // 15000.
    schedule->roomEntered("room-9", "77");
    timers.advance(5000);
    schedule->roomEntered("room-9", "77");
    timers.advance(4999);
    // The clock stands at 9999, one millisecond before the first is due: both entries wait, no
    // collector exists and the platform has seen no request.
    EXPECT_EQ(schedule->pending(), 2);
    EXPECT_EQ(schedule->roomInfoCollecter(), nullptr);
    EXPECT_TRUE(platform.requests().isEmpty());

    schedule.reset(); // the owner is gone; what it scheduled is not
    // The waiting entries hold the schedule, so giving up the last outside reference does not
    // cancel them.
    ASSERT_FALSE(held.expired());
    // At 10000 the first entry starts its collection, which leaves one pending.
    timers.advance(1);
    EXPECT_EQ(held.lock()->pending(), 1);
    // Kept only to compare addresses later; the schedule owns the collector.
    ZQRoomInfoCollecter* running = held.lock()->roomInfoCollecter();
    ASSERT_TRUE(running);
    timers.advance(4999);
    EXPECT_EQ(held.lock()->pending(), 1);
    // At 15000 the second entry falls due while the first collection runs. It leaves the pending
    // count without starting another or being put off until later.
    timers.advance(1);
    EXPECT_EQ(held.lock()->pending(), 0);
    EXPECT_EQ(held.lock()->roomInfoCollecter(), running) << "no second collection while one runs";
    // The manual clock drives only the delays. The collection itself does real exchanges with the
    // test's servers, so it is awaited in real time.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !terminalInfoBodies().isEmpty(); }, 20000));
    const QJsonObject body = terminalInfoBodies().first();
    EXPECT_EQ(body.value("classroomId"), "room-9");
    EXPECT_EQ(body.value("accountId"), "77");
    EXPECT_EQ(terminalInfoRequests().first().path(),
              "/link/forward/classroom/api/v1/classroom/room-9/terminal/info");
    // Once completed, the collection lets go of the schedule.
    ASSERT_TRUE(TestSupport::waitFor([&] { return held.expired(); }, 20000));
    // Two entries led to one upload, checked after the schedule is gone, when nothing is left that
    // could send another.
    EXPECT_EQ(terminalInfoBodies().size(), 1);
}

} // namespace

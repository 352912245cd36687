/*
 * Drives ZQQoSManager against a test collector whose status and body the tests set, and checks
 * what is posted, what is held in memory and what is left in the table. A record is first sent
 * alone; one that fails is cached, stored as a row and later posted with others of its kind to a
 * /bulk path. A batch can be started by a reachability report, by the back-off timer, by a direct
 * call or by rows found at start. Database work goes through a queue of its own, so tests let it
 * go idle before they trust what the table shows.
 */
#include "ManualTimerSource.h"
#include "QosTestSupport.h"
#include "network/qos/ZQQosRecorder.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>

namespace {

class QosManagerTest : public QosFixture {};

// Sends one record per case and tells success from failure by whether it ends up cached. Both the
// HTTP status and the code in the JSON object have to be good: status 503 with code 200 leaves one
// record, status 200 with code 0 leaves none, and the text "200" is as good as the number.
TEST_F(QosManagerTest, EnvelopeDecidesWhetherASendCounts) {
    struct Case {
        int status;
        const char* body;
        bool received;
    };
    const Case cases[] = {
        {200, R"({"code":200})", true},    {200, R"({"code":0})", true},
        {200, R"({"code":"200"})", true},  {200, R"({"code":500})", false},
        {200, R"([{"code":200}])", false}, {200, "not json", false},
        {503, R"({"code":200})", false},   {200, R"({})", true}, // the sender reads a missing code as 0
    };
    auto manager = makeManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        collector.status = c.status;
        collector.body = c.body;
        // Counted before recordEvent, because posts is not cleared between cases and the wait has
        // to see this case's own post.
        const qsizetype posts = collector.posts.size();
        manager->recordEvent(ZQSQosEvent::initEventForApp(context(), "X"));
        ASSERT_TRUE(TestSupport::waitFor([&] { return collector.posts.size() > posts; }));
        // A failed send is cached; give the answer time to be handled.
        TestSupport::waitFor([&] { return manager->cachedCount() > 0; }, c.received ? 200 : 5000);
        // For a case that counts as received, the wait above is expected to run out its 200 ms:
        // its condition staying false is the result wanted.
        EXPECT_EQ(manager->cachedCount(), c.received ? 0 : 1);
        manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
        EXPECT_EQ(storedIds().size(), c.received ? 0 : 1);
        // The row has to go before the next manager is made, or that manager would load it and
        // start the next case with a cached record.
        database().databaseQueue()->sync(
            [](ZQDatabase& db) { db.executeUpdate("delete from QosCacheFor4242tb"); });
        manager = makeManager();
    }
}

// 25 and 3 failed records become four posts: 10, 10 and 5 of the general kind, then 3 of the
// other. The 5 and the 3 would fit into one batch of 10, so the split shows that the kinds are not
// mixed.
TEST_F(QosManagerTest, CachedRecordsDrainInBatchesOfOneKind) {
    auto manager = makeManager();
    collector.status = 500;
    for (int i = 0; i < 25; ++i)
        recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    for (int i = 0; i < 3; ++i)
        recordFailing(*manager, ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE"));
    // The last batch attempt failed too; no pause is pending only for reachability.
    TestSupport::waitFor([&] { return !manager->isBatchInFlight(); });
    collector.status = 200;
    // Drops the single sends and failed batches made so far, so that the list below holds just the
    // posts of the drain.
    collector.posts.clear();
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return manager->cachedCount() == 0 && !manager->isBatchInFlight(); }));
    // Pairs of path and array length in order of arrival; comparing the whole list checks
    // grouping, size and order at once.
    QList<QPair<QString, int>> batches;
    for (const auto& post : collector.posts)
        batches.append({post.path, int(post.body.toArray().size())});
    const QList<QPair<QString, int>> expected{{"/api/v1/es/qos/bulk", 10},
                                              {"/api/v1/es/qos/bulk", 10},
                                              {"/api/v1/es/qos/bulk", 5},
                                              {"/api/v1/es/agora/bulk", 3}};
    EXPECT_EQ(batches, expected);
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_EQ(collector.acceptedIds().size(),
              QSet<QString>(collector.acceptedIds().cbegin(), collector.acceptedIds().cend()).size());
}

// Two managers follow each other. The first has a pause so long that its second batch comes from
// the direct call; the second has a pause of 20 ms and must get through by its timer.
TEST_F(QosManagerTest, FailedBatchKeepsRecordsAndRetriesWithBackOff) {
    ZQQoSManagerOptions options;
    options.retryInitialMs = 60000;
    options.retryMaxMs = 200000;
    auto manager = makeManager(options);
    const QString id = recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    QSignalSpy finished(manager.get(), &ZQQoSManager::batchFinished);
    collector.status = 500;
    monitor.report(ZQReachabilityMonitor::ReachableViaWWAN);
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.size() >= 1; }));
    EXPECT_EQ(manager->cachedCount(), 1);
    EXPECT_TRUE(manager->isRetryScheduled());
    const int first = manager->currentRetryDelayMs();
    // Called while the retry is still pending: a direct call does not wait for the back-off, and
    // its failure lengthens the pause again.
    manager->uploadCacheEvents();
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.size() >= 2; }));
    // Doubling stops at the maximum: a first pause of 60000 gives 120000, while 120000 would give
    // 200000 and not 240000.
    EXPECT_EQ(manager->currentRetryDelayMs(), std::min(first * 2, options.retryMaxMs));
    EXPECT_EQ(storedIds(), QStringList{id});

    // A short back-off alone, with no reachability report, sends the batch.
    ZQQoSManagerOptions quick;
    quick.retryInitialMs = 20;
    // Nothing new is recorded for this manager; the row kept by the first one is what it has to
    // send.
    manager = makeManager(quick);
    collector.status = 200;
    monitor.report(ZQReachabilityMonitor::NotReachable);
    // Failing again before the upload, so that at least one batch fails and the back-off has a
    // reason to run.
    collector.status = 500;
    manager->uploadCacheEvents();
    QSignalSpy again(manager.get(), &ZQQoSManager::batchFinished);
    ASSERT_TRUE(TestSupport::waitFor([&] { return again.size() >= 1; }));
    // From here on the test makes no report and no direct call, so it is the timer that has to
    // start the batch that succeeds.
    collector.status = 200;
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 0; }));
    EXPECT_EQ(collector.acceptedIds(), QStringList{id});
}

// A collector that is down for a while: a record that failed alone is sent
// again after the batch back-off, without waiting for a reachability report.
TEST_F(QosManagerTest, FailedSendIsRetriedWithTheBatchBackOff) {
    ZQQoSManagerOptions options;
    options.retryInitialMs = 150;
    options.retryMaxMs = 400;
    auto manager = makeManager(options);
    // Attached before the first failure, so that no finished batch is missing from the count.
    QSignalSpy finished(manager.get(), &ZQQoSManager::batchFinished);
    collector.status = 500;
    const QString id = recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    EXPECT_TRUE(manager->isRetryScheduled());
    // The failed single send arms the back-off at its initial value, before a batch has been
    // tried.
    EXPECT_EQ(manager->currentRetryDelayMs(), 150);

    // Each failed try doubles the pause up to the maximum.
    for (int delay : {300, 400, 400}) {
        // The pause is read after one more batch has finished: 150 doubles to 300, 600 is cut to
        // 400, and 800 is cut to 400 again.
        const qsizetype tries = finished.size();
        ASSERT_TRUE(TestSupport::waitFor([&] { return finished.size() > tries; }));
        EXPECT_EQ(manager->currentRetryDelayMs(), delay);
    }
    collector.status = 200;
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 0; }));
    EXPECT_EQ(collector.acceptedIds(), QStringList{id});
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());
}

// While a batch or the pause after one is pending, a failed record waits for it.
TEST_F(QosManagerTest, FailedSendJoinsWhatIsAlreadyPending) {
    ZQQoSManagerOptions options;
    // A pause of a minute against a retry of 20 ms keeps the two timers apart: advancing by 20
    // fires the retry and leaves the pause pending.
    options.batchSpacingMs = 60000;
    options.retryInitialMs = 20;
    // The manager's timers move only when the test advances them, so the pause can be checked to
    // its last millisecond without waiting for it.
    ManualTimerSource timers;
    auto manager = makeManager(options, timers);
    QSignalSpy finished(manager.get(), &ZQQoSManager::batchFinished);
    recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    // The retry meets the collector working again: the batch that succeeds starts the pause.
    timers.advance(20);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !finished.isEmpty() && finished.last().at(0).toBool(); }));
    // Taken after the success, so a different number later would mean a batch that ran within the
    // pause.
    const qsizetype batches = finished.size();

    const QString later = recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "B"));
    // The pause already leads to the next batch, so the failed record arms no retry of its own.
    EXPECT_FALSE(manager->isRetryScheduled());
    // Within the pause no batch starts.
    timers.advance(59999);
    // 59999 is one millisecond short of the spacing, so a pause that ended even that little too
    // early would show here.
    EXPECT_FALSE(manager->isBatchInFlight());
    EXPECT_EQ(finished.size(), batches);
    EXPECT_EQ(manager->cachedEvents("ZQSQosEvent").size(), 1);
    EXPECT_EQ(storedIds(), QStringList{later});
}

// The next batch waits the configured spacing after a successful one.
TEST_F(QosManagerTest, BatchesAreSpacedAfterASuccess) {
    ZQQoSManagerOptions options;
    options.batchSpacingMs = 300;
    auto manager = makeManager(options);
    collector.status = 500;
    // 25 records make batches of 10, 10 and 5, which leaves two gaps to measure.
    for (int i = 0; i < 25; ++i)
        recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    collector.status = 200;
    collector.posts.clear();
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 0; }));
    QList<qint64> arrivals;
    for (const auto& post : collector.posts)
        if (post.path.endsWith("/bulk"))
            arrivals << post.atMs;
    // With fewer than two arrivals the loop below would check nothing, so the number is required
    // first.
    ASSERT_EQ(arrivals.size(), 3);
    // The lower limit comes to 270 ms. There is no upper limit, so a slow machine does not fail
    // the test.
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 300 * 0.9) << "batch " << i; // a coarse timer
}

// A batch in flight is the only one: reports of reachability meanwhile start
// nothing, and a record of its kind that fails meanwhile is kept after the
// batch's success removes the records it sent.
TEST_F(QosManagerTest, BatchInFlightIsTheOnlyOne) {
    ZQQoSManagerOptions options;
    // The long spacing keeps the record that fails meanwhile from leaving in a following batch
    // before it is checked.
    options.batchSpacingMs = 60000;
    auto manager = makeManager(options);
    QStringList sent;
    for (int i = 0; i < 3; ++i)
        sent << recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    // The delay is set for the batch path alone: the single send below is answered without it and
    // can fail while the batch is still out.
    collector.delayForPath["/api/v1/es/qos/bulk"] = 800;
    collector.posts.clear();
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    // Checked with no wait in between: the report starts the batch before it returns.
    ASSERT_TRUE(manager->isBatchInFlight());
    // Makes the batch the first post, which the check of posts.first() below relies on.
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.posts.size() == 1; }));

    monitor.report(ZQReachabilityMonitor::ReachableViaWWAN);
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    const QString failedMeanwhile = recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    ASSERT_TRUE(manager->isBatchInFlight()) << "the batch answered too early for this test";
    EXPECT_EQ(collector.posts.size(), 2); // the batch and the failed record's own send

    ASSERT_TRUE(TestSupport::waitFor([&] { return !manager->isBatchInFlight(); }));
    EXPECT_EQ(collector.posts.first().body.toArray().size(), 3);
    EXPECT_EQ(collector.acceptedIds(), sent);
    QStringList cached;
    for (const ZQQosEventPtr& event : manager->cachedEvents("ZQSQosEvent"))
        cached << event->eventId;
    // Success removes the records that were sent and not the whole kind, which would lose this one
    // as well.
    EXPECT_EQ(cached, QStringList{failedMeanwhile});
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_EQ(storedIds(), QStringList{failedMeanwhile});
}

// A kind whose batches the collector refuses does not hold back the others.
TEST_F(QosManagerTest, RefusedKindLetsTheOtherKindsGoFirst) {
    ZQQoSManagerOptions options;
    options.retryInitialMs = 20;
    auto manager = makeManager(options);
    collector.status = 500;
    // Twelve records are more than one batch holds and older than the agora ones, so sending
    // strictly by age would put two refused batches ahead of those.
    for (int i = 0; i < 12; ++i)
        recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), "A"));
    QStringList agora;
    for (int i = 0; i < 2; ++i)
        agora << recordFailing(*manager,
                               ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE"));
    TestSupport::waitFor([&] { return !manager->isBatchInFlight(); });
    collector.status = 200;
    // A status set for a path goes before the general one, so just this kind is refused.
    collector.statusForPath["/api/v1/es/qos/bulk"] = 400;

    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedEvents("ZQAgoraQosEvent").isEmpty(); }));
    EXPECT_EQ(collector.acceptedIds(), agora);
    // Even a 400 does not drop records: all twelve are still cached.
    EXPECT_EQ(manager->cachedEvents("ZQSQosEvent").size(), 12);
}

// A row of a kind this build does not know is sent as a general record and
// leaves the table.
TEST_F(QosManagerTest, RowOfAnUnknownKindIsSentAsAGeneralRecord) {
    makeManager(); // makes the table
    // The params of a real record are borrowed so that the row's key, its eventId and the event_id
    // inside params agree; just the class name is unknown.
    const QJsonObject params = ZQSQosEvent::initEventForApp(context(), "OLD")->params;
    const QString id = params.value("event_id").toString();
    const QByteArray row =
        QJsonDocument(QJsonObject{{"eventId", id}, {"eventClass", "ZQRetiredQosEvent"}, {"params", params}})
            .toJson(QJsonDocument::Compact);
    database().databaseQueue()->sync([&](ZQDatabase& db) {
        db.executeUpdate("insert into QosCacheFor4242tb (eventId, data) values (?,?)", {id, row});
    });

    // The row is found while the manager loads, and its batch starts without a report or a call
    // from the test.
    auto manager = makeManager();
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.acceptedIds().contains(id); }));
    EXPECT_EQ(collector.posts.last().path, "/api/v1/es/qos/bulk");
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 0; }));
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());
}

// Five failures with room for three: E0 and E1 are dropped, and E2 to E4 stay, in memory and in
// the table alike.
TEST_F(QosManagerTest, CacheIsCappedOldestFirst) {
    ZQQoSManagerOptions options;
    options.cacheLimit = 3;
    auto manager = makeManager(options);
    QStringList ids;
    for (int i = 0; i < 5; ++i)
        ids << recordFailing(*manager, ZQSQosEvent::initEventForApp(context(), QString("E%1").arg(i)));
    EXPECT_EQ(manager->cachedCount(), 3);
    QStringList cached;
    for (const auto& event : manager->cachedEvents("ZQSQosEvent"))
        cached << event->eventId;
    // mid(2) leaves out the two oldest ids; comparing lists also requires the order of recording
    // to be kept.
    EXPECT_EQ(cached, ids.mid(2));
    EXPECT_EQ(storedIds(), ids.mid(2));
}

// cacheEvent() takes the text form of a record and stores it for the next start. Text that is no
// record is ignored, so two calls leave one row.
TEST_F(QosManagerTest, LaunchListIsKeptInTheDatabaseAndSentNextStart) {
    auto manager = makeManager();
    const ZQQosEventPtr terminate = ZQSQosEvent::initEventForClassroom(context(), "USER_APP_TERMINATE");
    manager->cacheEvent(terminate->modelFormText());
    manager->cacheEvent("not a record");
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_EQ(storedIds(), QStringList{terminate->eventId});
    // Ends the first run before the second begins, so that the second can have the record from
    // nowhere but the table.
    manager.reset();

    collector.status = 200;
    manager = makeManager();
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.acceptedIds().contains(terminate->eventId); }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 0; }));
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());
}

// A first run knows no user: its records wait in the table of nobody. The
// manager of a known user takes them over into its own table, keeps them
// there while the collector is down, and sends them once it is back.
TEST_F(QosManagerTest, RecordsOfARunWithoutAUserAreSentInTheUsersRun) {
    const auto recordType = ZQDatabaseRecordType::of<ZQSQosEvent>();
    // Reads the table of user 0 directly, since storedIds() shows the table of the logged-in user.
    const auto nobodysIds = [&] {
        QStringList ids;
        database().databaseQueue()->sync([&](ZQDatabase& db) {
            db.executeQuery("select eventId from QosCacheFor0tb", {}, [&](const ZQResultSet& row) {
                ids << row.stringForColumn("eventId");
                return true;
            });
        });
        return ids;
    };
    QStringList ids;
    {
        // Scoped so that the first run is over before its rows are taken. Its back-off of a minute
        // keeps the timer from sending them meanwhile.
        ZQQoSManager firstRun(env->sender, monitor, env->user, env->userDefaults,
                              database().getDBHelperForQos(0, recordType), {.retryInitialMs = 60000});
        // This manager is built directly and not by makeManager(), so the test itself waits for
        // loading to end before it records.
        ASSERT_TRUE(TestSupport::waitFor([&] { return firstRun.isLoaded(); }));
        ids << recordFailing(firstRun, ZQSQosEvent::initEventForApp(context(), "A"))
            << recordFailing(firstRun, ZQAgoraQosEvent::initWithSubEvent(context(), "AGORA_REALTIME_TRACE"));
        const ZQQosEventPtr terminate = ZQSQosEvent::initEventForClassroom(context(), "USER_APP_TERMINATE");
        firstRun.cacheEvent(terminate->modelFormText());
        ids << terminate->eventId;
    }
    ASSERT_EQ(nobodysIds().size(), 3);

    collector.status = 500;
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &ZQQoSManager::batchFinished);
    manager->takeOverRowsOf(database().getDBHelperForQos(0, recordType));
    // Three records still cached after a finished batch show that its failure did not cost any of
    // them.
    ASSERT_TRUE(TestSupport::waitFor([&] { return manager->cachedCount() == 3 && finished.size() > 0; }));
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    const QStringList kept = storedIds();
    // Compared as sets, so the order of the rows after the take-over is left open.
    EXPECT_EQ(QSet<QString>(kept.cbegin(), kept.cend()), QSet<QString>(ids.cbegin(), ids.cend()));
    // The rows are moved and not copied; rows left behind would be there to be taken over again.
    EXPECT_TRUE(nobodysIds().isEmpty());

    collector.status = 200;
    monitor.report(ZQReachabilityMonitor::ReachableViaWiFi);
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return manager->cachedCount() == 0 && !manager->isBatchInFlight(); }));
    const QStringList accepted = collector.acceptedIds();
    for (const QString& id : std::as_const(ids))
        EXPECT_TRUE(accepted.contains(id)) << id.toStdString();
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_TRUE(nobodysIds().isEmpty());
}

// One good and one unreadable entry: the good one reaches the cache and the table, the other is
// dropped, and the settings key is removed so that the move does not repeat at the next start.
TEST_F(QosManagerTest, EarlierSettingsLaunchListIsMovedIntoTheTable) {
    const ZQQosEventPtr kept = ZQSQosEvent::initEventForApp(context(), "A");
    env->userDefaults.setValue(ZQUserDefaultsKeys::QosLaunchList,
                               QStringList{QString::fromUtf8(kept->modelFormText()), "{bad"});
    collector.status = 500;
    auto manager = makeManager();
    EXPECT_EQ(manager->cachedCount(), 1);
    EXPECT_FALSE(env->userDefaults.contains(ZQUserDefaultsKeys::QosLaunchList));
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_EQ(storedIds(), QStringList{kept->eventId});
}

// The teacher gets the same favourable answer as the first student, so the false there comes from
// not asking. The second case shows that an answer without a status counts as off.
TEST_F(QosManagerTest, SwitchIsAskedByStudentsOnly) {
    struct Case {
        ZQUserManager::UserType type;
        QJsonObject answer;
        bool status;
        int requests;
    };
    const Case cases[] = {
        {ZQUserManager::Student, {{"code", 0}, {"status", true}}, true, 1},
        {ZQUserManager::Student, {{"code", 200}}, false, 1},
        {ZQUserManager::Teacher, {{"code", 0}, {"status", true}}, false, 0},
    };
    for (const Case& c : cases) {
        // The user type has to be in place before the manager is made, since the request goes out
        // without a further call.
        login(4242, c.type);
        collector.switchAnswer = c.answer;
        collector.switchRequests = 0;
        auto manager = makeManager();
        if (c.requests) {
            ASSERT_TRUE(TestSupport::waitFor([&] { return collector.switchRequests == c.requests; }));
        }
        // A span in which no further switch request may go out.
        TestSupport::watchSpan(100);
        EXPECT_EQ(collector.switchRequests, c.requests);
        EXPECT_EQ(manager->qoSStatus(), c.status);
    }
}

// Follows a route switch through the recorder to a single send, which posts a JSON object where a
// batch posts an array.
TEST_F(QosManagerTest, RouteSwitchIsRecordedAsAnApplicationEvent) {
    auto manager = makeManager();
    // The recorder gets a function that returns the manager, and the function refers to the local
    // pointer, so that pointer has to live as long as the recorder is used.
    ZQQosRecorder recorder(context(), [&]() -> ZQQoSManager& { return *manager; });
    ZQSwitchRoute route({"c1.example", "w1.example", "c2.example", "w2.example"}, env->notifications,
                        recorder);
    route.switchRoute(3);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !collector.posts.isEmpty(); }));
    const QJsonObject record = collector.posts.last().body.toObject();
    EXPECT_EQ(collector.posts.last().path, "/api/v1/es/qos");
    EXPECT_EQ(record.value("event").toString(), "APPLICATION");
    EXPECT_EQ(record.value("sub_event").toString(), "ROUTE_ACTIVE_SWITCH");
    EXPECT_TRUE(record.value("extra").toObject().contains("url"));
}

// Five ping results share one path and are told apart here by ping_type inside the network object.
TEST_F(QosManagerTest, EndpointServiceRecordsBecomeNetworkRecords) {
    auto manager = makeManager();
    ZQQosRecorder recorder(context(), [&]() -> ZQQoSManager& { return *manager; });
    const struct {
        const char* name;
        ZQQosEventPtr record;
        const char* pingType;
    } cases[] = {
        {"list", ZQNTQosEvent::initForEpList(context(), "https://ep.example/list", true), "PING_API"},
        {"test",
         ZQNTQosEvent::initForPingTest(context(), QJsonArray{QJsonObject{{"range", 12}, {"ep", "1.2.3.4"}}}),
         "PING_TEST"},
        {"success", ZQNTQosEvent::initForPTSuccessed(context(), "1.2.3.4", 12), "PING_TEST_SUCCESS"},
        {"fail", ZQNTQosEvent::initForPTFailed(context()), "PING_TEST_FAIL"},
        {"normal", ZQNTQosEvent::initForPingNormal(context(), false, "1.2.3.4", 0), "PING_NORMAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait would be met at once by the previous case's post, and last() could
        // be that one.
        collector.posts.clear();
        recorder.recordEvent(c.record);
        ASSERT_TRUE(TestSupport::waitFor([&] { return !collector.posts.isEmpty(); }));
        EXPECT_EQ(collector.posts.last().path, "/api/v1/es/network");
        EXPECT_EQ(collector.posts.last().body.toObject()["network"].toObject()["ping_type"].toString(),
                  c.pingType);
    }
}

} // namespace

namespace {

class QosStorageTest : public QosFixture {};

// Device and platform texts reach the table only as bound values: a record
// whose fields look like SQL is stored and read back unchanged.
TEST_F(QosStorageTest, FieldsThatLookLikeSqlRoundTripUnchanged) {
    // The text closes the string and the statement it would be pasted into and then names the real
    // table, so an insert built by pasting could drop it.
    const QString hostile = "x'); drop table QosCacheFor4242tb; --";
    // Set before the record is made, so the text enters twice: as classroom_id from the context
    // and as network_type from the caller.
    setClassroomId(hostile);
    auto manager = makeManager();
    const ZQQosEventPtr event =
        ZQSQosEvent::initEventForClassroom(context(), "SIGNAL_LOST", {{"network_type", hostile}});
    ASSERT_TRUE(event);
    recordFailing(*manager, event);
    // Gone before the next manager is made, which then has to read the record back from the table.
    manager.reset();
    // With a failing collector the reloaded record stays cached and can be compared; a success
    // would remove it.
    collector.status = 500;
    manager = makeManager();
    const QList<ZQQosEventPtr> cached = manager->cachedEvents("ZQSQosEvent");
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached.first()->params, event->params);
    EXPECT_EQ(cached.first()->params.value("classroom_id").toString(), hostile);
}

} // namespace

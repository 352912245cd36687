/*
 * Feeds the QoS recorder numeric event codes and checks what comes out: a posted record whose path
 * and body depend on the code, or no post. The fixture builds a manager and gives the recorder a
 * callback that returns it, so both sides of a test see the same manager. One test reads the
 * collector's posts; the other waits for the manager's database queue and counts the stored
 * records.
 */
#include "network/qos/ZQQosRecorder.h"
#include "QosTestSupport.h"

namespace {

class QosRecorderTest : public QosFixture {
protected:
    void SetUp() override {
        QosFixture::SetUp();
        manager = makeManager();
        recorder = std::make_unique<ZQQosRecorder>(context(), [this]() -> ZQQoSManager& { return *manager; });
    }
    std::unique_ptr<ZQQoSManager> manager;
    // Declared after the manager, so it is destroyed first, while the manager its callback
    // dereferences still exists.
    std::unique_ptr<ZQQosRecorder> recorder;
};

TEST_F(QosRecorderTest, CodesMakeTheirRecords) {
    struct Case {
        unsigned code;
        const char* path; // nullptr: nothing is sent
        const char* key;  // member of the record to check
        const char* value;
    };
    const Case cases[] = {
        {1, "/api/v1/es/qos", "sub_event", "USER_ACTIVE_REFRESH"},
        {13, "/api/v1/es/qos", "sub_event", "SIGNAL_ONLINE"},
        {14, "/api/v1/es/qos", "sub_event", "REALTIME_SYSTEM_TRACE"},
        {4, "/api/v1/es/device", "sub_event", "ENTER_CLASSROOM"},
        {300, "/api/v1/es/qos", "sub_event", "AGORA_AUDIO_MUTE_REMOTE"},
        {601, "/api/v1/es", "sub_event", "ZQR_DOWNLOADER_START"},
        {608, "/api/v1/es", "sub_event", "ZQR_USER_EXIT"},
        {500, "/api/v1/es/network", nullptr, nullptr},
        {0, nullptr, nullptr, nullptr},
        {15, nullptr, nullptr, nullptr},
        {99, nullptr, nullptr, nullptr},
        {100, nullptr, nullptr, nullptr},
        {301, nullptr, nullptr, nullptr},
        {400, nullptr, nullptr, nullptr},
        {501, nullptr, nullptr, nullptr},
        {609, nullptr, nullptr, nullptr},
    };
    const QJsonObject fields{{"extra", QJsonObject{{"userid", 5}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each code starts from an empty list, so first() below is the post of this code and not
        // of an earlier one.
        collector.posts.clear();
        recorder->recordQoSBy(ZQQosRecorder::Code(c.code), fields);
        if (!c.path) {
            // A span in which nothing may be posted.
            TestSupport::watchSpan(100);
            EXPECT_TRUE(collector.posts.isEmpty());
            continue;
        }
        ASSERT_TRUE(TestSupport::waitFor([&] { return !collector.posts.isEmpty(); }));
        EXPECT_EQ(collector.posts.first().path, c.path);
        const QJsonObject record = collector.posts.first().body.toObject();
        if (c.key) {
            EXPECT_EQ(record.value(c.key).toString(), c.value);
        }
        if (c.code == 300) {
            EXPECT_EQ(record.value("extra").toObject().value("userid").toInt(), 5);
        }
        // Code 601 puts the whole fields object under append, so the user id sits at
        // append.extra.userid; code 300 has extra at the record's top level.
        if (c.code == 601) {
            EXPECT_EQ(record.value("append").toObject(), fields);
        }
        if (c.code == 500) {
            EXPECT_EQ(record.value("network").toObject().value("ping_type").toString(), "PING_PC_RESELECT");
        }
    }
}

TEST_F(QosRecorderTest, TerminateCodeKeepsTheRecordForTheNextStartOnlyInAClassroom) {
    recorder->recordQoSBy(ZQQosRecorder::AppTerminate, {{"cpu_usage", 12}});
    recorder->recordQoSBy(ZQQosRecorder::AppTerminate);
    // Records are stored through the queue, so the count is only reliable once it is idle.
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_EQ(storedIds().size(), 2);
    // With an empty classroom id the third call stores nothing, and the count stays at 2.
    setClassroomId(QString());
    recorder->recordQoSBy(ZQQosRecorder::AppTerminate);
    manager->qosDBHelper()->databaseQueue()->waitUntilIdle();
    EXPECT_EQ(storedIds().size(), 2);
    EXPECT_TRUE(collector.posts.isEmpty());
}

} // namespace

/*
 * Follows failing exchanges through their retries, using a plugin that writes down each callback
 * and a server that counts requests. A bad status or a time-out is tried again until the retries
 * run out; a reply with an invalid envelope is not. The order of the recorded events is the
 * contract under test.
 */
#include "RequestTestSupport.h"

#include <QStringList>

namespace {

// Keeps the callbacks as text in order of arrival, so a whole exchange can be compared with one
// list.
class RecordingPlugin : public ZQRequestPlugin {
public:
    QStringList events;
    void requestWillSend(const ZQRequest&) override { events << QStringLiteral("send"); }
    void requestWillRetry(const ZQRequest&, unsigned retryCount) override {
        events << QStringLiteral("retry %1").arg(retryCount);
    }
    void requestDidFinish(const ZQRequest&, const ZQRequestError& error) override {
        events << QStringLiteral("finish %1").arg(error.code);
    }
};

// Builds a request with a retry limit. The caller keeps its own pointer to the plugin, to read the
// events after the exchange.
std::shared_ptr<TestRequest> retrying(const QString& url, unsigned retries,
                                      const std::shared_ptr<RecordingPlugin>& plugin) {
    auto request = TestRequest::make(url);
    request->retries = retries;
    request->setPlugins({plugin});
    return request;
}

TEST_F(RequestsTest, RetriesAreCountedPerExchange) {
    platform.route("GET", "/fail",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":500})", 500); });
    // Two exchanges to the same URL: each gets its own retries.
    for (int exchange = 0; exchange < 2; ++exchange) {
        SCOPED_TRACE(exchange);
        platform.clearRequests();
        // A new recorder for each round, so the second list must again start at "retry 1".
        auto plugin = std::make_shared<RecordingPlugin>();
        auto outcome = sendAndWait(retrying(url("/fail"), 2, plugin));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, ZQRequestError::StatusOutOfRange);
        // Two retries on top of the first attempt make three requests.
        EXPECT_EQ(platform.requests().size(), 3);
        EXPECT_EQ(plugin->events, QStringList({"send", "retry 1", "send", "retry 2", "send", "finish 9999"}));
    }
}

TEST_F(RequestsTest, RetryThatSucceedsEndsWithTheResult) {
    // Counts requests across attempts: the first gets 503, later ones succeed. One of the two
    // allowed retries stays unused.
    int calls = 0;
    platform.route("GET", "/flaky", [&calls](const PlatformRequest&) {
        return ++calls == 1 ? PlatformResponse::json("{}", 503)
                            : PlatformResponse::json(R"({"code":0,"data":7})");
    });
    auto plugin = std::make_shared<RecordingPlugin>();
    auto outcome = sendAndWait(retrying(url("/flaky"), 2, plugin));
    EXPECT_FALSE(outcome->error) << describe(outcome->error);
    EXPECT_EQ(outcome->result.value<QJsonValue>(), QJsonValue(7));
    // No "finish" here: in these tests that event appears only when an exchange ends with an error
    // after its last attempt.
    EXPECT_EQ(plugin->events, QStringList({"send", "retry 1", "send"}));
}

// The HTTP status is fine and the code inside the reply is 401. Such an answer ends the exchange
// at once, without a retry or a "finish" event.
TEST_F(RequestsTest, InvalidEnvelopeIsNotRetried) {
    platform.route("GET", "/invalid",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":401})"); });
    auto plugin = std::make_shared<RecordingPlugin>();
    auto outcome = sendAndWait(retrying(url("/invalid"), 2, plugin));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ZQRequestError::InvalidReply);
    EXPECT_EQ(platform.requests().size(), 1);
    EXPECT_EQ(plugin->events, QStringList({"send"}));
}

TEST_F(RequestsTest, TimedOutAttemptsAreRetried) {
    platform.route("GET", "/hang", [](const PlatformRequest&) {
        PlatformResponse response;
        response.hang = true;
        return response;
    });
    auto plugin = std::make_shared<RecordingPlugin>();
    auto request = retrying(url("/hang"), 1, plugin);
    // Applies to each attempt, so the exchange takes about twice this long: one try and one retry.
    request->seconds = 0.15;
    auto outcome = sendAndWait(request);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, int(QNetworkReply::TimeoutError));
    EXPECT_EQ(platform.requests().size(), 2);
    EXPECT_EQ(plugin->events.last(), QStringLiteral("finish %1").arg(int(QNetworkReply::TimeoutError)));
}

} // namespace

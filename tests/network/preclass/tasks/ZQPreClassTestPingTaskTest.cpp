// The endpoint ping task: the discovery list pinged and sorted, and the
// empty text of a list that cannot be had.
#include "network/preclass/tasks/ZQPreClassTestPingTask.h"
#include "PreClassTestSupport.h"

namespace {

using EndpointPingTask = PreClassFixture;

// Tests the endpoint ping task, which fetches a discovery list, pings each address in it and
// returns the entries sorted by time along with the fastest that answered. The services supply the
// list and the scripted pinger the times. entry builds one expected row, where the flag tells a
// real time from the 0.00ms of an address that did not answer.
QVariantMap entry(const char* ip, const char* result, const char* flag) {
    return {{"ip", ip}, {"result", result}, {"flag", flag}};
}

TEST_F(EndpointPingTask, SortsTheListedEndpointsByReplyTimeAndNamesTheFastestThatAnswered) {
    services.discovery = PlatformResponse::json(R"({"info": ["10.0.0.1", "10.0.0.2", 7, "10.0.0.3"]})");
    pinger->set("10.0.0.1", {30.0, 0});
    pinger->set("10.0.0.2", {-1, 0});
    pinger->set("10.0.0.3", {9.5, 20});
    ZQPreClassTestPingTask task(pinger);
    TaskRun run;
    run.start(task);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(task.resultInfoDict(),
              (QVariantMap{{"pingEp", QVariantList{entry("10.0.0.2", "0.00ms", "false"),
                                                   entry("10.0.0.3", "9.50ms", "true"),
                                                   entry("10.0.0.1", "30.00ms", "true")}},
                           {"epBestResult", "10.0.0.3"}}));
    EXPECT_EQ(pinger->requests().first().timeoutMs, 2000);
}

TEST_F(EndpointPingTask, NoListGivesTheEmptyTextAndNoAnswerNoBest) {
    // A list that cannot be read gives an empty text, while a list that is read and empty gives an
    // empty list. As whole maps are compared, these rows also show that epBestResult is left out
    // when no address answered.
    const struct {
        const char* name;
        PlatformResponse answer;
        QVariantMap result;
    } cases[] = {
        {"server error", PlatformResponse::json(R"({"code":500})", 500), {{"pingEp", ""}}},
        {"not an object", PlatformResponse::json(R"(["10.0.0.1"])"), {{"pingEp", ""}}},
        {"empty list", PlatformResponse::json(R"({"info": []})"), {{"pingEp", QVariantList{}}}},
        {"none answers",
         PlatformResponse::json(R"({"info": ["10.9.9.9"]})"),
         {{"pingEp", QVariantList{entry("10.9.9.9", "0.00ms", "false")}}}},
    };
    pinger->set("10.9.9.9", {-1, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.discovery = c.answer;
        ZQPreClassTestPingTask task(pinger);
        TaskRun run;
        run.start(task);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_EQ(task.resultInfoDict(), c.result);
    }
}

} // namespace

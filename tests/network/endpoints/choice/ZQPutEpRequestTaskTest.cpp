// The terminal report: what counts as taken, and that it outlives its owner.
#include "network/endpoints/choice/ZQPutEpRequestTask.h"
#include "LocalPlatform.h"
#include "SignalApi.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using TestSupport::waitFor;

// The HTTP status, the envelope's code and the status text must all agree. A missing code does no
// harm, but code 500 spoils an "ok", and the text is compared with its case.
TEST(PutEpRequest, OnlyAnOkStatusCountsAsTaken) {
    const struct {
        const char* name;
        int status;
        QJsonObject answer;
        bool taken;
    } cases[] = {
        {"ok", 200, {{"status", "ok"}}, true},
        {"ok with code 200", 200, {{"code", 200}, {"status", "ok"}}, true},
        {"another status", 200, {{"status", "fail"}}, false},
        {"status in another case", 200, {{"status", "OK"}}, false},
        {"no status", 200, {{"code", 0}}, false},
        {"refused envelope", 200, {{"code", 500}, {"status", "ok"}}, false},
        {"server error", 500, {{"status", "ok"}}, false},
    };
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    SignalApi api(platform);
    TestSupport::ScopedSettings settings(platform.settingsOverrides());
    ZQTestEnvironment env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the task is built, because constructing it is all it takes to send the
        // report.
        api.terminalStatus = c.status;
        api.terminalAnswer = c.answer;
        // Empty until the handler runs, which tells a report not yet answered from one answered
        // with false.
        std::optional<bool> taken;
        ZQPutEpRequestTask task(
            "room-77", "10.0.0.2", [&](bool ok) { taken = ok; }, env.sender, env.qosContext);
        ASSERT_TRUE(waitFor([&] { return taken.has_value(); }, 3000));
        EXPECT_EQ(*taken, c.taken);
    }
}

TEST(PutEpRequest, AnswerComesAfterTheTaskWasDropped) {
    LocalPlatform platform;
    ASSERT_TRUE(platform.start());
    SignalApi api(platform);
    // Holds the answer back long enough for the task to be destroyed while its request is still
    // open.
    api.terminalDelayMs = 200;
    TestSupport::ScopedSettings settings(platform.settingsOverrides());
    ZQTestEnvironment env;
    std::optional<bool> taken;
    auto task = std::make_unique<ZQPutEpRequestTask>(
        "room-77", "10.0.0.2", [&](bool ok) { taken = ok; }, env.sender, env.qosContext);
    // The request must have reached the platform first; otherwise the drop would come before there
    // was anything to answer.
    ASSERT_TRUE(waitFor([&] { return platform.requests().size() == 1; }, 3000));
    task.reset();
    ASSERT_TRUE(waitFor([&] { return taken.has_value(); }, 3000));
    EXPECT_TRUE(*taken);
}

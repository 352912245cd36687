#pragma once

#include "LocalPlatform.h"
#include "ManualTimerSource.h"
#include "PlatformApi.h"
#include "PreClassServices.h"
#include "ProbeFakes.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "network/preclass/ZQPreClassTestContext.h"
#include "network/preclass/tasks/ZQPreClassTestBaseTask.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The local platform with the platform's API and the pre-class test's
// outside services, every setting pointed at it (the four public sites at
// names only the scripted ping tool knows), and a pre-class context whose
// sampling tick is short.
class PreClassFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        QVariantMap overrides = platform.settingsOverrides();
        overrides.insert(services.settingsOverrides());
        overrides.insert({{"publicHosts/qq", "qq.test"},
                          {"publicHosts/google", "google.test"},
                          {"publicHosts/facebook", "facebook.test"},
                          {"publicHosts/baidu", "baidu.test"}});
        settings = std::make_unique<TestSupport::ScopedSettings>(overrides);
        pinger->setFallback({12.5, 0});
    }

    static ZQPreClassTestTimes shortTimes() {
        ZQPreClassTestTimes shortened;
        shortened.speedSampleTickMs = 20;
        return shortened;
    }

    ZQPreClassTestContext context() { return {env.sender, pinger, env.location, env.user, times}; }

    // The bodies the terminal-information endpoint received, in order.
    QList<QJsonObject> terminalInfoBodies() const {
        QList<QJsonObject> bodies;
        for (const PlatformRequest& request : platform.requests()) {
            if (request.path().endsWith("/terminal/info"))
                bodies << QJsonDocument::fromJson(request.body).object();
        }
        return bodies;
    }
    QList<PlatformRequest> terminalInfoRequests() const {
        QList<PlatformRequest> found;
        for (const PlatformRequest& request : platform.requests()) {
            if (request.path().endsWith("/terminal/info"))
                found << request;
        }
        return found;
    }

    LocalPlatform platform;
    PlatformApi api{platform};
    PreClassServices services{platform};
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    ZQTestEnvironment env;
    std::shared_ptr<ScriptedPinger> pinger = std::make_shared<ScriptedPinger>();
    ZQPreClassTestTimes times = shortTimes();
};

// An answer that never comes.
inline PlatformResponse silentAnswer() {
    PlatformResponse response;
    response.hang = true;
    return response;
}

// How a task's completion was called.
struct TaskRun {
    TaskRun() = default;
    // A run whose time is that of the timers the task runs on.
    explicit TaskRun(const ManualTimerSource& timers)
        : now([&timers] { return timers.now(); }) {}

    int completions = 0;
    bool onMainThread = true;
    bool duringStart = false;
    qint64 afterMs = -1;
    // Milliseconds on a steady scale: the machine's, unless the task's timers are the test's.
    std::function<qint64()> now = [] {
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    };
    qint64 startMs = 0;
    bool starting = false;

    // Starts the task through `start` (which calls one of its starts with the
    // completion it is given) and notes how the completion comes.
    template <class Start> void begin(Start start) {
        startMs = now();
        starting = true;
        start([this] {
            ++completions;
            onMainThread = QThread::currentThread() == qApp->thread();
            duringStart = duringStart || starting;
            afterMs = now() - startMs;
        });
        starting = false;
    }
    void start(ZQPreClassTestBaseTask& task) {
        begin([&task](ZQPreClassTestBaseTask::Completion done) { task.startTestWithCompletion(done); });
    }
    bool waitForEnd(int timeoutMs = 10000) {
        return TestSupport::waitFor([this] { return completions > 0; }, timeoutMs);
    }
};

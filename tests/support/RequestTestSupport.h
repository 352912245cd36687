#pragma once

#include "LocalPlatform.h"
#include "PlatformApi.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "http/ZQRequestManager.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// A request whose every answer a test sets.
class TestRequest : public ZQRequest {
public:
    QString url;
    QString httpMethod = QStringLiteral("get");
    SerializeType kind = Form;
    double seconds = 60;
    unsigned retries = 0;

    QString requestUrl() const override { return url; }
    QString method() const override { return httpMethod; }
    SerializeType serializeType() const override { return kind; }
    double timeout() const override { return seconds; }
    unsigned retryCount() const override { return retries; }

    static std::shared_ptr<TestRequest> make(const QString& url, const QJsonValue& parameters = {}) {
        auto request = requestWithParameters<TestRequest>(parameters);
        request->url = url;
        return request;
    }
};

// What a completion received, and how it was called.
struct Outcome {
    int calls = 0;
    QVariant result;
    std::optional<ZQRequestError> error;
    bool onMainThread = true;
    bool calledBeforeReturn = false;
    bool sendReturned = false;
};

// A local platform with every host role pointed at it, and a sender of its own.
class RequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
    }

    QString url(const QString& path) const { return platform.baseUrl() + path; }

    // Sends and waits until the completion ran, then a little longer to catch a second call.
    std::shared_ptr<Outcome> send(ZQRequestPtr request, ZQRequestManager* through = nullptr,
                                  QPointer<ZQRequestTask>* taskOut = nullptr) {
        auto outcome = std::make_shared<Outcome>();
        ZQRequestManager& sender = through ? *through : manager;
        QPointer<ZQRequestTask> task =
            sender.sendRequest(std::move(request), &context,
                               [outcome](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                   ++outcome->calls;
                                   outcome->result = result;
                                   outcome->error = error;
                                   outcome->onMainThread = QThread::currentThread() == qApp->thread();
                                   outcome->calledBeforeReturn = !outcome->sendReturned;
                               });
        outcome->sendReturned = true;
        if (taskOut)
            *taskOut = task;
        return outcome;
    }

    std::shared_ptr<Outcome> sendAndWait(ZQRequestPtr request, ZQRequestManager* through = nullptr) {
        QPointer<ZQRequestTask> task;
        auto outcome = send(std::move(request), through, &task);
        EXPECT_TRUE(TestSupport::waitFor([&] { return outcome->calls > 0; }));
        // The exchange has ended: its task, and with it any later completion, is gone.
        EXPECT_TRUE(TestSupport::waitFor([&] { return task.isNull(); }));
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onMainThread);
        EXPECT_FALSE(outcome->calledBeforeReturn);
        return outcome;
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    ZQRequestManager manager;
    // What the completions belong to.
    QObject context;
};

inline std::string describe(const std::optional<ZQRequestError>& error) {
    if (!error)
        return "no error";
    return "domain " + std::to_string(int(error->domain)) + " code " + std::to_string(error->code) + " " +
           error->message.toStdString();
}

// A sender test with the platform's own API answers and an environment whose
// user the requests of a role read.
class PlatformRequestsTest : public RequestsTest {
protected:
    void SetUp() override {
        RequestsTest::SetUp();
        api = std::make_unique<PlatformApi>(platform);
    }

    std::unique_ptr<PlatformApi> api;
    ZQTestEnvironment env;
};

/*
 * Sends real HTTP calls from the speech API to a local peer and checks the request bodies, how an
 * answer becomes data or an error, what cancelling does, and which base URLs are refused. Each
 * call gets a completion made by into(), which fills an Outcome; the test waits until its done
 * flag is set and then reads the outcome or the peer's log. The completion writes through a
 * reference, so the Outcome has to outlive the call. The last test skips the API and has the
 * session manager build a request directly.
 */
#include "speech/service/ZQCloudSpeechApi.h"
#include "ScoringServicePeer.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// An absent error means success. The done flag tells a call that has not reported yet from one
// that succeeded with no data.
struct Outcome {
    bool done = false;
    QVariant data;
    std::optional<ZQCloudServiceError> error;
};

// The completion holds a reference to the caller's Outcome, not a copy. A second completion finds
// done already set by the first and fails the expectation before it overwrites the result.
ZQCloudSpeechApi::Completion into(Outcome& outcome) {
    return [&outcome](const QVariant& data, const std::optional<ZQCloudServiceError>& error) {
        EXPECT_FALSE(outcome.done) << "one completion per call";
        outcome = {true, data, error};
    };
}

TEST(ZQCloudSpeechApi, CallsPostJsonToTheServicesPathsWithoutTheLoginHeader) {
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    ZQCloudSpeechApi api(peer.base());
    Outcome report, save;
    api.abnormalReport("app-1", 1, 50002, "{\"message\":\"服务异常\"}", into(report));
    // The null text in fifth place has no key in the body expected below, so an optional text is
    // left out, not sent as null or as an empty string.
    api.resultSave("app-1", "q17", "42", "app=Tandeo", QString(), into(save));
    ASSERT_TRUE(waitFor([&] { return report.done && save.done; }));
    EXPECT_FALSE(report.error);
    EXPECT_FALSE(save.error);

    const QList<QJsonObject> calls = peer.entriesWith("call", 2);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].value("call").toString(), QStringLiteral("abnormal/report"));
    // Whole objects are compared, so an extra or missing field fails too. The description stays a
    // string that happens to contain JSON; it is not nested as an object.
    EXPECT_EQ(calls[0].value("body").toObject(),
              (QJsonObject{{"appId", "app-1"},
                           {"type", 1},
                           {"code", 50002},
                           {"description", "{\"message\":\"服务异常\"}"}}));
    EXPECT_EQ(calls[0].value("contentType").toString(), QStringLiteral("application/json; encoding=utf-8"));
    EXPECT_FALSE(calls[0].value("authorization").toBool());
    EXPECT_EQ(calls[1].value("call").toString(), QStringLiteral("result/save"));
    EXPECT_EQ(
        calls[1].value("body").toObject(),
        (QJsonObject{{"appId", "app-1"}, {"scoreId", "q17"}, {"userId", "42"}, {"deviceInfo", "app=Tandeo"}}))
        << "a text that is none stays out";
}

TEST(ZQCloudSpeechApi, TheEnvelopeDecidesSuccessAndTheError) {
    // The code and description are compared for failing cases only, the data for succeeding ones
    // only.
    struct Case {
        QJsonObject answer;
        bool succeeds;
        qint64 code;
        QString description;
        QVariant data;
    };
    // Success needs code 10000, as a number or as text. A failure without a msg gets the fallback
    // description, and a code that is no number counts as 0. An array instead of an object fails
    // with code 0 and the fallback. With HTTP status 500 the error still carries the body's 50000
    // and "down", not the status.
    const QList<Case> cases = {
        {{{"json", QJsonObject{{"code", 10000}, {"data", QJsonObject{{"url", "u"}}}}}},
         true,
         0,
         {},
         QVariantMap{{"url", "u"}}},
        {{{"json", QJsonObject{{"code", "10000"}, {"data", 5}}}}, true, 0, {}, 5},
        {{{"json", QJsonObject{{"code", 20001}, {"msg", "M"}}}}, false, 20001, "M", {}},
        {{{"json", QJsonObject{{"code", 20001}}}}, false, 20001, "上传失败", {}},
        {{{"json", QJsonObject{{"code", "oops"}, {"msg", "M"}}}}, false, 0, "M", {}},
        {{{"json", QJsonArray{10000}}}, false, 0, "上传失败", {}},
        {{{"status", 500}, {"json", QJsonObject{{"code", 50000}, {"msg", "down"}}}},
         false,
         50000,
         "down",
         {}},
    };
    QJsonArray answers;
    // The answers queue up under one path in the order of the cases, so the loop below must make
    // one call per case and wait for it before the next.
    for (const Case& c : cases)
        answers.append(c.answer);
    ScoringServicePeer peer({{"responses", QJsonObject{{"zos/uploadComplete", answers}}}});
    ASSERT_TRUE(peer.isRunning());
    ZQCloudSpeechApi api(peer.base());
    for (const Case& c : cases) {
        Outcome outcome;
        api.zosUploadComplete("app-1", {"records/q1.wav"}, "token", into(outcome));
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        const QString answer = QString::fromUtf8(QJsonDocument(c.answer).toJson(QJsonDocument::Compact));
        EXPECT_EQ(!outcome.error, c.succeeds) << answer.toStdString();
        if (c.succeeds) {
            EXPECT_EQ(outcome.data, c.data) << answer.toStdString();
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, QStringLiteral("ZQCloudSpeechApi"));
        EXPECT_EQ(outcome.error->code, c.code) << answer.toStdString();
        EXPECT_EQ(outcome.error->description, c.description) << answer.toStdString();
        EXPECT_FALSE(outcome.data.isValid());
    }
}

TEST(ZQCloudSpeechApi, AnswersThatAreNoJsonFailWithTheParseError) {
    // Neither a piece of HTML nor an empty body parses as JSON. The second must not pass as an
    // answer without data.
    ScoringServicePeer peer(
        {{"responses", QJsonObject{{"zos/getToken", QJsonArray{QJsonObject{{"text", "<html>"}},
                                                               QJsonObject{{"text", ""}}}}}}});
    ASSERT_TRUE(peer.isRunning());
    ZQCloudSpeechApi api(peer.base());
    for (int i = 0; i < 2; ++i) {
        Outcome outcome;
        api.zosGetToken("app-1", {"q1.wav"}, ".e30.", into(outcome));
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, QStringLiteral("QJsonParseError"));
    }
}

TEST(ZQCloudSpeechApi, CancellingEndsRunningCallsWithACancellationAndRefusesLaterOnes) {
    // Accepts the connection but never replies, so the call stays open until it is cancelled.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ZQCloudSpeechApi api(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    Outcome first, later;
    api.zosGetToken("app-1", {"q1.wav"}, ".e30.", into(first));
    // Cancelling before the connection exists would not show that a call already under way is
    // ended.
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }));
    api.cancelAll();
    ASSERT_TRUE(waitFor([&] { return first.done; }));
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->domain, QStringLiteral("QNetworkReply"));
    EXPECT_EQ(first.error->code, QNetworkReply::OperationCanceledError);

    // The cancellation is lasting: a call made afterwards gets the same error code. It still
    // arrives through the event loop, so a caller can finish its own setup before its completion
    // runs.
    api.zosGetToken("app-1", {"q1.wav"}, ".e30.", into(later));
    EXPECT_FALSE(later.done) << "reported later, not from within the call";
    ASSERT_TRUE(waitFor([&] { return later.done; }));
    ASSERT_TRUE(later.error);
    EXPECT_EQ(later.error->code, QNetworkReply::OperationCanceledError);
}

TEST(ZQCloudSpeechApi, PlainHttpIsRefusedForHostsThatAreNotLoopback) {
    // The error domain is the session manager's, not QNetworkReply, so the refusal comes from the
    // check on the URL and not from a failed connection. The other tests use plain http to a
    // loopback peer, which is let through.
    for (const QString& base :
         {QStringLiteral("http://speech.test"), QStringLiteral("ftp://speech.test"), QStringLiteral("")}) {
        ZQCloudSpeechApi api(base);
        Outcome outcome;
        api.abnormalReport("app-1", 1, 50001, "{}", into(outcome));
        ASSERT_TRUE(waitFor([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.error) << base.toStdString();
        EXPECT_EQ(outcome.error->domain, QStringLiteral("ZQCloudSessionManager")) << base.toStdString();
    }
}

TEST(ZQCloudSessionManager, GetCarriesTheParametersAsAQuery) {
    ZQCloudSessionManager manager(QUrl("https://speech.test/iscp/api/v1/"));
    QByteArray body;
    const std::optional<QNetworkRequest> request =
        manager.requestWithMethod("GET", "abnormal/report", QVariantMap{{"a", "b c"}}, &body, nullptr);
    ASSERT_TRUE(request);
    // The fully encoded form is needed here, as the default one may show %20 as a space and hide
    // how the query was written.
    EXPECT_EQ(request->url().toString(QUrl::FullyEncoded),
              QStringLiteral("https://speech.test/iscp/api/v1/abnormal/report?a=b%20c"));
    EXPECT_TRUE(body.isEmpty());
    // A list has no names to pair its values with, so there is no query string at all.
    EXPECT_FALSE(ZQCloudSessionManager::queryStringForParameters(QVariantList{1}));
}

} // namespace

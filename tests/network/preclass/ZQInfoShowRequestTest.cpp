// The two uploads to the terminal-information endpoint through the real
// sender: the classroom id as one escaped path segment, the JSON body, and
// which answers each takes.
#include "network/preclass/ZQInfoShowRequest.h"
#include "PreClassTestSupport.h"
#include "RequestTestSupport.h"
#include "network/preclass/ZQPreClassTestUploadRequest.h"

namespace {

class TerminalInfoUpload : public PreClassFixture {
protected:
    // Sends the request and blocks until the callback has run. The outcome is shared with the
    // callback and not captured by reference, so an answer that comes after a failed wait still
    // has somewhere to write.
    std::shared_ptr<Outcome> send(ZQRequestPtr request) {
        auto outcome = std::make_shared<Outcome>();
        env.sender.sendRequest(std::move(request), &context,
                               [outcome](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                   ++outcome->calls;
                                   outcome->result = result;
                                   outcome->error = error;
                               });
        EXPECT_TRUE(TestSupport::waitFor([&] { return outcome->calls > 0; }));
        return outcome;
    }
    // As a member of the derived fixture it is destroyed before the members of PreClassFixture, so
    // callbacks bound to it are cut off first.
    QObject context;
};

TEST_F(TerminalInfoUpload, TheClassroomIdIsOneEscapedPathSegment) {
    const QString base = platform.baseUrl() + "/link/forward/classroom/api/v1/classroom/";
    // Slashes, "?" and "#" are escaped, so "a/../../admin" cannot climb out of its place. Dots are
    // left as they are by percent-encoding, so an id of just "." or ".." would remain a path step;
    // those get no URL at all. Other text is escaped byte by byte in UTF-8: the one Chinese
    // character becomes %E8%AF%BE, and "%" itself becomes %25.
    const struct {
        QString id;
        QString url; // empty: no URL
    } cases[] = {
        {"123456", base + "123456/terminal/info"},
        {"a/../../admin?x=1#y", base + "a%2F..%2F..%2Fadmin%3Fx%3D1%23y/terminal/info"},
        {QString::fromUtf8("课 1%"), base + "%E8%AF%BE%201%25/terminal/info"},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQInfoShowRequest::terminalInfoUrl(c.id), c.url) << c.id.toStdString();
}

TEST_F(TerminalInfoUpload, AHostileIdReachesTheServerAsTheSegmentItIs) {
    const QString id = "7/../../../admin?drop=1#frag";
    const auto outcome = send(ZQInfoShowRequest::requestWithClassroomId(id, {{"speed", "1.00Mbps"}}));
    EXPECT_FALSE(outcome->error) << describe(outcome->error);
    const QList<PlatformRequest> received = terminalInfoRequests();
    ASSERT_EQ(received.size(), 1);
    const PlatformRequest& request = received.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_FALSE(request.url.hasQuery());
    EXPECT_FALSE(request.url.hasFragment());
    // The path has to stay encoded for the split. Decoded, the four slashes inside the id would
    // separate too and give 14 parts instead of 10.
    const QStringList segments = request.url.path(QUrl::FullyEncoded).split('/');
    // The leading slash makes part 0 empty, then six fixed parts follow, so the id is part 7, with
    // "terminal" and "info" as 8 and 9.
    ASSERT_EQ(segments.size(), 10);
    EXPECT_EQ(QUrl::fromPercentEncoding(segments.at(7).toLatin1()), id);
    EXPECT_EQ(segments.mid(8), (QStringList{"terminal", "info"}));
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{"speed", "1.00Mbps"}}));
}

TEST_F(TerminalInfoUpload, TheRoomUploadRefusesACodeThePreClassUploadTakes) {
    // Both uploads go to the same endpoint and get this same answer, so the difference below lies
    // in what each request accepts.
    api.terminalInfoAnswer = QJsonObject{{"code", 500}, {"timestamp", 42}};
    const auto room = send(ZQInfoShowRequest::requestWithClassroomId("r1", {}));
    ASSERT_TRUE(room->error);
    EXPECT_EQ(room->error->code, ZQRequestError::InvalidReply);

    const auto preClass = send(ZQPreClassTestUploadRequest::requestWithClassroomId("r1", {}));
    EXPECT_FALSE(preClass->error) << describe(preClass->error);
    // The whole answer is the result, not its "data".
    EXPECT_EQ(preClass->result.value<QJsonValue>(), QJsonValue(api.terminalInfoAnswer));
}

TEST_F(TerminalInfoUpload, NoClassroomIdFailsWithoutSending) {
    // The id yields no URL, yet the failure still arrives through the callback. A caller handles
    // it like any other failed request, and the server sees nothing.
    const auto outcome = send(ZQPreClassTestUploadRequest::requestWithClassroomId("..", {{"a", 1}}));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ZQRequestError::BadUrl);
    EXPECT_TRUE(terminalInfoRequests().isEmpty());
}

} // namespace

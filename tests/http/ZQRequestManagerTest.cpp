/*
 * Drives the request manager over real HTTP against a local server and checks both directions.
 * Outgoing requests are examined as the server saw them: method, query or body, token and
 * multipart parts. Replies are followed to the single result or error that reaches the caller. The
 * remaining tests cover the ways an exchange ends without a usable reply: unknown method, bad
 * address, refused connection, redirect, silence and cancellation. A test registers its route
 * first, then sends and reads the outcome.
 */
#include "RequestTestSupport.h"
#include "http/ZQRequestEncoding.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// One server reply and what the caller must receive for it.
struct EnvelopeCase {
    const char* name;
    int status;
    QByteArray contentType;
    QByteArray body;
    // Expected: an error of this domain and code, or (with code 0) a result.
    ZQRequestError::Domain domain;
    // Zero marks a success row. The domain is then not looked at, so those rows carry an arbitrary
    // one.
    int code;
    QJsonValue data; // the result when there is no error (undefined: no result)
};

const ZQRequestError::Domain Url = ZQRequestError::Domain::UrlLoading;
const ZQRequestError::Domain Ser = ZQRequestError::Domain::Serialization;

const EnvelopeCase envelopeCases[] = {
    {"code 200 as text", 200, "application/json", R"({"code":"200","data":{"a":1}})", Url, 0,
     QJsonObject{{"a", 1}}},
    {"code 0", 200, "application/json", R"({"code":0,"data":[1,2]})", Url, 0, QJsonArray{1, 2}},
    {"valid without data", 200, "application/json", R"({"code":200})", Url, 0, QJsonValue::Undefined},
    {"missing code reads as 0", 200, "text/plain", R"({"data":"x"})", Url, 0, "x"},
    {"fraction truncates to 200", 200, "text/json", R"({"code":200.7,"data":1})", Url, 0, 1},
    {"code 500 in the envelope", 200, "application/json", R"({"code":500,"data":{}})", Url, 8888, {}},
    {"code text 404", 200, "application/json", R"({"code":"404"})", Url, 8888, {}},
    {"code that is an object", 200, "application/json", R"({"code":{"v":200}})", Url, 8888, {}},
    {"array reply", 200, "application/json", R"([{"code":200}])", Url, 8888, {}},
    {"empty 2xx body", 200, "application/json", "", Url, 8888, {}},
    {"204 without body", 204, "application/json", "", Url, 8888, {}},
    {"500 with a good envelope", 500, "application/json", R"({"code":200,"data":1})", Url, 9999, {}},
    {"404", 404, "application/json", R"({"code":404})", Url, 9999, {}},
    {"302 without location", 302, "text/html", "", Url, 9999, {}},
    {"not JSON", 200, "text/html", "<html></html>", Ser, ZQRequestError::NotJson, {}},
    {"unaccepted content type",
     200,
     "application/xml",
     R"({"code":0})",
     Ser,
     ZQRequestError::UnacceptableContentType,
     {}},
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the same namespace
// as EnvelopeCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const EnvelopeCase& c, std::ostream* os) {
    *os << c.name;
}

// RequestsTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class EnvelopeTest : public RequestsTest, public ::testing::WithParamInterface<EnvelopeCase> {};

// Runs once per table row and checks that a result and an error never come together.
TEST_P(EnvelopeTest, ReplyBecomesResultOrError) {
    const EnvelopeCase& c = GetParam();
    platform.route("GET", "/envelope", [&c](const PlatformRequest&) {
        PlatformResponse response = PlatformResponse::json(c.body, c.status);
        // Replaces the type set by the json() helper, since several rows depend on another one.
        response.contentType = c.contentType;
        return response;
    });
    auto outcome = sendAndWait(TestRequest::make(url("/envelope")));
    if (c.code == 0) {
        EXPECT_FALSE(outcome->error) << describe(outcome->error);
        // A valid envelope without data succeeds with no result at all, which differs from a
        // result that holds null.
        if (c.data.isUndefined())
            EXPECT_FALSE(outcome->result.isValid());
        else
            EXPECT_EQ(outcome->result.value<QJsonValue>(), c.data);
    } else {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, c.domain) << describe(outcome->error);
        EXPECT_EQ(outcome->error->code, c.code) << describe(outcome->error);
        EXPECT_FALSE(outcome->result.isValid());
        // These errors carry a bare code, so callers cannot expect a text to show to the user.
        if (c.domain == Url) {
            EXPECT_TRUE(outcome->error->message.isEmpty());
        }
    }
}

// GoogleTest accepts letters, digits and underscores in a parameter name, so "code 200 as text"
// becomes "code_200_as_text". Two rows must not end up with the same name after this.
INSTANTIATE_TEST_SUITE_P(Replies, EnvelopeTest, ::testing::ValuesIn(envelopeCases), [](const auto& info) {
    std::string name = info.param.name;
    // The cast below is needed because isalnum is undefined for negative values, which a plain
    // char may hold.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST_F(RequestsTest, AuthorizationHeaderOnlyWithAToken) {
    platform.route("GET", "/token", [](const PlatformRequest&) { return PlatformResponse::json("{}"); });
    // The empty token comes again at the end to show that clearing a token removes the header from
    // later requests.
    for (const QString& token : {QString(), QStringLiteral("tok-123"), QString()}) {
        manager.setTokenAuthentication(token);
        // Leaves just this round's request in the list, so first() is the right one.
        platform.clearRequests();
        sendAndWait(TestRequest::make(url("/token")));
        ASSERT_EQ(platform.requests().size(), 1);
        const PlatformRequest seen = platform.requests().first();
        EXPECT_EQ(seen.headers.contains("authorization"), !token.isEmpty());
        EXPECT_EQ(seen.header("authorization"), token.toUtf8()); // the bare token, no scheme word
        EXPECT_EQ(seen.header("accept-language"), ZQRequestEncoding::defaultAcceptLanguage());
        EXPECT_EQ(seen.header("user-agent"), ZQRequestEncoding::defaultUserAgent());
    }
    EXPECT_EQ(manager.getToken(), QString());
}

// How one method and body kind must appear on the wire.
struct MethodCase {
    const char* method;
    ZQRequest::SerializeType kind;
    // Upper case whatever the spelling of method: "Post" and "post" both go out as POST.
    QByteArray wireMethod;
    // True for GET and DELETE, which put the parameters in the query and send no body. The body
    // kind has no effect on them.
    bool queryCarriesParameters;
    QByteArray contentType;
};

TEST_F(RequestsTest, MethodsAndBodyKinds) {
    const QJsonObject parameters{{"b", QJsonArray{1, 2}}, {"a", "x y&z"}, {"c", QJsonObject{{"d", true}}}};
    // The parameters above in form encoding: keys sorted, a space as %20 and not "+", one b[] pair
    // per array element, c[d] for the nested object, and true as 1. The same text serves as the
    // query and as the form body.
    const QByteArray form = "a=x%20y%26z&b%5B%5D=1&b%5B%5D=2&c%5Bd%5D=1";
    const MethodCase cases[] = {
        {"GET", ZQRequest::Form, "GET", true, ""},
        {"get", ZQRequest::Json, "GET", true, ""},
        {"Post", ZQRequest::Form, "POST", false, "application/x-www-form-urlencoded"},
        {"post", ZQRequest::Json, "POST", false, "application/json"},
        {"PUT", ZQRequest::Form, "PUT", false, "application/x-www-form-urlencoded"},
        {"put", ZQRequest::Json, "PUT", false, "application/json"},
        {"Delete", ZQRequest::Form, "DELETE", true, ""},
    };
    platform.route("*", "/method",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0})"); });
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.method);
        platform.clearRequests();
        auto request = TestRequest::make(url("/method"), parameters);
        request->httpMethod = QString::fromLatin1(c.method);
        request->kind = c.kind;
        auto outcome = sendAndWait(request);
        EXPECT_FALSE(outcome->error) << describe(outcome->error);
        ASSERT_EQ(platform.requests().size(), 1);
        const PlatformRequest seen = platform.requests().first();
        EXPECT_EQ(seen.method, c.wireMethod);
        if (c.queryCarriesParameters) {
            EXPECT_EQ(seen.url.query(QUrl::FullyEncoded).toLatin1(), form);
            // Decoding gives back "x y&z", so the escaped "&" did not split the value into two
            // parameters.
            EXPECT_EQ(seen.query().queryItemValue("a", QUrl::FullyDecoded), "x y&z");
            EXPECT_TRUE(seen.body.isEmpty());
        } else {
            EXPECT_FALSE(seen.url.hasQuery());
            EXPECT_EQ(seen.header("content-type"), c.contentType);
            // JSON bodies are compared after parsing, because spacing carries no meaning.
            if (c.kind == ZQRequest::Json)
                EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(), parameters);
            else
                EXPECT_EQ(seen.body, form);
        }
    }
}

// Parses a multipart body with Node's own form-data parser (the fetch API's
// Response.formData()) and prints its entries as JSON.
const char* nodeParser = R"JS(
const fs = require('fs');
const [contentType, bodyPath] = process.argv.slice(1);
new Response(fs.readFileSync(bodyPath), { headers: { 'content-type': contentType } })
  .formData()
  .then(async (form) => {
    const entries = [];
    for (const [name, value] of form.entries()) {
      if (typeof value === 'string') entries.push({ name, value });
      else entries.push({ name, filename: value.name, type: value.type,
                          base64: Buffer.from(await value.arrayBuffer()).toString('base64') });
    }
    console.log(JSON.stringify(entries));
  })
  .catch((error) => { console.error(String(error)); process.exit(2); });
)JS";

// Runs the script above on a body written to a temporary file and returns the entries it found. An
// empty array means that node is missing, the file could not be opened or the parse failed; the
// caller's size check turns that into a failure.
QJsonArray parseWithNode(const QByteArray& contentType, const QByteArray& body) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return {};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("body")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(body);
    // Flushes the data to disk before node opens the file by name.
    file.close();
    QProcess process;
    // With -e there is no script path in process.argv, so the script skips just the node
    // executable and finds the content type and the file path next.
    process.start(node, {QStringLiteral("-e"), QString::fromLatin1(nodeParser),
                         QString::fromLatin1(contentType), file.fileName()});
    // Also false when node could not start. The limit of 20 seconds keeps a stuck process from
    // blocking the test run.
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << "node could not parse the body: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// Uses a parser that shares no code with the encoder, so a mistake made the same way in writing
// and reading cannot hide.
TEST_F(RequestsTest, MultipartBodyParsesWithAnIndependentParser) {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is not installed";
    platform.route("POST", "/upload",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0})"); });

    // Bytes that look like a boundary line and every byte value in the file part.
    QByteArray binary = "\r\n--Boundary+0000000000000000\r\n";
    // Adds all 256 byte values, among them zero, CR and LF, so text handling anywhere on the way
    // would damage the data.
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    auto request =
        TestRequest::make(url("/upload"), QJsonObject{{"roomId", "r1"}, {"tags", QJsonArray{"a", "b"}}});
    request->httpMethod = QStringLiteral("post");
    request->kind = ZQRequest::Json; // form parts win over the JSON kind
    // The second file name holds a non-ASCII character and a quote, the two things that a quoted
    // header value has to encode with care.
    request->setFormData(
        {ZQRequestFormData::formDataWithData(binary, "log", "engine.log", "application/octet-stream"),
         ZQRequestFormData::formDataWithData("{}", "meta", QString::fromUtf8("名\"字.json"),
                                             "application/json")});
    auto outcome = sendAndWait(request);
    EXPECT_FALSE(outcome->error) << describe(outcome->error);
    ASSERT_EQ(platform.requests().size(), 1);
    const PlatformRequest seen = platform.requests().first();

    // The parser takes the boundary from this header, so a body written with a different one would
    // not parse.
    const QByteArray contentType = seen.header("content-type");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^multipart/form-data; boundary=Boundary\\+[0-9A-F]{16}$"))
                    .match(QString::fromLatin1(contentType))
                    .hasMatch())
        << contentType.toStdString();

    const QJsonArray entries = parseWithNode(contentType, seen.body);
    // One entry for roomId, two for tags and two files. The fields come before the files, and the
    // files keep the order in which they were given.
    ASSERT_EQ(entries.size(), 5) << QJsonDocument(entries).toJson().toStdString();
    EXPECT_EQ(entries[0].toObject(), (QJsonObject{{"name", "roomId"}, {"value", "r1"}}));
    EXPECT_EQ(entries[1].toObject(), (QJsonObject{{"name", "tags[]"}, {"value", "a"}}));
    EXPECT_EQ(entries[2].toObject(), (QJsonObject{{"name", "tags[]"}, {"value", "b"}}));
    const QJsonObject log = entries[3].toObject();
    EXPECT_EQ(log["name"], "log");
    EXPECT_EQ(log["filename"], "engine.log");
    EXPECT_EQ(log["type"], "application/octet-stream");
    // The script sends file contents as base64 because raw bytes would not survive its JSON
    // output.
    EXPECT_EQ(QByteArray::fromBase64(log["base64"].toString().toLatin1()), binary);
    const QJsonObject meta = entries[4].toObject();
    EXPECT_EQ(meta["name"], "meta");
    // The quote cannot end the header early; it travels escaped.
    EXPECT_TRUE(meta["filename"].toString().startsWith(QString::fromUtf8("名")));
    // Start and end are checked apart, leaving open how the parser shows the escaped quote between
    // them. The part after the quote must still be there.
    EXPECT_TRUE(meta["filename"].toString().endsWith(QStringLiteral("字.json")));
    EXPECT_EQ(QByteArray::fromBase64(meta["base64"].toString().toLatin1()), "{}");
}

// The route accepts any method, so a PATCH that did go out would be recorded by the server and
// fail the last check.
TEST_F(RequestsTest, UnknownMethodSendsNothingAndCompletesWithAnError) {
    platform.route("*", "/patch",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0})"); });
    auto request = TestRequest::make(url("/patch"), QJsonObject{{"a", 1}});
    request->httpMethod = QStringLiteral("patch");
    QPointer<ZQRequestTask> task;
    auto outcome = send(request, nullptr, &task);
    // No exchange was started, so the sender hands out no task to cancel.
    EXPECT_TRUE(task.isNull());
    ASSERT_TRUE(TestSupport::waitFor([&] { return outcome->calls > 0; }));
    // Lets calls that are still queued run, so a second completion would be counted below.
    ASSERT_TRUE(TestSupport::waitForQueuedCalls());
    EXPECT_EQ(outcome->calls, 1);
    // Even an immediate failure is reported after send() has returned. Callers can finish their
    // own setup before the completion runs.
    EXPECT_FALSE(outcome->calledBeforeReturn);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ZQRequestError::UnsupportedMethod);
    EXPECT_TRUE(platform.requests().isEmpty());
}

TEST_F(RequestsTest, UnusableUrlFailsTheExchange) {
    // An empty string, text without a scheme and a scheme other than HTTP all end in the same
    // error.
    for (const QString& text :
         {QString(), QStringLiteral("not a url"), QStringLiteral("ftp://127.0.0.1/x")}) {
        SCOPED_TRACE(text.toStdString());
        auto outcome = sendAndWait(TestRequest::make(text));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, ZQRequestError::BadUrl);
    }
}

TEST_F(RequestsTest, TransportErrorIsTheClientsError) {
    // Listening briefly makes the system choose a free port, whose number is then used for an
    // address where the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/gone").arg(probe.serverPort());
    probe.close(); // nothing listens there now
    auto outcome = sendAndWait(TestRequest::make(deadUrl));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, ZQRequestError::Domain::Network);
    // Network errors keep Qt's own code and, unlike the status and envelope errors, come with a
    // message.
    EXPECT_EQ(outcome->error->code, int(QNetworkReply::ConnectionRefusedError));
    EXPECT_FALSE(outcome->error->message.isEmpty());
}

TEST_F(RequestsTest, RedirectToAnotherOriginDoesNotCarryTheToken) {
    // A second server has its own port and therefore counts as another origin. It records what it
    // receives.
    LocalPlatform elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.route("GET", "/steal",
                    [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":0})"); });
    const QByteArray target = (elsewhere.baseUrl() + "/steal").toUtf8();
    platform.route("GET", "/moved", [target](const PlatformRequest&) {
        PlatformResponse response = PlatformResponse::json("", 302);
        response.headers.append({"Location", target});
        return response;
    });
    manager.setTokenAuthentication(QStringLiteral("secret-token"));
    auto outcome = sendAndWait(TestRequest::make(url("/moved")));
    ASSERT_TRUE(outcome->error);
    // The redirect is not followed: the 302 itself is the final status and lies outside the
    // accepted range.
    EXPECT_EQ(outcome->error->code, ZQRequestError::StatusOutOfRange);
    // Stronger than checking for the header: the other server received no request at all.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(RequestsTest, TimeOutEndsAHangingExchange) {
    platform.route("GET", "/hang", [](const PlatformRequest&) {
        PlatformResponse response;
        response.hang = true;
        return response;
    });
    auto request = TestRequest::make(url("/hang"));
    // Keeps the test short; the server accepts the request and does not answer.
    request->seconds = 0.2;
    auto outcome = sendAndWait(request);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, int(QNetworkReply::TimeoutError));
}

// The time-out counts silence, not the whole exchange: a reply that keeps
// arriving for longer than the time-out completes, one that stops moving for
// as long as the time-out ends with a time-out (counted from its last byte).
TEST_F(RequestsTest, TimeOutCountsOnlyTimeWithoutProgress) {
    // The fifteen list elements are counted at the end, to prove that a slow reply arrived whole.
    const QByteArray body = R"({"code":200,"data":{"list":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]}})";
    const struct {
        const char* name;
        int trickleBytes;
        int trickleMs;
        // Number of body bytes sent before the server goes quiet: -1 sends them all, 0 stops right
        // after the head.
        qsizetype stallAfter;
        bool timesOut;
        // Set below the expected time where the reply completes: 33 pieces at 60 ms take about
        // 1980 ms, and 1500 is required. For the stalled reply, a clock started at the request
        // would end it near 800 ms, short of the required 1100.
        int atLeastMs; // the exchange cannot end sooner
    } cases[] = {
        // 66 bytes, 2 every 60 ms: about 2 s in all against a 0.8 s time-out,
        // with room for a busy machine between the pieces.
        {"trickles past the time-out", 2, 60, -1, false, 1500},
        // 12 bytes in six pieces, the last after 300 ms, then silence.
        {"stalls after some bytes", 2, 60, 12, true, 300 + 800},
        {"head then silence", 0, 0, 0, true, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table gives each case a path of its own, /slow/0 to /slow/2, so the
        // routes do not collide.
        const QString path = QStringLiteral("/slow/") + QString::number(&c - cases);
        platform.route("GET", path, [&c, body](const PlatformRequest&) {
            PlatformResponse response = PlatformResponse::json(body);
            response.trickleBytes = c.trickleBytes;
            response.trickleMs = c.trickleMs;
            response.stallAfter = c.stallAfter;
            return response;
        });
        auto request = TestRequest::make(url(path));
        request->seconds = 0.8;
        QElapsedTimer clock;
        clock.start();
        auto outcome = sendAndWait(request);
        // Only a lower bound is checked, since a busy machine may make the exchange longer but not
        // shorter.
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        if (c.timesOut) {
            ASSERT_TRUE(outcome->error) << "no error";
            EXPECT_EQ(outcome->error->code, int(QNetworkReply::TimeoutError)) << describe(outcome->error);
        } else {
            EXPECT_FALSE(outcome->error) << describe(outcome->error);
            EXPECT_EQ(outcome->result.value<QJsonValue>().toObject().value("list").toArray().size(), 15);
        }
    }
}

TEST_F(RequestsTest, CancelEndsTheExchangeWithoutRetry) {
    platform.route("GET", "/hang", [](const PlatformRequest&) {
        PlatformResponse response;
        response.hang = true;
        return response;
    });
    auto request = TestRequest::make(url("/hang"));
    // Leaves retries available, so a cancellation handled like any other failure would show up as
    // further requests.
    request->retries = 3;
    // Becomes null by itself when the task is deleted, which is how the test sees the end of the
    // exchange.
    QPointer<ZQRequestTask> task;
    auto outcome = send(request, nullptr, &task);
    ASSERT_TRUE(task);
    // Waits until the server has the request, so the cancellation hits an exchange in progress and
    // not one still to be sent.
    ASSERT_TRUE(TestSupport::waitFor([&] { return platform.requests().size() == 1; }));
    task->cancel();
    // A second call must have no further effect; the completion count below stays at one.
    task->cancel();
    ASSERT_TRUE(TestSupport::waitFor([&] { return outcome->calls > 0; }));
    // The exchange has ended: its task, and with it any later completion, is gone.
    ASSERT_TRUE(TestSupport::waitFor([&] { return task.isNull(); }));
    EXPECT_EQ(outcome->calls, 1);
    ASSERT_TRUE(outcome->error);
    // Callers can tell a cancellation from a real failure with this query and need not compare
    // codes.
    EXPECT_TRUE(outcome->error->isCancellation());
    EXPECT_EQ(platform.requests().size(), 1);
    EXPECT_TRUE(task.isNull()); // the sender let go of the finished task
}

} // namespace

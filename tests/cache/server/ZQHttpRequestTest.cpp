// The local server's reading of request heads and ranges, and what its
// routing writes: redirect targets, remote hosts it takes, content types.
#include "cache/server/ZQHttpRequest.h"
#include "cache/server/ZQHttpResponse.h"
#include "cache/server/ZQMyHttpConnection.h"

#include <gtest/gtest.h>

namespace {

using Status = ZQHttpRequestParser::Status;

// Each row is parsed on its own, without a connection. Incomplete means more bytes could still
// finish the head; the refusals are final. The length limit holds whether or not the end of the
// head has come: 17000 bytes of one header are too large with and without the closing blank line,
// and 20000 line feeds show that skipped leading blank lines count as well.
TEST(HttpHead, TakesWellFormedHeadsAndRefusesTheRest) {
    const struct {
        QByteArray bytes;
        Status status;
    } cases[] = {
        {"GET /p/a.css?v=1 HTTP/1.1\r\nHost: fe.test:443\r\n\r\n", Status::Complete},
        {"\r\nGET / HTTP/1.0\n\n", Status::Complete},
        {"HEAD /x HTTP/1.1\r\nHost: a\r\nX-Empty:\r\n\r\nGET /next", Status::Complete},
        {"GET /p/a.css HTTP/1.1\r\nHost: fe", Status::Incomplete},
        {"", Status::Incomplete},
        {"GET /p HTTP/1.1\r\n\r\n", Status::BadRequest},                       // no Host
        {"GET /p HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", Status::BadRequest}, // two
        {"GET p HTTP/1.1\r\nHost: a\r\n\r\n", Status::BadRequest},             // not origin-form
        {"GET http://a/p HTTP/1.1\r\nHost: a\r\n\r\n", Status::BadRequest},    // absolute-form
        {"GET /a b HTTP/1.1\r\nHost: a\r\n\r\n", Status::BadRequest},          // space in target
        {"GET /\xc3\xa9 HTTP/1.1\r\nHost: a\r\n\r\n", Status::BadRequest},     // raw UTF-8
        {"GET / HTTP/2.0\r\nHost: a\r\n\r\n", Status::BadRequest},
        {"G(T / HTTP/1.1\r\nHost: a\r\n\r\n", Status::BadRequest},
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", Status::BadRequest},
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", Status::BadRequest},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: a\x01b\r\n\r\n", Status::BadRequest},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1x\r\n\r\n", Status::BadRequest},
        {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", Status::BadRequest},
        {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", Status::NotImplemented},
        {"\x16\x03\x01\x02\x01\x01\xfc\x03\x03\r\n\r\n", Status::BadRequest},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(17000, 'x'), Status::HeadTooLarge},
        {"GET / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(17000, 'x') + "\r\n\r\n", Status::HeadTooLarge},
        {QByteArray(20000, '\n'), Status::HeadTooLarge},
    };
    // The message is cut to 80 bytes, since some rows hold 17000 bytes and more.
    for (const auto& c : cases) {
        const ZQHttpRequestParser::Result result = ZQHttpRequestParser::parse(c.bytes);
        EXPECT_EQ(result.status, c.status) << c.bytes.left(80).toStdString();
    }
    // The consumed count has to stop right behind the blank line. What follows, here "GET /next",
    // belongs to the next request on the connection and would be lost if it were counted too.
    const auto pipelined =
        ZQHttpRequestParser::parse("HEAD /x HTTP/1.1\r\nHost: a\r\nX-Empty:\r\n\r\nGET /next");
    EXPECT_EQ(pipelined.consumed, qsizetype(strlen("HEAD /x HTTP/1.1\r\nHost: a\r\nX-Empty:\r\n\r\n")));
    EXPECT_EQ(pipelined.head.header("x-empty"), "");
}

// The path stays as sent, with its %20, while the host is lower-cased and loses its port.
// "Connection: Upgrade, close" is a list, so close has to be found behind another token.
TEST(HttpHead, ReadsItsPartsAndWhetherTheConnectionStays) {
    const auto head =
        ZQHttpRequestParser::parse("POST /p/a%20b.css?remoteHost=cdn.x&v=a%26b&flag&=e HTTP/1.1\r\n"
                                   "HOST: FE.Tandeo.Test:8443\r\nContent-Length: 12\r\n"
                                   "Connection: Upgrade, close\r\n\r\n")
            .head;
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.path(), "/p/a%20b.css");
    EXPECT_EQ(head.host(), "fe.tandeo.test");
    EXPECT_EQ(head.contentLength, 12);
    EXPECT_FALSE(head.keepAlive());
    // The query is split before it is decoded: v=a%26b gives the value "a&b" and not a new item at
    // the ampersand. An item without an equals sign has an empty value, "=e" has an empty name,
    // and the order is that of the URL.
    const QList<QPair<QString, QString>> items{
        {"remoteHost", "cdn.x"}, {"v", "a&b"}, {"flag", ""}, {"", "e"}};
    EXPECT_EQ(head.queryItems(), items);

    // HTTP/1.1 keeps the connection unless told to close it, HTTP/1.0 closes it unless told to
    // keep it. The header's value counts in either letter case.
    const struct {
        const char* head;
        bool keepAlive;
    } connections[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", true},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", false},
    };
    for (const auto& c : connections)
        EXPECT_EQ(ZQHttpRequestParser::parse(c.head).head.keepAlive(), c.keepAlive) << c.head;
}

TEST(HttpRange, ServesOneRangeOfTheBody) {
    using Kind = ZQHttpRange::Kind;
    // The numbers are for a body of 1000 bytes, and last is inclusive, so 999 is the highest. In
    // the rows that are not a Part, first and last only fill the table.
    const struct {
        const char* header;
        Kind kind;
        qint64 first;
        qint64 last;
    } cases[] = {
        {"bytes=0-99", Kind::Part, 0, 99},        {"bytes=100-", Kind::Part, 100, 999},
        {"bytes=-50", Kind::Part, 950, 999},      {"bytes=-5000", Kind::Part, 0, 999},
        {"bytes=990-5000", Kind::Part, 990, 999}, {"bytes=1000-", Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", Kind::Unsatisfiable, 0, 0},  {"bytes=0-1,5-6", Kind::Whole, 0, 0},
        {"items=0-1", Kind::Whole, 0, 0},         {"", Kind::Whole, 0, 0},
        {"bytes=abc", Kind::Unsatisfiable, 0, 0}, {"bytes=5-2", Kind::Unsatisfiable, 0, 0},
        {"bytes=-", Kind::Unsatisfiable, 0, 0},   {"bytes=99999999999999999999-", Kind::Unsatisfiable, 0, 0},
    };
    for (const auto& c : cases) {
        // A suffix range counts from the end: "bytes=-50" starts at 1000 - 50 = 950, and
        // "bytes=-5000" is cut to start at 0. An end behind the body is cut to 999, but a start at
        // 1000 cannot be satisfied.
        const ZQHttpRange range = ZQHttpRange::parse(c.header, 1000);
        EXPECT_EQ(range.kind, c.kind) << c.header;
        if (c.kind == Kind::Part) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
}

// An accepted host is written into the Location header, so anything that could end the host part
// or the header line has to be refused: slash, question mark, at sign, space, CR and LF. A port is
// optional and must lie in 1 to 65535.
TEST(LocalServerRouting, TakesOnlyPlainHostsAsTheRemoteHost) {
    for (const char* host :
         {"cdn.x", "cdn.x:8443", "CDN-1.example.com", "a_b.cdn", "127.0.0.1:80", "[::1]:443"})
        EXPECT_TRUE(ZQMyHttpConnection::isPlainHost(host)) << host;
    for (const char* host : {"", "cdn.x/evil", "cdn.x\r\nSet-Cookie: a=b", "cdn.x:0", "cdn.x:70000",
                             "user@cdn.x", "cdn..x", ".cdn.x", "[zz]:1", "cdn.x?y", "cdn x"})
        EXPECT_FALSE(ZQMyHttpConnection::isPlainHost(host)) << host;
}

// The path is already escaped and goes in unchanged; the items come decoded and are escaped again.
// The target starts with two slashes, so the browser keeps the scheme of the request.
TEST(LocalServerRouting, RedirectTargetsKeepTheItemsOrderAndEncodeTheirValues) {
    EXPECT_EQ(ZQMyHttpConnection::redirectTarget("cdn.x", "/p/a.css", {}), "//cdn.x/p/a.css");
    EXPECT_EQ(ZQMyHttpConnection::redirectTarget("cdn.x", "/p/a.css", {{"v", "1"}, {"a", "2"}}),
              "//cdn.x/p/a.css?v=1&a=2");
    // With & as %26 and = as %3D the value stays one item, and with CR LF as %0D%0A it cannot
    // start a header line of its own. The colon needs no escape in a query and stays.
    EXPECT_EQ(ZQMyHttpConnection::redirectTarget("cdn.x", "/a%20b.png", {{"q", "x y&z=1\r\nSet-Cookie: s"}}),
              "//cdn.x/a%20b.png?q=x%20y%26z%3D1%0D%0ASet-Cookie:%20s");
    // One character of three UTF-8 bytes, each escaped for itself.
    EXPECT_EQ(ZQMyHttpConnection::redirectTarget("cdn.x", "/", {{"t", "\xe4\xb8\xad"}}),
              "//cdn.x/?t=%E4%B8%AD");
}

// The extension is compared with its case, so .css is known and .CSS is not. Unknown and missing
// extensions get application/octet-stream, and a dot in a folder's name does not count as one.
TEST(LocalServerRouting, ContentTypesComeFromTheExtensionAsWritten) {
    // The count is exact: whoever adds or drops an entry has to change it here.
    EXPECT_EQ(ZQMyHttpConnection::tmpHeader().size(), 176);
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/p/a.css", "text/css"},
        {"/p/A.CSS", "application/octet-stream"},
        {"/app.js", "application/javascript"},
        {"/x/font.woff2", "application/font-woff2"},
        {"/a%20b.png", "image/png"},
        {"/t.text", "application/octet-stream"},
        {"/noext", "application/octet-stream"},
        {"/dir.d/file", "application/octet-stream"},
        {"/m.mp3", "audio/mpeg"},
        {"/v.mp4", "video/mp4"},
        {"/man.me", "text/troff"},
        {"/page.body", "text/html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQMyHttpConnection::contentTypeForPath(c.path), c.type) << c.path;
}

} // namespace

// The local HTTPS server as curl sees it, beside Debian's nginx serving the
// same files with the same identity.
#include "CacheTestSupport.h"
#include "NginxServer.h"
#include "TlsIdentity.h"
#include "ZQTestEnvironment.h"
#include "cache/config/ZQMConfigModel.h"
#include "platform/settings/ZQSettings.h"
#include "ui/ZQStringHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// An array with static storage, because its address is a template argument of CategoryWarnings
// below.
constexpr char kIdentityCategory[] = "tandeo.cache.identity";
// Both names are in the certificate and in the settings. If they differed, curl would refuse the
// certificate or the server would not know the name.
const QString kFrontEnd = "fe.tandeo.test";
const QString kCourseware = "ppt.tandeo.test";

// The defaults mark a run that gave nothing: status 0 for no response head, curlExit -1 for a curl
// that did not finish in time. Headers keep their order and their duplicates.
struct Reply {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int curlExit = -1;
    // Gives the first match in either letter case. A missing header and an empty one look alike
    // here, so tests for absence use has().
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return QByteArray();
    }
    bool has(const QByteArray& name) const {
        for (const auto& entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
};

// Runs curl on one URL; the last response it saw.
Reply curl(const QStringList& arguments, const QString& url, const QString& folder) {
    // Every run in a folder uses the same two files. They are removed first, or a curl that fails
    // before writing would show the reply of the run before. Runs in one folder must therefore
    // follow each other.
    const QString heads = QDir(folder).filePath("heads.txt");
    const QString body = QDir(folder).filePath("body.bin");
    QFile::remove(heads);
    QFile::remove(body);
    QProcess process;
    // curl gives up after 20 s, before the 30 s wait below ends, so a server that hangs shows up
    // as curl's own exit code.
    process.start("curl", QStringList{"-sS", "--max-time", "20", "-D", heads, "-o", body} + arguments +
                              QStringList{url});
    Reply reply;
    // This wait blocks the thread without running its event loop, so the server under test has to
    // answer from another thread.
    if (!process.waitForFinished(30000))
        return reply;
    reply.curlExit = process.exitCode();
    QFile headFile(heads);
    if (headFile.open(QIODevice::ReadOnly)) {
        // With several responses (a redirect followed) the last one counts.
        for (const QByteArray& line : headFile.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("HTTP/")) {
                // "HTTP/1.1 302 Found" split at the spaces has 302 at index 1; a line without a
                // number gives 0.
                reply.status = trimmed.split(' ').value(1).toInt();
                reply.headers.clear();
            } else if (const qsizetype colon = trimmed.indexOf(':'); colon > 0) {
                // Only the first colon divides, so "Location: //cdn.y:8443/p" keeps the port in
                // its value.
                reply.headers.append({trimmed.left(colon), trimmed.mid(colon + 1).trimmed()});
            }
        }
    }
    QFile bodyFile(body);
    if (bodyFile.open(QIODevice::ReadOnly))
        reply.body = bodyFile.readAll();
    return reply;
}

// Fixture with one set of cache services and an identity made for each test. The server is neither
// started nor configured in SetUp: tests call start() and configure() themselves, in either order,
// because what is served depends on both. Requests go through get() and files come in through
// cachePlace().
class LocalServer : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        identity = TestSupport::makeTlsIdentity(tls.path(), {kFrontEnd, kCourseware}, "135790", &error);
        ASSERT_TRUE(identity) << error.toStdString();
        // The overrides last as long as this object, so it is a member and not a local of SetUp.
        settings = std::make_unique<TestSupport::ScopedSettings>(
            QVariantMap{{ZQSettings::LocalFrontEndHost, kFrontEnd},
                        {ZQSettings::LocalCoursewareHost, kCourseware},
                        {ZQSettings::LocalServerIdentity, identity->pkcs12},
                        {ZQSettings::LocalServerIdentityPassphrase, "135790"}});
        env.loginInClassroom();
    }
    // Configures the store, which maps the two local names.
    void configure() { cache.store.setupConfigModel(ZQMConfigModel()); }
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. The port is
    // known only once the server listens, so it is read afterwards.
    quint16 start() {
        cache.localServer.start();
        EXPECT_TRUE(cache.localServer.isRunning());
        return cache.localServer.listeningPort();
    }
    // Puts a file on disk and enters it in the index under the MD5 of its sub path. The first
    // folder stands for the host name: feStatic/p/a.css answers /p/a.css under the front-end name,
    // and pptStatic does the same for the courseware name.
    QString cachePlace(const QString& subPath, const QByteArray& content) {
        const QString path = QDir(cache.files.dataPath()).filePath(subPath);
        TestSupport::writeFile(path, content);
        cache.index.updateDataWithMd5Key(MD5::md5(subPath), subPath);
        // The index entry has to be written before a request looks it up, or a cached file would
        // be redirected.
        cache.waitForStatements();
        return path;
    }
    // A request of curl to the local server under a name, resolved to 127.0.0.1.
    Reply get(const QString& target, const QStringList& extra = {}, const QString& name = kFrontEnd) {
        const quint16 port = cache.localServer.listeningPort();
        // With --resolve no name service is asked, yet the TLS handshake, the Host header and the
        // certificate check all use the real name. The extra arguments come last, so a test can
        // add -k or headers.
        return curl(QStringList{"--cacert", identity->caCertificate, "--resolve",
                                QStringLiteral("%1:%2:127.0.0.1").arg(name).arg(port)} +
                        extra,
                    QStringLiteral("https://%1:%2%3").arg(name).arg(port).arg(target), work.path());
    }

    QTemporaryDir tls;
    QTemporaryDir work;
    std::optional<TestSupport::TlsIdentity> identity;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    // The cache services are built on env.qos, so env must stay declared before them: members are
    // built in this order and destroyed in reverse.
    ZQTestEnvironment env;
    CacheTestServices cache{env.qos};
};

TEST_F(LocalServer, AnswersACachedFileByteForByteAndRedirectsTheRest) {
    start();
    // No configuration yet: no local names, everything is redirected.
    EXPECT_EQ(get("/p/a.css?remoteHost=cdn.x").status, 302);
    // The server is already running here, so the names have to take effect without a restart.
    configure();
    const QByteArray css = "body { color: red; }\n" + QByteArray(5000, ' ');
    cachePlace("feStatic/p/a.css", css);
    cachePlace("pptStatic/unit/u.json", "{}");
    cachePlace("feStatic/p/A.CSS", "upper");
    cachePlace("feStatic/a b.png", "png");
    cachePlace("other/p/o.css", "other folder");

    Reply hit = get("/p/a.css?remoteHost=cdn.x&v=1");
    EXPECT_EQ(hit.status, 200);
    EXPECT_EQ(hit.body, css);
    EXPECT_EQ(hit.header("content-type"), "text/css");
    // The same server answers from another folder when the request carries the courseware name.
    EXPECT_EQ(get("/unit/u.json", {}, kCourseware).header("content-type"), "application/json");
    EXPECT_EQ(get("/p/A.CSS").header("content-type"), "application/octet-stream");

    // The order of the rows matters. The second row names cdn.y:8443, and the later ones name no
    // host and are sent there. The remoteHost item itself is dropped from the target while the
    // other items stay.
    const struct {
        const char* target;
        const char* location;
        const char* type;
    } redirects[] = {
        {"/p/b.css?remoteHost=cdn.x&v=1", "//cdn.x/p/b.css?v=1", "text/css"},
        {"/p/b.css?remoteHost=cdn.y:8443", "//cdn.y:8443/p/b.css", "text/css"},
        // The remote host named before, on another connection.
        {"/p/c.js?x=1&y=%20", "//cdn.y:8443/p/c.js?x=1&y=%20", "application/javascript"},
        // The path is looked up as sent, escapes and all.
        {"/a%20b.png", "//cdn.y:8443/a%20b.png", "image/png"},
        // A folder of the configuration other than the local names' is never served.
        {"/p/o.css", "//cdn.y:8443/p/o.css", "text/css"},
        // Values cannot end the header line.
        {"/p/d.css?v=a%0D%0ASet-Cookie:%20x=1", "//cdn.y:8443/p/d.css?v=a%0D%0ASet-Cookie:%20x%3D1",
         "text/css"},
    };
    // Each get() runs a new curl and so opens a new connection: the remote host has to be kept by
    // the server and not by the connection.
    for (const auto& r : redirects) {
        const Reply reply = get(r.target);
        EXPECT_EQ(reply.status, 302) << r.target;
        EXPECT_EQ(reply.header("location"), r.location) << r.target;
        EXPECT_EQ(reply.header("content-type"), r.type) << r.target;
        EXPECT_FALSE(reply.has("set-cookie")) << r.target;
    }
    // Another name of this machine has no folder: redirected, never served.
    const Reply other = get("/p/a.css", {"-k"}, "other.tandeo.test");
    // This path is cached for the front-end name, so only the unknown host name can lead to the
    // redirect. The -k is needed because the certificate does not cover that name.
    EXPECT_EQ(other.status, 302);
    EXPECT_EQ(other.header("location"), "//cdn.y:8443/p/a.css");

    // POST and any other method are routed alike; a body is read and dropped.
    EXPECT_EQ(get("/p/a.css", {"-X", "POST", "--data", "a=1"}).body, css);
    EXPECT_EQ(get("/p/b.css", {"-X", "DELETE"}).status, 302);
}

TEST_F(LocalServer, RefusesARemoteHostThatIsNoHostAnd404sWithoutOne) {
    start();
    configure();
    // Nothing has named a remote host yet, so there is no place to redirect to.
    const Reply unknown = get("/p/a.css");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_FALSE(unknown.has("location"));
    // The values are judged after decoding: %0D%0A is a line break and %40 an at sign by then. An
    // empty value is refused with 400 as well, unlike a missing item, which gave the 404 above.
    for (const char* bad : {"cdn.x%0D%0ASet-Cookie:%20a=b", "cdn.x/evil", "", "evil.com%40cdn.x"}) {
        const Reply refused = get(QStringLiteral("/p/a.css?remoteHost=%1").arg(bad));
        EXPECT_EQ(refused.status, 400) << bad;
        EXPECT_FALSE(refused.has("location")) << bad;
    }
    EXPECT_EQ(get("/p/a.css").status, 404) << "a refused host is not kept";
}

// The expected values are not written down: nginx serves the same file from disk, and each request
// is put to both servers and the replies compared.
TEST_F(LocalServer, RangesAndHeadAsNginxAnswersThem) {
    ASSERT_TRUE(TestSupport::NginxServer::available());
    start();
    configure();
    QByteArray content(100000, Qt::Uninitialized);
    // The bytes repeat only every 251 places, and within such a run no value comes twice. A range
    // that starts a few bytes off therefore gives a different body.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    cachePlace("feStatic/p/big.bin", content);
    TestSupport::NginxServer nginx;
    QString error;
    TestSupport::NginxServer::Options options;
    // The root is the whole data folder, so the nginx URL names feStatic, which the local server
    // derives from the host name.
    options.root = cache.files.dataPath();
    options.certificate = identity->certificate;
    options.key = identity->key;
    ASSERT_TRUE(nginx.start(options, &error)) << error.toStdString();
    const QString ours = "/p/big.bin?remoteHost=cdn.x";
    const QString theirs = nginx.url("/feStatic/p/big.bin").toString();
    // The file has 100000 bytes, numbered 0 to 99999. "99990-200000" is cut to its last ten bytes,
    // "100000-" starts one behind the end, and a stale If-Range makes the range count for nothing,
    // so the whole file comes.
    const QStringList requests[] = {
        {},
        {"-r", "0-99"},
        {"-r", "99900-"},
        {"-H", "Range: bytes=-50"},
        {"-H", "Range: bytes=99990-200000"},
        {"-H", "Range: bytes=100000-"},
        {"-H", "Range: bytes=abc"},
        {"-H", "Range: items=0-5"},
        {"-H", "Range: bytes=5-2"},
        {"-I"},
        {"-I", "-r", "10-19"},
        {"-H", "Range: bytes=0-9", "-H", "If-Range: \"stale\""},
    };
    for (const QStringList& request : requests) {
        const Reply mine = get(ours, request);
        // Both calls write to the same files in the work folder; that works because each reply is
        // read into memory before the next curl starts.
        const Reply nginxs = curl(QStringList{"-k"} + request, theirs, work.path());
        const std::string label = request.join(' ').toStdString();
        EXPECT_EQ(mine.status, nginxs.status) << label;
        EXPECT_EQ(mine.header("content-range"), nginxs.header("content-range")) << label;
        // nginx explains a 416 in a page of its own; curl writes the head
        // of a HEAD where a body would go.
        if (mine.status != 416) {
            EXPECT_EQ(mine.header("content-length"), nginxs.header("content-length")) << label;
            if (!request.contains("-I")) {
                EXPECT_EQ(mine.body, nginxs.body) << label;
            }
            // nginx builds its ETag from the file's modification time and size, so the two agree
            // only if the local server builds it in the same way.
            EXPECT_EQ(mine.header("etag"), nginxs.header("etag")) << label;
            EXPECT_EQ(mine.header("last-modified"), nginxs.header("last-modified")) << label;
        }
    }
    // The counterpart of the stale If-Range above: with the current ETag the range holds, and
    // bytes 0 to 9 are ten bytes with a 206.
    const QByteArray etag = get(ours, {"-I"}).header("etag");
    const Reply matched = get(ours, {"-r", "0-9", "-H", "If-Range: " + QString::fromLatin1(etag)});
    EXPECT_EQ(matched.status, 206);
    EXPECT_EQ(matched.body, content.left(10));
}

TEST_F(LocalServer, KeepsConnectionsAliveAndListensOnLoopbackOnly) {
    configure();
    int reports = 0;
    QList<QPair<bool, quint16>> told;
    // Set before the start, so that the first report is caught. The second start() finds the
    // server running and must not report again, hence exactly one entry.
    cache.localServer.setStartCompletionBlock([&](bool running, quint16 port) {
        told.append({running, port});
    });
    const quint16 port = start();
    cache.localServer.start();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), qMakePair(true, port));
    Q_UNUSED(reports)

    cachePlace("feStatic/one.txt", "1");
    cachePlace("feStatic/two.txt", "2");
    QProcess twice;
    // Both URLs go to one curl process, which can reuse its connection. num_connects is the number
    // of new connections for each transfer: "1[1]" is the first body with one connection, "2[0]"
    // the second body with none.
    twice.start("curl",
                {"-sS", "--cacert", identity->caCertificate, "--resolve",
                 QStringLiteral("%1:%2:127.0.0.1").arg(kFrontEnd).arg(port), "-w", "[%{num_connects}]",
                 QStringLiteral("https://%1:%2/one.txt").arg(kFrontEnd).arg(port),
                 QStringLiteral("https://%1:%2/two.txt").arg(kFrontEnd).arg(port)});
    ASSERT_TRUE(twice.waitForFinished(30000));
    EXPECT_EQ(twice.readAllStandardOutput(), "1[1]2[0]") << "the second request reuses the connection";

    QProcess ss;
    // The options ask for listening TCP sockets, with numbers for names and without a heading. The
    // fourth column, at index 3, is the local address with its port.
    ss.start("ss", {"-ltnH"});
    ASSERT_TRUE(ss.waitForFinished(10000));
    QStringList listening;
    for (const QByteArray& line : ss.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[3].endsWith(":" + QByteArray::number(port)))
            listening << QString::fromLatin1(fields[3]);
    }
    EXPECT_EQ(listening, QStringList{QStringLiteral("127.0.0.1:%1").arg(port)});

    // Only the first stop() changes anything: one report more, two in all.
    cache.localServer.stop();
    cache.localServer.stop();
    ASSERT_EQ(told.size(), 2);
    EXPECT_FALSE(told.last().first);
    EXPECT_FALSE(cache.localServer.isRunning());
    EXPECT_NE(get("/one.txt").curlExit, 0);
}

// Raw bytes over TLS (or none) to the server; what came back before it closed.
QByteArray exchange(quint16 port, const QByteArray& bytes, bool tls, int waitMs = 5000) {
    QSslSocket socket;
    // The connection is made to an address and not to a name of the certificate, so its check
    // would fail.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (tls)
        socket.connectToHostEncrypted("127.0.0.1", port);
    else
        socket.connectToHost("127.0.0.1", port);
    if (tls ? !socket.waitForEncrypted(5000) : !socket.waitForConnected(5000))
        return "<no connection>";
    socket.write(bytes);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Waits in steps of 200 ms until the server closes or the time is up. When the server keeps
    // the connection open, the call takes all of waitMs, so requests should end in an error or ask
    // for close.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < waitMs) {
        if (socket.waitForReadyRead(200))
            answer += socket.readAll();
    }
    // Data that came together with the close is still in the buffer.
    return answer + socket.readAll();
}

TEST_F(LocalServer, RefusesBadInputAndGoesOnServing) {
    const quint16 port = start();
    configure();
    cachePlace("feStatic/ok.txt", "ok");
    // The last row has no line end at all: it can never become a head, and only the length limit
    // ends the wait for one.
    const struct {
        QByteArray bytes;
        const char* statusLine;
    } cases[] = {
        {"garbage\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\nHost: " + kFrontEnd.toLatin1() + "\r\nX: " + QByteArray(20000, 'x') + "\r\n\r\n",
         "HTTP/1.1 431 "},
        {"GET / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 501 "},
        {QByteArray(20000, '\0'), "HTTP/1.1 431 "},
    };
    for (const auto& c : cases) {
        const QByteArray answer = exchange(port, c.bytes, true);
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << answer.left(60).toStdString();
    }
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(exchange(port, "GET /ok.txt HTTP/1.1\r\nHost: a\r\n\r\n", false, 2000), QByteArray());
    EXPECT_NE(curl({}, QStringLiteral("http://127.0.0.1:%1/ok.txt").arg(port), work.path()).curlExit, 0);
    // Pipelined requests are answered in order.
    const QByteArray host = "Host: " + kFrontEnd.toLatin1() + "\r\n";
    // The second request asks for close, which ends the exchange at once. The HEAD brings a status
    // line without a body, so two status lines mean two answers.
    const QByteArray both = exchange(port,
                                     "GET /ok.txt HTTP/1.1\r\n" + host + "\r\nHEAD /ok.txt HTTP/1.1\r\n" +
                                         host + "Connection: close\r\n\r\n",
                                     true);
    EXPECT_EQ(both.count("HTTP/1.1 200 OK"), 2);
    // After all the refusals a plain request still has to work.
    EXPECT_EQ(get("/ok.txt").body, "ok");
}

TEST_F(LocalServer, AnIdleConnectionIsClosed) {
    // A second set of services with times of its own, so that the idle connection is closed well
    // within the 5 s the test waits. The fixture's own server is not started here.
    CacheTestServices quick{
        env.qos, ZQTimerSource::system(), &ZQWebDataHelper::systemClock, {1, {300, 300, 300}}};
    quick.localServer.start();
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted("127.0.0.1", quick.localServer.listeningPort());
    ASSERT_TRUE(socket.waitForEncrypted(5000));
    // The request line is cut off in the middle, so the server can only go on waiting. It has to
    // answer 408 before it closes.
    socket.write("GET / HT");
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.1 408 "));
}

TEST_F(LocalServer, WithoutItsIdentityAHandshakeFailsUntilTheFileIsThere) {
    // The path names a file that is not there yet; it is copied into place further down.
    const QString later = QDir(tls.path()).filePath("later.p12");
    TestSupport::ScopedSettings missing({{ZQSettings::LocalFrontEndHost, kFrontEnd},
                                         {ZQSettings::LocalCoursewareHost, kCourseware},
                                         {ZQSettings::LocalServerIdentity, later},
                                         {ZQSettings::LocalServerIdentityPassphrase, "135790"}});
    start();
    configure();
    cachePlace("feStatic/ok.txt", "ok");
    {
        // Collects the warnings of the failed handshake only; the block ends before the handshake
        // that has to succeed.
        TestSupport::CategoryWarnings<kIdentityCategory> warnings;
        EXPECT_NE(get("/ok.txt").curlExit, 0);
        ASSERT_TRUE(TestSupport::waitFor([&] { return !warnings.lines().isEmpty(); }));
        EXPECT_EQ(warnings.lines(), QStringList{"Failed with error code 1"});
    }
    // Neither a restart nor a new configuration follows: the failure must not be remembered, and
    // the next handshake has to look for the file again.
    ASSERT_TRUE(QFile::copy(identity->pkcs12, later));
    const Reply served = get("/ok.txt");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "ok");
}

// The server of the flood test, in a process of 256 descriptors. The parent
// gives the identity, how many descriptors to leave free (0: as many as
// there are) and a file whose appearance ends the child; it prints its
// port and its first free descriptors' count.
const char* const kFloodVariable = "TANDEO_LOCAL_SERVER_FLOOD";

// Not a test of its own. The DISABLED_ prefix keeps it out of normal runs, and the flood test
// below starts this same program with the flags that run it.
TEST(LocalServerFloodChild, DISABLED_ServeWithFewDescriptors) {
    const QStringList parts = qEnvironmentVariable(kFloodVariable).split('\n');
    // The four lines are the identity file, its passphrase, the number of descriptors to leave
    // free and the file that ends the child. Without the variable there is one empty part, and the
    // child stops here.
    ASSERT_EQ(parts.size(), 4);
    // Soft and hard limit are both lowered, and an ordinary process cannot raise the hard one
    // again. That is why this needs a process of its own.
    const rlimit limit{256, 256};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    TestSupport::ScopedSettings settings({{ZQSettings::LocalFrontEndHost, kFrontEnd},
                                          {ZQSettings::LocalCoursewareHost, kCourseware},
                                          {ZQSettings::LocalServerIdentity, parts[0]},
                                          {ZQSettings::LocalServerIdentityPassphrase, parts[1]}});
    ZQTestEnvironment env;
    env.loginInClassroom();
    CacheTestServices cache{env.qos};
    cache.store.setupConfigModel(ZQMConfigModel());
    const QString path = QDir(cache.files.dataPath()).filePath("feStatic/ok.txt");
    TestSupport::writeFile(path, "ok");
    cache.index.updateDataWithMd5Key(MD5::md5("feStatic/ok.txt"), "feStatic/ok.txt");
    cache.waitForStatements();
    cache.localServer.start();
    ASSERT_TRUE(cache.localServer.isRunning());
    // A program that has run a while has loaded its TLS library and the
    // identity, which both need descriptors of their own.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    ASSERT_TRUE(cache.store.sslIdentityAndCertificates());
    // Descriptors that the rest of a program could hold.
    std::vector<int> held;
    const int leaveFree = parts[2].toInt();
    if (leaveFree > 0) {
        // Opens until the limit refuses another, then gives back as many as asked. With leaveFree
        // 24 the server has 24 descriptors left for connections and everything else.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held.push_back(fd);
        for (int i = 0; i < leaveFree && !held.empty(); ++i) {
            ::close(held.back());
            held.pop_back();
        }
    }
    std::printf("port %d\n", cache.localServer.listeningPort());
    // Output to a pipe is buffered in blocks, so without the flush the parent would wait for the
    // port in vain.
    std::fflush(stdout);
    // The time limit ends the child even if the parent is gone and never makes the file.
    TestSupport::waitFor([&] { return QFile::exists(parts[3]); }, 120000);
    cache.localServer.stop();
    for (int fd : held)
        ::close(fd);
}

// Descriptors and CPU time of a process, from /proc.
int descriptorsOf(qint64 pid) {
    // The entries are links, and many lead to sockets or pipes, which are neither files nor
    // folders. QDir::System is needed for those to be counted.
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
                   .size());
}
double cpuSecondsOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command's name may itself hold spaces or parentheses, so counting starts behind the last
    // closing one; the 2 skips that and the space after it.
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The times are in clock ticks: with 100 ticks a second, 200 in utime and 50 in stime are 2.5
    // s.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

TEST_F(LocalServer, AConnectionFloodNeitherEmptiesTheDescriptorsNorSpins) {
    // Taken from the server's default options, so the bound below follows when the cap is changed.
    const int cap = ZQHttpServer::Options().maxConnections;
    const struct {
        const char* name;
        int leaveFree;
    } cases[] = {
        {"the connection cap holds", 0},
        // Accepting fails once the descriptors are gone: the server waits and tries again.
        {"the descriptors run out first", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, done-0 and done-24. With a shared name the file of the first
        // case would end the second child at once.
        const QString done = work.filePath(QStringLiteral("done-%1").arg(c.leaveFree));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            kFloodVariable,
            QStringList{identity->pkcs12, "135790", QString::number(c.leaveFree), done}.join('\n'));
        child.setProcessEnvironment(environment);
        // The child is this same test program, filtered down to the one disabled test.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=LocalServerFloodChild.*", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        ASSERT_TRUE(TestSupport::waitFor(
            [&] {
                child.waitForReadyRead(50);
                output += child.readAllStandardOutput();
                // The output may arrive in pieces, so the line end behind the number is waited
                // for. Otherwise "port 41" could be taken for the whole of "port 41234".
                return output.contains("port ") && output.indexOf('\n', output.indexOf("port ")) > 0;
            },
            30000))
            << output.toStdString();
        const int from = output.indexOf("port ") + 5;
        const quint16 port = quint16(output.mid(from, output.indexOf('\n', from) - from).toInt());
        const qint64 pid = child.processId();
        // Measured once the child has printed its port, when its setup and held descriptors are
        // already in place. Only what the flood adds is compared below.
        const int before = descriptorsOf(pid);
        const double cpuBefore = cpuSecondsOf(pid);

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // 300 connections are more than the child's 256 descriptors could ever hold. They send
        // nothing, not even a TLS handshake.
        for (int i = 0; i < 300; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // Idle connections for 5 s: nothing may go wrong meanwhile.
        int most = before;
        QElapsedTimer span;
        span.start();
        TestSupport::waitFor(
            [&] {
                // The highest count over the whole span is kept, since a single look at the end
                // could miss a peak.
                most = qMax(most, descriptorsOf(pid));
                return span.elapsed() >= 5000;
            },
            10000);
        const double cpu = cpuSecondsOf(pid) - cpuBefore;
        // A server that kept retrying a failing accept without a pause would use up nearly all of
        // the 5 s; one that waits between tries stays far below 1 s.
        EXPECT_LT(cpu, 1.0);
        // Each connection takes one descriptor, and eight more are allowed for whatever else the
        // child opens meanwhile.
        EXPECT_LE(most, before + cap + 8);
        // Closes the idle connections, so that the request below shows whether the server takes
        // new ones again after the flood.
        idle.clear();

        // get() would ask the fixture's own server, so curl is called directly with the child's
        // port.
        const Reply reply =
            curl({"--cacert", identity->caCertificate, "--resolve",
                  QStringLiteral("%1:%2:127.0.0.1").arg(kFrontEnd).arg(port)},
                 QStringLiteral("https://%1:%2/ok.txt").arg(kFrontEnd).arg(port), work.path());
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "ok");

        // Creating the file is the signal; it stays empty. The exit code is 0 only if the child's
        // own checks passed as well.
        QFile(done).open(QIODevice::WriteOnly);
        EXPECT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
}

} // namespace

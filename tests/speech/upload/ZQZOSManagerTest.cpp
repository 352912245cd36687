#include "speech/upload/ZQZOSManager.h"
#include "ScoringServicePeer.h"
#include "SpeechUploadsKit.h"
#include "TestSupport.h"
#include "speech/service/ZQCloudSpeechApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// Notes what a manager reports, from whichever thread.
struct Reports : ZQZOSManagerDelegate {
    // Mutable so that the const readers can lock it as well.
    mutable QMutex mutex;
    // Kept in order of arrival. Tests compare the whole list, so the order and any repeated report
    // matter.
    QStringList events;

    void uploadFinishWithKeysArray(const QStringList& keys) override { note("all:" + keys.join(',')); }
    void uploadFileFailed() override { note("failed"); }
    void updateFinishWithKey(const QString& key) override { note("done:" + key); }
    void uploadFileFailedWithKey(const QString& key) override { note("failed:" + key); }

    void note(const QString& event) {
        QMutexLocker locker(&mutex);
        events.append(event);
    }
    // Returns a copy made under the lock, so a test can examine it while further reports come in.
    QStringList seen() const {
        QMutexLocker locker(&mutex);
        return events;
    }
    // True only once the batch as a whole has reported. The list's contains() matches whole
    // entries, so "failed:k" alone does not count: the test goes on waiting for the plain "failed"
    // that follows it. An "all:" entry carries the keys and is therefore matched by its prefix.
    bool ended() const {
        const QStringList all = seen();
        return all.contains("failed") ||
               std::any_of(all.cbegin(), all.cend(), [](const QString& e) { return e.startsWith("all:"); });
    }
};

// Members are destroyed in reverse order, so the upload kit goes first and the directory with the
// files it may still be reading goes last.
struct Fixture {
    QTemporaryDir dir;
    SpeechUploadsKit uploads;

    // The QFile closes when the function returns, which flushes the bytes to disk before an upload
    // opens the path.
    QString file(const QString& name, const QByteArray& bytes = QByteArray(2048, 'r')) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
};

// An access token as the stand-in hands it out through the service's token call.
QString accessTokenFrom(ScoringServicePeer& peer, const QStringList& names) {
    // The API object and the captured locals live only in this function, so it must not return
    // before the completion has run. After a failed call the data holds no map and the token comes
    // back empty.
    ZQCloudSpeechApi api(peer.base());
    QString token;
    bool done = false;
    api.zosGetToken("app-1", names, ZQZOSManager::getRequestToken(),
                    [&](const QVariant& data, const std::optional<ZQCloudServiceError>&) {
                        token = data.toMap().value("accessToken").toString();
                        done = true;
                    });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return token;
}

// Puts the JSON in the middle of the three dot-separated parts. The outer two are fillers, so a
// test varies only the content that the manager decodes.
QString tokenWithContent(const QByteArray& json) {
    return "h." + ZQZOSManager::safeUrlBase64Encode(QString::fromUtf8(json)) + ".s";
}

TEST(ZQZOSManager, EachCloudTakesTheRecordingWithTheTokensCredentials) {
    for (const char* cloud : {"kodo", "oss"}) {
        SCOPED_TRACE(cloud);
        Fixture f;
        ScoringServicePeer peer({{"cloud", cloud}});
        ASSERT_TRUE(peer.isRunning());
        const QByteArray recording(70000, 'w');
        const QString path = f.file("q17.wav", recording);
        auto reports = std::make_shared<Reports>();
        ZQZOSManager manager(f.uploads.uploads(), QUrl(peer.storageBase()));
        manager.setDelegate(reports);
        manager.upload(accessTokenFrom(peer, {"q17.wav"}), {"records/q17.wav"}, {path});
        ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
        // The report for the file comes before the one for the batch, and nothing else is
        // reported.
        EXPECT_EQ(reports->seen(), (QStringList{"done:records/q17.wav", "all:records/q17.wav"}));
        // Counted in bytes: one file of 70000 gives 70000.
        EXPECT_EQ(manager.totalSize(), recording.size());

        const QList<QJsonObject> uploads = peer.entriesWith("storage");
        ASSERT_EQ(uploads.size(), 1);
        EXPECT_EQ(uploads[0].value("storage").toString(), QString::fromLatin1(cloud));
        EXPECT_EQ(uploads[0].value("key").toString(), QStringLiteral("records/q17.wav"));
        EXPECT_EQ(uploads[0].value("size").toInt(), recording.size());
        EXPECT_EQ(uploads[0].value("problems").toArray(), QJsonArray())
            << "the stand-in checked the credentials";
    }
}

TEST(ZQZOSManager, StorageThatRefusesTheKodoTokenFailsTheBatchWithTheKey) {
    // One configuration shifts the token's deadline by a negative offset, the other scopes the
    // token to a different bucket. The client can start either upload; it is the storage that
    // turns it down.
    for (const QJsonObject& configuration :
         {QJsonObject{{"kodoDeadlineOffset", -60}}, QJsonObject{{"kodoScopeBucket", "someone-elses"}}}) {
        Fixture f;
        ScoringServicePeer peer(configuration);
        ASSERT_TRUE(peer.isRunning());
        auto reports = std::make_shared<Reports>();
        ZQZOSManager manager(f.uploads.uploads(), QUrl(peer.storageBase()));
        manager.setDelegate(reports);
        manager.upload(accessTokenFrom(peer, {"a.wav"}), {"records/a.wav"}, {f.file("a.wav")});
        ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
        EXPECT_EQ(reports->seen(), (QStringList{"failed:records/a.wav", "failed"}));
        // With an empty log value(0) yields an empty object, so the expectation fails instead of
        // the program crashing.
        EXPECT_FALSE(peer.entriesWith("storage").value(0).value("problems").toArray().isEmpty());
    }
}

TEST(ZQZOSManager, ABatchThatCannotStartFailsAtOnceWithoutAKey) {
    Fixture f;
    const QString path = f.file("a.wav");
    struct Case {
        const char* name;
        QString token;
        QStringList keys;
        QStringList paths;
    };
    // This token is well formed, so the cases that use it can fail only because of their lists of
    // keys and paths.
    const QString kodo = tokenWithContent(R"({"cloud":"kodo","token":"t"})");
    // The length case has five characters: four make three bytes, and the fifth leaves six bits,
    // too few for another byte. In the bare value case the Base64 and the JSON are both valid, but
    // the content is no object that could name a cloud.
    const QList<Case> cases = {
        {"one part", QStringLiteral("onlyonepart"), {"k"}, {path}},
        {"bad Base64", QStringLiteral("h.%%%.s"), {"k"}, {path}},
        {"Base64 of impossible length", QStringLiteral("h.abcde.s"), {"k"}, {path}},
        {"unknown cloud", tokenWithContent(R"({"cloud":"s3","token":"t"})"), {"k"}, {path}},
        {"bare JSON value", tokenWithContent("5"), {"k"}, {path}},
        {"not JSON", tokenWithContent("{cloud"), {"k"}, {path}},
        {"no files", kodo, {}, {}},
        {"lists of different lengths", kodo, {"k", "l"}, {path}},
        {"OSS over ftp",
         tokenWithContent(R"({"cloud":"oss","token":"{}","bucket":"b","endpoint":"ftp://oss.test"})"),
         {"k"},
         {path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reports = std::make_shared<Reports>();
        ZQZOSManager manager(f.uploads.uploads(), QUrl("http://127.0.0.1:9"));
        manager.setDelegate(reports);
        manager.upload(c.token, c.keys, c.paths);
        // There is no wait before this check, so the failure must be reported from within
        // upload(). No key is named, because no single file is to blame.
        EXPECT_EQ(reports->seen(), QStringList{"failed"});
    }
}

TEST(ZQZOSManager, KodoOverPlainHttpToAnotherHostIsRefused) {
    Fixture f;
    auto reports = std::make_shared<Reports>();
    ZQZOSManager manager(f.uploads.uploads(), QUrl("http://kodo.test"));
    manager.setDelegate(reports);
    manager.upload(tokenWithContent(R"({"cloud":"kodo","token":"t"})"), {"k"}, {f.file("a.wav")});
    // The token and lists are valid here, so the batch does start. The refusal belongs to the
    // file: it names the key first and may come after upload() has returned.
    ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
    EXPECT_EQ(reports->seen(), (QStringList{"failed:k", "failed"}));
}

// Kodo uploads go to the upload host of the bucket's region, which the region
// query names from the token's access key and bucket and which is kept for the
// bucket; the configured host takes what the query cannot place, and the
// stand-in's regions refuse each other's buckets as the service does.
TEST(ZQZOSManager, KodoUploadsGoToTheBucketsRegion) {
    // Each row gives the peer's behaviour, whether the region query is used, and where the upload
    // should land. The upload is stored only where that region is the bucket's own: a bucket in z1
    // whose query fails goes to z0 and is refused.
    const struct {
        const char* name;
        QJsonObject service;
        bool askRegion;
        QString uploadedIn; // the region the upload reached
        bool stored;
    } cases[] = {
        {"a bucket in another region", {{"kodoRegion", "z1"}}, true, "z1", true},
        {"a bucket in the configured host's region", {{"kodoRegion", "z0"}}, true, "z0", true},
        {"a query that fails: the configured host, of the wrong region",
         {{"kodoRegion", "z1"}, {"regionQuery", "fail"}},
         true,
         "z0",
         false},
        {"a query that names the wrong region",
         {{"kodoRegion", "z1"}, {"regionQuery", "wrong"}},
         true,
         "z0",
         false},
        {"no region query", {{"kodoRegion", "z0"}}, false, "z0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ScoringServicePeer peer(c.service);
        ASSERT_TRUE(peer.isRunning());
        // The first URL is the configured upload host, the second the one to ask for regions. An
        // empty second URL turns the query off.
        const ZQKodoHosts hosts(QUrl(peer.storageBase()), c.askRegion ? QUrl(peer.storageBase()) : QUrl());
        // Two batches for the same bucket, each with a new manager but with the same hosts object.
        // If the second one asks no further query, the region was kept beyond the life of the
        // first manager.
        for (const QString name : {"first.wav", "second.wav"}) {
            SCOPED_TRACE(name.toStdString());
            auto reports = std::make_shared<Reports>();
            ZQZOSManager manager(f.uploads.uploads(), hosts);
            manager.setDelegate(reports);
            const QString key = "records/" + name;
            manager.upload(accessTokenFrom(peer, {name}), {key}, {f.file(name)});
            ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
            const QStringList outcome =
                c.stored ? QStringList{"done:" + key, "all:" + key} : QStringList{"failed:" + key, "failed"};
            EXPECT_EQ(reports->seen(), outcome);
            // The batches run one after the other, so the last entry belongs to the batch that has
            // just ended.
            const QJsonObject upload = peer.entriesWith("storage", 1).last();
            EXPECT_EQ(upload.value("key").toString(), key);
            EXPECT_EQ(upload.value("region").toString(), c.uploadedIn);
            // One upload per batch.
            EXPECT_EQ(peer.entriesWith("storage", 2, 0).size(), name == "first.wav" ? 1 : 2);
        }
        // A region the query named is kept for the bucket; a failed query is asked again.
        const QList<QJsonObject> queries = peer.entriesWith("regionQuery", 1, c.askRegion ? 10000 : 300);
        // Two batches make two queries if the query fails, since nothing is kept, and one if it
        // names a region, even a wrong one. The failing row is recognised by the word "fails" in
        // its name, so renaming that row changes the number expected here.
        EXPECT_EQ(queries.size(), !c.askRegion ? 0 : QString(c.name).contains("fails") ? 2 : 1);
        for (const QJsonObject& query : queries)
            EXPECT_EQ(query.value("regionQuery").toObject(),
                      (QJsonObject{{"ak", "kodoTestAccessKey"}, {"bucket", ScoringServicePeer::KodoBucket}}));
    }
}

TEST(ZQZOSManager, KodoTokensNameTheirBucketAndAccessKey) {
    // The scope has the form bucket:key, and only the part before the colon is the bucket. The
    // second row below has a scope without a colon, which is the bucket as a whole.
    const QString policy =
        ZQZOSManager::safeUrlBase64Encode(R"({"scope":"speech-records:q17.wav","deadline":1})");
    // A Kodo token has three parts joined by colons: access key, signature and encoded policy.
    // With only two parts neither value is given, although the first part looks like a key. With
    // three parts and a policy that cannot be decoded, the access key is still read and only the
    // bucket is empty.
    const struct {
        QString token;
        QString bucket;
        QString accessKey;
    } cases[] = {
        {"ak-1:c2lnbg==:" + policy, "speech-records", "ak-1"},
        {"ak-1:sign:" + ZQZOSManager::safeUrlBase64Encode(R"({"scope":"speech-records"})"), "speech-records",
         "ak-1"},
        {"ak-1:" + policy, "", ""},
        {"ak-1:sign:%%%", "", "ak-1"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        EXPECT_EQ(ZQKodoUploadManager::bucketOf(c.token), c.bucket);
        EXPECT_EQ(ZQKodoUploadManager::accessKeyOf(c.token), c.accessKey);
    }
}

// A token that names plain http for an OSS endpoint of another host than a
// loopback one: the puts go to that host over https (seen here by a proxy
// that notes the tunnels asked of it and grants none), with one log line.
TEST(ZQZOSManager, APlainHttpOssEndpointIsUsedOverHttps) {
    Fixture f;
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    QStringList asked;
    QObject::connect(&proxy, &QTcpServer::newConnection, [&] {
        // One signal can stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket* client = proxy.nextPendingConnection()) {
            // Naming the client as context ends this connection together with the socket. The list
            // of lines is captured by reference and lives until the test ends.
            QObject::connect(client, &QTcpSocket::readyRead, client, [client, &asked] {
                // Data can arrive in pieces; until a full line is there, the handler leaves it in
                // the buffer and waits for the next signal.
                if (!client->canReadLine())
                    return;
                asked << QString::fromLatin1(client->readLine().trimmed());
                // Refusing the tunnel makes the upload fail quickly, and no request goes beyond
                // this machine.
                client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
            });
        }
    });
    // The application proxy applies to the whole process, so the former one is kept and put back
    // after the loop; later tests would otherwise go through this proxy.
    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.serverPort()));
    // Static because its address is a template argument, which needs an object with static
    // storage.
    static constexpr char category[] = "tandeo.speech.upload";
    TestSupport::CategoryWarnings<category> warnings;
    // The second endpoint names port 80. Both must lead to port 443, so an explicit http port is
    // not carried over to https.
    for (const char* endpoint :
         {"http://oss-cn-beijing.aliyuncs.com", "http://oss-cn-beijing.aliyuncs.com:80"}) {
        SCOPED_TRACE(endpoint);
        auto reports = std::make_shared<Reports>();
        ZQZOSManager manager(f.uploads.uploads(), QUrl("http://127.0.0.1:9"));
        manager.setDelegate(reports);
        // The credentials are JSON text placed as a string inside the token's own JSON, so they
        // are serialised twice.
        const QJsonObject keys{
            {"accessKeyId", "STS.id"}, {"accessKeySecret", "secret"}, {"securityToken", "st"}};
        manager.upload(
            tokenWithContent(
                QJsonDocument(QJsonObject{{"cloud", "oss"},
                                          {"token", QString::fromUtf8(QJsonDocument(keys).toJson())},
                                          {"bucket", "speech-oss"},
                                          {"endpoint", endpoint}})
                    .toJson(QJsonDocument::Compact)),
            {"k"}, {f.file("a.wav")});
        ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
        EXPECT_EQ(reports->seen(), (QStringList{"failed:k", "failed"})) << "tried, not refused";
    }
    QNetworkProxy::setApplicationProxy(before);
    ASSERT_FALSE(asked.isEmpty());
    // The bucket becomes the first label of the host name. A CONNECT line shows that a tunnel for
    // https was asked for; a plain http request would name its method and full URL instead.
    for (const QString& line : asked)
        EXPECT_EQ(line, "CONNECT speech-oss.oss-cn-beijing.aliyuncs.com:443 HTTP/1.1");
    const QStringList told = warnings.lines().filter("plain http OSS endpoint");
    // Two batches ran, yet the warning is logged once, not once per batch or per attempt.
    EXPECT_EQ(told.size(), 1) << warnings.text();
}

TEST(ZQZOSManager, OnlyTheFirstFailureOfABatchIsReported) {
    Fixture f;
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    auto reports = std::make_shared<Reports>();
    ZQZOSManager manager(f.uploads.uploads(), QUrl(peer.storageBase()));
    manager.setDelegate(reports);
    // The peer refuses both keys, so two failures are possible while only one may be reported.
    manager.upload(accessTokenFrom(peer, {"x"}), {"fail-storage-1", "fail-storage-2"},
                   {f.file("1.wav"), f.file("2.wav")});
    ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
    // A span in which no further report may come.
    QTest::qWait(300);
    const QStringList seen = reports->seen();
    ASSERT_EQ(seen.size(), 2) << seen.join(' ').toStdString();
    // The two transfers may overlap, so either key can be the first to fail.
    EXPECT_TRUE(seen[0] == "failed:fail-storage-1" || seen[0] == "failed:fail-storage-2");
    EXPECT_EQ(seen[1], QStringLiteral("failed"));
}

TEST(ZQZOSManager, ACancelledBatchReportsNothing) {
    Fixture f;
    ScoringServicePeer peer({{"holdMs", 1500}});
    ASSERT_TRUE(peer.isRunning());
    auto reports = std::make_shared<Reports>();
    ZQZOSManager manager(f.uploads.uploads(), QUrl(peer.storageBase()));
    manager.setDelegate(reports);
    manager.upload(accessTokenFrom(peer, {"x"}), {"fail-storage-1"}, {f.file("1.wav")});
    // The stand-in holds the upload before it refuses it; a span well within
    // the hold, which its log shows only once it answers.
    QTest::qWait(400);
    // Comes about 400 ms into a hold of 1500 ms, so the upload is under way and its refusal has
    // not been sent yet.
    manager.cancelUpload();
    EXPECT_TRUE(manager.isCancel());
    // Proves that the upload had reached the storage; without this, the silence checked below
    // could also mean that it never started.
    ASSERT_EQ(peer.entriesWith("storage").size(), 1);
    // A span in which the cancelled batch may report nothing.
    QTest::qWait(300);
    EXPECT_EQ(reports->seen(), QStringList());
}

TEST(ZQZOSManager, ElevenManagersKeepAtMostTenTransfersInFlight) {
    Fixture f;
    ScoringServicePeer peer({{"holdMs", 1500}});
    ASSERT_TRUE(peer.isRunning());
    const QString token = accessTokenFrom(peer, {"x"});
    std::vector<std::unique_ptr<ZQZOSManager>> managers;
    std::vector<std::shared_ptr<Reports>> reports;
    // One manager more than the limit, so at least one transfer has to wait although each manager
    // has only a single file. The limit must therefore be shared by the managers, not counted in
    // each.
    for (int i = 0; i < 11; ++i) {
        managers.push_back(std::make_unique<ZQZOSManager>(f.uploads.uploads(), QUrl(peer.storageBase())));
        reports.push_back(std::make_shared<Reports>());
        managers.back()->setDelegate(reports.back());
        const QString name = QStringLiteral("r%1.wav").arg(i);
        managers.back()->upload(token, {name}, {f.file(name)});
    }
    // Eleven holds of 1.5 s one after the other take 16.5 s, which still fits into the 20 s
    // allowed. Transfers that wrongly ran in sequence would thus tend to fail the overlap check
    // below rather than this wait.
    ASSERT_TRUE(waitFor(
        [&] {
            return std::all_of(reports.cbegin(), reports.cend(), [](const auto& r) { return r->ended(); });
        },
        20000));
    // One report for the file and one for the batch.
    for (const auto& r : reports)
        EXPECT_EQ(r->seen().size(), 2) << r->seen().join(' ').toStdString();
    const QJsonObject stats = peer.storageStats();
    EXPECT_EQ(stats.value("stored").toArray().size(), 11);
    EXPECT_LE(stats.value("maxInFlight").toInt(), 10);
    EXPECT_GE(stats.value("maxInFlight").toInt(), 2) << "transfers of different managers overlap";
}

TEST(ZQZOSManager, UrlSafeBase64) {
    struct Case {
        QString encoded;
        // No value means malformed input, which differs from a present but empty text: decoding
        // nothing succeeds and gives an empty text.
        std::optional<QString> decoded;
    };
    for (const Case& c :
         {Case{"YQ", "a"}, Case{"YWI", "ab"}, Case{"YWJj", "abc"},
          Case{"Pz8-", "?"
                       "?>"},
          Case{"Pz8_", "?"
                       "??"},
          Case{"", ""}, Case{"Y", std::nullopt}, Case{"Y!Q", std::nullopt}, Case{"YQ==", std::nullopt}}) {
        EXPECT_EQ(ZQZOSManager::safeUrlBase64Decode(c.encoded), c.decoded) << c.encoded.toStdString();
        // Encoding must give back the same text without padding; malformed inputs have nothing to
        // encode.
        if (c.decoded && !c.encoded.isEmpty()) {
            EXPECT_EQ(ZQZOSManager::safeUrlBase64Encode(*c.decoded), c.encoded);
        }
    }
}

TEST(ZQZOSManager, TheRequestTokenHasAnEmptyFirstAndThirdPart) {
    const QString token = ZQZOSManager::getRequestToken();
    // The split keeps empty parts, so a token that starts and ends with a dot still counts three.
    const QStringList parts = token.split('.');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].isEmpty());
    EXPECT_TRUE(parts[2].isEmpty());
    // A part that cannot be decoded becomes an empty object, and the expectations below then fail
    // without an exception being thrown.
    const QJsonObject request =
        QJsonDocument::fromJson(ZQZOSManager::safeUrlBase64Decode(parts[1]).value_or("").toUtf8()).object();
    EXPECT_EQ(request.value("clouds").toArray(), (QJsonArray{"kodo", "oss"}));
    EXPECT_TRUE(request.value("client").toString().contains(" ios "));
    EXPECT_EQ(request.value("requestId").toString().size(), 36);
    // A second token differs from the first, so it is built anew and not cached.
    EXPECT_NE(ZQZOSManager::getRequestToken(), token);
}

} // namespace

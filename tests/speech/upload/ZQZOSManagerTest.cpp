#include "speech/upload/ZQZOSManager.h"
#include "ScoringServicePeer.h"
#include "TestSupport.h"
#include "speech/service/ZQCloudSpeechApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::waitFor;

namespace {

// Notes what a manager reports, from whichever thread.
struct Reports : ZQZOSManagerDelegate {
    mutable QMutex mutex;
    QStringList events;

    void uploadFinishWithKeysArray(const QStringList& keys) override { note("all:" + keys.join(',')); }
    void uploadFileFailed() override { note("failed"); }
    void updateFinishWithKey(const QString& key) override { note("done:" + key); }
    void uploadFileFailedWithKey(const QString& key) override { note("failed:" + key); }

    void note(const QString& event) {
        QMutexLocker locker(&mutex);
        events.append(event);
    }
    QStringList seen() const {
        QMutexLocker locker(&mutex);
        return events;
    }
    bool ended() const {
        const QStringList all = seen();
        return all.contains("failed") ||
               std::any_of(all.cbegin(), all.cend(), [](const QString& e) { return e.startsWith("all:"); });
    }
};

struct Fixture {
    QTemporaryDir dir;

    QString file(const QString& name, const QByteArray& bytes = QByteArray(2048, 'r')) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
};

// An access token as the stand-in hands it out through the service's token call.
QString accessTokenFrom(ScoringServicePeer& peer, const QStringList& names) {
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
        ZQZOSManager manager(QUrl(peer.storageBase()));
        manager.setDelegate(reports);
        manager.upload(accessTokenFrom(peer, {"q17.wav"}), {"records/q17.wav"}, {path});
        ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
        EXPECT_EQ(reports->seen(), (QStringList{"done:records/q17.wav", "all:records/q17.wav"}));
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
    for (const QJsonObject& configuration :
         {QJsonObject{{"kodoDeadlineOffset", -60}}, QJsonObject{{"kodoScopeBucket", "someone-elses"}}}) {
        Fixture f;
        ScoringServicePeer peer(configuration);
        ASSERT_TRUE(peer.isRunning());
        auto reports = std::make_shared<Reports>();
        ZQZOSManager manager(QUrl(peer.storageBase()));
        manager.setDelegate(reports);
        manager.upload(accessTokenFrom(peer, {"a.wav"}), {"records/a.wav"}, {f.file("a.wav")});
        ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
        EXPECT_EQ(reports->seen(), (QStringList{"failed:records/a.wav", "failed"}));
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
    const QString kodo = tokenWithContent(R"({"cloud":"kodo","token":"t"})");
    const QList<Case> cases = {
        {"one part", QStringLiteral("onlyonepart"), {"k"}, {path}},
        {"bad Base64", QStringLiteral("h.%%%.s"), {"k"}, {path}},
        {"Base64 of impossible length", QStringLiteral("h.abcde.s"), {"k"}, {path}},
        {"unknown cloud", tokenWithContent(R"({"cloud":"s3","token":"t"})"), {"k"}, {path}},
        {"bare JSON value", tokenWithContent("5"), {"k"}, {path}},
        {"not JSON", tokenWithContent("{cloud"), {"k"}, {path}},
        {"no files", kodo, {}, {}},
        {"lists of different lengths", kodo, {"k", "l"}, {path}},
        {"OSS over plain http elsewhere",
         tokenWithContent(R"({"cloud":"oss","token":"{}","bucket":"b","endpoint":"http://oss.test"})"),
         {"k"},
         {path}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reports = std::make_shared<Reports>();
        ZQZOSManager manager(QUrl("http://127.0.0.1:9"));
        manager.setDelegate(reports);
        manager.upload(c.token, c.keys, c.paths);
        EXPECT_EQ(reports->seen(), QStringList{"failed"});
    }
}

TEST(ZQZOSManager, KodoOverPlainHttpToAnotherHostIsRefused) {
    Fixture f;
    auto reports = std::make_shared<Reports>();
    ZQZOSManager manager(QUrl("http://kodo.test"));
    manager.setDelegate(reports);
    manager.upload(tokenWithContent(R"({"cloud":"kodo","token":"t"})"), {"k"}, {f.file("a.wav")});
    ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
    EXPECT_EQ(reports->seen(), (QStringList{"failed:k", "failed"}));
}

TEST(ZQZOSManager, OnlyTheFirstFailureOfABatchIsReported) {
    Fixture f;
    ScoringServicePeer peer;
    ASSERT_TRUE(peer.isRunning());
    auto reports = std::make_shared<Reports>();
    ZQZOSManager manager(QUrl(peer.storageBase()));
    manager.setDelegate(reports);
    manager.upload(accessTokenFrom(peer, {"x"}), {"fail-storage-1", "fail-storage-2"},
                   {f.file("1.wav"), f.file("2.wav")});
    ASSERT_TRUE(waitFor([&] { return reports->ended(); }));
    QTest::qWait(300);
    const QStringList seen = reports->seen();
    ASSERT_EQ(seen.size(), 2) << seen.join(' ').toStdString();
    EXPECT_TRUE(seen[0] == "failed:fail-storage-1" || seen[0] == "failed:fail-storage-2");
    EXPECT_EQ(seen[1], QStringLiteral("failed"));
}

TEST(ZQZOSManager, ACancelledBatchReportsNothing) {
    Fixture f;
    ScoringServicePeer peer({{"holdMs", 1500}});
    ASSERT_TRUE(peer.isRunning());
    auto reports = std::make_shared<Reports>();
    ZQZOSManager manager(QUrl(peer.storageBase()));
    manager.setDelegate(reports);
    manager.upload(accessTokenFrom(peer, {"x"}), {"fail-storage-1"}, {f.file("1.wav")});
    // The stand-in holds the upload before it refuses it.
    QTest::qWait(400);
    manager.cancelUpload();
    EXPECT_TRUE(manager.isCancel());
    ASSERT_EQ(peer.entriesWith("storage").size(), 1);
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
    for (int i = 0; i < 11; ++i) {
        managers.push_back(std::make_unique<ZQZOSManager>(QUrl(peer.storageBase())));
        reports.push_back(std::make_shared<Reports>());
        managers.back()->setDelegate(reports.back());
        const QString name = QStringLiteral("r%1.wav").arg(i);
        managers.back()->upload(token, {name}, {f.file(name)});
    }
    ASSERT_TRUE(waitFor(
        [&] {
            return std::all_of(reports.cbegin(), reports.cend(), [](const auto& r) { return r->ended(); });
        },
        20000));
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
        if (c.decoded && !c.encoded.isEmpty()) {
            EXPECT_EQ(ZQZOSManager::safeUrlBase64Encode(*c.decoded), c.encoded);
        }
    }
}

TEST(ZQZOSManager, TheRequestTokenHasAnEmptyFirstAndThirdPart) {
    const QString token = ZQZOSManager::getRequestToken();
    const QStringList parts = token.split('.');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].isEmpty());
    EXPECT_TRUE(parts[2].isEmpty());
    const QJsonObject request =
        QJsonDocument::fromJson(ZQZOSManager::safeUrlBase64Decode(parts[1]).value_or("").toUtf8()).object();
    EXPECT_EQ(request.value("clouds").toArray(), (QJsonArray{"kodo", "oss"}));
    EXPECT_TRUE(request.value("client").toString().contains(" ios "));
    EXPECT_EQ(request.value("requestId").toString().size(), 36);
    EXPECT_NE(ZQZOSManager::getRequestToken(), token);
}

} // namespace

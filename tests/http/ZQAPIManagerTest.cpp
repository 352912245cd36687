/*
 * Runs ZQAPIManager against a local server that plays the developer environment service, with a
 * temporary directory for its files. A tester's plist gives the key and says whether caching is
 * allowed; the manager asks the service for that key, fills its endpoint map from the answer and
 * may keep the answer as "<key>.json". The tests cover the defaults, a fresh and a cached load,
 * the failures, and the endpoint map built from the service's own host. A test sets the
 * configuration and the server's answer before it creates the manager.
 */
#include "http/ZQAPIManager.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "http/ZQAPIConstants.h"
#include "platform/settings/ZQSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Shared setup: a started server, settings that point at it, and a directory of its own for each
// test, so no configuration or cache passes from one test to another.
class DevEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        // Comes after start() because the overrides describe the running server.
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        // The handler reads answerBody and answerStatus when a request arrives, so a test can
        // change them between two loads without a new route. It also records the key that was
        // asked for.
        platform.route("GET", "/ipadftenv", [this](const PlatformRequest& request) {
            seenKey = request.query().queryItemValue("ikey");
            PlatformResponse response = PlatformResponse::json(answerBody, answerStatus);
            return response;
        });
    }

    // Writes the tester's configuration file in our own plist form.
    void writeConfiguration(const QString& line, bool offline) {
        // The name must match the file that the manager reads in its directory; the first test
        // below looks for the same name.
        QFile file(QDir(dir.path()).filePath("TandeoConfig.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // %1 becomes the key and %2 the tag name, so offline gives <true/> and otherwise <false/>.
        // The keys are Chinese text, hence the UTF-8 conversion to match the declared encoding.
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\"><dict><key>线路</key><string>%1</string>"
                                  "<key>启用离线API</key><%2/></dict></plist>\n")
                       .arg(line, offline ? "true" : "false")
                       .toUtf8());
    }

    // What one load reported. A success leaves failure empty, and a failure leaves route null.
    struct Result {
        bool done = false;
        QJsonValue route;
        QString failure;
    };
    // Turns the callback pair into a plain return value by waiting until one of the two has run.
    Result load(ZQAPIManager& manager) {
        // Shared with both callbacks, so one that arrives after the wait has given up still writes
        // to live memory.
        auto result = std::make_shared<Result>();
        manager.loadDevConfigWithComplete(
            [result](const QJsonValue& route) {
                result->done = true;
                result->route = route;
            },
            [result](const QString& message) {
                result->done = true;
                result->failure = message;
            });
        // A time-out marks the test as failed but still returns, with done false and the other
        // members at their defaults.
        EXPECT_TRUE(TestSupport::waitFor([result] { return result->done; }));
        return *result;
    }

    QTemporaryDir dir;
    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QString seenKey;
    // The envjson member is itself JSON text inside a string, so it has to be parsed a second time
    // to reach the endpoint names.
    QByteArray answerBody = R"({"route":"r7","envjson":"{\"ZQ_PING_LINE_API\":\"http://dev/signal\"}"})";
    int answerStatus = 200;
};

TEST_F(DevEnvironmentTest, MissingConfigurationIsWrittenWithItsDefaults) {
    ZQAPIManager manager(dir.path());
    // No file exists yet, so these values are the defaults: key "13" and caching off. The same
    // values must then be found on disk.
    const QVariantMap configuration = manager.dicConfiguration();
    EXPECT_EQ(configuration.value("configurationKey"), "13");
    EXPECT_EQ(configuration.value("switchCacheAllowed"), false);
    QFile file(QDir(dir.path()).filePath("TandeoConfig.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<key>线路</key>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<string>13</string>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<key>启用离线API</key>")));
}

TEST_F(DevEnvironmentTest, FreshAnswerFillsTheMapAndTheCache) {
    // Key "7" with caching on: the service must see ikey=7 and the answer must be stored as
    // 7.json.
    writeConfiguration("7", true);
    ZQAPIManager manager(dir.path());
    const Result result = load(manager);
    EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
    EXPECT_EQ(result.route, "r7");
    EXPECT_EQ(seenKey, "7");
    EXPECT_EQ(manager.apiByKey("ZQ_PING_LINE_API"), "http://dev/signal");
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("7.json")));

    // The service is down: the cached answer stands in.
    answerStatus = 500;
    // A second manager on the same directory, where the first has left its cache file. Status 500
    // rules out the service as the source of "r7".
    ZQAPIManager later(dir.path());
    const Result cached = load(later);
    EXPECT_TRUE(cached.failure.isEmpty()) << cached.failure.toStdString();
    EXPECT_EQ(cached.route, "r7");
    EXPECT_EQ(later.apiByKey("ZQ_PING_LINE_API"), "http://dev/signal");
}

TEST_F(DevEnvironmentTest, Failures) {
    // One failing load. The rows separate an empty answer, malformed JSON, a server error with
    // caching on but nothing cached, and a server error with caching off.
    struct Case {
        bool offline;
        bool cacheFilePresent;
        int status;
        QByteArray body;
        QString failure; // empty: any non-empty message
    } cases[] = {
        {true, false, 200, "", QStringLiteral("请求不到对应数据, 请检查输入")},
        {true, false, 200, "{not json", QString()},
        {true, false, 500, "{}", QStringLiteral("加载失败, 也没有找到合适的缓存")},
        // Without caching an old cache file is removed first and not used.
        {false, true, 500, "{}", QStringLiteral("加载API失败")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        writeConfiguration("9", c.offline);
        const QString cachePath = QDir(dir.path()).filePath("9.json");
        // The cases share key "9" and one directory, so a file left by an earlier row must not
        // serve as the cache of the next.
        QFile::remove(cachePath);
        if (c.cacheFilePresent) {
            QFile cache(cachePath);
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
            // A usable answer on purpose: if the manager read it, the load would succeed with
            // route "old" instead of failing.
            cache.write(R"({"route":"old","envjson":"{}"})");
        }
        answerStatus = c.status;
        answerBody = c.body;
        ZQAPIManager manager(dir.path());
        const Result result = load(manager);
        EXPECT_FALSE(result.failure.isEmpty());
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(result.failure, c.failure);
        }
        // Holds for all four rows: a bad answer is not stored, and with caching off the old file
        // is gone.
        EXPECT_FALSE(QFile::exists(cachePath));
    }
}

TEST_F(DevEnvironmentTest, DevelopmentServersNameEveryReplaceableEndpoint) {
    // Under its constant's name, each replaceable endpoint keeps its path on the
    // environment service's host, so a name given the wrong endpoint shows.
    const std::pair<const char*, QString (*)()> replaceable[] = {
        {"ZQ_PING_LINE_API", ZQ_PING_LINE_API},
        {"ZQM_SENDSTAR_API", ZQM_SENDSTAR_API},
        {"ZQM_ACTCARD_SCORE_API", ZQM_ACTCARD_SCORE_API},
        {"ZQ_PUTEP_DATA_API", ZQ_PUTEP_DATA_API},
        {"ZQ_SHOWFIREINFO_API", ZQ_SHOWFIREINFO_API},
        {"ZQ_USERINFO_API_STUDENT", ZQ_USERINFO_API_STUDENT},
        {"ZQM_USERINFO_API_STUDENT", ZQM_USERINFO_API_STUDENT},
        {"ZQ_QOS_SWITCH_API_STUDENT", ZQ_QOS_SWITCH_API_STUDENT},
        {"ZQM_HELP_PROBLEMS_API_STUDNET", ZQM_HELP_PROBLEMS_API_STUDNET},
        {"ZQM_SENDHELP_API_STUDENT", ZQM_SENDHELP_API_STUDENT},
        {"ZQM_HELP_STATUS_API_STUDENT", ZQM_HELP_STATUS_API_STUDENT},
        {"ZQM_HELP_STATUS_API_TEACHER", ZQM_HELP_STATUS_API_TEACHER},
        {"ZQ_USERINFO_API_TEACHER", ZQ_USERINFO_API_TEACHER},
        {"ZQM_SENDHELP_API_TEACHER", ZQM_SENDHELP_API_TEACHER},
        {"ZQM_HELP_PROBLEMS_API_TEACHER", ZQM_HELP_PROBLEMS_API_TEACHER},
        {"ZQ_DEV_REMIND_API", ZQ_DEV_REMIND_API},
        {"ZQM_USERINFO_API_TEACHER", ZQM_USERINFO_API_TEACHER},
    };
    const QHash<QString, QString> info = ZQAPIManager::defaultAPIInfo();
    // The room entry has no production endpoint: the service itself stands for it.
    QStringList names{"ZQM_ENTERROOM_API"};
    // The settings point the environment service at the local server, so its base address is the
    // host expected throughout the map.
    EXPECT_EQ(info.value("ZQM_ENTERROOM_API"), platform.baseUrl());
    for (const auto& [name, production] : replaceable) {
        names << name;
        // Only the path of the production address is kept; its host gives way to the local server.
        EXPECT_EQ(info.value(name), platform.baseUrl() + QUrl(production()).path()) << name;
    }
    // One address written out in full. The loop derives its expectations from the endpoint
    // functions, so it would not notice a path that had changed in both places.
    EXPECT_EQ(info.value("ZQ_PING_LINE_API"), platform.baseUrl() + "/online-classroom/api/v1/signal/node");
    // And no other name.
    QStringList named = info.keys();
    // QHash gives its keys in no fixed order, so both lists are sorted. Comparing whole lists then
    // catches missing and surplus names alike.
    named.sort();
    names.sort();
    EXPECT_EQ(named, names);
}

} // namespace

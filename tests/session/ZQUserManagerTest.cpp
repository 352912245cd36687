// The logged-in user: its token on every request, its profile fetches, and
// what of it a restart of the program restores.
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "ZQTestEnvironment.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "platform/plist/ZQPropertyList.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "session/ZQUserInfoRequest.h"

#include <QFile>

namespace {

const QString TokenAccount = QString::fromLatin1(ZQUserDefaultsKeys::UserToken);
const QString RecordKey = QString::fromLatin1(ZQUserDefaultsKeys::UserInfo);

// Counts the notifications of one name and keeps the last object.
struct Observed {
    Observed(ZQNotificationCenter& center, const char* name) {
        center.addObserver(name, &owner, [this](const ZQNotification& notification) {
            ++count;
            last = notification.object;
        });
    }
    QObject owner;
    int count = 0;
    QVariant last;
};

TEST_F(PlatformRequestsTest, LoginTokenReachesThePlatformThroughTheUserManager) {
    api->requiredToken = "login-token";
    ZQUserManager& user = env.user;
    ZQRequestManager& shared = env.sender;
    user.setAuthToken(QStringLiteral("login-token"));
    EXPECT_EQ(shared.getToken(), "login-token");
    auto accepted = sendAndWait(ZQUserInfoRequest::requestWithUserType(0), &shared);
    EXPECT_FALSE(accepted->error) << describe(accepted->error);

    user.setAuthToken(QString());
    auto refused = sendAndWait(ZQUserInfoRequest::requestWithUserType(0), &shared);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, ZQRequestError::StatusOutOfRange);
    EXPECT_FALSE(platform.requests().last().headers.contains("authorization"));
}

// getUserInfo stamps each fetch in whole seconds. The first fetch's reply
// comes late with another id than the second's: only the second sets the id,
// whether the two share their second or not.
TEST_F(PlatformRequestsTest, OnlyTheLatestProfileFetchSetsTheId) {
    int served = 0;
    platform.route("GET", "/teacher/api/v1/teacher/me", [&served](const PlatformRequest&) {
        const bool first = served++ == 0;
        PlatformResponse response = PlatformResponse::json(first ? R"({"code":0,"data":{"id":31}})"
                                                                 : R"({"code":0,"data":{"id":32}})");
        response.delayMs = first ? 300 : 0;
        return response;
    });
    for (const bool laterSecond : {false, true}) {
        SCOPED_TRACE(laterSecond);
        served = 0;
        ZQTestEnvironment run;
        qint64 now = 1000;
        ZQUserManager user(env.sender, run.notifications, run.userStores(), [&now] { return now * 1000; });
        user.setUserType(ZQUserManager::Teacher);
        Observed updates(run.notifications, ZQNotificationNames::UpdateUserId);
        user.getUserInfo();
        // The first is on its way when the second starts.
        ASSERT_TRUE(TestSupport::waitFor([&] { return served == 1; }));
        if (laterSecond)
            ++now;
        user.getUserInfo();
        ASSERT_TRUE(TestSupport::waitFor([&] { return user.uid() != 0; }));
        // Both fetches have ended and their endings have been handed on.
        ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
        EXPECT_EQ(user.uid(), 32u);
        EXPECT_EQ(updates.last.toULongLong(), 32u);
        // The cancelled fetch's ending is handed on only when it shares the second.
        EXPECT_EQ(updates.count, laterSecond ? 1 : 2);
    }
}

// A restart is a new user manager on the same stores.
TEST_F(PlatformRequestsTest, RestartRestoresTheUserUntilLogout) {
    api->teacherId = 9001;
    auto run = std::make_unique<ZQTestEnvironment>(env.storeFolder, env.secrets);
    Observed updates(run->notifications, ZQNotificationNames::UpdateUserId);
    run->user.teacherOnTheWay();
    run->user.loginWithAuthToken(QStringLiteral("tok=="));
    ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 1; }));
    EXPECT_EQ(updates.last, QVariant(quint64(9001)));
    EXPECT_EQ(env.plists.dataByName("UserInfo"),
              QVariantMap({{QString::fromLatin1(ZQUserDefaultsKeys::UserId), quint64(9001)}}));

    run = std::make_unique<ZQTestEnvironment>(env.storeFolder, env.secrets);
    EXPECT_EQ(run->user.userType(), ZQUserManager::Teacher);
    EXPECT_EQ(run->user.authToken(), "tok==");
    EXPECT_EQ(run->sender.getToken(), "tok==") << "the first requests of the run carry the token";
    EXPECT_EQ(run->user.uid(), 9001u);
    EXPECT_FALSE(run->user.isWebLogin());

    run->user.logout();
    EXPECT_EQ(run->user.userType(), ZQUserManager::Teacher) << "the role stays for the run";
    run = std::make_unique<ZQTestEnvironment>(env.storeFolder, env.secrets);
    EXPECT_TRUE(run->user.authToken().isEmpty());
    EXPECT_TRUE(run->sender.getToken().isEmpty());
    EXPECT_EQ(run->user.uid(), 0u);
    EXPECT_EQ(run->user.userType(), ZQUserManager::Student);
    EXPECT_FALSE(env.secrets.read(TokenAccount));
    EXPECT_FALSE(env.plists.isFileExistByKey("UserInfo"));
}

TEST_F(PlatformRequestsTest, FailedProfileFetchKeepsTheIdAndStillTellsIt) {
    ZQUserManager& user = env.user;
    int reports = 0;
    QObject::connect(&user, &ZQUserManager::deviceReportDue, [&reports] { ++reports; });
    Observed updates(env.notifications, ZQNotificationNames::UpdateUserId);

    user.getUserInfo();
    ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 1; }));
    EXPECT_EQ(updates.last, QVariant(quint64(4242)));
    user.getUserInfo();
    ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 2; }));
    EXPECT_EQ(reports, 1) << "the device is reported once a run";

    platform.route("GET", "/student/api/v1/students/me",
                   [](const PlatformRequest&) { return PlatformResponse::json(R"({"code":500})", 500); });
    user.getUserInfo();
    ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 3; }));
    EXPECT_EQ(updates.last, QVariant(quint64(4242)));
    EXPECT_EQ(user.uid(), 4242u);
    EXPECT_EQ(reports, 1);
}

// A profile reply counts only when it names a usable id; any other reply is
// a failed fetch: the id and its three copies stay, the notification still
// goes out with the kept id, and one warning says why.
const char UserCategory[] = "tandeo.user";

TEST_F(PlatformRequestsTest, AProfileWithoutAUsableIdIsAFailedFetch) {
    const struct {
        const char* name;
        const char* data;
        quint64 uid; // 4242: the kept id
    } cases[] = {
        {"negativeId", R"({"id":-5})", 4242},
        {"negativeAccountId", R"({"accountId":-5})", 4242},
        {"missingId", R"({"zh_name":"x"})", 4242},
        {"textId", R"({"id":"abc"})", 4242},
        {"zeroId", R"({"id":0})", 4242},
        {"nullId", R"({"id":null,"accountId":77})", 4242},
        {"fractionId", R"({"id":1.5})", 4242},
        {"flagId", R"({"id":true})", 4242},
        {"idBeyondExactNumbers", R"({"id":1e17})", 4242},
        {"decimalTextId", R"({"id":" 77 "})", 77},
        {"accountId", R"({"accountId":78})", 78},
    };
    const QString idKey = QString::fromLatin1(ZQUserDefaultsKeys::UserId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestEnvironment run;
        Observed updates(run.notifications, ZQNotificationNames::UpdateUserId);
        // The id of an earlier fetch, in memory, in the user defaults and in the file.
        run.user.getUserInfo();
        ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 1; }));
        ASSERT_EQ(run.user.uid(), 4242u);

        platform.route("GET", "/student/api/v1/students/me", [&c](const PlatformRequest&) {
            return PlatformResponse::json(QByteArray(R"({"code":200,"data":)") + c.data + "}");
        });
        TestSupport::CategoryWarnings<UserCategory> warnings;
        run.user.getUserInfo();
        ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 2; }));
        EXPECT_EQ(run.user.uid(), c.uid);
        EXPECT_EQ(updates.last, QVariant(c.uid));
        EXPECT_EQ(run.userDefaults.value(idKey).toULongLong(), c.uid);
        EXPECT_EQ(run.plists.dataByName("UserInfo").value_or(QVariantMap()).value(idKey).toULongLong(),
                  c.uid);
        EXPECT_EQ(warnings.lines().size(), c.uid == 4242 ? 1 : 0) << warnings.text();
        platform.route("GET", "/student/api/v1/students/me", [this](const PlatformRequest&) {
            return PlatformResponse::json(QByteArray(R"({"code":200,"data":{"accountId":)") +
                                          QByteArray::number(api->studentId) + "}}");
        });
    }
}

// Logging out cancels the profile fetch on its way: its late reply brings
// back neither the id nor its copies.
TEST_F(PlatformRequestsTest, ALateProfileDoesNotOutliveTheLogout) {
    int served = 0;
    platform.route("GET", "/student/api/v1/students/me", [&served](const PlatformRequest&) {
        ++served;
        PlatformResponse response = PlatformResponse::json(R"({"code":200,"data":{"accountId":31}})");
        response.delayMs = 300;
        return response;
    });
    ZQUserManager& user = env.user;
    Observed updates(env.notifications, ZQNotificationNames::UpdateUserId);
    user.loginWithAuthToken(QStringLiteral("tok"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return served == 1; }));
    user.logout();
    // The late profile's answer has come and been handled, which must change nothing.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    EXPECT_EQ(user.uid(), 0u);
    EXPECT_EQ(updates.count, 0);
    EXPECT_FALSE(env.plists.isFileExistByKey("UserInfo"));

    // A later login of the same run fetches and keeps its own id as before.
    user.loginWithAuthToken(QStringLiteral("tok2"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return updates.count == 1; }));
    EXPECT_EQ(user.uid(), 31u);
}

TEST(UserManager, LoginAndLogoutOfThePage) {
    ZQTestEnvironment env;
    auto& user = env.user;
    Observed logins(env.notifications, ZQNotificationNames::Login);

    user.loginWithAuthToken(QString());
    EXPECT_FALSE(user.isWebLogin());
    EXPECT_EQ(logins.count, 0);
    EXPECT_FALSE(env.userDefaults.contains(RecordKey)) << "an empty token writes nothing";

    user.loginWithAuthToken("tok==");
    EXPECT_TRUE(user.isWebLogin());
    EXPECT_EQ(user.authToken(), "tok==");
    EXPECT_EQ(env.sender.getToken(), "tok==");
    EXPECT_EQ(env.secrets.read(TokenAccount), "tok==");
    EXPECT_EQ(logins.count, 1);
    // The record holds the role only; the token is in the secret store.
    EXPECT_EQ(env.userDefaults.value(RecordKey).toMap().keys(),
              QStringList{QString::fromLatin1(ZQUserDefaultsKeys::UserType)});

    user.setUid(12);
    user.logout();
    EXPECT_FALSE(user.isWebLogin());
    EXPECT_TRUE(user.authToken().isEmpty());
    EXPECT_TRUE(env.sender.getToken().isEmpty());
    EXPECT_EQ(user.userId(), 0u);
    EXPECT_FALSE(env.userDefaults.contains(RecordKey));
}

TEST(UserManager, PagesIdLastsUntilLogout) {
    ZQTestEnvironment env;
    env.user.setUid(7);
    EXPECT_EQ(env.user.userId(), 7u);
    env.user.updateWebLocUid(42);
    EXPECT_EQ(env.user.userId(), 42u);
    EXPECT_EQ(ZQPropertyList::read(env.plists.filePathByKey("UserInfo")),
              QVariantMap({{QString::fromLatin1(ZQUserDefaultsKeys::UserId), quint64(42)}}));

    ZQTestEnvironment next(env.storeFolder, env.secrets);
    EXPECT_EQ(next.user.uid(), 42u);
    EXPECT_EQ(next.user.webLocUid(), 0u);

    // A page without the own id leaves the stored one.
    env.user.updateWebLocUid(0);
    EXPECT_EQ(env.user.userId(), 7u);
    EXPECT_EQ(ZQTestEnvironment(env.storeFolder, env.secrets).user.uid(), 42u);

    // The next user of the same run must not report under the page's id of the one who left.
    env.user.logout();
    EXPECT_EQ(env.user.userId(), 0u);
    env.user.setUid(99);
    EXPECT_EQ(env.user.userId(), 99u);
}

TEST(UserManager, TeacherOnTheWayIsWrittenAtTheNextLogin) {
    ZQTestEnvironment env;
    env.user.teacherOnTheWay();
    EXPECT_TRUE(env.user.isTeacher());
    EXPECT_FALSE(env.userDefaults.contains(RecordKey));
    env.user.loginWithAuthToken("t");
    EXPECT_EQ(env.userDefaults.value(RecordKey).toMap().value(ZQUserDefaultsKeys::UserType).toULongLong(),
              1u);
}

// A record written by an earlier build holds the token itself; the start moves
// it into the secret store.
TEST(UserManager, LegacyTokenMovesIntoTheSecretStore) {
    ZQTestEnvironment env;
    env.userDefaults.setValue(RecordKey, QVariantMap{{ZQUserDefaultsKeys::UserType, 1},
                                                     {ZQUserDefaultsKeys::UserToken, "old-token"}});
    env.userDefaults.sync();
    ZQTestEnvironment next(env.storeFolder, env.secrets);
    EXPECT_EQ(next.user.authToken(), "old-token");
    EXPECT_EQ(next.sender.getToken(), "old-token");
    EXPECT_TRUE(next.user.isTeacher());
    EXPECT_EQ(env.secrets.read(TokenAccount), "old-token");
    QSettings written(env.storeFolder + "/defaults.ini", QSettings::IniFormat);
    EXPECT_EQ(written.value(RecordKey).toMap(), QVariantMap({{ZQUserDefaultsKeys::UserType, 1}}));
}

// Stored values of the wrong shape leave the defaults and never stop the start.
TEST(UserManager, DamagedStoredRecordsLeaveTheDefaults) {
    struct Case {
        const char* name;
        QVariant role;
        QByteArray plist;
        ZQUserManager::UserType expectedRole;
        quint64 expectedUid;
    };
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const Case cases[] = {
        {"good", 1, header + "<dict><key>TANDEO_USERINFO_UID</key><integer>5</integer></dict></plist>",
         ZQUserManager::Teacher, 5},
        {"role not a number", "teacher", {}, ZQUserManager::Student, 0},
        {"role out of range", 7, {}, ZQUserManager::Student, 0},
        {"role negative", -1, {}, ZQUserManager::Student, 0},
        {"id negative", 0,
         header + "<dict><key>TANDEO_USERINFO_UID</key><integer>-5</integer></dict></plist>",
         ZQUserManager::Student, 0},
        {"id a text", 0, header + "<dict><key>TANDEO_USERINFO_UID</key><string>abc</string></dict></plist>",
         ZQUserManager::Student, 0},
        {"plist an array", 0, header + "<array><integer>5</integer></array></plist>", ZQUserManager::Student,
         0},
        {"plist corrupt", 0, "<?xml version=\"1.0\"?><plist><dict><key>TANDEO", ZQUserManager::Student, 0},
        {"plist binary junk", 0, QByteArray("bplist00\xff\x01\x02", 11), ZQUserManager::Student, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQTestEnvironment env;
        env.userDefaults.setValue(RecordKey, QVariantMap{{ZQUserDefaultsKeys::UserType, c.role}});
        env.userDefaults.sync();
        if (!c.plist.isEmpty()) {
            ASSERT_TRUE(env.plists.createDirectoryIfNeed());
            QFile file(env.plists.filePathByKey("UserInfo"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.plist);
        }
        ZQTestEnvironment next(env.storeFolder, env.secrets);
        EXPECT_EQ(next.user.userType(), c.expectedRole);
        EXPECT_EQ(next.user.uid(), c.expectedUid);
    }
}

TEST(PlistStorage, KeepsNamedDictionariesInItsFolder) {
    QTemporaryDir folder;
    const ZQPlistStorage storage(folder.filePath("a/b/UserStorage"));
    EXPECT_FALSE(storage.isFileExistByKey(""));
    EXPECT_FALSE(storage.dataByName("Missing"));
    EXPECT_FALSE(storage.saveInfo({{"k", 1}}, ""));
    ASSERT_TRUE(storage.saveInfo({{"k", 1}, {"t", "x"}}, "Info")) << "parents are made";
    EXPECT_EQ(storage.filePathByKey("Info"), folder.filePath("a/b/UserStorage/Info.plist"));
    EXPECT_EQ(storage.dataByName("Info"), QVariantMap({{"k", 1}, {"t", "x"}}));
    ASSERT_TRUE(storage.saveInfo({{"k", 2}}, "Info"));
    EXPECT_EQ(storage.dataByName("Info"), QVariantMap({{"k", 2}})) << "a save replaces the whole file";
    storage.removeByName("Info");
    EXPECT_FALSE(storage.isFileExistByKey("Info"));
    EXPECT_TRUE(ZQPlistStorage::standardDirectory().endsWith("/UserStorage"));
}

} // namespace

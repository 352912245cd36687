// The container's page events, cookie reading, advice texts and the login of
// the user manager, without a browser.
#include "TestSupport.h"
#include "classroom/states/ZQPageStates.h"
#include "session/ZQUserManager.h"
#include "network/device/ZQDeviceInfo.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "web/container/ZQMainWebViewController.h"
#include "web/events/container/ZQContainerEvents.h"
#include "http/ZQRequestManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(AppBaseData, VersionCodePacksOnePartPerByte) {
    const struct {
        const char* build;
        qint64 code;
    } cases[] = {
        {"2.3.1.45", 33751341},
        {"7", qint64(7) << 24},
        {"1..2", (qint64(1) << 24) + (2 << 8)},
        {"3b.x.1", (qint64(3) << 24) + (1 << 8)}, // leading digits; none gives 0
        {"1.2.3.4.9", 0x01020304},                // parts after the fourth are ignored
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQAppBaseDataEvent::versionCode(QString::fromLatin1(c.build)), c.code) << c.build;
}

TEST(AppBaseData, AnswersTheBuildsVersionAndTheKeptDeviceId) {
    const QJsonObject first = ZQAppBaseDataEvent::appBaseData();
    const QJsonObject second = ZQAppBaseDataEvent::appBaseData();
    EXPECT_EQ(first.value("vs").toString(), ZQDeviceInfo::appVersionString());
    EXPECT_EQ(first.value("vn").toString(), ZQDeviceInfo::buildAppVersionString());
    // The code is packed from the build version vn, not from the shorter-named vs, so the two
    // fields of one answer cannot disagree.
    EXPECT_EQ(first.value("vc").toInteger(), ZQAppBaseDataEvent::versionCode(first.value("vn").toString()));
    // Not a fresh random id per answer: the one the device information keeps.
    EXPECT_FALSE(first.value("device_id").toString().isEmpty());
    EXPECT_EQ(first.value("device_id"), second.value("device_id"));
    EXPECT_EQ(first.value("device_id").toString(), ZQDeviceInfo::deviceUDID());
}

TEST(SupportAllEvents, ListsEveryNameInOrderWithTheTypesOfTheFive) {
    const QJsonArray list = ZQNativeSupportAllEvent::supportAllEvents(
        {"getAppEnv", "testDevice", "deviceList", "selectDevice", "playMedia", "openUrl"});
    const QJsonArray devices{"microphone", "camera", "speaker"};
    // The array comparison covers order and content. An event without types must have no params
    // key at all, as getAppEnv shows; an empty params object would fail. Only testDevice adds
    // network to the three devices.
    const QJsonArray expected{
        QJsonObject{{"event", "getAppEnv"}},
        QJsonObject{
            {"event", "testDevice"},
            {"params", QJsonObject{{"type", QJsonArray{"microphone", "camera", "speaker", "network"}}}}},
        QJsonObject{{"event", "deviceList"}, {"params", QJsonObject{{"type", devices}}}},
        QJsonObject{{"event", "selectDevice"}, {"params", QJsonObject{{"type", devices}}}},
        QJsonObject{{"event", "playMedia"}, {"params", QJsonObject{{"type", QJsonArray{"audio", "video"}}}}},
        QJsonObject{{"event", "openUrl"}, {"params", QJsonObject{{"type", QJsonArray{"browser", "app"}}}}},
    };
    EXPECT_EQ(list, expected);
}

TEST(ContainerEvents, DecodeTheirParameters) {
    ZQJSOpenUrlEvent open;
    // The type is given in capitals to show that decoding passes it on as written; whoever
    // compares it has to deal with the case.
    open.params = QJsonObject{{"url", "https://a.example/x?y=1"}, {"type", "BROWSER"}};
    open.decodeParams();
    EXPECT_EQ(open.url, "https://a.example/x?y=1");
    EXPECT_EQ(open.type, "BROWSER");

    ZQJSIMEvent im;
    // The blank in the address survives decoding unescaped, and a scale that is not a number
    // becomes 0 instead of failing the whole event.
    im.params = QJsonObject{{"url", "https://im.example/a b"}, {"scaleWidth", 0.5}, {"scaleHeight", "x"}};
    im.decodeParams();
    EXPECT_EQ(im.url, "https://im.example/a b");
    EXPECT_DOUBLE_EQ(im.scaleWidth, 0.5);
    EXPECT_DOUBLE_EQ(im.scaleHeight, 0);
    ZQJSIMEvent notObject;
    // Parameters that are a list and not an object leave the fields at their defaults, although
    // the list holds a usable address.
    notObject.params = QJsonArray{"https://im.example"};
    notObject.decodeParams();
    EXPECT_TRUE(notObject.url.isEmpty());

    ZQJSBigScaleListEvent scale;
    scale.params = QJsonObject{{"urlSuffixs", QJsonArray{"a.html", "b.html"}}};
    scale.decodeParams();
    EXPECT_EQ(scale.urlSuffixs, QStringList({"a.html", "b.html"}));

    // Goes the way of a page event in reverse: each registered class is made by its name and asked
    // for its event key. An event class that exists but was never registered is therefore reported
    // here.
    for (const QString& name :
         {"getAppEnv", "eventList", "returnToList", "openUrl", "cardRoomClient", "backFromClassroom",
          "clientOpenImSys", "bigScaleList", "trITtest", "networkSpeed"}) {
        bool found = false;
        for (const QString& cls : ZQJSEventClass::registeredClassNames())
            found = found || ZQJSEventClass::named(cls)->eventKey == name;
        EXPECT_TRUE(found) << name.toStdString();
    }
}

TEST(CookieLogin, TakesTheTokenAfterTheFirstEquals) {
    // Only the first equals sign separates name and value, so a=b and base64 padding stay whole.
    // Percent escapes are decoded, but a plus stays a plus and does not become a blank. One bad
    // escape discards the token entirely, so ab%2 does not yield ab.
    const struct {
        const char* cookie;
        std::optional<QString> token;
    } cases[] = {
        {"a=1; kez-token=ab%2Fc", QStringLiteral("ab/c")},
        {"kez-token=one;  kez-token =two", QStringLiteral("two")}, // blanks around the name; the later wins
        {"kez-type=0; kez-token=dGFuZGVv+dG9rZW4/MQ==",
         QStringLiteral("dGFuZGVv+dG9rZW4/MQ==")}, // padding kept
        {"kez-token=a=b", QStringLiteral("a=b")},
        {"kez-token=%E6%B1%89", QString::fromUtf8("汉")},
        {"kez-token=ab%2", std::nullopt}, // malformed escape
        {"kez-token=%zz", std::nullopt},
        {"kez-token=%FF", std::nullopt}, // not UTF-8
        {"a=1; kez-tokens=x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQMainWebViewController::tokenFromCookie(QString::fromUtf8(c.cookie)), c.token) << c.cookie;
}

TEST(LineCheck, AdviceTextsPerRole) {
    // The codes do not run in step with the error numbers shown: code 4 carries 1003, while 3 has
    // no text. Codes without advice give an empty string for both roles. True selects the English
    // teacher's text, false the Chinese one.
    const struct {
        qint64 code;
        const char* teacher;
        const char* student;
    } cases[] = {
        {1, "Network abnormal \n Error code：1001", "网络异常 \n 错误码：1001"},
        {2, "DNS fault \n Error code：1002", "DNS故障 \n 错误码：1002"},
        {4, "Line connection abnormal \n Error code：1003", "线路连接异常 \n 错误码：1003"},
        {3, "", ""},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZQMainWebViewController::adviseString(c.code, true), QString::fromUtf8(c.teacher))
            << c.code;
        EXPECT_EQ(ZQMainWebViewController::adviseString(c.code, false), QString::fromUtf8(c.student))
            << c.code;
    }
}

TEST(UserAgent, AppendsTheProgramToTheEnginesOwn) {
    // The engine's own string must stay in front unchanged, with one blank before the program's
    // part.
    EXPECT_EQ(ZQMainWebViewController::userAgentFor("Mozilla/5.0 Engine/1"),
              "Mozilla/5.0 Engine/1 Tandeo/" + ZQDeviceInfo::appVersionString() + "/Mac");
}

// The expectation is fixed when this test is compiled, so the test and the controller have to be
// built in the same mode.
TEST(DeveloperTools, OnlyInDebugBuilds) {
#ifdef NDEBUG
    EXPECT_FALSE(ZQMainWebViewController::developerToolsEnabled());
#else
    EXPECT_TRUE(ZQMainWebViewController::developerToolsEnabled());
#endif
}

TEST(PageStates, ClassroomStateTakesItsIdFromTheUrl) {
    // The id arrives percent-encoded and must come out decoded, a%20b as "a b". The last argument,
    // true, is what isReload answers.
    ZQClassRoomState state("https://p.example/classroom.html?nativeType=0&classroom_id=a%20b", nullptr,
                           nullptr, true);
    EXPECT_TRUE(state.isClassroom());
    EXPECT_EQ(state.roomId(), "a b");
    EXPECT_TRUE(state.isReload());
    ZQStudentHomeState home("https://p.example/students/home", nullptr, nullptr);
    EXPECT_FALSE(home.isClassroom());
    EXPECT_TRUE(home.roomId().isEmpty());
}

TEST(WebLogin, LoginAndLogoutOfThePage) {
    auto& user = ZQUserManager::sharedManager();
    // The manager is shared by the whole process, so a login left by an earlier test is cleared
    // before anything is counted.
    user.logout();
    int posted = 0;
    // Declared after the counter and so destroyed before it; the observer registered with this
    // object refers to that counter.
    QObject context;
    ZQNotificationCenter::defaultCenter().addObserver(ZQUserManager::LoginNotification, &context,
                                                      [&](const ZQNotification&) { ++posted; });

    // An empty token must neither count as a login nor notify anyone. The real login below then
    // brings the count to exactly one.
    user.loginWithAuthToken(QString());
    EXPECT_FALSE(ZQUserManager::isWebLogin());
    EXPECT_EQ(posted, 0);

    user.loginWithAuthToken("tok==");
    EXPECT_TRUE(ZQUserManager::isWebLogin());
    EXPECT_EQ(user.authToken(), "tok==");
    EXPECT_EQ(ZQRequestManager::sharedManager().getToken(), "tok==");
    EXPECT_EQ(posted, 1);

    // Set by hand because the login with a token is not expected to supply an id here; without it
    // the final check for 0 could not show that logout resets it.
    user.setUserId(12);
    user.logout();
    EXPECT_FALSE(ZQUserManager::isWebLogin());
    EXPECT_TRUE(user.authToken().isEmpty());
    EXPECT_TRUE(ZQRequestManager::sharedManager().getToken().isEmpty());
    EXPECT_EQ(user.userId(), 0u);
}

} // namespace

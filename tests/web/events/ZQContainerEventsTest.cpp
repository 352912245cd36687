// The container page events: the application data, the handler list and their parameters.
#include "network/device/ZQDeviceInfo.h"
#include "web/events/container/ZQAppBaseDataEvent.h"
#include "web/events/container/ZQJSBigScaleListEvent.h"
#include "web/events/container/ZQJSIMEvent.h"
#include "web/events/container/ZQJSOpenUrlEvent.h"
#include "web/events/container/ZQNativeSupportAllEvent.h"

#include <QJsonArray>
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
    // Asked twice so that the two answers can be compared: an id made anew for each call would
    // differ between them.
    const QJsonObject first = ZQAppBaseDataEvent::appBaseData();
    const QJsonObject second = ZQAppBaseDataEvent::appBaseData();
    EXPECT_EQ(first.value("vs").toString(), ZQDeviceInfo::appVersionString());
    EXPECT_EQ(first.value("vn").toString(), ZQDeviceInfo::buildAppVersionString());
    // vc is checked against the vn of the same answer, so the test holds for whatever version the
    // build carries.
    EXPECT_EQ(first.value("vc").toInteger(), ZQAppBaseDataEvent::versionCode(first.value("vn").toString()));
    // Not a fresh random id per answer: the one the device information keeps.
    EXPECT_FALSE(first.value("device_id").toString().isEmpty());
    EXPECT_EQ(first.value("device_id"), second.value("device_id"));
    EXPECT_EQ(first.value("device_id").toString(), ZQDeviceInfo::deviceUDID());
}

TEST(SupportAllEvents, ListsEveryNameInOrderWithTheTypesOfTheFive) {
    // getAppEnv has no known types and must come back with its name alone, without an empty params
    // member. The other five get their types added, and the array comparison also fixes the order
    // of the input.
    const QJsonArray list = ZQNativeSupportAllEvent::supportAllEvents(
        {"getAppEnv", "testDevice", "deviceList", "selectDevice", "playMedia", "openUrl"});
    // Shared by deviceList and selectDevice; testDevice takes network in addition, so its list is
    // written out separately.
    const QJsonArray devices{"microphone", "camera", "speaker"};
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
    // The type is given in capitals and expected back in capitals: decoding does not fold case, so
    // whoever reads the field has to deal with it.
    open.params = QJsonObject{{"url", "https://a.example/x?y=1"}, {"type", "BROWSER"}};
    open.decodeParams();
    EXPECT_EQ(open.url, "https://a.example/x?y=1");
    EXPECT_EQ(open.type, "BROWSER");

    ZQJSIMEvent im;
    // The space in the url must survive decoding unescaped. scaleHeight is a text that is no
    // number and so ends as 0, without spoiling scaleWidth beside it.
    im.params = QJsonObject{{"url", "https://im.example/a b"}, {"scaleWidth", 0.5}, {"scaleHeight", "x"}};
    im.decodeParams();
    EXPECT_EQ(im.url, "https://im.example/a b");
    EXPECT_DOUBLE_EQ(im.scaleWidth, 0.5);
    EXPECT_DOUBLE_EQ(im.scaleHeight, 0);
    // Parameters that are an array instead of an object must leave the fields at their defaults,
    // even though the array holds a url.
    ZQJSIMEvent notObject;
    notObject.params = QJsonArray{"https://im.example"};
    notObject.decodeParams();
    EXPECT_TRUE(notObject.url.isEmpty());

    ZQJSBigScaleListEvent scale;
    scale.params = QJsonObject{{"urlSuffixs", QJsonArray{"a.html", "b.html"}}};
    scale.decodeParams();
    EXPECT_EQ(scale.urlSuffixs, QStringList({"a.html", "b.html"}));

    // Looks for each wire name among the registered classes, so an event whose registration is
    // lost fails here. The check does not stop the loop, and one run therefore reports every
    // missing name.
    for (const QString& name :
         {"getAppEnv", "eventList", "returnToList", "openUrl", "cardRoomClient", "backFromClassroom",
          "clientOpenImSys", "bigScaleList", "trITtest", "networkSpeed"}) {
        bool found = false;
        for (const QString& cls : ZQJSEventClass::registeredClassNames())
            found = found || ZQJSEventClass::named(cls)->eventKey == name;
        EXPECT_TRUE(found) << name.toStdString();
    }
}

} // namespace

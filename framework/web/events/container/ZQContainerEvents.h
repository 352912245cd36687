#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/events/catalogue/ZQJSEventCoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// The application's own data a page asks for: versions and the device id.
class ZQAppBaseDataEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("getAppEnv")
public:
    // {"vc", "vn", "vs", "device_id"}, made afresh on each call.
    static QJsonObject appBaseData();
    // The build number packed one part per byte, the first part highest.
    static qint64 versionCode(const QString& buildNumber);
};

// The list of handlers the client has registered, as a page asks for it.
class ZQNativeSupportAllEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("eventList")
public:
    // One entry per handler name, in the given order.
    static QJsonArray supportAllEvents(const QStringList& names);
};

// The page wants to go back to its list.
class ZQJSBackEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("returnToList")
};

// Opens a link in the user's browser ("browser") or in the client ("app").
class ZQJSOpenUrlEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("openUrl")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString type MEMBER type)
public:
    QString url;
    QString type;
};

// The page asks the client to quit.
class ZQJSExitApplicationEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("cardRoomClient")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QString action MEMBER action)
public:
    QString action;
};

// The page asks whether the user has just come back from a classroom.
class ZQJSExitClassroomEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("backFromClassroom")
    Q_PROPERTY(qint64 isFromClassroom MEMBER isFromClassroom)
public:
    qint64 isFromClassroom = 0;
};

// Opens the chat system's page.
class ZQJSIMEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("clientOpenImSys")
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(double scaleWidth MEMBER scaleWidth)
    Q_PROPERTY(double scaleHeight MEMBER scaleHeight)
public:
    QString url;
    double scaleWidth = 0;
    double scaleHeight = 0;

    // Only an object fills the fields; the URL is taken as the page sent it.
    void decodeParams() override;
};

// The page suffixes that get the wide window.
class ZQJSBigScaleListEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("bigScaleList")
    ZQ_JS_CODING({.decoding = ZQJSEventCoding::Decoding::ByObject})
    Q_PROPERTY(QStringList urlSuffixs MEMBER urlSuffixs)
public:
    QStringList urlSuffixs;
};

// The teacher's machine test.
class ZQTrItTestEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("trITtest")
};

// The teacher's speed test.
class ZQTrNetworkSpeedEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("networkSpeed")
};

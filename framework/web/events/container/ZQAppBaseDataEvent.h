#pragma once

#include "web/bridge/ZQJSBridgeEvent.h"

#include <QJsonObject>
#include <QSettings>

// The application's own data a page asks for: versions and the device id.
class ZQAppBaseDataEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("getAppEnv")
public:
    // {"vc", "vn", "vs", "device_id"}, made afresh on each call; the device
    // id is the one the user defaults keep.
    static QJsonObject appBaseData(QSettings& userDefaults);
    // The build number packed one part per byte, the first part highest.
    static qint64 versionCode(const QString& buildNumber);
};

#pragma once

#include <QSize>
#include <QString>

class ZQLocationManager;

// The network watch's last delays to the public hosts, in milliseconds.
struct ZQQosPingDelays {
    double qq = 0, baidu = 0, facebook = 0, google = 0;
};

// What the common fields of every record are read from. Records are made on
// any thread, so every answer must be safe to read from any thread.
class ZQQosContext {
public:
    virtual ~ZQQosContext() = default;
    // 0 when nobody is logged in.
    virtual quint64 userId() const = 0;
    virtual bool isTeacher() const = 0;
    // Empty outside a classroom.
    virtual QString classroomId() const = 0;
    virtual ZQQosPingDelays pingDelays() const = 0;
    // Server-corrected Unix time in milliseconds.
    virtual qint64 timestamp() const = 0;
    virtual const ZQLocationManager& location() const = 0;
    // The browser's user agent as the web container registered it for the run;
    // empty until a container has.
    virtual QString userAgent() const = 0;
    // The main screen's size in points. Screens may only be asked on the main
    // thread, so this is a value read there and kept; empty without a screen.
    virtual QSize screenSize() const = 0;
    // The device's id as the user defaults keep it (ZQDeviceInfo::deviceUDID).
    virtual QString deviceId() const = 0;
};

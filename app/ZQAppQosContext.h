#pragma once

#include "network/qos/ZQQosContext.h"

#include <QMutex>
#include <QObject>
#include <QSize>
#include <functional>

class ZQClassroomContext;
class QScreen;
class QSettings;
class ZQTimeNow;
class ZQUserManager;

// The common fields of the program's QoS records: the logged-in user, the
// classroom context's classroom id, the server time, the location holder, the
// network watch's delays, the user agent the web container registers, the
// main screen's size and the device id of the user defaults.
class ZQAppQosContext : public ZQQosContext {
public:
    using PingDelaysSource = std::function<ZQQosPingDelays()>;

    // The delays are asked for at every record; the watch is made after the
    // records' sink it reports to, so the source may give none at first.
    // Made on the main thread, where the screen is read from then on; the
    // device id is read from the user defaults there too, once.
    ZQAppQosContext(const ZQUserManager& user, const ZQClassroomContext& classroom, const ZQTimeNow& time,
                    const ZQLocationManager& location, QSettings& userDefaults, PingDelaysSource pingDelays);

    quint64 userId() const override;
    bool isTeacher() const override;
    QString classroomId() const override;
    ZQQosPingDelays pingDelays() const override;
    qint64 timestamp() const override;
    const ZQLocationManager& location() const override { return m_location; }
    QString userAgent() const override;
    QSize screenSize() const override;
    QString deviceId() const override { return m_deviceId; }

private:
    void followPrimaryScreen(QScreen* screen);
    void keepScreenSize(QScreen* screen);

    const ZQUserManager& m_user;
    const ZQClassroomContext& m_classroom;
    const ZQTimeNow& m_time;
    const ZQLocationManager& m_location;
    PingDelaysSource m_pingDelays;
    const QString m_deviceId;
    // Records are made on engine threads too; they read the size kept here.
    mutable QMutex m_screenMutex;
    QSize m_screenSize;
    // Ends the screen connections with the context.
    QObject m_screenWatch;
    QMetaObject::Connection m_geometryConnection;
};

#pragma once

#include "network/qos/ZQQosContext.h"

#include <QMutex>
#include <QObject>
#include <QSize>
#include <functional>

class ZQClassroomContext;
class QScreen;
class ZQTimeNow;
class ZQUserManager;

// The common fields of the program's QoS records: the logged-in user, the
// The common fields of the program's QoS records: the logged-in user, the
// classroom context's classroom id, the server time, the location holder, the
// network watch's delays, the user agent the web container registers and the
// main screen's size.
class ZQAppQosContext : public ZQQosContext {
public:
    using PingDelaysSource = std::function<ZQQosPingDelays()>;

    // The delays are asked for at every record; the watch is made after the
    // records' sink it reports to, so the source may give none at first.
    // Made on the main thread, where the screen is read from then on.
    ZQAppQosContext(const ZQUserManager& user, const ZQClassroomContext& classroom, const ZQTimeNow& time,
                    const ZQLocationManager& location, PingDelaysSource pingDelays);

    quint64 userId() const override;
    bool isTeacher() const override;
    QString classroomId() const override;
    ZQQosPingDelays pingDelays() const override;
    qint64 timestamp() const override;
    const ZQLocationManager& location() const override { return m_location; }
    QString userAgent() const override;
    QSize screenSize() const override;

private:
    void followPrimaryScreen(QScreen* screen);
    void keepScreenSize(QScreen* screen);

    const ZQUserManager& m_user;
    const ZQClassroomContext& m_classroom;
    const ZQTimeNow& m_time;
    const ZQLocationManager& m_location;
    PingDelaysSource m_pingDelays;
    // Records are made on engine threads too; they read the size kept here.
    mutable QMutex m_screenMutex;
    QSize m_screenSize;
    // Ends the screen connections with the context.
    QObject m_screenWatch;
    QMetaObject::Connection m_geometryConnection;
};

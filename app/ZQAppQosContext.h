#pragma once

#include "network/qos/ZQQosContext.h"

#include <functional>

class ZQClassroomContext;
class ZQTimeNow;
class ZQUserManager;

// The common fields of the program's QoS records: the logged-in user, the
// classroom context's classroom id, the server time, the location holder and
// the network watch's delays.
class ZQAppQosContext : public ZQQosContext {
public:
    using PingDelaysSource = std::function<ZQQosPingDelays()>;

    // The delays are asked for at every record; the watch is made after the
    // records' sink it reports to, so the source may give none at first.
    ZQAppQosContext(const ZQUserManager& user, const ZQClassroomContext& classroom, const ZQTimeNow& time,
                    const ZQLocationManager& location, PingDelaysSource pingDelays);

    quint64 userId() const override;
    bool isTeacher() const override;
    QString classroomId() const override;
    ZQQosPingDelays pingDelays() const override;
    qint64 timestamp() const override;
    const ZQLocationManager& location() const override { return m_location; }

private:
    const ZQUserManager& m_user;
    const ZQClassroomContext& m_classroom;
    const ZQTimeNow& m_time;
    const ZQLocationManager& m_location;
    PingDelaysSource m_pingDelays;
};

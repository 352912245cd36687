#include "ZQAppQosContext.h"

#include "classroom/context/ZQClassroomContext.h"
#include "network/time/ZQTimeNow.h"
#include "session/ZQUserManager.h"

ZQAppQosContext::ZQAppQosContext(const ZQUserManager& user, const ZQClassroomContext& classroom,
                                 const ZQTimeNow& time, const ZQLocationManager& location,
                                 PingDelaysSource pingDelays)
    : m_user(user)
    , m_classroom(classroom)
    , m_time(time)
    , m_location(location)
    , m_pingDelays(std::move(pingDelays)) {}

quint64 ZQAppQosContext::userId() const {
    return m_user.userId();
}

bool ZQAppQosContext::isTeacher() const {
    return m_user.isTeacher();
}

QString ZQAppQosContext::classroomId() const {
    return m_classroom.classroomId();
}

ZQQosPingDelays ZQAppQosContext::pingDelays() const {
    return m_pingDelays();
}

qint64 ZQAppQosContext::timestamp() const {
    return m_time.correctedTimestamp();
}

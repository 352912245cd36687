/*
 * Supplies the common fields of QoS records, most of them by asking the referenced objects at the
 * moment of the call. The device id and the screen size are kept copies instead. Screen signals
 * update the size under a mutex, and screenSize() reads it under the same mutex.
 */
#include "ZQAppQosContext.h"

#include "classroom/context/ZQClassroomContext.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/time/ZQTimeNow.h"
#include "platform/settings/ZQRegisteredDefaults.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "session/ZQUserManager.h"

#include <QGuiApplication>
#include <QScreen>

ZQAppQosContext::ZQAppQosContext(const ZQUserManager& user, const ZQClassroomContext& classroom,
                                 const ZQTimeNow& time, const ZQLocationManager& location,
                                 QSettings& userDefaults, PingDelaysSource pingDelays)
    : m_user(user)
    , m_classroom(classroom)
    , m_time(time)
    , m_location(location)
    , m_pingDelays(std::move(pingDelays))
    , m_deviceId(ZQDeviceInfo::deviceUDID(userDefaults)) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // With no QGuiApplication there is no screen to follow, and the size stays the invalid default
    // QSize, -1 by -1.
    if (!application)
        return;
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, &m_screenWatch,
                     [this](QScreen* screen) { followPrimaryScreen(screen); });
    // The signal tells only of later changes, so the present screen is taken up by hand.
    followPrimaryScreen(QGuiApplication::primaryScreen());
}

void ZQAppQosContext::followPrimaryScreen(QScreen* screen) {
    // Only the primary screen's size is reported; the previous one is no longer followed.
    QObject::disconnect(m_geometryConnection);
    if (screen)
        m_geometryConnection = QObject::connect(screen, &QScreen::geometryChanged, &m_screenWatch,
                                                [this, screen] { keepScreenSize(screen); });
    // A newly followed screen has not emitted geometryChanged, so its size is read at once. A null
    // screen stores an invalid size.
    keepScreenSize(screen);
}

void ZQAppQosContext::keepScreenSize(QScreen* screen) {
    // The screen is read before locking, so the lock covers just the copy. Qt gives
    // device-independent pixels: a 2560 by 1440 panel at scale 2 is kept as 1280 by 720.
    const QSize size = screen ? screen->geometry().size() : QSize();
    QMutexLocker locker(&m_screenMutex);
    m_screenSize = size;
}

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

QString ZQAppQosContext::userAgent() const {
    return ZQRegisteredDefaults::value(QLatin1String(ZQUserDefaultsKeys::WebUserAgent)).toString();
}

QSize ZQAppQosContext::screenSize() const {
    QMutexLocker locker(&m_screenMutex);
    return m_screenSize;
}

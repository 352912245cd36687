#pragma once

#include "FakePinger.h"
#include "FakeReachabilityMonitor.h"
#include "http/ZQRequestManager.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQLocationManager.h"
#include "network/preclass/ZQPreClassTestContext.h"
#include "network/qos/ZQQosContext.h"
#include "network/qos/ZQQosEvent.h"
#include "network/qos/ZQQosSink.h"
#include "network/route/ZQSwitchRoute.h"
#include "platform/keychain/ZQMemorySecretStore.h"
#include "platform/notifications/ZQNotificationCenter.h"
#include "platform/rtc/ZQRtcSharedEngines.h"
#include "session/ZQUserManager.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>

// The QoS context of a test: the environment's user, a classroom id, delays,
// a user agent and a screen size the test sets, and the local clock.
class TestQosContext : public ZQQosContext {
public:
    TestQosContext(const ZQUserManager& user, const ZQLocationManager& location, QSettings& userDefaults)
        : m_user(user)
        , m_location(location)
        , m_deviceId(ZQDeviceInfo::deviceUDID(userDefaults)) {}

    quint64 userId() const override { return m_user.userId(); }
    bool isTeacher() const override { return m_user.isTeacher(); }
    QString classroomId() const override {
        QMutexLocker locker(&m_mutex);
        return m_classroomId;
    }
    ZQQosPingDelays pingDelays() const override {
        QMutexLocker locker(&m_mutex);
        return m_pingDelays;
    }
    qint64 timestamp() const override { return QDateTime::currentMSecsSinceEpoch(); }
    const ZQLocationManager& location() const override { return m_location; }
    QString deviceId() const override { return m_deviceId; }
    QString userAgent() const override {
        QMutexLocker locker(&m_mutex);
        return m_userAgent;
    }
    QSize screenSize() const override {
        QMutexLocker locker(&m_mutex);
        return m_screenSize;
    }

    void setClassroomId(const QString& id) {
        QMutexLocker locker(&m_mutex);
        m_classroomId = id;
    }
    void setPingDelays(const ZQQosPingDelays& delays) {
        QMutexLocker locker(&m_mutex);
        m_pingDelays = delays;
    }
    void setUserAgent(const QString& agent) {
        QMutexLocker locker(&m_mutex);
        m_userAgent = agent;
    }
    void setScreenSize(const QSize& size) {
        QMutexLocker locker(&m_mutex);
        m_screenSize = size;
    }

private:
    const ZQUserManager& m_user;
    const ZQLocationManager& m_location;
    const QString m_deviceId;
    mutable QMutex m_mutex;
    QString m_classroomId;
    ZQQosPingDelays m_pingDelays;
    // What a web container would have registered, and a common laptop screen.
    QString m_userAgent =
        QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36 Tandeo/1.0.0/Mac");
    QSize m_screenSize{1440, 900};
};

// A QoS sink that keeps what it is handed: application and classroom records
// by sub-event, and the records components made themselves.
class RecordingQosSink : public ZQQosSink {
public:
    struct Entry {
        enum Kind { Application, Classroom } kind;
        QString subEvent;
        QJsonObject params;
    };

    explicit RecordingQosSink(const ZQQosContext& context)
        : m_context(context) {}

    void recordQoSEvent(const QString& subEvent, const QJsonObject& params) override {
        QMutexLocker locker(&m_mutex);
        m_entries.append({Entry::Application, subEvent, params});
    }
    void recordClassEvent(const QString& subEvent, const QJsonObject& params) override {
        QMutexLocker locker(&m_mutex);
        m_entries.append({Entry::Classroom, subEvent, params});
    }
    void recordEvent(const ZQQosEventPtr& event) override {
        {
            QMutexLocker locker(&m_mutex);
            m_events.append(event);
        }
        if (onEvent)
            onEvent(event);
    }
    const ZQQosContext& context() const override { return m_context; }

    // Told of every record handed over whole, as it comes.
    std::function<void(const ZQQosEventPtr&)> onEvent;

    QList<Entry> entries() const {
        QMutexLocker locker(&m_mutex);
        return m_entries;
    }
    // The application and classroom records as (sub-event, fields).
    QList<QPair<QString, QVariantMap>> subEvents() const {
        QList<QPair<QString, QVariantMap>> list;
        for (const Entry& entry : entries())
            list << qMakePair(entry.subEvent, entry.params.toVariantMap());
        return list;
    }
    // The records handed over whole; none stands for a record that could not be made.
    QList<ZQQosEventPtr> events() const {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }
    void clear() {
        QMutexLocker locker(&m_mutex);
        m_entries.clear();
        m_events.clear();
    }

private:
    const ZQQosContext& m_context;
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
    QList<ZQQosEventPtr> m_events;
};

// The program's process-wide objects for one test case, made of fakes where
// the real ones would reach outside the test (reachability, QoS records), so
// that cases share nothing. The sender, the user and the route are real;
// tests point the settings at the local platform before making one.
class ZQTestEnvironment {
public:
    // The user's stores in a folder of the case's own, secrets in memory.
    ZQTestEnvironment()
        : ZQTestEnvironment(QString(), nullptr) {}
    // The user's stores in the given folder with the given secrets, so that a
    // second environment on them is the next run of the program.
    ZQTestEnvironment(const QString& storeFolder, ZQSecretStore& secrets)
        : ZQTestEnvironment(storeFolder, &secrets) {}
    ZQTestEnvironment(const ZQTestEnvironment&) = delete;
    ZQTestEnvironment& operator=(const ZQTestEnvironment&) = delete;

    // Logs a user in by id and role, without a page.
    void login(quint64 userId, ZQUserManager::UserType type) {
        user.setUid(userId);
        user.setUserType(type);
    }
    // A logged-in student in a classroom, as every kind of record needs.
    void loginInClassroom() {
        login(4242, ZQUserManager::Student);
        qosContext.setClassroomId(QStringLiteral("room-77"));
    }

private:
    ZQTestEnvironment(const QString& storeFolder, ZQSecretStore* secrets)
        : storeFolder(storeFolder.isEmpty() ? m_ownFolder.path() : storeFolder)
        , secrets(secrets ? *secrets : m_ownSecrets) {}

    QTemporaryDir m_ownFolder;
    ZQMemorySecretStore m_ownSecrets;

public:
    // The user's stores: the user defaults file and the property lists of the folder, and the secrets.
    const QString storeFolder;
    QSettings userDefaults{storeFolder + QStringLiteral("/defaults.ini"), QSettings::IniFormat};
    ZQSecretStore& secrets;
    ZQPlistStorage plists{storeFolder + QStringLiteral("/UserStorage")};
    ZQUserManager::Stores userStores() { return {userDefaults, secrets, plists}; }

    ZQNotificationCenter notifications;
    ZQRequestManager sender;
    ZQUserManager user{sender, notifications, userStores()};
    FakeReachabilityMonitor reachability;
    ZQLocationManager location;
    TestQosContext qosContext{user, location, userDefaults};
    RecordingQosSink qos{qosContext};
    ZQSwitchRoute route{ZQSwitchRoute::configuredHosts(), notifications, qos};
    // A ping tool that answers at once without a reply.
    std::shared_ptr<FakePinger> pinger =
        std::make_shared<FakePinger>([](const ZQPingRequest&) { return FakePinger::output(QString()); });
    ZQPreClassTestContext preClassTest{sender, pinger, location, user};
    // The media engines' meeting place and the vendor faces' shared engines.
    ZQRtcSharedEngines rtcEngines;
};

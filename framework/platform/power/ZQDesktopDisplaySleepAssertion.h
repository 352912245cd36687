#pragma once

#include "ZQDisplaySleepAssertion.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QMap>
#include <QObject>

class QDBusPendingCallWatcher;

// The Linux desktop's ways of keeping the display awake, over D-Bus: first the
// session's screen saver (org.freedesktop.ScreenSaver Inhibit / UnInhibit),
// then the login manager's idle inhibitor (org.freedesktop.login1, held as
// long as the file descriptor it hands out stays open). The calls do not
// wait: create answers at once and the desktop's answers are taken as they
// come; where neither service answers, a log line says so and the assertion
// holds nothing. What is still held goes at destruction; the desktop also
// drops it when the process ends.
class ZQDesktopDisplaySleepAssertion : public ZQDisplaySleepAssertion {
public:
    // The name the desktop shows as the application holding the assertion.
    static constexpr const char* ApplicationName = "Tandeo";

    // A bus that is not connected is skipped. Each service gets timeoutMs to
    // answer.
    ZQDesktopDisplaySleepAssertion(QDBusConnection sessionBus, QDBusConnection systemBus,
                                   int timeoutMs = 2000);
    ~ZQDesktopDisplaySleepAssertion() override;
    ZQDesktopDisplaySleepAssertion(const ZQDesktopDisplaySleepAssertion&) = delete;
    ZQDesktopDisplaySleepAssertion& operator=(const ZQDesktopDisplaySleepAssertion&) = delete;

    // NoAssertion only when no bus is connected at all.
    AssertionID create(const QString& reason) override;
    // An assertion whose service has not answered yet is given back as soon
    // as it answers.
    void release(AssertionID id) override;

    // How many assertions a desktop service holds.
    int heldCount() const;
    // How many assertions wait for a service's answer.
    int pendingCount() const;

private:
    enum class Step { ScreenSaver, Login };
    struct Held {
        bool pending = true;
        quint32 screenSaverCookie = 0;
        QDBusUnixFileDescriptor loginInhibitor; // valid when the login manager holds it
    };

    void ask(AssertionID id, Step step, const QString& reason);
    void answered(AssertionID id, Step step, const QString& reason, QDBusPendingCallWatcher* watcher);
    void unInhibitScreenSaver(quint32 cookie);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    int m_timeoutMs;
    AssertionID m_lastId = NoAssertion;
    QMap<AssertionID, Held> m_held;
    // What the answers of running calls are delivered to; they are dropped once the object is gone.
    QObject m_callContext;
};

#pragma once

#include "ZQDisplaySleepAssertion.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QMap>

// The Linux desktop's ways of keeping the display awake, over D-Bus: first the
// session's screen saver (org.freedesktop.ScreenSaver Inhibit / UnInhibit),
// then the login manager's idle inhibitor (org.freedesktop.login1, held as
// long as the file descriptor it hands out stays open). Where neither answers,
// create logs a line and holds nothing. What is still held goes at
// destruction; the desktop also drops it when the process ends.
class ZQDesktopDisplaySleepAssertion : public ZQDisplaySleepAssertion {
public:
    // The name the desktop shows as the application holding the assertion.
    static constexpr const char* ApplicationName = "Tandeo";

    // A bus that is not connected is skipped. Each call waits at most
    // timeoutMs for its answer.
    ZQDesktopDisplaySleepAssertion(QDBusConnection sessionBus, QDBusConnection systemBus,
                                   int timeoutMs = 2000);
    ~ZQDesktopDisplaySleepAssertion() override;
    ZQDesktopDisplaySleepAssertion(const ZQDesktopDisplaySleepAssertion&) = delete;
    ZQDesktopDisplaySleepAssertion& operator=(const ZQDesktopDisplaySleepAssertion&) = delete;

    AssertionID create(const QString& reason) override;
    void release(AssertionID id) override;

    // How many assertions are held.
    int heldCount() const { return int(m_held.size()); }

private:
    struct Held {
        quint32 screenSaverCookie = 0;
        QDBusUnixFileDescriptor loginInhibitor; // valid when the login manager holds it
    };

    bool inhibitScreenSaver(const QString& reason, Held& held);
    bool inhibitLogin(const QString& reason, Held& held);
    void releaseHeld(const Held& held);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    int m_timeoutMs;
    AssertionID m_lastId = NoAssertion;
    QMap<AssertionID, Held> m_held;
};

#include "ZQDesktopDisplaySleepAssertion.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDisplaySleep, "tandeo.platform.power")

namespace {
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

ZQDesktopDisplaySleepAssertion::ZQDesktopDisplaySleepAssertion(QDBusConnection sessionBus,
                                                               QDBusConnection systemBus, int timeoutMs)
    : m_sessionBus(std::move(sessionBus))
    , m_systemBus(std::move(systemBus))
    , m_timeoutMs(timeoutMs) {}

ZQDesktopDisplaySleepAssertion::~ZQDesktopDisplaySleepAssertion() {
    for (const Held& held : std::as_const(m_held))
        releaseHeld(held);
}

ZQDisplaySleepAssertion::AssertionID ZQDesktopDisplaySleepAssertion::create(const QString& reason) {
    Held held;
    if (!inhibitScreenSaver(reason, held) && !inhibitLogin(reason, held)) {
        qCInfo(lcDisplaySleep) << "the display may sleep during" << reason
                               << ": neither the screen saver nor the login manager answers on D-Bus";
        return NoAssertion;
    }
    // Identifiers of our own, so that a cookie of 0 or a descriptor is never mistaken for none.
    do
        ++m_lastId;
    while (m_lastId == NoAssertion || m_held.contains(m_lastId));
    m_held.insert(m_lastId, held);
    return m_lastId;
}

void ZQDesktopDisplaySleepAssertion::release(AssertionID id) {
    const auto it = m_held.constFind(id);
    if (it == m_held.cend())
        return;
    const Held held = *it;
    m_held.erase(it);
    releaseHeld(held);
}

bool ZQDesktopDisplaySleepAssertion::inhibitScreenSaver(const QString& reason, Held& held) {
    if (!m_sessionBus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverInterface, "Inhibit");
    call << QString::fromLatin1(ApplicationName) << reason;
    const QDBusMessage reply = m_sessionBus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<uint>()) {
        qCDebug(lcDisplaySleep) << "the screen saver keeps nothing awake:" << reply.errorName()
                                << reply.errorMessage();
        return false;
    }
    held.screenSaverCookie = reply.arguments().constFirst().toUInt();
    return true;
}

bool ZQDesktopDisplaySleepAssertion::inhibitLogin(const QString& reason, Held& held) {
    if (!m_systemBus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginInterface, "Inhibit");
    call << QStringLiteral("idle") << QString::fromLatin1(ApplicationName) << reason
         << QStringLiteral("block");
    const QDBusMessage reply = m_systemBus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        qCDebug(lcDisplaySleep) << "the login manager keeps nothing awake:" << reply.errorName()
                                << reply.errorMessage();
        return false;
    }
    const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!descriptor.isValid()) {
        qCDebug(lcDisplaySleep) << "the login manager answered no file descriptor";
        return false;
    }
    held.loginInhibitor = descriptor;
    return true;
}

void ZQDesktopDisplaySleepAssertion::releaseHeld(const Held& held) {
    // The login manager's inhibitor ends when the last copy of its descriptor
    // closes, which the caller's copy going out of scope does.
    if (held.loginInhibitor.isValid())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                                       ScreenSaverInterface, "UnInhibit");
    call << held.screenSaverCookie;
    const QDBusMessage reply = m_sessionBus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qCWarning(lcDisplaySleep) << "the screen saver did not take back its inhibition:" << reply.errorName()
                                  << reply.errorMessage();
}

/*
 * Keeps the display awake by asking desktop services for an inhibition through asynchronous D-Bus
 * calls. create puts a pending entry into m_held and sends the first call; the answer marks the
 * entry as held, leads to a call to the next service, or removes the entry. m_held is thus the
 * record of what is still wanted: release erases the entry, and a later answer that finds none
 * gives the inhibition up. Answers are delivered through the event loop, so an entry stays pending
 * until that runs.
 */
#include "ZQDesktopDisplaySleepAssertion.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <algorithm>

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
    // The login manager's inhibitors end with their descriptors; the screen
    // saver is told, without waiting for its answer.
    for (const Held& held : std::as_const(m_held)) {
        // A pending entry has no cookie to give back yet, and the cookie field means something
        // only when no login descriptor is held.
        if (!held.pending && !held.loginInhibitor.isValid())
            unInhibitScreenSaver(held.screenSaverCookie);
    }
}

ZQDisplaySleepAssertion::AssertionID ZQDesktopDisplaySleepAssertion::create(const QString& reason) {
    if (!m_sessionBus.isConnected() && !m_systemBus.isConnected()) {
        qCInfo(lcDisplaySleep) << "the display may sleep during" << reason << ": no D-Bus to ask";
        return NoAssertion;
    }
    // Identifiers of our own, so that a cookie of 0 or a descriptor is never mistaken for none.
    do
        ++m_lastId;
    while (m_lastId == NoAssertion || m_held.contains(m_lastId));
    // The counter wraps from 4294967295 to 0, so the loop above skips that value and the ids still
    // in use. The entry has to exist before the answer comes, or the answer would count as no
    // longer wanted.
    m_held.insert(m_lastId, Held{});
    // Without a session bus the screen saver step is left out, not tried and failed.
    ask(m_lastId, m_sessionBus.isConnected() ? Step::ScreenSaver : Step::Login, reason);
    return m_lastId;
}

void ZQDesktopDisplaySleepAssertion::release(AssertionID id) {
    const auto it = m_held.find(id);
    if (it == m_held.end())
        return;
    // Copied first, because erasing destroys the entry that the iterator points to.
    const Held held = *it;
    m_held.erase(it);
    // The login manager's inhibitor ends when the last copy of its descriptor
    // closes, which `held` going out of scope does; a pending one is given
    // back when its answer comes and finds it gone.
    if (!held.pending && !held.loginInhibitor.isValid())
        unInhibitScreenSaver(held.screenSaverCookie);
}

int ZQDesktopDisplaySleepAssertion::heldCount() const {
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const Held& held) { return !held.pending; }));
}

// An entry is either pending or held, so the two counts add up to the size of m_held.
int ZQDesktopDisplaySleepAssertion::pendingCount() const {
    return int(m_held.size()) - heldCount();
}

// Sends one service's Inhibit call and returns. The id, step and reason travel with the callback,
// so that answered can find the entry and ask the next service with the same reason.
void ZQDesktopDisplaySleepAssertion::ask(AssertionID id, Step step, const QString& reason) {
    QDBusMessage call;
    QDBusConnection bus = step == Step::ScreenSaver ? m_sessionBus : m_systemBus;
    if (step == Step::ScreenSaver) {
        call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverInterface,
                                              QStringLiteral("Inhibit"));
        call << QString::fromLatin1(ApplicationName) << reason;
    } else {
        call = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginInterface,
                                              QStringLiteral("Inhibit"));
        // In order: what is inhibited, by whom, why, and the mode; \"block\" forbids the idle
        // action where \"delay\" would only postpone it.
        call << QStringLiteral("idle") << QString::fromLatin1(ApplicationName) << reason
             << QStringLiteral("block");
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, m_timeoutMs), &m_callContext);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_callContext,
                     [this, id, step, reason](QDBusPendingCallWatcher* finished) {
                         // Deleted later because the watcher is still emitting its signal and
                         // answered still reads the reply from it.
                         finished->deleteLater();
                         answered(id, step, reason, finished);
                     });
}

void ZQDesktopDisplaySleepAssertion::answered(AssertionID id, Step step, const QString& reason,
                                              QDBusPendingCallWatcher* watcher) {
    const QDBusMessage reply = watcher->reply();
    // False when release came before the answer.
    const bool wanted = m_held.contains(id);
    if (step == Step::ScreenSaver) {
        const QDBusPendingReply<uint> cookie = *watcher;
        // QDBusPendingReply treats a reply of another type as an error, so such a reply leads on
        // to the next service just as a refusal does.
        if (!cookie.isError() && reply.arguments().size() == 1) {
            if (wanted) {
                Held& held = m_held[id];
                held.pending = false;
                held.screenSaverCookie = cookie.value();
            } else {
                // The screen saver granted what was released meanwhile; only the cookie that has
                // just arrived can undo it.
                unInhibitScreenSaver(cookie.value());
            }
            return;
        }
        qCDebug(lcDisplaySleep) << "the screen saver keeps nothing awake:" << reply.errorName()
                                << reply.errorMessage();
    } else {
        const QDBusPendingReply<QDBusUnixFileDescriptor> descriptor = *watcher;
        if (!descriptor.isError() && descriptor.value().isValid()) {
            // When nobody wants it any more, the descriptor is not stored; it closes with the last
            // copy in the reply, which ends the inhibition.
            if (wanted) {
                Held& held = m_held[id];
                held.pending = false;
                held.loginInhibitor = descriptor.value();
            }
            return;
        }
        qCDebug(lcDisplaySleep) << "the login manager keeps nothing awake:" << reply.errorName()
                                << reply.errorMessage();
    }
    // Released while the call ran and refused as well, so there is nothing to undo and no reason
    // to ask further.
    if (!wanted)
        return;
    // The entry stays pending under the same id during the second call, so release works the same
    // in either step.
    if (step == Step::ScreenSaver && m_systemBus.isConnected()) {
        ask(id, Step::Login, reason);
        return;
    }
    // From here on the id is unknown, and releasing it does nothing.
    m_held.remove(id);
    qCInfo(lcDisplaySleep) << "the display may sleep during" << reason
                           << ": neither the screen saver nor the login manager answers on D-Bus";
}

void ZQDesktopDisplaySleepAssertion::unInhibitScreenSaver(quint32 cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                                       ScreenSaverInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    // send only queues the message, so a failure here means it could not be sent; a refusal by the
    // screen saver is not seen.
    if (!m_sessionBus.send(call))
        qCWarning(lcDisplaySleep) << "the screen saver could not be told to take back its inhibition:"
                                  << m_sessionBus.lastError().message();
}

// Keeping the display awake over D-Bus, against a private message bus of the
// reference daemon and a desktop stand-in on dbus-python: the screen saver's
// inhibition first, the login manager's idle inhibitor where there is no
// screen saver, and nothing (with a log line) where neither answers; the
// calls never hold the main thread.
#include "platform/power/ZQDesktopDisplaySleepAssertion.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A process whose output is read line by line.
class Child {
public:
    ~Child() {
        process.kill();
        process.waitForFinished();
    }
    bool start(const QString& program, const QStringList& arguments) {
        process.start(program, arguments);
        return process.waitForStarted();
    }
    // The next line, or an empty one when none comes in time.
    QByteArray nextLine(int timeoutMs = 10000) {
        if (!TestSupport::waitFor([&] { return process.canReadLine(); }, timeoutMs))
            return {};
        return process.readLine().trimmed();
    }
    QJsonObject nextJson(int timeoutMs = 10000) {
        return QJsonDocument::fromJson(nextLine(timeoutMs)).object();
    }
    // Whether a line arrives within the time.
    bool saysMore(int timeoutMs) {
        return TestSupport::waitFor([&] { return process.canReadLine(); }, timeoutMs);
    }

    QProcess process;
};

class DesktopDisplaySleep : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Debian's python3 with python3-dbus and python3-gi, not another one first on the path.
        python = QStringLiteral("/usr/bin/python3");
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0)
            GTEST_SKIP() << "python3-dbus and python3-gi are not installed";
        ASSERT_TRUE(bus.start(daemon, {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                                       QStringLiteral("--nofork"), QStringLiteral("--print-address")}));
        address = QString::fromUtf8(bus.nextLine());
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        for (const QString& name : std::as_const(connections))
            QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection connect() {
        const QString name = QStringLiteral("display-sleep-%1").arg(connections.size());
        connections << name;
        return QDBusConnection::connectToBus(address, name);
    }
    static QDBusConnection noBus() { return QDBusConnection(QStringLiteral("no-such-bus")); }
    void serve(Child& standIn, const char* mode) {
        ASSERT_TRUE(
            standIn.start(python, {TestSupport::fixturePath(QStringLiteral("dbus/display_sleep_stand_in.py")),
                                   address, QLatin1String(mode)}));
        ASSERT_TRUE(standIn.nextJson().value("ready").toBool());
    }

    QString python;
    Child bus;
    QString address;
    QStringList connections;
};

} // namespace

TEST_F(DesktopDisplaySleep, TheScreenSaverIsInhibitedAndTakesItBack) {
    Child desktop;
    serve(desktop, "screensaver");
    QDBusConnection session = connect();
    ASSERT_TRUE(session.isConnected());
    {
        ZQDesktopDisplaySleepAssertion assertion(session, noBus());
        const auto first = assertion.create(QStringLiteral("Tandeo in class"));
        EXPECT_NE(first, ZQDisplaySleepAssertion::NoAssertion);
        EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "Inhibit"},
                                                   {"application", "Tandeo"},
                                                   {"reason", "Tandeo in class"},
                                                   {"cookie", 0}}));
        const auto second = assertion.create(QStringLiteral("Tandeo in class"));
        EXPECT_NE(second, ZQDisplaySleepAssertion::NoAssertion);
        EXPECT_NE(second, first);
        EXPECT_EQ(desktop.nextJson().value("cookie"), 1);
        EXPECT_TRUE(TestSupport::waitFor([&] { return assertion.heldCount() == 2; }));

        // The cookie of 0 goes back as it came.
        assertion.release(first);
        EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "UnInhibit"}, {"cookie", 0}, {"known", true}}));
        // Released twice, or never handed out: nothing is asked.
        assertion.release(first);
        assertion.release(ZQDisplaySleepAssertion::NoAssertion);
        assertion.release(4711);
        EXPECT_FALSE(desktop.saysMore(300));
        EXPECT_EQ(assertion.heldCount(), 1);
    }
    // What is still held goes with the object.
    EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "UnInhibit"}, {"cookie", 1}, {"known", true}}));
}

TEST_F(DesktopDisplaySleep, WithoutAScreenSaverTheLoginManagerHoldsAnIdleInhibitor) {
    Child login;
    serve(login, "login1");
    QDBusConnection bus = connect(); // a session without a screen saver, and the login manager
    ZQDesktopDisplaySleepAssertion assertion(bus, bus);
    const auto first = assertion.create(QStringLiteral("Tandeo in class"));
    ASSERT_NE(first, ZQDisplaySleepAssertion::NoAssertion);
    EXPECT_EQ(login.nextJson(), (QJsonObject{{"call", "Inhibit"},
                                             {"what", "idle"},
                                             {"who", "Tandeo"},
                                             {"why", "Tandeo in class"},
                                             {"mode", "block"},
                                             {"inhibitor", 1}}));
    const auto second = assertion.create(QStringLiteral("Tandeo in class"));
    EXPECT_EQ(login.nextJson().value("inhibitor"), 2);
    // Holding it keeps the descriptor open.
    EXPECT_FALSE(login.saysMore(300));

    assertion.release(second);
    EXPECT_EQ(login.nextJson(), (QJsonObject{{"call", "released"}, {"inhibitor", 2}}));
    assertion.release(first);
    EXPECT_EQ(login.nextJson(), (QJsonObject{{"call", "released"}, {"inhibitor", 1}}));
    EXPECT_EQ(assertion.heldCount(), 0);
}

TEST_F(DesktopDisplaySleep, WhereNeitherAnswersNothingIsHeld) {
    QDBusConnection empty = connect(); // a bus on which nobody serves
    const struct {
        const char* name;
        QDBusConnection session;
        QDBusConnection system;
    } cases[] = {
        {"no bus at all", noBus(), noBus()},
        {"buses without the services", empty, empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZQDesktopDisplaySleepAssertion assertion(c.session, c.system);
        const auto id = assertion.create(QStringLiteral("Tandeo in class"));
        // Buses are asked; without any there is nobody to ask.
        EXPECT_EQ(id == ZQDisplaySleepAssertion::NoAssertion, !c.session.isConnected());
        EXPECT_TRUE(TestSupport::waitFor([&] { return assertion.pendingCount() == 0; }));
        EXPECT_EQ(assertion.heldCount(), 0);
        assertion.release(id);
    }
}

// Class entry asks while the page waits: a desktop that takes its time holds
// nothing up, the assertion holds once it answers, and one given up before
// the answer goes back when the answer comes.
TEST_F(DesktopDisplaySleep, ASlowDesktopNeverHoldsTheMainThread) {
    Child desktop;
    serve(desktop, "slow-screensaver");
    QDBusConnection session = connect();
    ZQDesktopDisplaySleepAssertion assertion(session, session, 5000);
    QElapsedTimer clock;
    clock.start();
    const auto kept = assertion.create(QStringLiteral("Tandeo in class"));
    const auto dropped = assertion.create(QStringLiteral("Tandeo in class"));
    EXPECT_LT(clock.elapsed(), 200);
    ASSERT_NE(kept, ZQDisplaySleepAssertion::NoAssertion);
    ASSERT_NE(dropped, ZQDisplaySleepAssertion::NoAssertion);
    EXPECT_EQ(assertion.pendingCount(), 2);
    assertion.release(dropped);
    EXPECT_EQ(desktop.nextJson().value("call"), "Inhibit");
    EXPECT_EQ(desktop.nextJson().value("call"), "Inhibit");
    // The main thread goes on turning while the desktop thinks.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(20);
    ASSERT_TRUE(TestSupport::waitFor([&] { return assertion.heldCount() == 1; }, 10000));
    EXPECT_GE(turns, 20);
    EXPECT_EQ(assertion.pendingCount(), 0);
    EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "answered"}, {"cookie", 0}}));
    EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "answered"}, {"cookie", 1}}));
    EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "UnInhibit"}, {"cookie", 1}, {"known", true}}));
    assertion.release(kept);
    EXPECT_EQ(desktop.nextJson(), (QJsonObject{{"call", "UnInhibit"}, {"cookie", 0}, {"known", true}}));
}

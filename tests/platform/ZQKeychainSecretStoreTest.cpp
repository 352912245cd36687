// The secret store without a desktop secret service, as on a build machine:
// the token lives for the run and is written to no file. And with the
// desktop's own secret service (GNOME Keyring on a private message bus) that
// is slow to answer: a later login is still kept in it.
#include "platform/keychain/ZQKeychainSecretStore.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

// GLib names a member "signals", which Qt spells as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// Points the home and the desktop's data folders at a folder of the test's own
// and hides any session bus, for the test's lifetime.
class ScopedHome {
public:
    ScopedHome() {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", folder.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (folder.path() + "/.local/share").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (folder.path() + "/.config").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (folder.path() + "/.cache").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.path().toLocal8Bit() + "/no-bus");
    }
    ~ScopedHome() {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }
    // The files under the home that hold the text.
    QStringList filesHolding(const QByteArray& text) const {
        QStringList holding;
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                holding << file.fileName();
        }
        return holding;
    }

    QTemporaryDir folder;

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

TEST(KeychainSecretStore, WithoutSecretServiceKeepsTheTokenInMemoryOnly) {
    ScopedHome home;
    const QByteArray token = "unique-token-7f3a91";
    {
        ZQKeychainSecretStore store(QStringLiteral("TandeoTest"), 2000);
        EXPECT_FALSE(store.read("TANDEO_USERINFO_TOKEN"));
        EXPECT_TRUE(store.isInMemoryOnly());
        // Held in memory only, the write has ended when it returns.
        store.write("TANDEO_USERINFO_TOKEN", token);
        EXPECT_EQ(store.read("TANDEO_USERINFO_TOKEN"), QString::fromLatin1(token)) << "the run keeps it";
        store.remove("TANDEO_USERINFO_TOKEN");
        EXPECT_FALSE(store.read("TANDEO_USERINFO_TOKEN"));
        store.write("TANDEO_USERINFO_TOKEN", token);
    }
    // A store that writes first learns of the missing service from the write.
    {
        ZQKeychainSecretStore store(QStringLiteral("TandeoTest"), 2000);
        store.write("TANDEO_USERINFO_TOKEN", token);
        EXPECT_TRUE(TestSupport::waitFor([&] { return store.isInMemoryOnly(); }, 5000));
        EXPECT_EQ(store.read("TANDEO_USERINFO_TOKEN"), QString::fromLatin1(token));
    }
    EXPECT_EQ(home.filesHolding(token), QStringList());
    ZQKeychainSecretStore next(QStringLiteral("TandeoTest"), 2000);
    EXPECT_FALSE(next.read("TANDEO_USERINFO_TOKEN")) << "nothing lasts past the run";
}

// A private message bus with GNOME Keyring's secret service on it, its login
// collection unlocked, for the test's lifetime; the process's own bus is this
// one meanwhile.
class PrivateKeyring {
public:
    ~PrivateKeyring() {
        // The keychain's bus connection (GLib's, shared by the process) is let
        // go first: one whose bus vanishes would end the process.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_close_sync(shared, nullptr, nullptr);
            g_object_unref(shared);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("private-keyring"));
        for (QProcess* process : {&keyring, &bus}) {
            ::kill(pid_t(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished();
        }
    }
    // Empty when all runs, else what is missing.
    QString start() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty() || keyringDaemon.isEmpty())
            return QStringLiteral("dbus-daemon and gnome-keyring-daemon are needed");
        bus.start(daemon, {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                           QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!TestSupport::waitFor([&] { return bus.canReadLine(); }))
            return QStringLiteral("the message bus did not start");
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        keyring.start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                      QStringLiteral("--components=secrets")});
        keyring.write("login password");
        keyring.closeWriteChannel();
        QDBusConnection probe =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("private-keyring"));
        const QString service = QStringLiteral("org.freedesktop.secrets");
        const bool ready = TestSupport::waitFor([&] {
            if (!probe.interface()->isServiceRegistered(service))
                return false;
            QDBusInterface collection(service, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                      QStringLiteral("org.freedesktop.Secret.Collection"), probe);
            const QVariant locked = collection.property("Locked");
            return locked.isValid() && !locked.toBool();
        });
        return ready ? QString() : QStringLiteral("the keyring did not open its login collection");
    }
    // The service stops answering, as a keyring busy with something else does.
    void pause() { ::kill(pid_t(keyring.processId()), SIGSTOP); }
    void resume() { ::kill(pid_t(keyring.processId()), SIGCONT); }

private:
    QProcess bus;
    QProcess keyring;
};

TEST(KeychainSecretStore, AServiceThatWasSlowToAnswerKeepsALaterLogin) {
    ScopedHome home;
    PrivateKeyring keyring;
    const QString problem = keyring.start();
    if (!problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    const QString account = QStringLiteral("TANDEO_USERINFO_TOKEN");
    const QString token = QStringLiteral("unique-token-52c8e0");

    ZQKeychainSecretStore store(QStringLiteral("TandeoTest"), 500);
    keyring.pause();
    EXPECT_FALSE(store.read(account));
    EXPECT_FALSE(store.isInMemoryOnly());
    keyring.resume();
    // The login of the run, later on: the service has it, and a store of the
    // next run reads it there.
    store.write(account, token);
    ZQKeychainSecretStore next(QStringLiteral("TandeoTest"), 5000);
    EXPECT_TRUE(TestSupport::waitFor([&] { return next.read(account) == token; }));
    EXPECT_FALSE(next.isInMemoryOnly());
    EXPECT_EQ(home.filesHolding(token.toUtf8()), QStringList()) << "kept in the clear";
}

} // namespace

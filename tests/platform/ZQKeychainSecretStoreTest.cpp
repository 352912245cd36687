// The secret store without a desktop secret service, as on a build machine:
// the token lives for the run and is written to no file.
#include "platform/keychain/ZQKeychainSecretStore.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
        store.write("TANDEO_USERINFO_TOKEN", token);
        // A span for the write to end in: the run keeps the token all the same.
        QTest::qWait(200);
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

} // namespace

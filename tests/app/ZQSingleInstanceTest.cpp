#include "ZQSingleInstance.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(ZQSingleInstanceMessage, isAJsonArrayOfTextsAndNothingElse) {
    const struct {
        QByteArray message;
        std::optional<QStringList> arguments;
    } cases[] = {
        {R"(["tandeo://open?token=a","x"])", QStringList{"tandeo://open?token=a", "x"}},
        {"[]", QStringList{}},
        {R"(["a",1])", std::nullopt},
        {R"({"a":"b"})", std::nullopt},
        {"tandeo://open", std::nullopt},
        {"\x00\xff\xfe", std::nullopt},
        {"", std::nullopt},
        {"[\"" + QByteArray(ZQSingleInstance::MaxMessageBytes, 'a') + "\"]", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQSingleInstance::decode(c.message), c.arguments) << c.message.left(40).toStdString();
    EXPECT_EQ(ZQSingleInstance::decode(ZQSingleInstance::encode({"a\"b", "\n"})),
              (QStringList{"a\"b", "\n"}));
}

class SingleInstance : public ::testing::Test {
protected:
    // The connections the running program looked at and dropped.
    static int ignored(const TestSupport::LogCapture& log) {
        return int(log.texts(QtWarningMsg, "tandeo.instance").filter("; ignored").size());
    }

    QString name = "tandeo-test-" + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(SingleInstance, aLaterStartHandsItsArgumentsToTheRunningOne) {
    ZQSingleInstance running(name);
    ZQSingleInstance later(name);
    EXPECT_FALSE(running.sendToRunning({"x"}, 300));
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &ZQSingleInstance::argumentsReceived);
    EXPECT_TRUE(later.sendToRunning({"tandeo://open?token=a", "--garbage"}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first().first().toStringList(), (QStringList{"tandeo://open?token=a", "--garbage"}));
}

TEST_F(SingleInstance, garbledMessagesFromALaterStartAreDropped) {
    ZQSingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &ZQSingleInstance::argumentsReceived);
    TestSupport::LogCapture log;
    for (const QByteArray& garbage :
         {QByteArray("not json"), QByteArray(ZQSingleInstance::MaxMessageBytes + 10, '['),
          QByteArray("[1,2]")}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(garbage);
        socket.flush();
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(2000);
    }
    // Each of them has been looked at and ignored.
    ASSERT_TRUE(TestSupport::waitFor([&] { return ignored(log) == 3; }));
    EXPECT_EQ(received.size(), 0);
    // The running one still takes a good message afterwards.
    ZQSingleInstance later(name);
    EXPECT_TRUE(later.sendToRunning({"tandeo://x"}));
    EXPECT_TRUE(TestSupport::waitFor([&] { return received.size() == 1; }));
}

// A socket a run of this account left when it ended is taken over; a name
// held by something else (a file that is no socket, a program that answers)
// is left as it is.
TEST_F(SingleInstance, takesOverOnlyTheUsersOwnSocketThatNobodyAnswers) {
    const QString path = QDir(QDir::tempPath()).filePath(name);
    {
        // A run that died kept its socket file, with nobody behind it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        ASSERT_LT(size_t(encoded.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ZQSingleInstance running(name);
    EXPECT_TRUE(running.listen());
    QSignalSpy received(&running, &ZQSingleInstance::argumentsReceived);
    // A second one does not take the name of the one that answers.
    ZQSingleInstance second(name);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(ZQSingleInstance(name).sendToRunning({"tandeo://x"}));
    EXPECT_TRUE(TestSupport::waitFor([&] { return received.size() == 1; }));

    const QString other = "tandeo-test-" + QUuid::createUuid().toString(QUuid::Id128);
    QFile notASocket(QDir(QDir::tempPath()).filePath(other));
    ASSERT_TRUE(notASocket.open(QIODevice::WriteOnly));
    notASocket.write("kept");
    notASocket.close();
    EXPECT_FALSE(ZQSingleInstance(other).listen());
    EXPECT_TRUE(notASocket.exists());
    notASocket.remove();
}

// The program of another account answering on the name (the credential check
// stands in for a second account) gets nothing, and the start goes on as the
// program itself, leaving that one's socket alone.
TEST_F(SingleInstance, aPeerOfAnotherAccountGetsNothing) {
    ZQSingleInstance foreign(name);
    ASSERT_TRUE(foreign.listen());
    QSignalSpy received(&foreign, &ZQSingleInstance::argumentsReceived);
    TestSupport::LogCapture log;
    QList<qintptr> asked;
    ZQSingleInstance later(name, [&asked](qintptr descriptor) -> std::optional<uid_t> {
        asked << descriptor;
        return ::geteuid() + 1;
    });
    EXPECT_FALSE(later.sendToRunning({"tandeo://open?token=SECRET"}));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_GE(asked.first(), 0);
    EXPECT_FALSE(later.listen());
    // The connection it gave up has been looked at and ignored.
    ASSERT_TRUE(TestSupport::waitFor([&] { return ignored(log) >= 1; }));
    EXPECT_EQ(received.size(), 0);
    // An account that cannot be told counts as another one.
    const int before = ignored(log);
    ZQSingleInstance unknown(name, [](qintptr) { return std::nullopt; });
    EXPECT_FALSE(unknown.sendToRunning({"tandeo://x"}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return ignored(log) > before; }));
    EXPECT_EQ(received.size(), 0);
    // The real check knows this account.
    EXPECT_TRUE(ZQSingleInstance(name).sendToRunning({"tandeo://x"}));
    EXPECT_TRUE(TestSupport::waitFor([&] { return received.size() == 1; }));
}

// The program's socket lies in a folder of the user's own that nobody else
// may enter: the runtime folder when it is so, else one in the cache folder.
TEST(SingleInstanceFolder, isTheUsersOwnAndPrivate) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString privateRuntime = root.filePath("runtime-private");
    const QString openRuntime = root.filePath("runtime-open");
    const QString linkRuntime = root.filePath("runtime-link");
    ASSERT_TRUE(QDir().mkpath(privateRuntime) && QDir().mkpath(openRuntime));
    ASSERT_EQ(::chmod(QFile::encodeName(privateRuntime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(openRuntime).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(privateRuntime, linkRuntime));
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(root.filePath("home")));
    const QString cacheFallback =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("runtime");
    ASSERT_TRUE(cacheFallback.startsWith(root.path())) << cacheFallback.toStdString();
    const struct {
        const char* name;
        QString runtime;
        QString folder;
    } cases[] = {
        {"privateRuntimeFolder", privateRuntime, privateRuntime},
        {"runtimeFolderOthersMayEnter", openRuntime, cacheFallback},
        {"runtimeFolderIsALink", linkRuntime, cacheFallback},
        {"missingRuntimeFolder", root.filePath("none"), cacheFallback},
        {"relativeRuntimeFolder", "runtime-private", cacheFallback},
        {"noRuntimeFolder", QString(), cacheFallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        // A cache folder that others could enter is closed first.
        QDir().mkpath(cacheFallback);
        ::chmod(QFile::encodeName(cacheFallback).constData(), 0755);
        const QString socket = ZQSingleInstance::standardName();
        EXPECT_EQ(QFileInfo(socket).path(), c.folder);
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(socket).path()).constData(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, ::geteuid());
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        // And the program takes it.
        ZQSingleInstance running(socket);
        EXPECT_TRUE(running.listen());
    }
    for (const auto& [variable, previous] :
         {std::pair{"XDG_RUNTIME_DIR", previousRuntime}, std::pair{"HOME", previousHome}}) {
        if (previous.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, previous);
    }
}

} // namespace

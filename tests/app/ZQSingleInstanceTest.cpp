#include "ZQSingleInstance.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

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
    QTest::qWait(300);
    EXPECT_EQ(received.size(), 0);
    // The running one still takes a good message afterwards.
    ZQSingleInstance later(name);
    EXPECT_TRUE(later.sendToRunning({"tandeo://x"}));
    EXPECT_TRUE(TestSupport::waitFor([&] { return received.size() == 1; }));
}

TEST_F(SingleInstance, takesOverTheSocketACrashedRunLeftBehind) {
    // A run that died kept its socket file, with nobody behind it.
    QFile stale(QDir::tempPath() + "/" + name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ZQSingleInstance running(name);
    EXPECT_TRUE(running.listen());
}

} // namespace

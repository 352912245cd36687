#include "storage/ZQOSSClient.h"
#include "ObjectStorageTestSupport.h"
#include "storage/AliOSSHelper.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

ZQOSSClient::Signer standInSigner() {
    return AliOSSHelper::signerFor(QString::fromLatin1(ObjectStorageStandIn::KeyId),
                                   QString::fromLatin1(ObjectStorageStandIn::Secret));
}

ZQOSSPutObjectRequest putOf(const QString& key, const QString& path) {
    return {QString::fromLatin1(ObjectStorageStandIn::Bucket), key, path, QString(), {}, {}};
}

} // namespace

// Each attempt carries the clock's time as its Date, and the signature over it.
TEST_F(ObjectStorageTest, DateComesFromTheClock) {
    // One time for each attempt. The second is given at eight hours east of UTC, so 18:30:01 there
    // must be sent as 10:30:01 GMT, which shows that the date follows the instant and not the
    // clock reading.
    QList<QDateTime> times{QDateTime(QDate(2020, 5, 1), QTime(10, 30, 0), QTimeZone::utc()),
                           QDateTime(QDate(2020, 5, 1), QTime(18, 30, 1), QTimeZone(8 * 3600))};
    ZQOSSClient client(QUrl(platform.baseUrl()), standInSigner(), {},
                       [&times] { return times.takeFirst().toMSecsSinceEpoch(); });
    storage.answer = [](const ObjectStorageStandIn::Put& put) {
        // The reply depends on the date received: the first time gets a 500 and so forces the
        // retry, and the second succeeds.
        return put.date.endsWith("10:30:00 GMT") ? ObjectStorageStandIn::error(500, "InternalError", "again")
                                                 : PlatformResponse{};
    };
    auto outcome = std::make_shared<PutOutcome>();
    client.putObject(putOf(QStringLiteral("a"), writeFile(QStringLiteral("a.txt"), "a")),
                     notingError(outcome));
    ASSERT_TRUE(waitForCall(outcome));
    EXPECT_TRUE(outcome->success);
    ASSERT_EQ(storage.puts().size(), 2);
    EXPECT_EQ(storage.puts()[0].date, QByteArray("Fri, 01 May 2020 10:30:00 GMT"));
    EXPECT_EQ(storage.puts()[1].date, QByteArray("Fri, 01 May 2020 10:30:01 GMT"));
    for (const auto& put : storage.puts())
        EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
}

// An attempt without progress ends after the request time-out and is tried
// again; the resource time-out ends the whole put at once.
TEST_F(ObjectStorageTest, TimeOuts) {
    storage.answer = [](const ObjectStorageStandIn::Put&) {
        PlatformResponse silent;
        silent.hang = true;
        return silent;
    };
    const struct {
        const char* name;
        // The three numbers are the retries, the request time-out and the resource time-out, both
        // in milliseconds. With {1, 300, 60000} two attempts run out at 300 ms each, hence at
        // least 600 ms. With {2, 60000, 400} the put ends at 400 ms although two retries are left.
        ZQOSSClientConfiguration configuration;
        int attempts;
        int atLeastMs;
    } cases[] = {
        {"request time-out", {1, 300, 60000}, 2, 600},
        {"resource time-out", {2, 60000, 400}, 1, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = storage.puts().size();
        ZQOSSClient client(QUrl(platform.baseUrl()), standInSigner(), c.configuration);
        auto outcome = std::make_shared<PutOutcome>();
        QElapsedTimer elapsed;
        // Started before the put, so the measured time cannot come out shorter than the time-outs
        // that ran within it.
        elapsed.start();
        client.putObject(putOf(QStringLiteral("slow"), writeFile(QStringLiteral("s.txt"), "s")),
                         notingError(outcome));
        ASSERT_TRUE(waitForCall(outcome));
        EXPECT_GE(elapsed.elapsed(), c.atLeastMs);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, QString::fromLatin1(ZQOSSError::ClientDomain));
        EXPECT_EQ(outcome->error->code, ZQOSSError::TimedOut) << outcome->error->description().toStdString();
        EXPECT_EQ(storage.puts().size() - before, c.attempts);
    }
}

// The put against a stand-in on Python's standard library alone (its HTTP
// server, hmac, hashlib, base64 and email.utils): the signature, the digest,
// the date and the decoded key all check out there, and a wrong secret is
// turned away.
TEST_F(ObjectStorageTest, PythonStandInAcceptsThePut) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed: the put is not checked against the Python stand-in";
    QProcess server;
    server.start(python, {TestSupport::fixturePath(QStringLiteral("object-storage/stand_in.py")),
                          QString::fromLatin1(ObjectStorageStandIn::Bucket),
                          QString::fromLatin1(ObjectStorageStandIn::KeyId),
                          QString::fromLatin1(ObjectStorageStandIn::Secret)});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(TestSupport::waitFor([&] { return server.canReadLine(); }));
    // The server announces its port in this line, so no address can be built before it is read.
    const QByteArray first = server.readLine().trimmed();
    ASSERT_TRUE(first.startsWith("port ")) << first.toStdString();
    // Skips the five characters of the prefix: "port 8123" leaves 8123.
    const QUrl endpoint(QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(first.mid(5))));

    // The key mixes characters that need encoding. The plus sign must become %2B, as a bare one
    // can be read as a space, and the two Chinese characters become three UTF-8 bytes each, six
    // escapes in all.
    const QString key = QString::fromUtf8("TandeoCrash/2020-05-01/42/18:30:00_日志 a+b.zip");
    // 70003 bytes with a different ending, so a body that is cut short changes the digest compared
    // below.
    const QByteArray body = QByteArray(70000, 'z') + "end";
    const QString path = writeFile(QStringLiteral("crash.zip"), body);
    const struct {
        const char* name;
        QString secret;
        bool accepted;
    } cases[] = {
        {"the key pair", QString::fromLatin1(ObjectStorageStandIn::Secret), true},
        {"a wrong secret", QStringLiteral("q8Yv1mT2zN0pR7sW3xK5bL9cD4fH6k"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZQOSSClient client(
            endpoint, AliOSSHelper::signerFor(QString::fromLatin1(ObjectStorageStandIn::KeyId), c.secret));
        auto outcome = std::make_shared<PutOutcome>();
        client.putObject({QString::fromLatin1(ObjectStorageStandIn::Bucket),
                          key,
                          path,
                          QStringLiteral("application/zip"),
                          {},
                          {}},
                         notingError(outcome));
        ASSERT_TRUE(waitForCall(outcome));
        EXPECT_EQ(outcome->success, c.accepted)
            << (outcome->error ? outcome->error->description().toStdString() : "");
        // The server reports refused puts as well. The line has to be read in both rounds, or the
        // second round would find the report of the first.
        ASSERT_TRUE(TestSupport::waitFor([&] { return server.canReadLine(); }));
        const QJsonObject seen = QJsonDocument::fromJson(server.readLine()).object();
        EXPECT_EQ(seen.value("key").toString(), key);
        EXPECT_EQ(seen.value("path").toString(),
                  QStringLiteral(
                      "/tandeo-log/TandeoCrash/2020-05-01/42/18%3A30%3A00_%E6%97%A5%E5%BF%97%20a%2Bb.zip"));
        EXPECT_EQ(seen.value("contentType").toString(), QStringLiteral("application/zip"));
        EXPECT_EQ(seen.value("bodyMd5").toString(),
                  QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
        const QStringList problems = seen.value("problems").toVariant().toStringList();
        if (c.accepted)
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        else
            EXPECT_EQ(problems, QStringList{QStringLiteral("signature does not match")});
    }
    // The server is ended by force, and the wait lets QProcess see it finish before being
    // destroyed. If an assertion returns earlier, the QProcess destructor kills it.
    server.kill();
    server.waitForFinished();
}

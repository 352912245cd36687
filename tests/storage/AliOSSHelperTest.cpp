#include "storage/AliOSSHelper.h"
#include "ObjectStorageTestSupport.h"
#include "platform/process/ZQSharedObject.h"
#include "platform/settings/ZQSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace {

const QString LogKey = QStringLiteral("MacAgoraLog/c42/1234-2020-05-01 18:30:00.txt");
// The expected request path is the bucket followed by the key. Slashes stay as separators, while
// the space becomes %20 and each colon %3A, so 18:30:00 turns into 18%3A30%3A00.
const QByteArray LogTarget = "/tandeo-log/MacAgoraLog/c42/1234-2020-05-01%2018%3A30%3A00.txt";

QDateTime parseHttpDate(const QByteArray& date) {
    // The C locale keeps the English day and month names readable whatever the machine's language.
    // GMT is quoted in the pattern, so it is matched as plain text and sets no time zone.
    QDateTime time =
        QLocale::c().toDateTime(QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    // The parsed value counts as local time up to here. Setting the zone keeps the clock reading
    // and only changes what it means, so 10:30 GMT becomes 10:30 UTC with no shift by the local
    // offset.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

} // namespace

// A put arrives signed, with the body, its digest, the date and the content
// type, under the percent-encoded key; the finish callback says true on the
// main thread, and the file is still there.
TEST_F(ObjectStorageTest, PutArrivesSignedAndTheFileStays) {
    TestSupport::ScopedSettings settings(storage.settings());
    const QByteArray body = "12:00:01 engine started\n12:00:02 joined c42\n";
    const QString path = writeFile(QStringLiteral("1234-2020-05-01 18_30_00.txt"), body);
    AliOSSHelper helper;
    // The outcome is shared with the callback, which holds its own reference, so even a call that
    // comes after the test has given up waiting writes to live memory.
    auto outcome = std::make_shared<PutOutcome>();
    // The Date header has whole seconds only. A put sent at 10:00:00.900 says 10:00:00, which is
    // earlier than the moment noted here, so the range is widened by two seconds at each end.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    helper.uploadFileWithDstPath(LogKey, path, noting(outcome));
    ASSERT_TRUE(waitForCall(outcome));

    // An exact count is meaningful because waitForCall keeps watching for another 100 ms after the
    // first call, and a callback that ran twice would show up as 2.
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->success);
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_EQ(contents(path), body);
    ASSERT_EQ(storage.puts().size(), 1);
    const ObjectStorageStandIn::Put put = storage.puts().first();
    EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
    EXPECT_EQ(put.target, LogTarget);
    EXPECT_EQ(put.key, LogKey);
    EXPECT_EQ(put.body, body);
    EXPECT_EQ(put.contentType, QByteArray("application/octet-stream"));
    // The header carries the base64 form of the 16 raw digest bytes, not of their hexadecimal
    // text.
    EXPECT_EQ(put.contentMd5, QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64());
    const QDateTime date = parseHttpDate(put.date);
    EXPECT_TRUE(date >= before && date <= QDateTime::currentDateTimeUtc().addSecs(2))
        << put.date.toStdString();
}

// Every way a put fails reports false and leaves the file as it was; what
// cannot be signed or read is not sent at all, a refusal is final, a service
// error is tried twice more. The same put through the snapshot operation
// tells why.
TEST_F(ObjectStorageTest, FailedPutsReportWhyAndKeepTheFile) {
    enum FileKind { Present, Missing, Folder };
    const struct {
        const char* name;
        QVariantMap settings;
        QString key;
        FileKind file;
        std::function<PlatformResponse(const ObjectStorageStandIn::Put&)> answer;
        int putsPerCall;
        QString domain;
        // For OSSServerError this is the HTTP status of the answer. The other two domains report
        // failures found before anything is sent.
        qint64 code;
        QString saying; // a part of the error's text
    } cases[] = {
        {"no key pair", storage.settingsWithoutKeys(), LogKey, Present, nullptr, 0, "OSSError", -1001,
         "objectStorage/accessKeyId"},
        {"no key id",
         [&] {
             // Starts from complete settings and empties a single value, so the failure can come
             // from nothing else. An empty key id gives the same domain and code as settings
             // without the pair.
             QVariantMap s = storage.settings();
             s.insert(ZQSettings::ObjectStorageAccessKeyId, QString());
             return s;
         }(),
         LogKey, Present, nullptr, 0, "OSSError", -1001, "no access key pair"},
        {"no secret",
         [&] {
             QVariantMap s = storage.settings();
             s.insert(ZQSettings::ObjectStorageAccessKeySecret, QString());
             return s;
         }(),
         LogKey, Present, nullptr, 0, "OSSError", -1001, "no access key pair"},
        {"no endpoint",
         [&] {
             QVariantMap s = storage.settings();
             s.insert(ZQSettings::ObjectStorageEndpoint, QString());
             return s;
         }(),
         LogKey, Present, nullptr, 0, "OSSClientError", ZQOSSError::InvalidArgument, "endpoint"},
        // The log bucket's endpoint takes plain http only on loopback, where the stand-in is.
        {"plain http to another host",
         [&] {
             QVariantMap s = storage.settings();
             s.insert(ZQSettings::ObjectStorageEndpoint,
                      QStringLiteral("http://oss-cn-beijing.aliyuncs.com"));
             return s;
         }(),
         LogKey, Present, nullptr, 0, "OSSClientError", ZQOSSError::InvalidArgument,
         "plain http is only allowed to loopback hosts"},
        {"empty key", storage.settings(), QString(), Present, nullptr, 0, "OSSClientError",
         ZQOSSError::InvalidArgument, "object key is empty"},
        {"missing file", storage.settings(), LogKey, Missing, nullptr, 0, "OSSClientError",
         ZQOSSError::FileUnreadable, "cannot read the local file"},
        {"folder instead of a file", storage.settings(), LogKey, Folder, nullptr, 0, "OSSClientError",
         ZQOSSError::FileUnreadable, "cannot read the local file"},
        {"wrong secret",
         [&] {
             QVariantMap s = storage.settings();
             // The put is well formed and does go out once. The signature no longer matches at the
             // receiving end, and the resulting 403 is not tried again.
             s.insert(ZQSettings::ObjectStorageAccessKeySecret,
                      QStringLiteral("not-the-secret-of-the-key-id-x"));
             return s;
         }(),
         LogKey, Present, nullptr, 1, "OSSServerError", 403, "SignatureDoesNotMatch"},
        {"refused", storage.settings(), LogKey, Present,
         [](const ObjectStorageStandIn::Put&) {
             return ObjectStorageStandIn::error(403, "AccessDenied",
                                                "The bucket you access does not belong to you.");
         },
         1, "OSSServerError", 403, "AccessDenied: The bucket you access does not belong to you."},
        {"service error", storage.settings(), LogKey, Present,
         [](const ObjectStorageStandIn::Put&) {
             // A 503 counts as a passing fault, unlike the 403 above, so this same reply is given
             // to all three attempts and the last one is what the caller hears of.
             return ObjectStorageStandIn::error(503, "ServiceUnavailable", "Please try again.");
         },
         3, "OSSServerError", 503, "ServiceUnavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the helper, so the settings are still in place when the helper is
        // destroyed at the end of the round.
        TestSupport::ScopedSettings settings(c.settings);
        // Assigned in every round, also when empty, so that a reply set by one case does not carry
        // over into the next.
        storage.answer = c.answer;
        const int putsBefore = storage.puts().size();
        const QByteArray body = "engine log\n";
        // The file is written in every case. For Missing and Folder only the path is then pointed
        // elsewhere, to a name that was never created or to the folder itself.
        QString path = writeFile(QStringLiteral("log.txt"), body);
        if (c.file == Missing)
            path = folder.filePath(QStringLiteral("gone.txt"));
        else if (c.file == Folder)
            path = folder.path();
        AliOSSHelper helper;

        auto finished = std::make_shared<PutOutcome>();
        helper.uploadFileWithDstPath(c.key, path, noting(finished));
        ASSERT_TRUE(waitForCall(finished));
        EXPECT_EQ(finished->calls, 1);
        EXPECT_FALSE(finished->success);
        EXPECT_TRUE(finished->onMainThread);

        // The finish callback carries only a bool, so the same put is made once more through the
        // operation that hands over the error. The thread is not checked here because that
        // operation answers on the client's thread.
        auto told = std::make_shared<PutOutcome>();
        helper.uploadRoomSnapshotWithDesPath(c.key, path, notingError(told));
        ASSERT_TRUE(waitForCall(told));
        ASSERT_TRUE(told->error);
        EXPECT_EQ(told->error->domain, c.domain);
        EXPECT_EQ(told->error->code, c.code);
        EXPECT_TRUE(told->error->message.contains(c.saying)) << told->error->description().toStdString();

        // Both calls above count, so a service error adds 2 * 3 = 6 puts, a refusal 2, and a put
        // stopped before sending 0.
        EXPECT_EQ(storage.puts().size() - putsBefore, 2 * c.putsPerCall);
        if (c.file == Present) {
            EXPECT_EQ(contents(path), body);
        }
    }
}

// After a service error the next attempt is a request of its own, signed
// again, and its success is the put's.
TEST_F(ObjectStorageTest, RetryAfterServiceErrorSucceeds) {
    TestSupport::ScopedSettings settings(storage.settings());
    int answered = 0;
    // Only the first request gets the 500. The count goes up with each request, so the second
    // attempt already receives the default response, which the client takes as success.
    storage.answer = [&answered](const ObjectStorageStandIn::Put&) {
        return ++answered == 1 ? ObjectStorageStandIn::error(500, "InternalError", "try again")
                               : PlatformResponse{};
    };
    AliOSSHelper helper;
    auto outcome = std::make_shared<PutOutcome>();
    helper.uploadFileWithDstPath(LogKey, writeFile(QStringLiteral("a.txt"), "abc"), noting(outcome));
    ASSERT_TRUE(waitForCall(outcome));
    EXPECT_TRUE(outcome->success);
    ASSERT_EQ(storage.puts().size(), 2);
    for (const auto& put : storage.puts())
        EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
}

// The snapshot put is a zip and answers on the client's thread; the class put
// goes through the process-wide client with the default type and answers on
// the main thread.
TEST_F(ObjectStorageTest, SnapshotAndClassPuts) {
    TestSupport::ScopedSettings settings(storage.settings());
    const QString path = writeFile(QStringLiteral("room.zip"), QByteArray("PK\x03\x04", 4) + "zip body");
    AliOSSHelper helper;
    auto snapshot = std::make_shared<PutOutcome>();
    helper.uploadRoomSnapshotWithDesPath(QStringLiteral("Snapshot/r1.zip"), path, notingError(snapshot));
    // This callback runs on another thread. The atomic call count is raised after the plain fields
    // are written, so once the count is seen here those fields can be read without a lock.
    ASSERT_TRUE(waitForCall(snapshot));
    EXPECT_TRUE(snapshot->success);
    EXPECT_FALSE(snapshot->onMainThread);
    EXPECT_EQ(snapshot->thread, helper.client().thread());

    const std::unique_ptr<ZQOSSClient> shared = AliOSSHelper::makeClient();
    // Declared after the client it refers to, so it is undone first and the process-wide place
    // does not keep a client that is already destroyed.
    ZQSharedObject<ZQOSSClient>::Installation installed(*shared);
    auto classPut = std::make_shared<PutOutcome>();
    AliOSSHelper::uploadFile(path, QStringLiteral("Snapshot/r2.zip"), notingError(classPut));
    ASSERT_TRUE(waitForCall(classPut));
    EXPECT_TRUE(classPut->success);
    EXPECT_TRUE(classPut->onMainThread);
    EXPECT_NE(shared->thread(), nullptr);
    EXPECT_NE(shared->thread(), helper.client().thread());

    ASSERT_EQ(storage.puts().size(), 2);
    // The positions are dependable because the class put starts only after the snapshot's answer
    // has come, so the snapshot is first in the list.
    EXPECT_EQ(storage.puts()[0].contentType, QByteArray("application/zip"));
    EXPECT_EQ(storage.puts()[1].contentType, QByteArray("application/octet-stream"));
    for (const auto& put : storage.puts())
        EXPECT_TRUE(put.problems.isEmpty()) << put.problems.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

// Two helpers put at the same time, each through a client and thread of its own.
TEST_F(ObjectStorageTest, TwoHelpersPutIndependently) {
    TestSupport::ScopedSettings settings(storage.settings());
    storage.answer = [](const ObjectStorageStandIn::Put&) {
        PlatformResponse slow;
        // The delay holds the first answer back long enough for the second put to start while the
        // first is still open.
        slow.delayMs = 200;
        return slow;
    };
    AliOSSHelper first;
    AliOSSHelper second;
    auto one = std::make_shared<PutOutcome>();
    auto two = std::make_shared<PutOutcome>();
    first.uploadFileWithDstPath(QStringLiteral("k/one"), writeFile(QStringLiteral("1.txt"), "one"),
                                noting(one));
    second.uploadFileWithDstPath(QStringLiteral("k/two"), writeFile(QStringLiteral("2.txt"), "two"),
                                 noting(two));
    ASSERT_TRUE(waitForCall(one));
    ASSERT_TRUE(waitForCall(two));
    EXPECT_TRUE(one->success);
    EXPECT_TRUE(two->success);
    EXPECT_NE(&first.client(), &second.client());
    EXPECT_NE(first.client().thread(), second.client().thread());
    const QStringList keys = storage.keys();
    // Compared as sets, since two threads send independently and either key may arrive first.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{QStringLiteral("k/one"), QStringLiteral("k/two")}));
}

// A put without a callback still goes out, and nothing calls the missing one.
TEST_F(ObjectStorageTest, PutsWithoutCallbacks) {
    TestSupport::ScopedSettings settings(storage.settings());
    const std::unique_ptr<ZQOSSClient> shared = AliOSSHelper::makeClient();
    ZQSharedObject<ZQOSSClient>::Installation installed(*shared);
    const QString path = writeFile(QStringLiteral("x.txt"), "x");
    AliOSSHelper helper;
    helper.uploadFileWithDstPath(QStringLiteral("quiet/1"), path, {});
    helper.uploadRoomSnapshotWithDesPath(QStringLiteral("quiet/2"), path, {});
    AliOSSHelper::uploadFile(path, QStringLiteral("quiet/3"), {});
    // The empty key is refused before sending, and with no callback there is nobody to tell. That
    // is why four calls lead to three puts.
    helper.uploadFileWithDstPath(QString(), path, {});
    ASSERT_TRUE(TestSupport::waitFor([&] { return storage.puts().size() == 3; }));
    // A span in which no fourth put may go out.
    TestSupport::watchSpan(200);
    EXPECT_EQ(storage.puts().size(), 3);
}

// A helper or client that goes while its put is on the way cancels it and
// calls nothing.
TEST_F(ObjectStorageTest, GoneBeforeTheAnswer) {
    TestSupport::ScopedSettings settings(storage.settings());
    storage.answer = [](const ObjectStorageStandIn::Put&) {
        PlatformResponse late;
        // Leaves a window of 300 ms between the arrival of a put and its answer, in which the
        // owner can be destroyed.
        late.delayMs = 300;
        return late;
    };
    const QString path = writeFile(QStringLiteral("a.txt"), "a");
    // Both outcomes live outside the blocks below, so they can still be read after the helper and
    // the client are gone.
    auto finished = std::make_shared<PutOutcome>();
    auto completed = std::make_shared<PutOutcome>();
    {
        AliOSSHelper helper;
        helper.uploadFileWithDstPath(LogKey, path, noting(finished));
        // Waiting for the arrival makes sure the request is really under way. Without it the
        // helper could go before anything was sent, and the cancelling would not be tested.
        ASSERT_TRUE(TestSupport::waitFor([&] { return storage.puts().size() == 1; }));
    }
    {
        const std::unique_ptr<ZQOSSClient> client = AliOSSHelper::makeClient();
        client->putObject({AliOSSHelper::bucket(), LogKey, path, QString(), {}, {}}, notingError(completed));
        // The list still holds the helper's put, so the client's own is the second.
        ASSERT_TRUE(TestSupport::waitFor([&] { return storage.puts().size() == 2; }));
    }
    // A span in which no completion may come.
    TestSupport::watchSpan(600);
    // The 600 ms watched are twice the answer's delay, so a completion that had survived its owner
    // would have been counted by now.
    EXPECT_EQ(finished->calls, 0);
    EXPECT_EQ(completed->calls, 0);
}

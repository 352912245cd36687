/*
 * Plays the storage service for a client under test. The constructor routes PUTs for the bucket to
 * take(), which checks a request, chooses the answer and records the put, whether accepted or
 * refused. settings() gives the client the same bucket and key pair that take() verifies with. The
 * record is shared between request handling and the test through puts() and keys(), so a mutex
 * guards it.
 */
#include "ObjectStorageStandIn.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

ObjectStorageStandIn::ObjectStorageStandIn(LocalPlatform& platform)
    : m_platform(platform) {
    // The handler captures `this`, so this object must outlive any request the platform passes to
    // it.
    platform.route("PUT", QStringLiteral("/%1/*").arg(QLatin1String(Bucket)),
                   [this](const PlatformRequest& request) { return take(request); });
}

QVariantMap ObjectStorageStandIn::settings() const {
    QVariantMap values = settingsWithoutKeys();
    // insert() replaces the empty key entries that settingsWithoutKeys() put there.
    values.insert(QStringLiteral("objectStorage/accessKeyId"), QString::fromLatin1(KeyId));
    values.insert(QStringLiteral("objectStorage/accessKeySecret"), QString::fromLatin1(Secret));
    return values;
}

QVariantMap ObjectStorageStandIn::settingsWithoutKeys() const {
    return {{QStringLiteral("objectStorage/endpoint"), m_platform.baseUrl()},
            {QStringLiteral("objectStorage/logBucket"), QString::fromLatin1(Bucket)},
            {QStringLiteral("objectStorage/accessKeyId"), QString()},
            {QStringLiteral("objectStorage/accessKeySecret"), QString()}};
}

QList<ObjectStorageStandIn::Put> ObjectStorageStandIn::puts() const {
    // The list is copied under the lock, so a caller can go through it while more puts arrive.
    QMutexLocker locker(&m_mutex);
    return m_puts;
}

QStringList ObjectStorageStandIn::keys() const {
    QStringList keys;
    // Refused puts are included and a key sent twice appears twice, in the order recorded.
    for (const Put& put : puts())
        keys << put.key;
    return keys;
}

PlatformResponse ObjectStorageStandIn::error(int status, const QByteArray& code, const QByteArray& message) {
    PlatformResponse response;
    response.status = status;
    response.contentType = "application/xml";
    response.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" + code +
                    "</Code>\n  <Message>" + message +
                    "</Message>\n  <RequestId>5E8F3A2B</RequestId>\n</Error>\n";
    return response;
}

PlatformResponse ObjectStorageStandIn::take(const PlatformRequest& request) {
    Put put;
    put.target = request.target;
    put.body = request.body;
    put.contentType = request.header("content-type");
    put.contentMd5 = request.header("content-md5");
    put.date = request.header("date");
    put.authorization = request.header("authorization");

    // The checks from here on only add to `problems`, so one refusal can report several at once.
    // For the target "/tandeo-log/a%2Fb.log" the key becomes "a/b.log".
    const QByteArray prefix = '/' + QByteArray(Bucket) + '/';
    if (!put.target.startsWith(prefix))
        put.problems << QStringLiteral("the path does not start with the bucket");
    put.key = QString::fromUtf8(QByteArray::fromPercentEncoding(put.target.mid(prefix.size())));

    static const QRegularExpression rfc1123(QStringLiteral(
        "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
        "\\d\\d:\\d\\d:\\d\\d GMT$"));
    // Only the form is checked, not the clock: "Sat, 01 Jan 2022 00:00:00 GMT" passes, while a
    // one-digit day does not.
    if (!rfc1123.match(QString::fromLatin1(put.date)).hasMatch())
        put.problems << QStringLiteral("Date is not an RFC 1123 GMT date: ") + QString::fromLatin1(put.date);
    // The header may be absent. When present it must be the base64 of the 16 raw digest bytes, not
    // of their hex text.
    if (!put.contentMd5.isEmpty() &&
        put.contentMd5 != QCryptographicHash::hash(put.body, QCryptographicHash::Md5).toBase64())
        put.problems << QStringLiteral("Content-MD5 does not match the body");

    // Built from the headers as they arrived, a missing one leaving its line empty. The resource
    // uses the decoded key, so a client that signs the percent-encoded path fails whenever
    // encoding changed the key.
    const QByteArray toSign = "PUT\n" + put.contentMd5 + '\n' + put.contentType + '\n' + put.date + '\n' +
                              '/' + QByteArray(Bucket) + '/' + put.key.toUtf8();
    const QByteArray expected =
        "OSS " + QByteArray(KeyId) + ':' +
        QMessageAuthenticationCode::hash(toSign, Secret, QCryptographicHash::Sha1).toBase64();
    if (put.authorization != expected)
        put.problems << QStringLiteral("the signature does not match: got \"%1\", expected \"%2\"")
                            .arg(QString::fromLatin1(put.authorization), QString::fromLatin1(expected));

    PlatformResponse response;
    // A put with problems never reaches `answer`; the 403 message lists what was wrong.
    if (!put.problems.isEmpty())
        response = error(403, "SignatureDoesNotMatch", put.problems.join("; ").toUtf8());
    else if (answer)
        response = answer(put);
    else
        response.body.clear();
    put.accepted = response.status >= 200 && response.status < 300;
    // Locked only after `answer` has run, so that callback may call puts() or keys() without
    // deadlock. It does not yet find the current put there.
    QMutexLocker locker(&m_mutex);
    m_puts.append(put);
    return response;
}

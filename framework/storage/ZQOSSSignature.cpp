/*
 * Builds the texts, signature and URL of a signed object-storage request. The functions keep no
 * state: a caller makes the date, digest and resource first, joins them with stringToSign, signs
 * the result and wraps the signature with authorization.
 */
#include "ZQOSSSignature.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

namespace ZQOSSSignature {

QByteArray stringToSign(const QByteArray& verb, const QByteArray& contentMd5, const QByteArray& contentType,
                        const QByteArray& date, const QMap<QByteArray, QByteArray>& ossHeaders,
                        const QByteArray& resource) {
    QByteArray text = verb + '\n' + contentMd5 + '\n' + contentType + '\n' + date + '\n';
    // The map sorts by key, so names are lowered before insertion to get the order of the
    // lower-case names. Names that differ only in case collapse into one, and the later value
    // wins.
    QMap<QByteArray, QByteArray> lowered;
    for (auto it = ossHeaders.cbegin(); it != ossHeaders.cend(); ++it)
        lowered.insert(it.key().trimmed().toLower(), it.value().trimmed());
    for (auto it = lowered.cbegin(); it != lowered.cend(); ++it)
        text += it.key() + ':' + it.value() + '\n';
    return text + resource;
}

QByteArray canonicalizedResource(const QString& bucket, const QString& objectKey) {
    return '/' + bucket.toUtf8() + '/' + objectKey.toUtf8();
}

QByteArray signature(const QByteArray& accessKeySecret, const QByteArray& stringToSign) {
    return QMessageAuthenticationCode::hash(stringToSign, accessKeySecret, QCryptographicHash::Sha1)
        .toBase64();
}

QByteArray authorization(const QByteArray& accessKeyId, const QByteArray& signature) {
    return "OSS " + accessKeyId + ':' + signature;
}

QByteArray httpDate(const QDateTime& time) {
    // Day and month names in English whatever the user's language.
    return QLocale::c()
        .toString(time.toTimeZone(QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

QByteArray contentMd5(const QByteArray& md5Digest) {
    return md5Digest.toBase64();
}

QUrl objectUrl(const QUrl& endpoint, const QString& bucket, const QString& objectKey) {
    const QString host = endpoint.host();
    // An IP address cannot take a bucket name in front of it, so the bucket moves into the path.
    const bool pathStyle =
        !QHostAddress(host).isNull() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
    // Slashes stay as separators: "a b/c" becomes "/a%20b/c".
    QByteArray path = '/' + QUrl::toPercentEncoding(objectKey, "/");
    QUrl url;
    url.setScheme(endpoint.scheme());
    url.setPort(endpoint.port());
    if (pathStyle) {
        url.setHost(host);
        path = '/' + QUrl::toPercentEncoding(bucket) + path;
    } else {
        url.setHost(bucket + '.' + host);
    }
    // The path is already percent-encoded; the default decoded mode would encode its percent signs
    // a second time.
    url.setPath(QString::fromLatin1(path), QUrl::TolerantMode);
    return url;
}

} // namespace ZQOSSSignature

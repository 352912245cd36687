#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

// The object-storage service's version-1 request signature: the pieces of the
// string to sign, the signature over it and the "Authorization" value.
namespace ZQOSSSignature {

// VERB, Content-MD5, Content-Type and Date, each followed by a line feed, then
// the "x-oss-" headers (names in lower case, sorted, "name:value\n"), then the
// canonicalised resource.
QByteArray stringToSign(const QByteArray& verb, const QByteArray& contentMd5, const QByteArray& contentType,
                        const QByteArray& date, const QMap<QByteArray, QByteArray>& ossHeaders,
                        const QByteArray& resource);

// "/bucket/key" with the object key as it is (UTF-8, not percent-encoded).
QByteArray canonicalizedResource(const QString& bucket, const QString& objectKey);

// Base64 of HMAC-SHA1 of the string under the access key secret.
QByteArray signature(const QByteArray& accessKeySecret, const QByteArray& stringToSign);

// "OSS <access key id>:<signature>".
QByteArray authorization(const QByteArray& accessKeyId, const QByteArray& signature);

// The time as an RFC 1123 date in GMT: "Fri, 01 May 2020 10:30:00 GMT".
QByteArray httpDate(const QDateTime& time);

// Base64 of the MD5 digest.
QByteArray contentMd5(const QByteArray& md5Digest);

// The object's URL on the endpoint: the bucket goes before the endpoint's host
// name ("https://bucket.oss-region.example/key"), or, when the host is an IP
// address or "localhost", at the head of the path ("http://127.0.0.1:9000/bucket/key").
// The key is percent-encoded in UTF-8 except for unreserved characters and "/".
QUrl objectUrl(const QUrl& endpoint, const QString& bucket, const QString& objectKey);

} // namespace ZQOSSSignature

#pragma once

#include "ZQRequestFormData.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The wire forms of a request: form encoding, multipart bodies and the two
// default headers every call carries.
namespace ZQRequestEncoding {

// Flattened form fields: nested objects become "key[sub]", lists "key[]"; keys
// in ascending order, list elements in order. A null value gives a bare key.
struct FormField {
    QString name;
    QString value;
    bool hasValue = true;
};
QList<FormField> formFields(const QJsonValue& parameters);

// "a=1&b%5B%5D=x": each name and value percent-encoded, only unreserved
// characters, "/" and "?" left as they are.
QByteArray formEncoded(const QJsonValue& parameters);

// "Boundary+%08X%08X" with two random 32-bit numbers.
QByteArray makeBoundary();
QByteArray multipartContentType(const QByteArray& boundary);
// The parameters as form fields, then one file part per entry, in order.
QByteArray multipartBody(const QByteArray& boundary, const QJsonValue& parameters,
                         const QList<ZQRequestFormData>& files);

// "en-US;q=1, zh-Hans;q=0.9": at most six languages, the last of weight 0.5.
QByteArray acceptLanguage(const QStringList& preferredLanguages);
// "name/version (Mac OS X osVersion)", reduced to plain ASCII when needed.
QByteArray userAgent(const QString& executableName, const QString& version, const QString& osVersion);

// The two headers for this process: the user's languages and this program.
QByteArray defaultAcceptLanguage();
QByteArray defaultUserAgent();

} // namespace ZQRequestEncoding

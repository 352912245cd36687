#pragma once

#include "ZQFlatMutableArray.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Builds the speech packages the client sends and reads the service's replies.
class ZQCloudFlatBuffers {
public:
    // The verification text of every package, a setting agreed with the
    // scoring service (four hexadecimal characters). A text of another form is
    // logged as an error once, since the service turns such packages away; it
    // is still sent as set, and left out of packages when empty.
    static QString verifyCode();
    static bool isVerifyCode(const QString& text);

    // The init package: the options as pretty-printed JSON in the body.
    static QByteArray binaryWithDictionary(const QVariantMap& dictionary, const QString& appId,
                                           const QString& trackId);
    // A stream package carrying audio bytes unchanged.
    static QByteArray binaryWithData(const QByteArray& data, const QString& appId, const QString& trackId,
                                     bool isStop);
    // Header entries; isStop is written only for stream packages (a null
    // optional leaves "stop" out).
    static ZQFlatMutableArray headerWithMethod(const QString& method, const QString& appId,
                                               const QString& type, const QString& magicNumber,
                                               qint64 contentLength, std::optional<bool> isStop);
    // The reply's "code", "message" and "data"; none when the package fails
    // verification.
    static std::optional<QVariantMap> parseData(const QByteArray& bytes);

    // Pretty-printed JSON text of a valid JSON object; a null string otherwise.
    static QString dictToJsonStr(const QVariantMap& dictionary);
    // The JSON value of a text; a null variant for no text or a parse error.
    static QVariant dictionaryWithJsonString(const QString& text);
};

/*
 * Packs a dictionary or audio bytes into a package of header entries and a body, and unpacks the
 * service's replies. Both builders get their entries from headerWithMethod(), giving it the size
 * of the very body that buildPackage() then joins to them. In the other direction parseData()
 * verifies the bytes before it reads a table, opens the reply nested in the package's body and
 * parses the reply's data as JSON.
 */
#include "ZQCloudFlatBuffers.h"

#include "ZQTcpHeader.h"
#include "ZQTcpPackage.h"
#include "ZQTcpRespBody.h"
#include "platform/settings/ZQSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <cmath>

Q_LOGGING_CATEGORY(lcSpeechPackages, "tandeo.speech.packages")

namespace {

const QString kVersion = QStringLiteral("v1.9.0");

// Looks through lists and maps to their last item, so one unsupported value, such as a QByteArray,
// refuses the whole dictionary. An invalid variant passes as JSON null. The type must match
// exactly: a QStringList is not a QVariantList and is refused.
bool isJsonValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        // JSON has no form for NaN or infinity, and Qt would quietly write null instead.
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList()) {
            if (!isJsonValue(item))
                return false;
        }
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isJsonValue(it.value()))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

QByteArray buildPackage(const ZQFlatMutableArray& header, const QByteArray& body) {
    ZQTcpPackage package;
    package.setHeader(std::make_shared<ZQFlatMutableArray>(header));
    package.setBodyData(body);
    return package.getData();
}

} // namespace

QString ZQCloudFlatBuffers::verifyCode() {
    const QString code = ZQSettings::shared().value(ZQSettings::SpeechVerifyCode);
    if (isVerifyCode(code))
        return code;
    // Every package reads the setting; one line per wrong value is enough.
    static QMutex mutex;
    static QString reported;
    // A null and an empty QString compare equal, so without this flag an empty setting would match
    // the initial text and not be logged.
    static bool reportedAny = false;
    QMutexLocker locker(&mutex);
    // Just the last wrong value is remembered: the settings A, A, B, A log three lines.
    if (!reportedAny || reported != code) {
        reportedAny = true;
        reported = code;
        qCCritical(lcSpeechPackages).noquote()
            << QStringLiteral(
                   "the setting %1 is \"%2\", not four hexadecimal characters: the scoring service "
                   "will refuse the speech packages")
                   .arg(QLatin1String(ZQSettings::SpeechVerifyCode), code);
    }
    return code;
}

bool ZQCloudFlatBuffers::isVerifyCode(const QString& text) {
    // Anchored to the whole text: "1a2B" matches, "1a2" and "1a2B5" do not.
    static const QRegularExpression fourHex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{4}")));
    return fourHex.match(text).hasMatch();
}

QByteArray ZQCloudFlatBuffers::binaryWithDictionary(const QVariantMap& dictionary, const QString& appId,
                                                    const QString& trackId) {
    // The length sent is that of the UTF-8 bytes, not of the characters: "é" counts as 2. A
    // dictionary that is not valid JSON gives an empty body and a contentLength of "0".
    const QByteArray body = dictToJsonStr(dictionary).toUtf8();
    return buildPackage(headerWithMethod("init", appId, "json", trackId, body.size(), std::nullopt), body);
}

QByteArray ZQCloudFlatBuffers::binaryWithData(const QByteArray& data, const QString& appId,
                                              const QString& trackId, bool isStop) {
    return buildPackage(headerWithMethod("stream", appId, "binary", trackId, data.size(), isStop), data);
}

ZQFlatMutableArray ZQCloudFlatBuffers::headerWithMethod(const QString& method, const QString& appId,
                                                        const QString& type, const QString& magicNumber,
                                                        qint64 contentLength, std::optional<bool> isStop) {
    const QString code = verifyCode();
    const std::pair<QString, QString> entries[] = {
        {"method", method},
        {"type", type},
        {"appId", appId},
        {"magicNumber", magicNumber},
        {"version", kVersion},
        {"verifyCode", code},
        {"contentLength", QString::number(contentLength)},
        {"stop", isStop ? QString(*isStop ? "1" : "0") : QString()},
    };
    ZQFlatMutableArray header;
    for (const auto& [key, value] : entries) {
        // An empty value drops its entry, which is how nullopt keeps "stop" out of the init
        // package. A stream package of 320 bytes that is not the last carries "contentLength"
        // "320" and "stop" "0".
        if (!value.isEmpty())
            header.addTable(std::make_shared<ZQTcpHeader>(key, value));
    }
    return header;
}

std::optional<QVariantMap> ZQCloudFlatBuffers::parseData(const QByteArray& bytes) {
    // Has to come first: the tables are read through offsets found in the bytes themselves.
    if (!ZQTcpPackage::verify(bytes))
        return std::nullopt;
    const auto package = ZQFlatTable::getRootAs<ZQTcpPackage>(bytes);
    const auto reply = ZQFlatTable::getRootAs<ZQTcpRespBody>(package->bodyData());
    QVariantMap result;
    // Each key is present just when the reply has the field, so a verified reply may give an empty
    // map; nullopt stands for failed verification alone.
    if (const QString code = reply->code(); !code.isNull())
        result.insert("code", code);
    if (const QString message = reply->message(); !message.isNull())
        result.insert("message", message);
    // Data that does not parse costs only this key; the code and message are still returned.
    if (const QVariant data = dictionaryWithJsonString(reply->data()); data.isValid())
        result.insert("data", data);
    return result;
}

QString ZQCloudFlatBuffers::dictToJsonStr(const QVariantMap& dictionary) {
    // Checked before Qt converts the map, because Qt would turn unsupported values into text or
    // null without an error.
    if (!isJsonValue(dictionary))
        return {};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Indented));
}

QVariant ZQCloudFlatBuffers::dictionaryWithJsonString(const QString& text) {
    // No text is normal and stays silent, whereas an empty text goes on to the parser and is
    // logged as an error.
    if (text.isNull())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcSpeechPackages).noquote()
            << QStringLiteral("ZQCloudSpeech JSON Parse Error：%1").arg(error.errorString());
        return {};
    }
    // An object becomes a QVariantMap and an array a QVariantList, so callers need to check which
    // one they hold.
    return document.toVariant();
}

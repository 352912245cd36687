/*
 * Turns request parameters and files into the bytes that go on the wire. flatten reduces nested
 * JSON to a list of name and value pairs, which formEncoded joins into a query or body and
 * multipartBody writes as parts ahead of the files. The header builders are separate and reduce
 * their text to ASCII through plainAscii.
 */
#include "ZQRequestEncoding.h"

#include "ZQBuildDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUrl>

namespace ZQRequestEncoding {

namespace {

QString scalarText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        const qint64 i = value.toInteger();
        // Whole numbers are written without a fraction or exponent, so 3.0 becomes 3. Others get
        // 17 significant digits, enough to restore the same double: 0.1 becomes
        // 0.10000000000000001.
        return double(i) == d ? QString::number(i) : QString::number(d, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    default:
        return {};
    }
}

// Recurses with the name built so far; at the top it is empty, so the first key stands without
// brackets. {"a":{"b":1},"c":[2,3]} gives a[b]=1, c[]=2 and c[]=3. Empty objects, empty lists and
// undefined values add no field.
void flatten(const QString& name, const QJsonValue& value, QList<FormField>& fields) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) // keys come sorted
            flatten(name.isEmpty() ? it.key() : name + u'[' + it.key() + u']', it.value(), fields);
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            flatten(name + QStringLiteral("[]"), element, fields);
    } else if (value.isNull()) {
        fields.append(FormField{name, {}, false});
    } else if (!value.isUndefined()) {
        fields.append(FormField{name, scalarText(value), true});
    }
}

QByteArray escape(const QString& text) {
    return QUrl::toPercentEncoding(text, "/?");
}

// Quotes and line breaks in a part header would end the header early.
QByteArray headerParameter(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

// Decomposition splits an accented letter into its base letter and a mark, so é is kept as e.
// Characters with no ASCII part, such as Chinese ones, are dropped.
QString plainAscii(const QString& text) {
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        return text;
    QString reduced;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.unicode() < 128 && c.unicode() >= 32)
            reduced.append(c);
    return reduced;
}

} // namespace

QList<FormField> formFields(const QJsonValue& parameters) {
    QList<FormField> fields;
    // Names come from object keys, so a top-level list or lone value gives no fields.
    if (parameters.isObject())
        flatten(QString(), parameters, fields);
    return fields;
}

QByteArray formEncoded(const QJsonValue& parameters) {
    QByteArrayList pairs;
    for (const FormField& field : formFields(parameters))
        pairs.append(field.hasValue ? escape(field.name) + '=' + escape(field.value) : escape(field.name));
    return pairs.join('&');
}

QByteArray makeBoundary() {
    QRandomGenerator* random = QRandomGenerator::system();
    // Padding keeps each half at eight digits: 0xAB becomes 000000AB.
    auto hex = [](quint32 value) { return QByteArray::number(value, 16).toUpper().rightJustified(8, '0'); };
    return "Boundary+" + hex(random->generate()) + hex(random->generate());
}

QByteArray multipartContentType(const QByteArray& boundary) {
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray multipartBody(const QByteArray& boundary, const QJsonValue& parameters,
                         const QList<ZQRequestFormData>& files) {
    QByteArray body;
    // Leaves the part's header block open so that a file can add its Content-Type; the blank line
    // that ends the block is written by the loops below.
    auto open = [&](const QByteArray& disposition) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; " + disposition + "\r\n";
    };
    for (const FormField& field : formFields(parameters)) {
        open("name=\"" + headerParameter(field.name) + '"');
        // A null parameter becomes a part with an empty body, since the bare-key form exists only
        // in formEncoded.
        body += "\r\n" + field.value.toUtf8() + "\r\n";
    }
    for (const ZQRequestFormData& file : files) {
        open("name=\"" + headerParameter(file.name()) + "\"; filename=\"" + headerParameter(file.filename()) +
             '"');
        body += "Content-Type: " + headerParameter(file.mimeType()) + "\r\n\r\n";
        body += file.data() + "\r\n";
    }
    // The two trailing dashes mark the end of the whole body; without them a receiver would expect
    // another part.
    body += "--" + boundary + "--\r\n";
    return body;
}

QByteArray acceptLanguage(const QStringList& preferredLanguages) {
    QByteArrayList entries;
    for (qsizetype i = 0; i < preferredLanguages.size() && i < 6; ++i) {
        const int tenths = 10 - int(i);
        // The first weight is written out because tenths of 10 would otherwise give 0.10, the
        // lowest of all. Index 1 gives 0.9 and index 5 gives 0.5.
        const QByteArray weight = tenths == 10 ? QByteArray("1") : "0." + QByteArray::number(tenths);
        entries.append(plainAscii(preferredLanguages[i]).toLatin1() + ";q=" + weight);
    }
    return entries.join(", ");
}

QByteArray userAgent(const QString& executableName, const QString& version, const QString& osVersion) {
    // The platform's services expect the desktop client to name macOS here.
    return plainAscii(QStringLiteral("%1/%2 (Mac OS X %3)").arg(executableName, version, osVersion))
        .toLatin1();
}

QByteArray defaultAcceptLanguage() {
    return acceptLanguage(QLocale::system().uiLanguages());
}

// An empty application name falls back to the executable's file name, then to the organization
// domain; an empty version falls back to the build number.
QByteArray defaultUserAgent() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QCoreApplication::organizationDomain();
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(ZQ_BUILD_NUMBER);
    return userAgent(name, version, QSysInfo::productVersion());
}

} // namespace ZQRequestEncoding
